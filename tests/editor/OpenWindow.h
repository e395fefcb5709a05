/*
 * Builds a test window in two stages: a throwaway processor takes the wanted parameter values and
 * saves its state, then the folder's processor restores that state. The editor therefore opens on
 * a restored processor rather than one edited live. Lookups by component ID, type or label text
 * throw std::runtime_error when nothing matches, so a missing control fails with its name. value
 * and setFromHost convert between plain values and each parameter's 0 to 1 range.
 */
#pragma once

#include "editor/EditorTestSupport.h"

#include <stdexcept>

/** An editor opened on a processor whose state was restored from a block holding `values`
    (parameter id to plain value), with the given settings file text (none when empty). */
struct OpenWindow
{
    explicit OpenWindow (std::initializer_list<std::pair<const char*, float>> values, const juce::String& settingsText = {})
    {
        {
            /* Scoped so the source processor is gone before the restore, leaving the saved block
               as the only link between the two. */
            PlainSynthAudioProcessor source;
            for (const auto& [id, value] : values)
            {
                auto* parameter = source.parameterTree.getParameter (id);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
            source.getStateInformation (state);
        }
        folder.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        /* Written after the restore but before the editor opens, so the editor reads it; empty
           text leaves any settings file alone. */
        if (settingsText.isNotEmpty())
            folder.writeSettings (settingsText);
        editor = folder.openEditor();
    }

    MainWindow& window() const { return *editor->getMainWindow(); }

    juce::Component& control (const juce::String& id) const
    {
        auto* found = window().findChildWithID (id);
        if (found == nullptr)
            throw std::runtime_error ("no control " + id.toStdString());
        return *found;
    }

    kestrune::ArpView& arpView() const
    {
        for (auto* child : window().getChildren())
            if (auto* view = dynamic_cast<kestrune::ArpView*> (child))
                return *view;
        throw std::runtime_error ("no arpeggiator view");
    }

    juce::Slider& knob (const juce::String& id) const { return dynamic_cast<juce::Slider&> (control (id)); }
    juce::Button& button (const juce::String& id) const { return dynamic_cast<juce::Button&> (control (id)); }

    /** The child label whose tooltip or name is the given text. */
    juce::Label& label (const juce::String& tooltipOrName) const
    {
        for (auto* child : window().getChildren())
            if (auto* found = dynamic_cast<juce::Label*> (child))
                if (found->getTooltip() == tooltipOrName || found->getName() == tooltipOrName)
                    return *found;
        throw std::runtime_error ("no label " + tooltipOrName.toStdString());
    }

    float value (const char* id) const
    {
        auto* parameter = folder.processor.parameterTree.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    void setFromHost (const char* id, float plainValue) const
    {
        auto* parameter = folder.processor.parameterTree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /* Members are destroyed in reverse order: the editor goes first, then the folder, which
       deletes the temporary directory, and the state block last. */
    juce::MemoryBlock state;
    EditorTestFolder folder;
    std::unique_ptr<PlainSynthAudioProcessorEditor> editor;
};
