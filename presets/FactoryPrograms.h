#pragma once

#include "PresetManager.h"

#include <optional>

/** The factory sounds as the host's program list: the presets built into the binary, in
    the order of their file names. The list is fixed when the binary is built, since an LV2
    host reads it from the bundle's description without loading the plug-in. */
namespace kestrune::factoryPrograms
{
int count();

/** The program's NAME; empty outside the list. */
juce::String name (int index);

/** The program whose NAME this is. */
std::optional<int> indexOf (const juce::String& programName);

/** Loads a program as the browser loads a preset (one undo history cleared, one fade into
    the sound): the library's copy of the factory file when it still carries the program's
    name, selected in the browser's list when listed there; otherwise the built-in sound,
    with no library file behind it. An index outside the list does nothing. */
void load (PresetManager& manager, int index);
} // namespace kestrune::factoryPrograms
