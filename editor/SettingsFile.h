#pragma once

#include "StructSetting.h"

#include <juce_core/juce_core.h>

/** Reading and writing Settings.xml in the per-user data folder. */
namespace settingsFile
{
/** The file beside the data folder's other files: the folder path text with "Settings.xml"
    appended directly, as existing installations have it. */
juce::File location (const juce::String& userDataPath);

/** Resets the values to their defaults and reads the file over them when there is one; where
    there is none, the file of legacyUserDataPath (an earlier version's place) when there is
    that. Every value read is brought into its setting's range. */
void load (StructSetting& settings, const juce::String& legacyUserDataPath = {});

/** Applies the SETTING elements of a document to the values (unknown ids are skipped, the
    later of two equal ids wins), each value brought into its range. */
void apply (const juce::XmlElement& root, StructSetting& settings);

/** The document written for the values. */
std::unique_ptr<juce::XmlElement> toXml (const StructSetting& settings);

/** Writes the file through a temporary file beside it (see replaceFileSafely); false, and
    the reason in error, when that failed. */
bool save (const StructSetting& settings, juce::String& error);

/** Saves; a failure is logged with its reason and, where a message box can be shown, the user
    is told. */
void saveOrReport (const StructSetting& settings);

/** The leading decimal integer of a text, as the C library reads one (0 when there is none),
    held to the range of an int. */
int leadingInteger (const juce::String& text);
} // namespace settingsFile
