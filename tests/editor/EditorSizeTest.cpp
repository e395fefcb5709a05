// The editor's size: proportions and limits under any request, the corner both ways, a host
// that answers a smaller choice with its old size, and a host that forces another shape.
#include "editor/EditorTestSupport.h"
#include "editor/MouseSimulator.h"
#include "editor/widgets/HeadlessWindow.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Editor = PlainSynthAudioProcessorEditor;

void expectInProportionAndLimits (const juce::Component& editor, const juce::String& what)
{
    EXPECT_GE (editor.getWidth(), Editor::minimumWidth) << what;
    EXPECT_LE (editor.getWidth(), Editor::maximumWidth) << what;
    EXPECT_NEAR (editor.getHeight(), Editor::heightFor (editor.getWidth()), 1) << what << ": " << editor.getBounds().toString();
}

/** The main window's area in the editor. */
juce::Rectangle<int> windowArea (const Editor& editor)
{
    const auto* window = editor.getMainWindow();
    return editor.getLocalArea (window, window->getLocalBounds());
}

juce::ResizableCornerComponent& cornerOf (Editor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return *corner;
    throw std::runtime_error ("no corner");
}

void dragCorner (Editor& editor, juce::Component& root, juce::Point<int> by)
{
    MouseSimulator mouse (root);
    const auto start = mouse.centreOf (cornerOf (editor));
    mouse.press (start);
    mouse.dragTo (start + by);
    mouse.release (start + by);
}
} // namespace

TEST (EditorSize, EveryRequestKeepsTheProportionsAndTheLimits)
{
    struct Request
    {
        const char* what;
        juce::Rectangle<int> bounds;
    };

    const Request requests[] = {
        { "wider only", { 0, 0, 1400, 559 } },
        { "taller only at the smallest width", { 0, 0, 600, 304 } },
        { "past the largest", { 0, 0, 2190, 1051 } },
        { "below the smallest", { 0, 0, 300, 150 } },
        { "square", { 0, 0, 1000, 1000 } },
        { "much wider than high", { 0, 0, 1920, 400 } },
        { "smaller again", { 0, 0, 800, 384 } },
    };

    EditorTestFolder folder;
    const auto editor = folder.openEditor();

    for (const auto& request : requests)
    {
        editor->setBoundsConstrained (request.bounds);
        expectInProportionAndLimits (*editor, request.what);
        EXPECT_EQ (windowArea (*editor).getWidth(), editor->getWidth()) << request.what;
    }
}

TEST (EditorSize, TheCornerGrowsAndShrinksItInProportion)
{
    EditorTestFolder folder;
    const auto editor = folder.openEditor();
    const auto before = editor->getWidth();

    dragCorner (*editor, *editor, { 400, 100 });
    EXPECT_GT (editor->getWidth(), before);
    expectInProportionAndLimits (*editor, "grown");

    dragCorner (*editor, *editor, { 2000, 1000 });
    EXPECT_EQ (editor->getWidth(), Editor::maximumWidth);
    expectInProportionAndLimits (*editor, "past the largest");

    dragCorner (*editor, *editor, { -900, -500 });
    EXPECT_LT (editor->getWidth(), before);
    expectInProportionAndLimits (*editor, "shrunk below where it started");

    dragCorner (*editor, *editor, { -2000, -1000 });
    EXPECT_EQ (editor->getWidth(), Editor::minimumWidth);
    expectInProportionAndLimits (*editor, "the smallest");
}

TEST (EditorSize, InAHostsBoxItKeepsTheUsersSmallerChoiceAndFitsTheBox)
{
    EditorTestFolder folder;
    const auto editor = folder.openEditor();
    HeadlessWindow host (1600, 768);
    host.addAndMakeVisible (*editor);
    const auto hostAsks = [&] (int width, int height)
    {
        host.setSize (width, height);
        editor->setBoundsConstrained (host.getLocalBounds());
    };

    hostAsks (1600, 768);
    EXPECT_EQ (editor->getWidth(), 1600);

    // The user makes it smaller by the corner; the host, whose window did not shrink, at once
    // gives it the old size back.
    dragCorner (*editor, host, { -600, -288 });
    const auto chosen = editor->getWidth();
    ASSERT_LT (chosen, 1600);
    editor->setBoundsConstrained (host.getLocalBounds());
    EXPECT_EQ (editor->getWidth(), chosen) << "the user's choice stays";

    // Later the host's window is made smaller, and larger, by the user.
    pumpMessages (static_cast<int> (Editor::hostAnswerMilliseconds) + 100);
    hostAsks (900, 432);
    EXPECT_EQ (editor->getWidth(), 900);
    hostAsks (1400, 672);
    EXPECT_EQ (editor->getWidth(), 1400);

    // A host window made wider only: the largest window in proportion that fits its box.
    hostAsks (1400, 559);
    EXPECT_TRUE (host.getLocalBounds().contains (editor->getBounds())) << editor->getBounds().toString();
    expectInProportionAndLimits (*editor, "in a wide box");
    EXPECT_GE (editor->getWidth(), 1160);

    host.removeChildComponent (editor.get());
}

TEST (EditorSize, AShapeForcedOnItShowsTheWholeWindowCentred)
{
    EditorTestFolder folder;
    {
        const auto editor = folder.openEditor();
        editor->setSize (1400, 559);

        const auto area = windowArea (*editor);
        EXPECT_TRUE (editor->getLocalBounds().contains (area)) << area.toString();
        EXPECT_NEAR (area.getCentreX(), 700, 1) << "centred";
        EXPECT_NEAR (area.getWidth(), 1165, 2) << "as large as fits";

        editor->setSize (900, 700);
        const auto tall = windowArea (*editor);
        EXPECT_TRUE (editor->getLocalBounds().contains (tall)) << tall.toString();
        EXPECT_EQ (tall.getWidth(), 900);
        EXPECT_NEAR (tall.getCentreY(), 350, 1);
    }

    // The width the window was drawn at is what the next editor opens at.
    const auto reopened = folder.openEditor();
    EXPECT_EQ (reopened->getWidth(), 900);
}
