/*
 * Keeps the preset library in memory with type and author indexes, the filtered list a browser
 * shows, the selection in that list, and the record of the current program over a parameter tree.
 * Construction prepares the user folder and copies the live state as the program's origin;
 * scanPresets reads the files, settles duplicate names over the whole library and fills the
 * indexes, and setFilter builds a name-sorted list from them. Loading, reverting and adopting a
 * save all go through changeProgram, which records one undo step holding both program sides when
 * the history has steps, and otherwise applies the new side directly and clears the history. The
 * listener callbacks mark the state stale for snapshotEditedState and flag the first edit; the
 * selection and library trees carry the selected index and a list version for browsers.
 */
#include "PresetManager.h"

#include "common/StateBlock.h"

#include "DuplicateNames.h"
#include "FactoryPresets.h"
#include "PresetFile.h"
#include "common/ProductInfo.h"

#include <algorithm>

#include <sys/stat.h>

namespace kestrune
{
namespace
{
// Builds a fresh record with no edits and an invalid editedState, so the next snapshot always
// copies.
std::unique_ptr<ProgramState> makeProgram (const Preset* preset, const juce::ValueTree& origin, const PresetMetadata& metadata)
{
    auto program = std::make_unique<ProgramState>();
    program->preset = preset;
    program->originalState = origin;
    program->metadata = metadata;
    return program;
}

// Files saved one after another within a millisecond must still tell which came later.
juce::int64 modificationNanoseconds (const juce::File& file)
{
    struct stat info {};

    // A file that cannot be stat'ed gets 0 and so counts as the oldest.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;

    // Seconds and nanoseconds joined into one number: 2 s and 5 ns give 2000000005.
    return static_cast<juce::int64> (info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Names in the filtered list sort as a person reads them: "Pad 2" before "Pad 10", any case.
struct NaturalNameOrder
{
    // As the map's key order below, two names that compare equal here count as the same key.
    bool operator() (const juce::String& a, const juce::String& b) const { return a.compareNatural (b, false) < 0; }
};
} // namespace

PresetFolders PresetFolders::standard()
{
    const auto factory = PresetManager::getFactoryPresetsFolder();
    // The built-in presets are used only when the bundle has no factory folder.
    return { PresetManager::getUserPresetsFolder(), factory, ! factory.isDirectory() };
}

juce::File PresetManager::getUserPresetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
        .getChildFile (makerName)
        .getChildFile (productName);
}

juce::File PresetManager::getFactoryPresetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentApplicationFile)
        .getChildFile ("Contents")
        .getChildFile ("Resources")
        .getChildFile ("Presets");
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, const PresetFolders& presetFolders)
    : parameterTree (&tree), folders (presetFolders)
{
    // The folder is seeded before anything reads it; scanning is left to the caller.
    presetFile::prepareLibrary (folders.user, folders.factory, folders.embeddedFactory);
    parameterTree->state.addListener (this);

    // A deep copy, so later edits to the live state do not move the point that revert returns to.
    const auto origin = parameterTree->state.createCopy();
    program = makeProgram (nullptr, origin, metadataFromTree (origin));
}

PresetManager::~PresetManager()
{
    parameterTree->state.removeListener (this);
}

void PresetManager::scanPresets()
{
    struct LibraryFile
    {
        std::unique_ptr<juce::XmlElement> xml;
        juce::File file;
    };

    // readable and entries grow together, so renames[i] belongs to readable[i].
    std::vector<LibraryFile> readable;
    std::vector<duplicateNames::Entry> entries;
    int skipped = 0;
    juce::String firstSkipped;

    for (const auto& file : presetFile::findLibraryFiles (folders.user))
    {
        juce::String error;
        auto xml = presetFile::readPresetXml (file, &error);

        if (xml == nullptr)
        {
            // Every failure is counted, but only the first reason is kept for the log.
            if (skipped++ == 0)
                firstSkipped = error;

            continue;
        }

        entries.push_back ({ presetFile::metadataFromXml (*xml).name, modificationNanoseconds (file), isFactoryFile (file) });
        readable.push_back ({ std::move (xml), file });
    }

    if (skipped > 0)
        juce::Logger::writeToLog ("Presets: skipped " + juce::String (skipped) + " unreadable file(s), the first: " + firstSkipped);

    // Decided over the whole library, so the result does not hang on which file is read first.
    const auto renames = duplicateNames::resolve (entries);

    for (size_t i = 0; i < readable.size(); ++i)
        addPreset (*readable[i].xml, readable[i].file, renames[i]);

    // With no readable file, the current origin becomes the one preset (without a file path)
    // unless its XML cannot be made.
    if (presets.empty())
        if (auto xml = program->originalState.createCopy().createXml())
            addPreset (*xml, {});

    // The filter is not applied here; rescan applies it again afterwards.
    numVisible = presets.size();
}

