#include "PresetFile.h"

#include "FactoryPresets.h"

#include "common/GuardedFile.h"
#include "common/XmlFile.h"

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

/** An exclusive lock on a folder, so two programs starting together do not both seed it and
    neither lists it half seeded. The lock goes with the descriptor, also when a program dies.
    Waits a few seconds at most: a stuck holder must not stop the plug-in loading. */
class FolderLock
{
public:
    explicit FolderLock (const juce::File& folder)
        : descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (descriptor < 0)
            return;

        for (int attempt = 0; attempt < maximumWaitMs / retryMs; ++attempt)
        {
            if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
                return;

            juce::Thread::sleep (retryMs);
        }

        logFailure ("went on without the seeding lock", folder);
    }

    ~FolderLock()
    {
        if (descriptor >= 0)
            ::close (descriptor); // releases the lock
    }

private:
    static constexpr int maximumWaitMs = 10000;
    static constexpr int retryMs = 10;
    int descriptor;

    JUCE_DECLARE_NON_COPYABLE (FolderLock)
};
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
    // Made with the standard library, which takes a folder that another program starting at the
    // same moment makes first (at any level of the path) as made.
    std::error_code error;
    std::filesystem::create_directories (std::filesystem::u8path (userFolder.getFullPathName().toRawUTF8()), error);

    if (! userFolder.isDirectory())
    {
        logFailure ("cannot create the preset folder (" + juce::String (error.message()) + ")", userFolder);
        return;
    }

    const FolderLock seeding (userFolder);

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

std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file, juce::String* error)
{
    juce::String reason;
    auto xml = xmlFile::read (file, reason);

    if (error != nullptr)
        *error = reason;

    return xml;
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

std::unique_ptr<juce::XmlElement> makePresetXml (const PresetMetadata& metadata, const juce::XmlElement& source)
{
    auto copy = std::make_unique<juce::XmlElement> (source);
    auto* program = copy->getChildByName (programType);

    if (program == nullptr)
        program = new juce::XmlElement (programType);
    else
        copy->removeChildElement (program, false);

    copy->insertChildElement (program, 0);
    program->setAttribute (nameProperty, metadata.name);
    program->setAttribute (typeProperty, metadata.type);
    program->setAttribute (authorProperty, metadata.author);

    auto* notes = copy->getChildByName (notesType);

    if (notes == nullptr)
        notes = copy->createNewChildElement (notesType);

    notes->setAttribute (textProperty, metadata.text);
    return copy;
}

bool writePresetXml (const juce::XmlElement& xml, const juce::File& target)
{
    if (target == juce::File())
        return false;

    juce::String error;

    if (xmlFile::write (xml, target, error))
        return true;

    logFailure (error, target);
    return false;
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
    auto name = legalPresetName (typedName);

    if (name.isEmpty())
        name = untitledName;

    // Long names are cut to what the file system takes, from their end; the preset keeps its
    // whole name inside the file. When a cut name is taken, room is kept for the number.
    const juce::String extension (".xml");
    const auto limit = guardedFile::maximumNameBytes (folder);
    const auto room = limit - extension.getNumBytesAsUTF8();
    constexpr size_t roomForNumber = 8; // "(NNNNNN)"
    auto file = folder.getNonexistentChildFile (guardedFile::leadingBytes (name, room), extension, true);

    if (file.getFileName().getNumBytesAsUTF8() > limit && room > roomForNumber)
        file = folder.getNonexistentChildFile (guardedFile::leadingBytes (name, room - roomForNumber), extension, true);

    if (file.getParentDirectory() != folder)
    {
        logFailure ("refused a preset name that leaves the folder", file);
        return {};
    }

    return file;
}
} // namespace kestrune::presetFile
