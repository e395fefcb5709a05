/*
 * Serves the embedded factory presets as a numbered program list: programs() parses them once into
 * a static list, and name and indexOf look programs up by position or by name. load prefers the
 * manager's library copy, selecting it when it is visible and otherwise loading it directly. With
 * no such copy, it falls back to the parsed built-in sound.
 */
#include "FactoryPrograms.h"

#include "FactoryPresets.h"
#include "PresetFile.h"

#include <algorithm>

namespace kestrune::factoryPrograms
{
namespace
{
struct Program
{
    juce::String fileName;
    std::unique_ptr<juce::XmlElement> xml;
    juce::String name;
};

const std::vector<Program>& programs()
{
    // Built on first use and kept for the program's life. Positions follow embedded(), with files
    // that fail to parse skipped, so each skipped file shifts the later indices down.
    static const auto list = []
    {
        std::vector<Program> result;

        for (const auto& file : factoryPresets::embedded())
        {
            Program program;
            program.fileName = file.fileName;
            program.xml = juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (file.data), static_cast<int> (file.size)));

            // A factory file that does not parse would fail its own tests; it is left out here.
            if (program.xml == nullptr)
                continue;

            // metadataFromXml gives initName when the file has no program element.
            program.name = presetFile::metadataFromXml (*program.xml).name;
            result.push_back (std::move (program));
        }

        return result;
    }();

    return list;
}

const Program* programAt (int index)
{
    const auto& list = programs();
    // A negative index, or one past the end, gives nullptr, which name and load treat as no
    // program.
    return index >= 0 && index < static_cast<int> (list.size()) ? &list[static_cast<size_t> (index)] : nullptr;
}

Preset* libraryCopy (const PresetManager& manager, const Program& program)
{
    const auto path = manager.getPresetsFolder().getChildFile (program.fileName).getFullPathName();

    // Both the path and the name must match, so a library file whose name the user changed is not
    // taken for the program.
    for (const auto& preset : manager.presets)
        if (preset->filePath == path && preset->name == program.name)
            return preset.get();

    return nullptr;
}
} // namespace

int count()
{
    return static_cast<int> (programs().size());
}

juce::String name (int index)
{
    const auto* program = programAt (index);
    return program != nullptr ? program->name : juce::String();
}

std::optional<int> indexOf (const juce::String& programName)
{
    const auto& list = programs();
    // If two programs share a name, the first in list order is returned.
    const auto found = std::find_if (list.begin(), list.end(), [&] (const Program& program) { return program.name == programName; });

    if (found == list.end())
        return std::nullopt;

    return static_cast<int> (found - list.begin());
}

void load (PresetManager& manager, int index)
{
    const auto* program = programAt (index);

    if (program == nullptr)
        return;

    if (auto* listed = libraryCopy (manager, *program))
    {
        const auto visible = manager.getVisiblePresets();
        const auto position = std::find (visible.begin(), visible.end(), listed);

        if (position != visible.end())
        {
            manager.selectPreset (static_cast<size_t> (position - visible.begin()));
            return;
        }

        // Listed but not visible: the selection is cleared and the preset is loaded directly, not
        // through the list.
        manager.clearSelection();
        manager.loadPreset (listed);
        return;
    }

    // An empty path makes this the built-in sound, which updateMetadata never writes to a file.
    manager.loadUnlistedPreset (Preset (*program->xml, {}));
}
} // namespace kestrune::factoryPrograms
