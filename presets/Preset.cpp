/*
 * Holds one preset as a copy of its file's root element plus its metadata fields, kept in step by
 * the constructor and updateMetadata. The file's root tag is remembered so that a rewrite restores
 * it.
 */
#include "Preset.h"

#include "PresetFile.h"

namespace kestrune
{
Preset::Preset (const juce::XmlElement& root, const juce::String& path)
    : juce::XmlElement (root), filePath (path), fileTag (root.getTagName())
{
    const auto metadata = presetFile::metadataFromXml (*this);
    name = metadata.name;
    author = metadata.author;
    type = metadata.type;
    text = metadata.text;
}

bool Preset::updateMetadata (const PresetMetadata& metadata)
{
    name = metadata.name;
    author = metadata.author;
    type = metadata.type;
    text = metadata.text;

    juce::XmlElement::operator= (std::move (*presetFile::makePresetXml (metadata, *this)));

    // A preset without a file path changes in memory only and reports false.
    if (filePath.isEmpty())
        return false;

    // The file keeps its own root tag; only the metadata changes.
    juce::XmlElement asFile (*this);
    asFile.setTagName (fileTag);
    return presetFile::writePresetXml (asFile, juce::File (filePath));
}
} // namespace kestrune
