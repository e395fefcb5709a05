/*
 * Redraws only when update sees a new whole percentage or a new total, with draw remembering the
 * percentage it drew. Once finish has drawn 100 % and ended the line, updates are ignored.
 */
#include "TerminalProgressBar.h"

TerminalProgressBar::TerminalProgressBar (std::ostream& stream, bool waitsForSilence)
    : out (stream), untilSilent (waitsForSilence)
{
}

void TerminalProgressBar::update (double secondsDone, double newTotalSeconds)
{
    // The negated test also turns away a NaN total, not just zero and negative ones.
    if (finished || ! (newTotalSeconds > 0.0))
        return;

    const auto fraction = secondsDone / newTotalSeconds;
    // 3.7 s of 10 s truncates to 37 %.
    const auto percent = juce::jlimit (0, 100, static_cast<int> (fraction * 100.0));

    if (percent != shownPercent || newTotalSeconds != totalSeconds)
    {
        totalSeconds = newTotalSeconds;
        draw (fraction);
    }
}

void TerminalProgressBar::finish()
{
    if (finished)
        return;

    draw (1.0);
    out << '\n' << std::flush;
    finished = true;
}

void TerminalProgressBar::draw (double fraction)
{
    fraction = juce::jlimit (0.0, 1.0, fraction);
    shownPercent = static_cast<int> (fraction * 100.0);
    const auto filled = static_cast<int> (fraction * width);
    const auto ended = shownPercent == 100;

    // Padded so that a shorter line fully covers the longer one drawn before it.
    const auto line = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", width - filled) + "] "
                    + juce::String (shownPercent).paddedLeft (' ', 3) + " %  " + juce::String (fraction * totalSeconds, 1)
                    + " / " + juce::String (totalSeconds, 1) + " s" + (untilSilent && ! ended ? " at most, until silent" : "");

    // The carriage return puts the cursor back at the start of the same line.
    out << '\r' << line.paddedRight (' ', width + 48) << std::flush;
}
