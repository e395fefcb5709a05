#include "Preset.h"

#include "PresetFile.h"

namespace kestrune
{
Preset::Preset (const juce::XmlElement& root, const juce::String& path)
    : juce::XmlElement (root), filePath (path)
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

    const auto tree = presetFile::makePresetTree (metadata, juce::ValueTree::fromXml (*this));

    if (auto xml = tree.createXml())
        juce::XmlElement::operator= (std::move (*xml));

    if (filePath.isEmpty())
        return false;

    return presetFile::writePresetXml (*this, juce::File (filePath));
}
} // namespace kestrune
