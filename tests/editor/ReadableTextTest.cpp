// Every text the window shows can be read: tall enough at the smallest window, and with
// enough contrast against what lies under it, in both colour schemes, the browser open or not.
#include "editor/OpenWindow.h"
#include "editor/TextAudit.h"
#include "presets/ui/BrowserTestSupport.h"
#include "presets/ui/PresetsPalette.h"
#include "presets/ui/PresetsToolbar.h"

#include <gtest/gtest.h>

namespace
{
// Which panel lies over the window while its texts are audited.
enum class Overlay
{
    none,
    browser, // with a pending edit in the table and the warning it raises
    program,
    arpeggiator,
    help
};

// One audited picture: a name for failure messages, the glb_col value and the overlay.
struct View
{
    const char* name;
    bool schemeOn;
    Overlay overlay;
};

// Every overlay in both schemes, ten views in all.
constexpr View views[] = {
    { "dark", true, Overlay::none },           { "light", false, Overlay::none },
    { "dark browser", true, Overlay::browser }, { "light browser", false, Overlay::browser },
    { "dark program", true, Overlay::program }, { "light program", false, Overlay::program },
    { "dark arpeggiator", true, Overlay::arpeggiator }, { "light arpeggiator", false, Overlay::arpeggiator },
    { "dark help", true, Overlay::help }, { "light help", false, Overlay::help },
};

// The arpeggiator flag is set only for that overlay, and the width goes in as glb_wsz.
juce::String settingsFor (const View& view, int width)
{
    return "<?xml version=\"1.0\"?><ALLSETTINGS><SETTING ID=\"glb_col\" Value=\"" + juce::String (view.schemeOn ? 1 : 0)
           + "\"/><SETTING ID=\"glb_arp\" Value=\"" + juce::String (view.overlay == Overlay::arpeggiator ? 1 : 0)
           + "\"/><SETTING ID=\"glb_wsz\" Value=\"" + juce::String (width) + "\"/></ALLSETTINGS>";
}

// Opens a window for the view at the given width, opens its overlay, finishes any animation and
// returns every glyph TextAudit paints.
std::vector<TextAudit::Glyph> glyphsOf (const View& view, int width, std::initializer_list<std::pair<const char*, float>> values = {})
{
    OpenWindow open (values, settingsFor (view, width));
    auto& toolbar = *findInside<kestrune::PresetsToolbar> (open.window(), [] (kestrune::PresetsToolbar&) { return true; });

    if (view.overlay == Overlay::browser)
    {
        auto& panel = toolbar.getPresetsPanel();
        panel.togglePanel();
        // A double-click event (click count 2) on the panel, built by hand because
        // cellDoubleClicked takes one.
        const juce::MouseEvent none { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &panel, &panel, juce::Time(), {}, juce::Time(), 2, false };
        // Row 1's type cell is opened for editing and given text, so the pending edit and its
        // warning appear in the picture.
        panel.getTable().cellDoubleClicked (1, kestrune::PresetsMetadataTable::typeColumn, none);
        typeInto (panel.getTable().getCellEditor(), "Edited");
    }
    else if (view.overlay == Overlay::program)
    {
        kestrune::togglePanel (toolbar.getProgramPanel(), 0);
    }
    else if (view.overlay == Overlay::help)
    {
        toolbar.getPresetsPanel().togglePanel();
        toolbar.getPresetsPanel().getHelpPanel().togglePanel();
    }

    // cancelAllAnimations (true) moves animated components to their final positions, so panels are
    // audited where they stop rather than mid-slide.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    return TextAudit::paint (*open.editor);
}
} // namespace

// At the minimum width, any glyph under 9 pixels, with 0.05 of slack for rounding, is kept under
// its owner with the smallest height seen. Each owner therefore fails only once.
TEST (ReadableText, EveryTextIsNinePixelsTallAtTheSmallestWindow)
{
    for (const auto& view : views)
    {
        std::map<juce::String, float> tooSmall;
        for (const auto& glyph : glyphsOf (view, PlainSynthAudioProcessorEditor::minimumWidth))
            if (glyph.pixelHeight < 9.0f - 0.05f)
            {
                auto& smallest = tooSmall.try_emplace (glyph.owner, glyph.pixelHeight).first->second;
                smallest = std::min (smallest, glyph.pixelHeight);
            }

        for (const auto& [where, height] : tooSmall)
            ADD_FAILURE() << view.name << ": " << where << " is " << height << " px tall";
    }
}

// Only glyphs on active controls are judged, at width 1165. Each key of owner, area, text and
// background colours keeps its worst ratio and fails once.
TEST (ReadableText, EveryTextStandsOutFromItsBackground)
{
    for (const auto& view : views)
    {
        std::map<juce::String, double> faint;
        for (const auto& glyph : glyphsOf (view, 1165))
        {
            // Large text (18 px and more) needs less.
            const auto needed = glyph.pixelHeight >= 18.0f ? 3.0 : 4.5;
            const auto ratio = TextAudit::contrast (glyph.text, glyph.background);
            if (glyph.onActiveControl && ratio < needed)
            {
                auto& worst = faint.try_emplace (glyph.owner + " near " + glyph.area.toString() + " " + glyph.text.toDisplayString (true) + " on " + glyph.background.toDisplayString (true), ratio).first->second;
                worst = std::min (worst, ratio);
            }
        }

        for (const auto& [where, ratio] : faint)
            ADD_FAILURE() << view.name << ": " << where << " at " << ratio << ":1";
    }
}

TEST (ReadableText, NoControlCutsItsTextShort)
{
    // The framework cuts a text that does not fit into "...": the window itself shows none (the
    // browser's table may, for long notes), from the smallest window to the largest, its small
    // square switches lit.
    for (const auto& view : views)
    {
        // Browser, program and help overlays are left out of this check.
        if (view.overlay != Overlay::none && view.overlay != Overlay::arpeggiator)
            continue;

        for (const auto width : { PlainSynthAudioProcessorEditor::minimumWidth, 1165, PlainSynthAudioProcessorEditor::maximumWidth })
        {
            juce::String owner;
            int dotsInARow = 0;

            for (const auto& glyph : glyphsOf (view, width, { { "fxon", 1.0f }, { "arpon", 1.0f }, { "nfon", 1.0f }, { "fxsync", 1.0f } }))
            {
                // Counts dot glyphs in a row from one owner; a change of owner restarts the count
                // at 1 or 0, so three in a row within one owner mark a cut text.
                dotsInARow = glyph.dot && glyph.owner == owner ? dotsInARow + 1 : (glyph.dot ? 1 : 0);
                owner = glyph.owner;
                EXPECT_LT (dotsInARow, 3) << view.name << " at " << width << ": " << glyph.owner;
            }
        }
    }
}
