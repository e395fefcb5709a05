#pragma once

#include "Check.h"

#include <ostream>

namespace validate
{
struct SuiteTally
{
    int passed = 0;
    int failed = 0;
    int skipped = 0;
};

/** Runs every check, or only those named (in the suite's order), printing one line per check
    and the closing "N passed, N failed" line. Each unknown name counts as one failure. */
SuiteTally runSuite (const std::vector<Check>& checks, const CheckContext& context, const juce::StringArray& onlyChecks, std::ostream& out);

/** Command line: the plug-in, and optionally --other PATH, --check NAME (repeatable), --quick. */
struct Options
{
    juce::String pluginPath;
    juce::String otherPath;
    juce::StringArray onlyChecks;
    bool quick = false;
};

/** Fills options from the arguments after the program name; returns an error text or empty.
    Asking for state-across-formats without --other is an error: it has nothing to compare. */
juce::String parseOptions (const juce::StringArray& arguments, Options& options);

/** The bundle a path points into: a ".vst3" or ".lv2" folder itself or a file inside one. */
juce::File bundleOf (const juce::File& path);
} // namespace validate
