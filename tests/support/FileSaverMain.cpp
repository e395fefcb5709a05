// Saves one file over and over through the instrument's own routine, as an instance saving its
// state in a loop would, and says whether every save reported success:
//     tarnowick-file-saver tempo|settings|preset PATH VALUE SECONDS
// PATH is the file (for settings the data path text the file name is appended to); VALUE is
// the tempo, the window width or the preset's name.
#include "editor/SettingsFile.h"
#include "engine/SharedTempo.h"
#include "presets/PresetFile.h"

#include <cstdlib>
#include <functional>
#include <iostream>

namespace
{
std::function<bool()> saverFor (const juce::String& kind, const juce::String& path, const juce::String& value)
{
    if (kind == "tempo")
        return [file = juce::File (path), bpm = value.getFloatValue()] { return sharedTempo::save (file, bpm) == sharedTempo::SaveResult::saved; };

    if (kind == "settings")
    {
        StructSetting settings;
        settings.userDataPath = path;
        settings[Setting::windowWidth] = value.getIntValue();
        return [settings]
        {
            juce::String error;
            return settingsFile::save (settings, error);
        };
    }

    if (kind == "preset")
    {
        juce::ValueTree state ("Tarnowick");

        for (int i = 0; i < 57; ++i)
            state.appendChild (juce::ValueTree ("PARAM").setProperty ("id", "p" + juce::String (i), nullptr).setProperty ("value", 0.5, nullptr), nullptr);

        const auto tree = kestrune::presetFile::makePresetTree ({ value, "Saver", "Pad", "written over and over" }, state);
        return [tree, file = juce::File (path)] { return kestrune::presetFile::writePresetTree (tree, file); };
    }

    return {};
}
} // namespace

int main (int argc, char* argv[])
{
    const auto save = argc == 5 ? saverFor (argv[1], juce::String::fromUTF8 (argv[2]), juce::String::fromUTF8 (argv[3])) : nullptr;

    if (save == nullptr)
    {
        std::cerr << "usage: tarnowick-file-saver tempo|settings|preset PATH VALUE SECONDS\n";
        return 2;
    }

    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * std::atof (argv[4]);
    int saves = 0, failures = 0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        ++saves;
        failures += save() ? 0 : 1;
    }

    std::cout << saves << " saves, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
