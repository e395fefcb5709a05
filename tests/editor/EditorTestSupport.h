#pragma once

#include "editor/PlainSynthAudioProcessorEditor.h"
#include "engine/PlainSynthAudioProcessor.h"

#include <fstream>

/** A processor whose data folder, and the place earlier versions kept it (with the backslash
    they put in its path), lie in a fresh temporary folder, removed afterwards. */
struct EditorTestFolder
{
    EditorTestFolder() : root (juce::File::createTempFile ("tarnowick-editor"))
    {
        root.createDirectory();
        processor.dataFolderPath = root.getFullPathName() + "/config/Kestrune Data/Tarnowick";
        processor.legacyDataFolderPath = root.getFullPathName() + "/old\\Kestrune Data/Tarnowick";
    }

    ~EditorTestFolder() { root.deleteRecursively(); }

    juce::File settingsFile() const { return juce::File (processor.dataFolderPath + "Settings.xml"); }
    juce::File legacySettingsFile() const { return juce::File (processor.legacyDataFolderPath + "Settings.xml"); }

    void writeSettings (const juce::String& text) const { write (settingsFile(), text); }

    static void write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        std::ofstream (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc) << text.toStdString();
    }

    std::unique_ptr<PlainSynthAudioProcessorEditor> openEditor()
    {
        return std::make_unique<PlainSynthAudioProcessorEditor> (processor);
    }

    juce::File root;
    PlainSynthAudioProcessor processor;
};
