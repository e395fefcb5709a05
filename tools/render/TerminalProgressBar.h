#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

/** A one-line progress bar redrawn in place with carriage returns, for a terminal. */
class TerminalProgressBar
{
public:
    /** untilSilent: the total is only the most the render can last, and the bar says so. */
    explicit TerminalProgressBar (std::ostream& stream, bool untilSilent = false);

    /** Redraws when the shown percentage or the total changes. A render that waits for
        silence ends by giving a total equal to the seconds done. */
    void update (double secondsDone, double totalSeconds);

    /** Draws 100 % and ends the line. */
    void finish();

    static constexpr int width = 40;

private:
    void draw (double fraction);

    std::ostream& out;
    bool untilSilent;
    double totalSeconds = 0.0;
    int shownPercent = -1;
    bool finished = false;
};
