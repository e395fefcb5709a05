#pragma once

#include "presets/PresetManager.h"

#include "engine/PlainSynthAudioProcessor.h"

#include <fstream>
#include <optional>
#include <utility>
#include <vector>

/** What a hand-made preset file holds. An absent optional leaves the attribute (or, for
    notes, the whole NOTES element) out. */
struct PresetFileContent
{
    std::optional<juce::String> name;
    std::optional<juce::String> type;
    std::optional<juce::String> author;
    std::optional<juce::String> notes;
    std::vector<std::pair<juce::String, double>> values;
    bool withProgram = true;
    juce::String rootTag = "Tarnowick";
};

inline PresetFileContent namedPreset (const juce::String& name, const juce::String& type = {},
                                      const juce::String& author = {})
{
    PresetFileContent content;
    content.name = name;
    content.type = type;
    content.author = author;
    return content;
}

inline juce::String escapedAttribute (const juce::String& value)
{
    return value.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
}

/** The file text as the instrument writes it, built here by hand so the tests do not read
    the library with its own writer. */
inline juce::String presetText (const PresetFileContent& content)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + content.rootTag + ">\r\n";

    if (content.withProgram)
    {
        text << "  <PROGRAM";

        if (content.name)
            text << " NAME=\"" << escapedAttribute (*content.name) << "\"";
        if (content.type)
            text << " TYPE=\"" << escapedAttribute (*content.type) << "\"";
        if (content.author)
            text << " AUTHOR=\"" << escapedAttribute (*content.author) << "\"";

        text << "/>\r\n";
    }

    for (const auto& [id, value] : content.values)
        text << "  <PARAM id=\"" << id << "\" value=\"" << juce::String (value) << "\"/>\r\n";

    if (content.notes)
        text << "  <NOTES TEXT=\"" << escapedAttribute (*content.notes) << "\"/>\r\n";

    return text + "</" + content.rootTag + ">\r\n";
}

/** A user preset folder and a factory folder below one temporary root, removed afterwards. */
class PresetTestFolder
{
public:
    PresetTestFolder() : root (juce::File::createTempFile ("tarnowick-presets"))
    {
        root.createDirectory();
    }

    ~PresetTestFolder()
    {
        // Files a test made unreadable must not outlive it.
        for (const auto& entry : root.findChildFiles (juce::File::findFilesAndDirectories, true))
            entry.setReadOnly (false);

        root.deleteRecursively();
    }

    juce::File user() const { return root.getChildFile ("Music/Kestrune/Tarnowick"); }
    juce::File factory() const { return root.getChildFile ("bundle/Contents/Resources/Presets"); }
    kestrune::PresetFolders folders() const { return { user(), factory() }; }

    juce::File writeUser (const juce::String& fileName, const PresetFileContent& content) const
    {
        return write (user().getChildFile (fileName), presetText (content));
    }

    juce::File writeFactory (const juce::String& fileName, const PresetFileContent& content) const
    {
        return write (factory().getChildFile (fileName), presetText (content));
    }

    static juce::File write (const juce::File& file, const juce::String& text)
    {
        // Plain stream: no sync to disk per file, so thousands of files are made quickly.
        file.getParentDirectory().createDirectory();
        std::ofstream (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc) << text.toStdString();
        return file;
    }

    /** Every name below the root, hidden ones included, relative to it. */
    juce::StringArray allNames() const
    {
        juce::StringArray names;

        for (const auto& entry : root.findChildFiles (juce::File::findFilesAndDirectories, true))
            names.add (entry.getRelativePathFrom (root));

        names.sort (false);
        return names;
    }

    juce::File root;
};

/** A processor with a manager bound to its parameter tree, over a test folder. */
struct PresetSession
{
    explicit PresetSession (const PresetTestFolder& folder, bool scan = true)
        : manager (processor.parameterTree, folder.folders())
    {
        if (scan)
            manager.scanPresets();
    }

    juce::ValueTree parameterState (const juce::String& id) const
    {
        return processor.parameterTree.state.getChildWithProperty ("id", id);
    }

    std::vector<juce::String> visibleNames() const
    {
        std::vector<juce::String> names;

        for (const auto* preset : manager.getVisiblePresets())
            names.push_back (preset->name);

        return names;
    }

    PlainSynthAudioProcessor processor;
    kestrune::PresetManager manager;
};

inline juce::String fileText (const juce::File& file)
{
    return file.loadFileAsString();
}

/** NAME of the PROGRAM record in a file as it is on disk now. */
inline juce::String nameOnDisk (const juce::File& file)
{
    if (const auto xml = juce::parseXML (file))
        if (const auto* program = xml->getChildByName ("PROGRAM"))
            return program->getStringAttribute ("NAME", "<no NAME>");

    return "<no PROGRAM>";
}