bool PresetManager::isFactoryFile (const juce::File& file) const
{
    // The library was seeded under the factory's file names.
    const auto name = file.getFileName();

    // A name match only, case-sensitive; the file's content is not compared.
    if (folders.embeddedFactory)
    {
        const auto& embedded = factoryPresets::embedded();
        return std::any_of (embedded.begin(), embedded.end(), [&] (const auto& factory) { return name == factory.fileName; });
    }

    return folders.factory.getChildFile (name).existsAsFile();
}

void PresetManager::addPreset (const juce::XmlElement& root, const juce::File& file, const juce::String& newName)
{
    // The fallback gets an empty path, which presetWithFile never matches.
    auto preset = std::make_unique<Preset> (root, file == juce::File() ? juce::String() : file.getFullPathName());
    // The root takes the parameter tree's type so it can be loaded as that tree's state.
    preset->setTagName (parameterTree->state.getType().toString());

    // Counted under the name as read, before any rename.
    ++nameCounts[preset->name];

    if (newName.isNotEmpty())
    {
        auto metadata = preset->getMetadata();
        metadata.name = newName;
        preset->updateMetadata (metadata);
    }

    types.insert (preset->type);
    authors.insert (preset->author);

    // Presets are held by unique_ptr, so the raw pointers stored in the indexes stay valid until
    // presets is cleared.
    auto* added = presets.emplace_back (std::move (preset)).get();
    presetsByAuthor.emplace (added->author, added);
    presetsByType.emplace (added->type, added);
}

void PresetManager::rescan()
{
    // The program and the current preset are found again by their files.
    const auto programPath = program->preset != nullptr ? program->preset->filePath : juce::String();
    const auto currentPath = currentPreset != nullptr ? currentPreset->filePath : juce::String();
    program->preset = nullptr;
    currentPreset = nullptr;

    // The indexes hold raw pointers into presets, so they are emptied before it.
    presetsByAuthor.clear();
    presetsByType.clear();
    filteredPresets.clear();
    authors.clear();
    types.clear();
    nameCounts.clear();
    presets.clear();

    clearSelection();
    scanPresets();

    if (filter.has_value())
        setFilter (PresetFilter (*filter));

    // A preset whose file is gone leaves the program or the current preset null.
    program->preset = presetWithFile (programPath);
    currentPreset = presetWithFile (currentPath);
    visibleListChanged();
    followCurrentPreset();
}

void PresetManager::visibleListChanged()
{
    // The version starts from 0 when absent, so the first change sets it to 1.
    library.setProperty (versionProperty, static_cast<int> (library.getProperty (versionProperty, 0)) + 1, nullptr);
}

void PresetManager::setFilter (const PresetFilter& newFilter)
{
    // Both sets empty means no filter: every preset is visible, in scan order.
    if (newFilter.types.empty() && newFilter.authors.empty())
    {
        filter.reset();
        filteredPresets.clear();
        numVisible = presets.size();
        clearSelection();
        visibleListChanged();
        followCurrentPreset();
        return;
    }

    // A name equal to one already present (ignoring case) is not inserted: the first one wins.
    std::map<juce::String, Preset*, NaturalNameOrder> byName;

    for (const auto& type : newFilter.types)
    {
        const auto [first, last] = presetsByType.equal_range (type);

        // A preset matching both a listed type and a listed author is inserted once, since its
        // name is already a key.
        for (auto it = first; it != last; ++it)
            byName.emplace (it->second->name, it->second);
    }

    for (const auto& author : newFilter.authors)
    {
        const auto [first, last] = presetsByAuthor.equal_range (author);

        for (auto it = first; it != last; ++it)
            byName.emplace (it->second->name, it->second);
    }

    filteredPresets.clear();
    filteredPresets.reserve (byName.size());

    for (const auto& entry : byName)
        filteredPresets.push_back (entry.second);

    // Stored only once the list is built.
    filter = newFilter;
    numVisible = filteredPresets.size();
    clearSelection();
    visibleListChanged();
    followCurrentPreset();
}

std::vector<Preset*> PresetManager::getVisiblePresets() const
{
    if (filter.has_value())
        return filteredPresets;

    std::vector<Preset*> visible;
    visible.reserve (presets.size());

    for (const auto& preset : presets)
        visible.push_back (preset.get());

    return visible;
}

Preset* PresetManager::visiblePreset (size_t index) const
{
    // No bounds check: index must be below numVisible.
    return filter.has_value() ? filteredPresets[index] : presets[index].get();
}

