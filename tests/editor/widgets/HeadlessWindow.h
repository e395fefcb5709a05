/*
 * Gives tests a top-level component on a fake desktop window, so screen hit tests, coordinate
 * conversion and keyboard focus work without a display. The constructor adds a 1920 by 1080 main
 * display if the desktop has none, then adds itself to the desktop. That makes the framework call
 * createNewPeer for a Peer that only keeps bounds and reads focus from the window's flag.
 * Destroying the window takes it off the desktop again.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A top-level component on a pretend desktop window, so that hit tests against the screen
    and keyboard focus behave as in a real window without a display. Without a display the
    desktop is given a pretend one too, which the framework's fades ask for. */
class HeadlessWindow : public juce::Component
{
public:
    HeadlessWindow (int width, int height)
    {
        /* The display list is exposed only as const, so it is cast to add the pretend screen; this
           happens only when the list is empty, leaving a real display alone. */
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        if (displays.displays.isEmpty())
        {
            juce::Displays::Display screen {};
            screen.isMain = true;
            screen.totalArea = screen.userArea = { 0, 0, 1920, 1080 };
            screen.scale = 1.0;
            screen.dpi = 96.0;
            displays.displays.add (screen);
        }

        setBounds (0, 0, width, height);
        setVisible (true);
        /* Adding to the desktop makes the framework call createNewPeer, so hit tests and focus go
           through Peer from here on. */
        addToDesktop (0);
    }

    ~HeadlessWindow() override { removeFromDesktop(); }

    juce::ComponentPeer& peer() { return *getPeer(); }

    /** As when the window loses focus to another application's window. */
    void deactivate()
    {
        /* The flag is cleared first, so isFocused already answers false while the framework
           handles the focus loss. */
        focused = false;
        peer().handleFocusLoss();
    }

private:
    class Peer : public juce::ComponentPeer
    {
    public:
        Peer (HeadlessWindow& windowToShow, int flags) : juce::ComponentPeer (windowToShow, flags), window (windowToShow) {}

        using juce::ComponentPeer::globalToLocal;
        using juce::ComponentPeer::localToGlobal;

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        /* Bounds are only stored; nothing is drawn or moved. */
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        /* Global and local points differ by the window's position: with bounds at (10, 20), local
           (5, 5) is global (15, 25). */
        juce::Point<float> localToGlobal (juce::Point<float> position) override { return position + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> position) override { return position - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        /* Hit tests use only the window's size, measured from its own origin. */
        bool contains (juce::Point<int> position, bool) const override { return bounds.withZeroOrigin().contains (position); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        /* Focus is the window's flag, set by grabFocus and cleared by deactivate. */
        bool isFocused() const override { return window.focused; }
        void grabFocus() override { window.focused = true; }
        void repaint (const juce::Rectangle<int>&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return {}; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    private:
        HeadlessWindow& window;
        juce::Rectangle<int> bounds;
    };

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new Peer (*this, styleFlags); }

    /* Starts false, so the window counts as unfocused until something grabs focus. */
    bool focused = false;
};
