#include "TerminalProgressBar.h"

TerminalProgressBar::TerminalProgressBar (std::ostream& stream, double total)
    : out (stream), totalSeconds (total)
{
}

void TerminalProgressBar::update (double fraction)
{
    if (finished)
        return;

    const auto percent = juce::jlimit (0, 100, static_cast<int> (fraction * 100.0));

    if (percent != shownPercent)
        draw (fraction);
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

    out << '\r' << '[' << juce::String::repeatedString ("#", filled) << juce::String::repeatedString (".", width - filled) << "] "
        << juce::String (shownPercent).paddedLeft (' ', 3) << " %  "
        << juce::String (fraction * totalSeconds, 1) << " / " << juce::String (totalSeconds, 1) << " s"
        << std::flush;
}