Preset* PresetManager::presetWithFile (const juce::String& path) const
{
    if (path.isEmpty())
        return nullptr;

    // A linear search; the first preset with that path wins.
    const auto found = std::find_if (presets.begin(), presets.end(), [&path] (const auto& preset) { return preset->filePath == path; });
    return found != presets.end() ? found->get() : nullptr;
}

void PresetManager::followCurrentPreset()
{
    const auto visible = getVisiblePresets();
    const auto found = std::find (visible.begin(), visible.end(), currentPreset);

    // Nothing is selected when there is no current preset or the filter hides it.
    if (currentPreset == nullptr || found == visible.end())
    {
        clearSelection();
        return;
    }

    selectedIndex = static_cast<size_t> (std::distance (visible.begin(), found));
    selection.setProperty (indexProperty, static_cast<int> (*selectedIndex), nullptr);
}

void PresetManager::clearSelection()
{
    selectedIndex.reset();
    selection.removeProperty (indexProperty, nullptr);
}

void PresetManager::select (size_t index)
{
    // changeProgram below recomputes the index from the current preset through
    // followCurrentPreset.
    selectedIndex = index;
    selection.setProperty (indexProperty, static_cast<int> (index), nullptr);
    loadPreset (visiblePreset (index));
}

void PresetManager::selectPreset (size_t index)
{
    if (index >= numVisible)
        return;

    select (index);
}

void PresetManager::selectNext()
{
    if (numVisible == 0)
        return;

    // Wraps around: with 3 visible and index 2 selected, the next is 0; with nothing selected it
    // is 0.
    const auto next = selectedIndex.has_value() && *selectedIndex + 1 < numVisible ? *selectedIndex + 1 : 0;
    select (next);
}

void PresetManager::selectPrevious()
{
    if (numVisible == 0)
        return;

    // With nothing selected or index 0 selected, the last row is chosen: 2 of 3.
    const auto previous = selectedIndex.has_value() && *selectedIndex > 0 ? *selectedIndex - 1 : numVisible - 1;
    select (previous);
}

void PresetManager::loadPreset (Preset* preset)
{
    if (preset == nullptr)
        return;

    // Preset files are outside input: values are made usable as a host state's would be.
    changeProgram ({ stateBlock::sanitise (*preset, *parameterTree), juce::ValueTree::fromXml (*preset), preset->getMetadata(),
                     false, false, preset->filePath, preset->filePath },
                   preset, preset);
    onPresetChange (preset);
}

// Taken by value, so the tag name changes only this copy, and the pointer given to onPresetChange
// is valid only during that call.
void PresetManager::loadUnlistedPreset (Preset preset)
{
    // A sound from outside the library (a factory program whose copy is gone): no file of its own.
    preset.setTagName (parameterTree->state.getType().toString());
    clearSelection();
    changeProgram ({ stateBlock::sanitise (preset, *parameterTree), juce::ValueTree::fromXml (preset), preset.getMetadata(),
                     false, false, {}, {} },
                   nullptr, nullptr);
    onPresetChange (&preset);
}

void PresetManager::revertProgram()
{
    // No origin, or no undo step since the last program change marker, means nothing to revert.
    if (! program->originalState.isValid() || editsSinceProgramStart() == 0)
        return;

    const auto original = program->originalState.createXml();
    auto side = currentProgramSide();
    // The raw copy is used only when the origin cannot be made into XML.
    side.state = original != nullptr ? stateBlock::sanitise (*original, *parameterTree) : program->originalState.createCopy();
    side.programModified = false;
    side.managerModified = false;
    // The program keeps its preset and the current preset stays, so only the sound and the flags
    // return.
    changeProgram (std::move (side), program->preset, currentPreset);
    onProgramRestored();
}

void PresetManager::adoptSavedPreset (const juce::String& filePath, const PresetMetadata& metadata)
{
    auto* saved = presetWithFile (filePath);
    // The live tree is the new sound, so applyProgramSide leaves the parameters as they are; the
    // origin is a copy of it, so revert returns to the saved sound.
    changeProgram ({ parameterTree->state, parameterTree->state.createCopy(), metadata, false, false, filePath, filePath }, saved, saved);

    // saved is null when the rescan did not find the written file.
    if (saved != nullptr)
        onPresetChange (saved);
    else
        onProgramRestored();
}

int PresetManager::editsSinceProgramStart() const
{
    const auto* undo = parameterTree->undoManager;

    if (undo == nullptr)
        return 0;

    int edits = 0;

    // Descriptions come most recent first, so counting stops at the latest program change; without
    // one, every step counts.
    for (const auto& step : undo->getUndoDescriptions())
    {
        if (step == programChangeStepName)
            break;

        ++edits;
    }

    return edits;
}

