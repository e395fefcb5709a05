// Writes pictures of the editor window to PNG files, headless: at several widths, in both
// colour schemes, at the display scales asked for, optionally with a preset loaded and with
// one of the preset overlays open (the browser, the browser's help or the program panel).
//
//   tarnowick-snapshot [--out DIR] [--widths 804,1165,1920] [--scales 1,2] [--preset NAME|FILE]
//                      [--show browser|help|program|pad|keys|arp]     (--help lists them)
//
// It runs in an empty home of its own, so the user's settings file is neither read nor
// rewritten; preset names are those of the factory library, and a preset file may lie anywhere.
#include "BareDisplay.h"
#include "IsolatedHome.h"
#include "MessagePump.h"
#include "ProcessorSetup.h"

#include "editor/PlainSynthAudioProcessorEditor.h"
#include "engine/PlainSynthAudioProcessor.h"
#include "presets/ui/PresetsPalette.h"
#include "presets/ui/PresetsToolbar.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace
{
// Defaults stand when an option is absent; widths and scales are replaced whole by their options'
// validators.
struct Options
{
    juce::File folder = juce::File::getCurrentWorkingDirectory();
    juce::Array<int> widths { 804, 1165, 1920 };
    juce::Array<float> scales { 1.0f };
    juce::String preset;
    juce::String overlay;
};

// Clears the list, then reads each comma-separated item. An item with anything but digits and dots
// fails, so signs, exponents and inner spaces are refused. The value is cast to Number before the
// range check, so for widths "1165.7" reads as 1165 and "803.9" as 803, which fails. Duplicates
// are kept, so the same picture is written twice under one name.
template <typename Number>
bool parseList (const juce::String& text, juce::Array<Number>& into, Number lowest, Number highest)
{
    into.clear();

    for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
    {
        const auto value = static_cast<Number> (item.trim().getDoubleValue());

        if (! item.trim().containsOnly ("0123456789.") || value < lowest || value > highest)
            return false;

        into.add (value);
    }

    return ! into.isEmpty();
}

/** A comma-separated list of numbers from lowest to highest, read into the list. */
template <typename Number>
CLI::Validator listOf (juce::Array<Number>& into, Number lowest, Number highest, const std::string& what)
{
    // The list is written straight into the captured Options while CLI11 checks the text. An empty
    // string tells CLI11 the value passed; any other text is its error.
    return CLI::Validator ([&into, lowest, highest, what] (std::string& text)
                           {
                               return parseList (juce::String::fromUTF8 (text.c_str()), into, lowest, highest)
                                          ? std::string()
                                          : "takes " + what + ", separated by commas";
                           },
                           "");
}

// Only --out and --preset are bound to strings, which main copies into Options after parsing.
// --widths, --scales and --show reach Options only through their check and each callbacks.
std::unique_ptr<CLI::App> makeCommandLine (Options& options, std::string& folder, std::string& preset)
{
    auto app = std::make_unique<CLI::App> ("Writes pictures of the Tarnowick editor to PNG files, headless: one a\n"
                                           "width, display scale and colour scheme, named\n"
                                           "tarnowick-WIDTH-SCHEME[@SCALEx][-PRESET][-SHOWN].png",
                                           "tarnowick-snapshot");
    app->add_option ("--out", folder, "folder for the pictures, made when missing\n(default: the current folder)")->type_name ("DIR");
    const auto lowest = PlainSynthAudioProcessorEditor::minimumWidth, highest = PlainSynthAudioProcessorEditor::maximumWidth;
    const auto widths = "widths from " + std::to_string (lowest) + " to " + std::to_string (highest);
    app->add_option ("--widths")
        ->description ("window " + widths + "\n(default 804,1165,1920)")
        ->type_name ("W,W...")->check (listOf (options.widths, lowest, highest, widths));
    app->add_option ("--scales", "display scales from 1 to 4 (default 1)")
        ->type_name ("S,S...")->check (listOf (options.scales, 1.0f, 4.0f, "display scales from 1 to 4"));
    app->add_option ("--preset", preset, "a factory preset's name or a preset file, loaded first")->type_name ("NAME|FILE");
    app->add_option ("--show", "what to open or show first")
        ->type_name ("WHAT")
        ->check (CLI::IsMember ({ "browser", "help", "program", "pad", "keys", "arp" }))
        ->each ([&options] (const std::string& shown) { options.overlay = juce::String::fromUTF8 (shown.c_str()); });
    return app;
}

// findChildWithID looks only at direct children, so each level is tried before descending into
// every child in turn. A child holding the ID that is not a Button is passed over, and the search
// goes on.
juce::Button* findButton (juce::Component& parent, const juce::String& componentId)
{
    if (auto* found = dynamic_cast<juce::Button*> (parent.findChildWithID (componentId)))
        return found;

    for (auto* child : parent.getChildren())
        if (auto* found = findButton (*child, componentId))
            return found;

    return nullptr;
}

// Depth first: a child is tested before its own children, and the first match in that order is
// returned.
template <typename Found>
Found* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Found*> (child))
            return found;

        if (auto* found = findChild<Found> (*child))
            return found;
    }

    return nullptr;
}

