#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The window's tooltip window: quick to appear, and silent while a mouse button is held
    (a knob being dragged), while another application is active or a modal box is open. */
class myToolTipWindow : public juce::TooltipWindow
{
public:
    static constexpr int delayMilliseconds = 100;

    explicit myToolTipWindow (juce::Component* parent = nullptr, bool enabledFlag = true);

    bool areTipsEnabled() const noexcept { return enabled; }

    juce::String getTipFor (juce::Component&) override;

protected:
    /** True while this application is the active one, or when that cannot be told. */
    virtual bool isHostApplicationActive() const;

    /** True while any mouse button is held. */
    virtual bool isMouseButtonDown() const;

private:
    const bool enabled;
};