ProgramSide PresetManager::currentProgramSide() const
{
    // Paths, not pointers: a rescan may rebuild the presets before an undo, and applyProgramSide
    // finds them again by path.
    const auto pathOf = [] (const Preset* preset) { return preset != nullptr ? preset->filePath : juce::String(); };
    return { parameterTree->state, program->originalState, program->metadata, program->modified, modified,
             pathOf (program->preset), pathOf (currentPreset) };
}

void PresetManager::changeProgram (ProgramSide newSide, const Preset* programPreset, Preset* newCurrent)
{
    auto* undo = parameterTree->undoManager;

    // A step is recorded only when there is something to undo back to and no undo or redo is
    // running.
    if (undo != nullptr && undo->canUndo() && ! undo->isPerformingUndoRedo())
    {
        undo->beginNewTransaction (programChangeStepName);
        // The side captured before the change is the undo side; perform runs the action at once.
        undo->perform (new ProgramChange (*this, currentProgramSide(), std::move (newSide)));
        // The next edit is a step of its own, not part of this one.
        undo->beginNewTransaction();
    }
    else
    {
        applyProgramSide (newSide);

        if (undo != nullptr)
            undo->clearUndoHistory();
    }

    // The very presets given, also one from outside the library.
    program->preset = programPreset;
    // Set after the side is applied because a lookup by path finds nothing for an unlisted preset.
    currentPreset = newCurrent;
    followCurrentPreset();
}

void PresetManager::applyProgramSide (const ProgramSide& side)
{
    // ValueTree comparison is by shared object, so a side holding the live tree itself skips the
    // reassignment.
    if (parameterTree->state != side.state)
    {
        // Values the parameter tree writes back while it takes the new state are the program's
        // own, not an edit by the user. The tree is assigned, not replaced, which would also
        // clear the undo history.
        const juce::ScopedValueSetter<bool> replacing (replacingState, true);
        const SoundChangeMark::Scope changing (soundChange);
        parameterTree->state = side.state;
    }

    program = makeProgram (presetWithFile (side.presetPath), side.originalState, side.metadata);
    program->modified = side.programModified;
    currentPreset = presetWithFile (side.currentPresetPath);
    modified = side.managerModified;
    // Forces the next snapshot to copy.
    stateChangedSinceSnapshot = true;
    followCurrentPreset();
}

void PresetManager::snapshotEditedState()
{
    // The toolbar asks every 60 ms: copy the tree only when it moved since the last copy.
    if (stateChangedSinceSnapshot || ! program->editedState.isValid())
    {
        program->editedState = parameterTree->state.createCopy();
        stateChangedSinceSnapshot = false;
    }

    // Clearing modified lets the next edit call onProgramModified again.
    if (program->originalState.isValid())
        modified = false;
}

void PresetManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Even writes made while replacing the state make the snapshot stale.
    stateChangedSinceSnapshot = true;
    // modified keeps onProgramModified to one call until something clears it.
    if (modified || replacingState)
        return;

    program->modified = true;
    onProgramModified();
    modified = true;
}

void PresetManager::adoptHostState (const juce::ValueTree& restoredTree)
{
    clearSelection();
    currentPreset = nullptr;
    // After a restore no preset stands behind the program and nothing is selected.
    modified = false;

    const auto origin = restoredTree.createCopy();
    program = makeProgram (nullptr, origin, metadataFromTree (origin));
}

juce::File PresetManager::writeNewPreset (const PresetMetadata& metadata, const juce::String& fileName) const
{
    const auto file = presetFile::newPresetFile (folders.user, fileName);

    // Returns an empty File when no file name could be made or the write failed.
    if (file == juce::File() || ! presetFile::writePresetTree (makePresetTree (metadata, parameterTree->copyState()), file))
        return {};

    return file;
}

bool PresetManager::writeProgramPreset (const PresetMetadata& metadata) const
{
    // The fallback preset has an empty path, so it is never overwritten.
    if (program->preset == nullptr || program->preset->filePath.isEmpty())
        return false;

    return presetFile::writePresetTree (makePresetTree (metadata, parameterTree->copyState()),
                                        juce::File (program->preset->filePath));
}

juce::ValueTree PresetManager::makePresetTree (const PresetMetadata& metadata, const juce::ValueTree& source)
{
    // Forwards to presetFile, keeping the PROGRAM and NOTES layout in one place.
    return presetFile::makePresetTree (metadata, source);
}

PresetMetadata PresetManager::metadataFromTree (const juce::ValueTree& tree)
{
    return presetFile::metadataFromTree (tree);
}
} // namespace kestrune
