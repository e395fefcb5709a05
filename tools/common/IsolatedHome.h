#pragma once

#include <juce_core/juce_core.h>

/** Points HOME at a new empty folder /tmp/tarnowick-NAME-XXXXXX for the rest of the process and
    returns it (an invalid file when it cannot be made), so a tool's run neither reads nor
    rewrites the user's settings, presets or installed plug-ins. The caller deletes it. */
juce::File makeIsolatedHome (const char* toolName);
