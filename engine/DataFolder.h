#pragma once

#include <juce_core/juce_core.h>

/** The maker's per-user data folder: $XDG_CONFIG_HOME when it holds an absolute path, else
    ~/.config, then "Kestrune Data". */
juce::File makerDataFolder();

/** Path text of a file or folder in the maker's data folder. */
juce::String makerDataPath (const juce::String& childName);

/** Where earlier versions kept the same file: the application-data folder's path joined to
    "Kestrune Data" by a backslash, which on Linux made a hidden folder in the home folder
    whose name holds the backslash. Read once where the new place has nothing yet, so that
    nothing a user had is lost; never written. */
juce::String legacyMakerDataPath (const juce::String& childName);

/** The file at path, or the one at legacyPath when nothing at all lies at path and a file
    lies at legacyPath. */
juce::File fileOrLegacy (const juce::String& path, const juce::String& legacyPath);