/** Opens the overlay asked for, at once rather than fading in. */
juce::Result showOverlay (PlainSynthAudioProcessor& processor, juce::Component& editor, const juce::String& overlay)
{
    if (overlay.isEmpty())
        return juce::Result::ok();

    if (overlay == "keys")
    {
        // Holds these notes on channel 1 of the processor's keyboard state; nothing releases them
        // before the pictures are taken.
        for (const auto note : { 48, 60, 64, 67, 71 })
            processor.keyboardState.noteOn (1, note, 0.8f);
        return juce::Result::ok();
    }

    if (overlay == "pad" || overlay == "arp")
    {
        auto* toggle = findButton (editor, overlay == "pad" ? "padview" : "arpview");
        if (toggle == nullptr)
            return juce::Result::fail ("the editor has no " + overlay + " switch");
        // Clicks only when the switch is off, so one already on is not turned back off.
        if (! toggle->getToggleState())
            toggle->triggerClick();
        pumpMessages (50);
        // Pumping first lets the click's queued work run. Cancelling with true then puts animated
        // components at their final positions, so the picture shows the end state.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
        return juce::Result::ok();
    }

    auto* toolbar = findChild<kestrune::PresetsToolbar> (editor);

    if (toolbar == nullptr)
        return juce::Result::fail ("the editor has no presets toolbar");

    if (overlay == "program")
    {
        kestrune::togglePanel (toolbar->getProgramPanel(), 0);
    }
    else
    {
        // The help is reached through the presets panel, which is opened first either way.
        toolbar->getPresetsPanel().togglePanel();

        if (overlay == "help")
            toolbar->getPresetsPanel().getHelpPanel().togglePanel();
    }

    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    return juce::Result::ok();
}

juce::String schemeName (bool on) { return on ? "dark" : "light"; }

