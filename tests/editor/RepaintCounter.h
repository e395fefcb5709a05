#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Counts a component's repaint requests: installed as its cached image, which the framework
    invalidates on every repaint, even with no window on screen. The component is shown. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& attachTo (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter); // itself a repaint, not counted
        counter->requests = 0;
        return *counter;
    }

    int take()
    {
        const auto counted = requests;
        requests = 0;
        return counted;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++requests; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++requests; return true; }
    void releaseResources() override {}

private:
    int requests = 0;
};
