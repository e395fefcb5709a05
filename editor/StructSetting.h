#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One of the six interface settings, as stored in Settings.xml. */
struct SettingDescriptor
{
    const char* id;
    const char* name; // also the text of the setting's element in the file
    int minimum;
    int maximum;
    int defaultValue;
    const char* description;
};

namespace Setting
{
enum Index : int
{
    showToolTips,
    windowWidth,
    colourScheme,
    snap,
    arpView,
    xPadTarget,
    count
};
} // namespace Setting

inline constexpr std::array<SettingDescriptor, Setting::count> settingDescriptors { {
    { "glb_stt", "Show Tool Tips", 0, 1, 1, "Show tooltips like this on all UI controls" },
    { "glb_wsz", "Window Width", 600, 1920, 1165, "Change the UI size" },
    { "glb_col", "Set Colours", 0, 1, 1, "Switch the appearance" },
    { "glb_snp", "Set Snap", 0, 1, 1, "Switch the snap" },
    { "glb_arp", "Set ArpView", 0, 1, 0, "Switch the arp edit" },
    // The pad has six X targets, and a dismissed target menu stores 0.
    { "glb_xdo", "Set X Pad Target", 0, 6, 1, "Set Parameter linked to X in 2D Pad" },
} };

/** The interface settings of the editor and the data folder they are stored in. */
struct StructSetting
{
    juce::String userDataPath;
    std::array<int, Setting::count> values { defaults() };

    static constexpr std::array<int, Setting::count> defaults()
    {
        std::array<int, Setting::count> initial {};
        for (size_t i = 0; i < initial.size(); ++i)
            initial[i] = settingDescriptors[i].defaultValue;
        return initial;
    }

    int& operator[] (Setting::Index index) { return values[static_cast<size_t> (index)]; }
    int operator[] (Setting::Index index) const { return values[static_cast<size_t> (index)]; }
};