/** Writes one picture a width, scale and colour scheme; returns the files written. */
juce::Result writeSnapshots (PlainSynthAudioProcessor& processor, const Options& options, juce::StringArray& written)
{
    // The caller owns the editor. editorBeingDeleted at the end clears the processor's record of
    // it before the unique_ptr deletes it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    if (editor == nullptr)
        return juce::Result::fail ("the processor made no editor");

    if (const auto shown = showOverlay (processor, *editor, options.overlay); shown.failed())
        return shown;

    auto* colourToggle = findButton (*editor, "theme");
    // A preset given as "presets/Bright.xml" or as the name "Bright" both give "-Bright". The
    // overlay name follows it, as in "tarnowick-1165-dark-Bright-browser.png".
    auto suffix = options.preset.isEmpty() ? juce::String()
                                           : "-" + juce::File::createLegalFileName (juce::File (options.preset).getFileNameWithoutExtension());

    if (options.overlay.isNotEmpty())
        suffix << "-" << options.overlay;

    // The dark scheme is drawn first, then the light one; the switch's on state is taken as dark.
    for (const auto schemeOn : { true, false })
    {
        if (colourToggle == nullptr && ! schemeOn)
            break; // an editor without the colour switch has one scheme

        // Clicked only on a mismatch, so the scheme is flipped only when needed; the pump lets the
        // change take effect.
        if (colourToggle != nullptr && colourToggle->getToggleState() != schemeOn)
        {
            colourToggle->triggerClick();
            pumpMessages (50);
        }

        for (const auto width : options.widths)
        {
            editor->setSize (width, PlainSynthAudioProcessorEditor::heightFor (width));
            // The pump lets work queued by the resize run before any picture is taken.
            pumpMessages (30);

            for (const auto scale : options.scales)
            {
                // The scale multiplies the picture's pixel size: an 804-wide window at scale 2
                // gives a picture 1608 pixels wide.
                const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
                const auto name = "tarnowick-" + juce::String (width) + "-" + schemeName (schemeOn)
                                  + (scale != 1.0f ? "@" + juce::String (scale) + "x" : juce::String()) + suffix + ".png";
                const auto file = options.folder.getChildFile (name);
                juce::MemoryOutputStream png;

                // An existing file of the same name is replaced. The first failure ends the run,
                // with only the files already written listed.
                if (! juce::PNGImageFormat().writeImageToStream (image, png) || ! file.replaceWithData (png.getData(), png.getDataSize()))
                    return juce::Result::fail ("cannot write " + file.getFullPathName());

                written.add (file.getFullPathName());
            }
        }
    }

    processor.editorBeingDeleted (editor.get());
    return juce::Result::ok();
}
} // namespace

int main (int argc, char* argv[])
{
    Options options;
    std::string folder, preset;
    const auto app = makeCommandLine (options, folder, preset);

    try
    {
        // --help arrives as CallForHelp and exits 0; other parse errors exit 2, while folder,
        // preset and writing failures below exit 1.
        app->parse (argc, argv);
    }
    catch (const CLI::CallForHelp&)
    {
        std::cout << app->help();
        return 0;
    }
    catch (const CLI::ParseError& error)
    {
        std::cerr << "tarnowick-snapshot: " << error.what() << " (see --help)" << std::endl;
        return 2;
    }

    options.preset = juce::String::fromUTF8 (preset.c_str());

    if (! folder.empty())
    {
        // getChildFile resolves a relative folder against the working folder and keeps an absolute
        // one as given.
        options.folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (folder.c_str()));

        if (const auto made = options.folder.createDirectory(); made.failed())
        {
            std::cerr << "tarnowick-snapshot: cannot make " << options.folder.getFullPathName() << ": " << made.getErrorMessage() << std::endl;
            return 1;
        }
    }

    if (! options.folder.isDirectory())
    {
        std::cerr << "tarnowick-snapshot: " << options.folder.getFullPathName() << " is not a folder" << std::endl;
        return 1;
    }

    // A preset file named relative to where the user stands, before the home changes.
    const auto presetFile = options.preset.isEmpty() ? juce::File()
                                                     : juce::File::getCurrentWorkingDirectory().getChildFile (options.preset);
    // The home is made only after presetFile is resolved, and it is deleted once the processor and
    // JUCE have shut down.
    const auto home = makeIsolatedHome ("snapshot");
    const BareDisplayAtoms atoms;
    int status = 0;

    {
        // This scope ends the processor and JUCE before the isolated home is deleted.
        const juce::ScopedJuceInitialiser_GUI juce;
        PlainSynthAudioProcessor processor;
        juce::String error;
        juce::StringArray written;

        // loadPreset gets both forms: the text as given, for a factory name, and the file resolved
        // before the home changed.
        if (options.preset.isNotEmpty() && ! loadPreset (processor, options.preset, presetFile, error))
        {
            std::cerr << "tarnowick-snapshot: " << error << std::endl;
            status = 1;
        }
        else if (const auto result = writeSnapshots (processor, options, written); result.failed())
        {
            std::cerr << "tarnowick-snapshot: " << result.getErrorMessage() << std::endl;
            status = 1;
        }

        // Printed even after a failure, so files written before it are still listed.
        for (const auto& file : written)
            std::cout << file << '\n';
    }

    // Only a non-empty File is deleted.
    if (home != juce::File())
        home.deleteRecursively();

    return status;
}
