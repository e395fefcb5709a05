#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The window's bottom bar: a wide picture, the product name and version, the maker's
    tagline, and a small link icon that opens the maker's home page. Only the link takes
    the mouse; the rest of the bar lets it through. */
class DrawableBar : public juce::Component
{
public:
    DrawableBar();

    /** The picture drawn at the bar's left, given by the owner. */
    void setImage (const juce::Image& newImage);

    /** The product text and link icon: the window's text colour, or the accent (made to read on
        the window's background) while the pointer is on the link. */
    juce::Colour getLinkColour() const;
    juce::Rectangle<float> getLinkArea() const noexcept { return linkArea; }

    /** Opens the home page; false when no browser took it. Replaceable for tests. */
    std::function<bool (const juce::URL&)> openLink = [] (const juce::URL& url) { return url.launchInDefaultBrowser(); };

    static juce::String versionText();

    bool hitTest (int x, int y) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void setHovered (bool);

    juce::String productText;
    juce::String version;
    juce::URL linkTarget;
    bool hovered = false;
    juce::Rectangle<float> linkArea;
    juce::Image image;
    juce::Path icon;
};
