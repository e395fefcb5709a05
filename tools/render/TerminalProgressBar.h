#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

/** A one-line progress bar redrawn in place with carriage returns, for a terminal. */
class TerminalProgressBar
{
public:
    TerminalProgressBar (std::ostream& stream, double totalSeconds);

    /** Redraws when the shown percentage changes; fraction is 0..1. */
    void update (double fraction);

    /** Draws 100 % and ends the line. */
    void finish();

    static constexpr int width = 40;

private:
    void draw (double fraction);

    std::ostream& out;
    double totalSeconds;
    int shownPercent = -1;
    bool finished = false;
};
