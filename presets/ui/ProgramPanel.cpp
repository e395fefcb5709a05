#include "ProgramPanel.h"

#include "PresetsPalette.h"
#include "editor/look/Contrast.h"
#include "presets/DuplicateNames.h"
#include "presets/PresetFile.h"

namespace kestrune
{
namespace
{
const juce::String nameId { "Name" };
const juce::String savedNothingText { "Could not write the preset file: nothing was saved" };

/** The name itself while no preset of the library has it, otherwise the name a scan would give
    a copy of it: its base and the smallest free " (N)" from 2. */
juce::String nameFreeIn (const PresetManager& manager, const juce::String& name)
{
    const auto taken = [&manager] (const juce::String& candidate)
    {
        return std::any_of (manager.presets.begin(), manager.presets.end(), [&] (const auto& preset) { return preset->name == candidate; });
    };

    if (! taken (name))
        return name;

    const auto base = duplicateNames::baseName (name);
    auto number = 2;

    while (taken (base + " (" + juce::String (number) + ")"))
        ++number;

    return base + " (" + juce::String (number) + ")";
}
} // namespace

ProgramPanel::ProgramPanel (PresetManager& presetManager) : manager (presetManager)
{
    const auto addProperty = [this] (const juce::String& name, juce::Value& value, int longestText)
    {
        auto* property = new juce::TextPropertyComponent (value, name, longestText, false, true);
        property->setComponentID (name);
        property->addListener (this);
        return property;
    };

    properties.addProperties ({ addProperty (nameId, nameValue, 40),
                                addProperty ("Type", typeValue, 40),
                                addProperty ("Author", authorValue, 40),
                                addProperty ("Notes", notesValue, 200) });

    addAndMakeVisible (properties);
    addAndMakeVisible (message);
    addAndMakeVisible (updateButton);
    addAndMakeVisible (saveNewButton);
    addAndMakeVisible (closeButton);

    updateButton.onClick = [this] { saveUpdate(); };
    saveNewButton.onClick = [this] { saveNew(); };
    closeButton.onClick = [this] { togglePanel (*this, fadeMilliseconds); };
    applyButtonStates();
}

void ProgramPanel::visibilityChanged()
{
    if (! isVisible())
        return;

    const auto& program = *manager.program;
    nameValue = program.metadata.name;
    fileValue = program.preset != nullptr ? program.preset->filePath : juce::String();
    typeValue = program.metadata.type;
    authorValue = program.metadata.author;
    notesValue = program.metadata.text;

    hasFile = fileValue.toString().isNotEmpty();
    updateEnabled = program.modified && hasFile;
    saveNewEnabled = ! hasFile;
    nameClash = false;
    applyButtonStates();

    message.setText ("To save a new preset copy, edit the name", juce::dontSendNotification);
    properties.refreshAll();
}

void ProgramPanel::textPropertyComponentChanged (juce::TextPropertyComponent* property)
{
    const auto trimmed = property->getText().trim();
    property->setText (trimmed);

    if (property->getComponentID() != nameId)
    {
        updateEnabled = hasFile && ! nameClash;
    }
    else if (manager.nameCounts.count (trimmed) > 0)
    {
        message.setText ("Another preset already has this name", juce::dontSendNotification);
        updateEnabled = false;
        saveNewEnabled = false;
        nameClash = true;
    }
    else
    {
        // A program without a preset file has nothing to update.
        updateEnabled = hasFile;
        saveNewEnabled = true;
        nameClash = false;
        // The name the file gets if saved now: legal, cut to the file system's limit, numbered.
        fileValue = presetFile::newPresetFile (manager.getPresetsFolder(), trimmed).getFileNameWithoutExtension();
        message.setText ("Filename for save new will be: " + fileValue.toString(), juce::dontSendNotification);
    }

    applyButtonStates();
}

void ProgramPanel::applyButtonStates()
{
    updateButton.setEnabled (updateEnabled);
    saveNewButton.setEnabled (saveNewEnabled);
}

PresetMetadata ProgramPanel::metadataFromValues() const
{
    return { nameValue.toString(), authorValue.toString(), typeValue.toString(), notesValue.toString() };
}

void ProgramPanel::saveUpdate()
{
    const auto metadata = metadataFromValues();
    const auto path = manager.program->preset != nullptr ? manager.program->preset->filePath : juce::String();
    finishSave (manager.writeProgramPreset (metadata) ? path : juce::String(), metadata);
}

void ProgramPanel::saveNew()
{
    // A name the library has already (a restored program keeps its preset's) is given the
    // name the next scan would give the copy, so the scan has nothing to rename.
    auto metadata = metadataFromValues();
    metadata.name = nameFreeIn (manager, metadata.name);

    // Without a name edit the file value holds the preset's path or nothing: the file is then
    // named after the program (a name that leaves nothing legal still gets a real name).
    auto fileName = fileValue.toString();

    // The library's file naming (legal, cut to the file system's limit, numbered) is applied once,
    // by writeNewPreset.
    if (fileName.isEmpty() || juce::File::isAbsolutePath (fileName) || metadata.name != nameValue.toString())
        fileName = metadata.name;

    finishSave (manager.writeNewPreset (metadata, fileName).getFullPathName(), metadata);
}

void ProgramPanel::finishSave (const juce::String& writtenPath, const PresetMetadata& metadata)
{
    if (writtenPath.isEmpty())
    {
        // The old file is whole and the library unchanged: the user may try again.
        message.setText (savedNothingText, juce::dontSendNotification);
        return;
    }

    manager.rescan();
    manager.adoptSavedPreset (writtenPath, metadata);
    updateEnabled = false;
    saveNewEnabled = false;
    applyButtonStates();
    message.setText ({}, juce::dontSendNotification);
}

void ProgramPanel::resized()
{
    const auto w = juce::jmax (0, getWidth() - 10);
    auto h = juce::jmax (0, getHeight() - 10);
    const auto buttonHeight = juce::jmin (h, 20);
    h -= buttonHeight;

    const auto propertiesHeight = juce::jmin (h, properties.getTotalContentHeight());
    properties.setBounds (5, 5, w, propertiesHeight);
    message.setBounds (5, propertiesHeight + 5, w, juce::jmin (h - propertiesHeight, 20));

    auto x = 5;
    auto rowWidth = w;

    if (w >= 226)
    {
        const auto offset = (w - 225) / 2;
        x += offset;
        rowWidth -= offset;
    }

    const auto place = [&] (juce::Component* button, int width)
    {
        const auto cut = juce::jlimit (0, juce::jmax (0, rowWidth), width);

        if (button != nullptr)
            button->setBounds (x, h + 5, cut, buttonHeight);

        x += cut;
        rowWidth -= cut;
    };

    place (&updateButton, 70);
    place (nullptr, 15);
    place (&saveNewButton, 70);
    place (nullptr, 15);
    place (&closeButton, 70);
}

juce::Colour ProgramPanel::backgroundColour() const
{
    return findColour (juce::ResizableWindow::backgroundColourId).darker (0.4f).withRotatedHue (0.9f);
}

void ProgramPanel::lookAndFeelChanged()
{
    message.setColour (juce::Label::textColourId, contrast::readableOn (backgroundColour(), findColour (juce::Label::textColourId)));
}

void ProgramPanel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour());
}
} // namespace kestrune
