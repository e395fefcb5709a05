#pragma once

#include "editor/PlainSynthAudioProcessorEditor.h"
#include "engine/PlainSynthAudioProcessor.h"

#include <fstream>

/** A processor whose data folder lies in a fresh temporary folder, removed afterwards. Its
    path keeps the backslash that real installations have. */
struct EditorTestFolder
{
    EditorTestFolder() : root (juce::File::createTempFile ("tarnowick-editor"))
    {
        root.createDirectory();
        processor.dataFolderPath = root.getFullPathName() + "/config\\Kestrune Data/Tarnowick";
    }

    ~EditorTestFolder() { root.deleteRecursively(); }

    juce::File settingsFile() const { return juce::File (processor.dataFolderPath + "Settings.xml"); }

    void writeSettings (const juce::String& text) const
    {
        const auto file = settingsFile();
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
