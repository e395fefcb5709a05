#include "PresetFile.h"

#include "FactoryPresets.h"

#include <algorithm>
#include <filesystem>

namespace kestrune::presetFile
{
namespace
{
constexpr const char* libraryWildcard = "*.xml";

// Pipes and devices named "*.xml" would block or never end when read.
bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::u8path (file.getFullPathName().toRawUTF8()), error);
}

bool holdsAnyPresetFile (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, libraryWildcard, juce::File::findFiles))
        if (isRegularFile (entry.getFile()))
            return true;

    return false;
}

void logFailure (const juce::String& what, const juce::File& file)
{
    juce::Logger::writeToLog ("Presets: " + what + ": " + file.getFullPathName());
}
} // namespace

juce::Array<juce::File> findLibraryFiles (const juce::File& folder)
{
    juce::Array<juce::File> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, libraryWildcard, juce::File::findFiles))
        if (isRegularFile (entry.getFile()))
            files.add (entry.getFile());

    // Only files are listed, so the folders-first rule of a file browser has nothing to do here.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0; });
    return files;
}

void prepareLibrary (const juce::File& userFolder, const juce::File& factoryFolder, bool embeddedFallback)
{
    if (! userFolder.isDirectory())
    {
        const auto result = userFolder.createDirectory();

        if (result.failed())
        {
            logFailure ("cannot create the preset folder (" + result.getErrorMessage() + ")", userFolder);
            return;
        }
    }

    if (holdsAnyPresetFile (userFolder))
        return;

    if (factoryFolder.isDirectory())
    {
        if (! factoryFolder.copyDirectoryTo (userFolder))
            logFailure ("factory presets not fully copied from " + factoryFolder.getFullPathName() + " to", userFolder);
    }
    else if (embeddedFallback)
    {
        factoryPresets::writeAll (userFolder);
    }
}

std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    if (! isRegularFile (file))
        return nullptr;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return nullptr;

    // Parsed from text, so a document cannot pull in other files through external entities.
    return juce::parseXML (in.readEntireStreamAsString());
}

PresetMetadata metadataFromXml (const juce::XmlElement& root)
{
    PresetMetadata metadata;
    metadata.name = initName;

    if (const auto* program = root.getChildByName (programType))
    {
        metadata.name = program->getStringAttribute (nameProperty, initName);
        metadata.type = program->getStringAttribute (typeProperty);
        metadata.author = program->getStringAttribute (authorProperty);
    }

    if (const auto* notes = root.getChildByName (notesType))
        metadata.text = notes->getStringAttribute (textProperty);

    return metadata;
}

PresetMetadata metadataFromTree (const juce::ValueTree& root)
{
    PresetMetadata metadata;
    metadata.name = initName;

    const auto program = root.getChildWithName (programType);

    if (program.isValid())
    {
        metadata.name = program.getProperty (nameProperty, initName).toString();
        metadata.type = program.getProperty (typeProperty).toString();
        metadata.author = program.getProperty (authorProperty).toString();
    }

    metadata.text = root.getChildWithName (notesType).getProperty (textProperty).toString();
    return metadata;
}

juce::ValueTree makePresetTree (const PresetMetadata& metadata, const juce::ValueTree& source)
{
    auto copy = source.createCopy();

    if (! copy.isValid())
        return copy;

    auto program = copy.getChildWithName (programType);

    if (! program.isValid())
    {
        program = juce::ValueTree (programType);
        copy.appendChild (program, nullptr);
    }

    copy.moveChild (copy.indexOf (program), 0, nullptr);
    program.setProperty (nameProperty, metadata.name, nullptr);
    program.setProperty (typeProperty, metadata.type, nullptr);
    program.setProperty (authorProperty, metadata.author, nullptr);

    auto notes = copy.getChildWithName (notesType);

    if (! notes.isValid())
    {
        notes = juce::ValueTree (notesType);
        copy.appendChild (notes, nullptr);
    }

    notes.setProperty (textProperty, metadata.text, nullptr);
    return copy;
}

bool writePresetXml (const juce::XmlElement& xml, const juce::File& target)
{
    if (target == juce::File())
        return false;

    // Replacing would remove an empty folder of that name.
    if (target.isDirectory())
    {
        logFailure ("a folder is in the way", target);
        return false;
    }

    juce::MemoryOutputStream text;
    xml.writeTo (text, {});

    // Hidden and not "*.xml": a leftover from a crash is never taken for a preset.
    const auto partial = target.getSiblingFile ("." + target.getFileName() + ".saving").getNonexistentSibling (false);
    juce::TemporaryFile temporary (target, partial);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
        {
            logFailure ("cannot write (" + out.getStatus().getErrorMessage() + ")", target);
            return false;
        }

        out.write (text.getData(), text.getDataSize());
        out.flush();

        if (out.getStatus().failed())
        {
            logFailure ("write failed, previous file kept (" + out.getStatus().getErrorMessage() + ")", target);
            return false;
        }
    }

    // A short write (disk full, file size limit) is not an error for the stream: count the bytes.
    if (temporary.getFile().getSize() != static_cast<juce::int64> (text.getDataSize()))
    {
        logFailure ("write cut short, previous file kept", target);
        return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        logFailure ("cannot replace", target);
        return false;
    }

    return true;
}

bool writePresetTree (const juce::ValueTree& tree, const juce::File& target)
{
    if (const auto xml = tree.createXml())
        return writePresetXml (*xml, target);

    logFailure ("nothing to write", target);
    return false;
}

juce::String legalPresetName (const juce::String& typedName)
{
    // The drive prefix a legal path name keeps would make the name absolute elsewhere, and
    // separators would reach other folders: the file stays one name inside its folder.
    auto name = juce::File::createLegalPathName (typedName.trim())
                    .removeCharacters (":")
                    .replaceCharacters ("/\\", "--");

    // Leading dots climb out ("..") or hide the file; a leading '~' names a home folder.
    int start = 0;

    while (start < name.length() && (name[start] == '.' || name[start] == '~' || juce::CharacterFunctions::isWhitespace (name[start])))
        ++start;

    return name.substring (start).trimEnd();
}

juce::File newPresetFile (const juce::File& folder, const juce::String& typedName)
{
    const auto file = folder.getNonexistentChildFile (legalPresetName (typedName), ".xml", true);

    if (file.getParentDirectory() != folder)
    {
        logFailure ("refused a preset name that leaves the folder", file);
        return {};
    }

    return file;
}
} // namespace kestrune::presetFile
