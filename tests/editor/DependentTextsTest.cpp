// Texts that depend on another parameter are right whatever changed the parameters and in
// whatever order a load wrote them: the Pitch text in the tracking mode's unit, the
// arpeggiator summary from its mode and multiplier.
#include "editor/OpenWindow.h"
#include "presets/ui/EditorSession.h"

#include <gtest/gtest.h>

namespace
{
juce::String textBoxOf (juce::Slider& knob)
{
    for (auto* child : knob.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box->getText();
    return "<no text box>";
}

juce::Label& arpSummary (MainWindow& window)
{
    for (auto* child : window.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().startsWith ("x"))
            return *label;
    throw std::runtime_error ("no arpeggiator summary");
}
} // namespace

TEST (DependentTexts, ThePitchTextTakesTheUnitOfThePresetLoadedWhicheverModeCameBefore)
{
    // Presets of each tracking mode in turn, so that every change of mode is made once.
    const std::pair<const char*, const char*> loads[] = {
        { "Breathing Formant Pad", " Hz" }, { "Buzz Square Lead", " ST" }, { "Crystal Octave Arp", " xP" },
        { "Breathing Formant Pad", " Hz" }, { "Crystal Octave Arp", " xP" }, { "Buzz Square Lead", " ST" },
        { "Breathing Formant Pad", " Hz" },
    };

    EditorSession session;
    auto& pitch = dynamic_cast<juce::Slider&> (*session.editor->getMainWindow()->findChildWithID ("qt1"));

    for (const auto& [name, unit] : loads)
    {
        session.loadFromBrowser (name);
        EXPECT_TRUE (pumpUntil ([&] { return textBoxOf (pitch).endsWith (unit); })) << name << " shows " << textBoxOf (pitch);
    }
}

TEST (DependentTexts, TheArpeggiatorSummaryFollowsALoadTheViewAndTheHost)
{
    EditorSession session;
    auto& window = *session.editor->getMainWindow();

    session.loadFromBrowser ("Random Bubble Arp");
    EXPECT_TRUE (pumpUntil ([&] { return arpSummary (window).getText() == "x2 : random"; })) << arpSummary (window).getText();

    // Typed into the arpeggiator view's rate box.
    auto* view = findInside<kestrune::ArpView> (window, [] (kestrune::ArpView&) { return true; });
    auto& rateBox = *findInside<juce::Label> (view->getSlider (kestrune::ArpView::rateMultiplier), [] (juce::Label&) { return true; });
    typeInto (rateBox, "5");
    EXPECT_TRUE (pumpUntil ([&] { return arpSummary (window).getText() == "x5 : random"; })) << arpSummary (window).getText();

    // From the host.
    auto* mode = session.folder.processor.parameterTree.getParameter ("arpmode");
    mode->setValueNotifyingHost (mode->convertTo0to1 (5.0f));
    EXPECT_TRUE (pumpUntil ([&] { return arpSummary (window).getText() == "x5 : chord"; })) << arpSummary (window).getText();
}
