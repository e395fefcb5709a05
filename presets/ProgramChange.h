#pragma once

#include "PresetMetadata.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kestrune
{
class PresetManager;

/** The current program, as a program change replaces it and an undo brings it back. */
struct ProgramSide
{
    /** The parameter tree itself, not a copy: the undo steps recorded on it apply again once
        it is the sound's tree again. */
    juce::ValueTree state;
    juce::ValueTree originalState;
    PresetMetadata metadata;
    bool programModified = false;
    bool managerModified = false;
    // Presets by file: a rescan recreates every preset, and a side may outlive several.
    juce::String presetPath;
    juce::String currentPresetPath;
};

/** A load, revert or save that replaced the program while there were steps to undo (the
    sound replaced may hold edits nobody saved): undo brings back the program it replaced,
    redo the new one. */
class ProgramChange : public juce::UndoableAction
{
public:
    ProgramChange (PresetManager&, ProgramSide before, ProgramSide after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }

private:
    PresetManager& manager;
    ProgramSide before, after;
    bool performedOnce = false;
};
} // namespace kestrune
