#pragma once

#include "PresetMetadata.h"

#include <juce_data_structures/juce_data_structures.h>

/** Reading and writing preset files and preparing the library folder.

    A preset file is the parameter tree as XML with a PROGRAM child (NAME, TYPE, AUTHOR) first
    and a NOTES child (TEXT). Every file problem is silent to the user; writes are logged. */
namespace kestrune::presetFile
{
inline const juce::Identifier programType { "PROGRAM" };
inline const juce::Identifier notesType { "NOTES" };
inline const juce::Identifier nameProperty { "NAME" };
inline const juce::Identifier typeProperty { "TYPE" };
inline const juce::Identifier authorProperty { "AUTHOR" };
inline const juce::Identifier textProperty { "TEXT" };

/** Name of a program that carries no PROGRAM record or no NAME. */
inline constexpr const char* initName = "[init]";

/** The library: regular files directly in the folder matching "*.xml", in natural order of
    their full paths, letter case ignored. Subfolders, pipes and devices are left out. */
juce::Array<juce::File> findLibraryFiles (const juce::File& folder);

/** Creates the user folder if needed and, when it holds no preset file, copies the factory
    folder (with its subfolders) into it; without a factory folder, and with embeddedFallback,
    writes the factory presets built into the binary. Failures are logged and otherwise ignored. */
void prepareLibrary (const juce::File& userFolder, const juce::File& factoryFolder, bool embeddedFallback = false);

/** Reads a file's XML through xmlFile::read; nullptr, and the reason in error when given,
    when it is not a small readable regular file or not XML we accept. */
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file, juce::String* error = nullptr);

PresetMetadata metadataFromXml (const juce::XmlElement& root);
PresetMetadata metadataFromTree (const juce::ValueTree& root);

/** A deep copy of source with PROGRAM moved (or added) first and NOTES present, both
    carrying the metadata. The source is left unchanged. */
juce::ValueTree makePresetTree (const PresetMetadata& metadata, const juce::ValueTree& source);

/** The same for the XML of a file as read: everything the metadata does not touch stays,
    text content and unknown elements included (a value tree would drop text). */
std::unique_ptr<juce::XmlElement> makePresetXml (const PresetMetadata& metadata, const juce::XmlElement& source);

/** Writes through a temporary file next to the target and then replaces the target, so a
    failed write leaves the previous file whole. Returns false (and logs) on failure. */
bool writePresetXml (const juce::XmlElement& xml, const juce::File& target);
bool writePresetTree (const juce::ValueTree& tree, const juce::File& target);

/** The file name (without ".xml") a typed name gets: trimmed, made a legal path name, and
    kept to one name inside the folder (separators become '-', no leading dots or '~'). */
juce::String legalPresetName (const juce::String& typedName);

/** File name of a new preset whose typed name leaves nothing legal. */
inline constexpr const char* untitledName = "Untitled";

/** A file for a new preset directly in folder: legal name (or untitledName) + ".xml", or the
    first free "name(2).xml", "name(3).xml"... A name longer than the file system takes is cut
    from its end, not within a character, and stays distinct from the names already there. */
juce::File newPresetFile (const juce::File& folder, const juce::String& typedName);
} // namespace kestrune::presetFile
