#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** Colour ids the preset browser draws with, stored in the look-and-feel's colour table. */
enum PresetsColourIds
{
    presetsBackgroundColourId = 0x4244444,
    presetsTitleBarColourId = 0x4244445,
    filterHeadingBackgroundColourId = 0x4244446,
    selectedRowColourId = 0x4244448,
    oddRowColourId = 0x4244449,
    cellTextColourId = 0x424444a,
    filterHeadingTextColourId = 0x424444b,
    filterItemTextColourId = 0x424444c,
    editedTextColourId = 0x424444d,
    warningBackgroundColourId = 0x424444e
};

/** Derives the browser's colours from the look's window background and list text colours and
    stores them in the look, so they follow a change of colour scheme. */
void updatePresetsPalette (juce::LookAndFeel& look);

/** Shows a hidden overlay with a fade in (focus, always on top while shown), or fades a
    visible one out and hides it. */
void togglePanel (juce::Component& panel, int fadeMilliseconds);
} // namespace kestrune
