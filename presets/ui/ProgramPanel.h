#pragma once

#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune
{
/** The overlay that names the current program and saves it over its preset file ("update")
    or as a new preset file ("save new"). The name is checked against the library as it is
    edited; the message line guides, and says so when a file could not be written. */
class ProgramPanel : public juce::Component,
                     public juce::TextPropertyComponent::Listener
{
public:
    explicit ProgramPanel (PresetManager&);

    static constexpr int fadeMilliseconds = 120;

    void visibilityChanged() override;
    void textPropertyComponentChanged (juce::TextPropertyComponent*) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void lookAndFeelChanged() override;

private:
    PresetMetadata metadataFromValues() const;
    juce::Colour backgroundColour() const;
    void saveUpdate();
    void saveNew();
    /** After a save: the library rescanned and the program become the preset written to the
        file (none when nothing was written). */
    void finishSave (const juce::String& writtenPath, const PresetMetadata&);
    void applyButtonStates();

    juce::PropertyPanel properties;
    juce::Label message;
    juce::TextButton updateButton { "update" };
    juce::TextButton saveNewButton { "save new" };
    juce::TextButton closeButton { "close" };
    juce::Value nameValue, fileValue, typeValue, authorValue, notesValue;
    bool hasFile = true;
    bool updateEnabled = false;
    bool saveNewEnabled = false;
    bool nameClash = false;
    PresetManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramPanel)
};
} // namespace kestrune
