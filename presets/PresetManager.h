#pragma once

#include "Preset.h"
#include "ProgramChange.h"
#include "common/SoundChangeMark.h"
#include "PresetMetadata.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kestrune
{
/** The current program: where it came from, what it is called and whether it was changed. */
struct ProgramState
{
    const Preset* preset = nullptr;   // none after a host restore, at construction and after a rescan
    juce::ValueTree originalState;
    PresetMetadata metadata;
    juce::ValueTree editedState;      // snapshot taken while the undo history is empty
    bool modified = false;
};

/** A preset passes when its type is in types or its author is in authors. */
struct PresetFilter
{
    std::set<juce::String> types;
    std::set<juce::String> authors;
};

/** Where the library lives and where factory presets are copied from. */
struct PresetFolders
{
    juce::File user;
    juce::File factory;
    bool embeddedFactory = false; // seed from the presets built into the binary when factory is missing

    /** The user's music folder / "Kestrune" / "Tarnowick", and "Contents/Resources/Presets"
        of the running bundle; where the bundle has none (every Linux format), the presets
        built into the binary. */
    static PresetFolders standard();
};

/** The preset library in memory, the browser's filter and selection, and the record of the
    current program. Message thread only; it takes no lock. */
class PresetManager : public juce::ValueTree::Listener
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameterTree,
                            const PresetFolders& folders = PresetFolders::standard());
    ~PresetManager() override;

    static juce::File getUserPresetsFolder();
    static juce::File getFactoryPresetsFolder();

    /** The user folder this manager reads and writes. */
    const juce::File& getPresetsFolder() const noexcept { return folders.user; }

    /** Reads the library; names that several files share are made distinct (see
        duplicateNames::resolve), rewriting only the files of the copies. */
    void scanPresets();

    /** Adds a preset read from file (none for the fallback); with a new name, the preset
        takes it and its file is rewritten with it. */
    void addPreset (const juce::XmlElement& root, const juce::File& file, const juce::String& newName = {});
    void rescan();

    void setFilter (const PresetFilter& newFilter);
    std::vector<Preset*> getVisiblePresets() const;

    void selectPreset (size_t index);
    void clearSelection();

    /** Replaces the sound and the program by the preset's. Where the undo history holds steps
        (the sound replaced may hold edits nobody saved) the load is one undo step of its own,
        which brings that sound back; otherwise the history starts afresh. */
    void loadPreset (Preset* preset);

    /** Loads a sound that the library does not list (a built-in factory program whose library
        copy is gone): as loadPreset, with no preset behind the program and none selected. */
    void loadUnlistedPreset (Preset preset);
    void selectNext();
    void selectPrevious();

    /** The program's sound as it was loaded (or restored, or saved), as one undo step; nothing
        happens while it has no edits. */
    void revertProgram();

    /** After the current sound was written to filePath with the metadata ("save new",
        "update") and the library rescanned: the program is that preset, without edits. One
        undo step when there were edits, so undo shows them as unsaved again. */
    void adoptSavedPreset (const juce::String& filePath, const PresetMetadata& metadata);

    /** The undo steps taken since the program began (loaded, reverted or saved). */
    int editsSinceProgramStart() const;

    /** The name of the undo step that a load, revert or save makes. */
    static inline const juce::String programChangeStepName { "program change" };

    ProgramSide currentProgramSide() const;
    /** Puts the side's sound and program in place (an undo or redo of a program change). */
    void applyProgramSide (const ProgramSide& side);

    void snapshotEditedState();

    /** After the processor has put a restored state into the parameter tree. */
    void adoptHostState (const juce::ValueTree& restoredTree);

    /** "save new": the current sound with the metadata, in a new file named after fileName
        (made legal and numbered). Returns the file written, or none. Does not rescan. */
    juce::File writeNewPreset (const PresetMetadata& metadata, const juce::String& fileName) const;

    /** "update": the current sound with the metadata, over the file of the program's preset.
        Writes nothing for a program without a preset file. Does not rescan. */
    bool writeProgramPreset (const PresetMetadata& metadata) const;

    static juce::ValueTree makePresetTree (const PresetMetadata& metadata, const juce::ValueTree& source);
    static PresetMetadata metadataFromTree (const juce::ValueTree& tree);

    std::function<void (const Preset*)> onPresetChange = [] (const Preset*) {};
    std::function<void()> onProgramModified = [] {};
    /** Called when undo or redo has brought back another program (its name may differ). */
    std::function<void()> onProgramRestored = [] {};

    juce::AudioProcessorValueTreeState* parameterTree;

    std::vector<std::unique_ptr<Preset>> presets;
    std::set<juce::String> types;
    std::set<juce::String> authors;
    std::map<juce::String, int> nameCounts;
    std::multimap<juce::String, Preset*> presetsByAuthor;
    std::multimap<juce::String, Preset*> presetsByType;
    std::vector<Preset*> filteredPresets;
    size_t numVisible = 0;
    std::optional<size_t> selectedIndex;
    Preset* currentPreset = nullptr;
    std::unique_ptr<ProgramState> program;
    std::optional<PresetFilter> filter;
    juce::ValueTree selection { "selection" };
    bool modified = false;

    /** Moves while a load replaces the parameters; the audio thread reads it to fade into the
        new sound instead of stepping to it. */
    SoundChangeMark soundChange;

    /** Its version changes whenever the visible list is rebuilt (a rescan, a new filter), so
        that every open browser refills its rows before it uses them again. */
    juce::ValueTree library { "library" };

    static inline const juce::Identifier indexProperty { "index" };
    static inline const juce::Identifier versionProperty { "version" };

    /** Any property change in the parameter tree counts as a modification of the program. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { stateChangedSinceSnapshot = true; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { stateChangedSinceSnapshot = true; }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { stateChangedSinceSnapshot = true; }
    void valueTreeRedirected (juce::ValueTree&) override { stateChangedSinceSnapshot = true; }

private:
    Preset* visiblePreset (size_t index) const;
    Preset* presetWithFile (const juce::String& path) const;
    /** Selects the current preset's place in the visible list, or nothing when it is not there. */
    void followCurrentPreset();
    void changeProgram (ProgramSide newSide, const Preset* programPreset, Preset* newCurrent);
    bool isFactoryFile (const juce::File& file) const;
    void select (size_t index);
    void visibleListChanged();

    PresetFolders folders;
    bool replacingState = false;
    bool stateChangedSinceSnapshot = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace kestrune
