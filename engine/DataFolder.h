#pragma once

#include <juce_core/juce_core.h>

/** Path text of a file or folder in the maker's per-user data folder.

    The path is joined as plain text with a backslash and then a slash, whatever the
    platform: that is where the files of existing installations live, so it must not
    be "corrected" into a proper path. */
juce::String makerDataPath (const juce::String& childName);
