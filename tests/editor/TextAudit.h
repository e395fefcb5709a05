#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <vector>

/** Paints a component tree through a renderer that notes every glyph it draws: its height in
    pixels, its colour, the colour under it just before it was drawn, and the component it
    lies on. Glyphs that something painted later covers (an overlay over the window) are left
    out. Image caches and component effects are switched off while it paints, so that their
    glyphs pass through it as well (they draw no other text). */
class TextAudit
{
public:
    struct Glyph
    {
        juce::String owner;      // the component it lies on, named for a failure message
        bool onActiveControl;    // not greyed: a disabled control's text is not read to act on
        float pixelHeight;
        juce::Colour text;       // as drawn over the background
        juce::Colour background; // what lay under the glyph
        juce::Rectangle<int> area;
        bool dot = false;        // a full stop: three in a row are the framework's sign of a cut text
    };

    /** The glyphs of the root as it paints at its present size, times scale. */
    static std::vector<Glyph> paint (juce::Component& root, float scale = 1.0f)
    {
        std::vector<std::pair<juce::Component*, bool>> cached;
        std::vector<std::pair<juce::Component*, juce::ImageEffectFilter*>> effects;
        forEachBelow (root, [&] (juce::Component& c)
        {
            if (c.getCachedComponentImage() != nullptr)
            {
                cached.emplace_back (&c, true);
                c.setBufferedToImage (false);
            }
            if (auto* effect = c.getComponentEffect())
            {
                effects.emplace_back (&c, effect);
                c.setComponentEffect (nullptr);
            }
        });

        const auto bounds = (root.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
        std::vector<Glyph> drawn;
        std::vector<juce::Image> looks; // each glyph's area just after it was drawn
        {
            Recorder recorder (image, [&] (juce::Rectangle<int> area, float height, juce::Colour text, juce::Colour under, bool dot)
            {
                const auto centre = (area.getCentre().toFloat() / scale).roundToInt();
                const auto* owner = topmostAt (root, centre);
                drawn.push_back ({ describe (owner), ! isGreyedControl (owner), height, text, under, area, dot });
            }, [&] (juce::Rectangle<int> area) { looks.push_back (image.getClippedImage (area).createCopy()); });
            juce::Graphics g (recorder);
            g.addTransform (juce::AffineTransform::scale (scale));
            root.paintEntireComponent (g, false);
        }

        std::vector<Glyph> glyphs;
        for (size_t i = 0; i < drawn.size(); ++i)
            if (looksTheSame (looks[i], image.getClippedImage (drawn[i].area)))
                glyphs.push_back (drawn[i]);

        for (auto& [component, flag] : cached)
            component->setBufferedToImage (flag);
        for (auto& [component, effect] : effects)
            component->setComponentEffect (effect);
        return glyphs;
    }

    static double luminance (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 value)
        {
            const auto v = value / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    /** The contrast ratio of two opaque colours, 1 to 21. */
    static double contrast (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }

private:
    static juce::String describe (const juce::Component* c)
    {
        juce::String path;
        for (; c != nullptr; c = c->getParentComponent())
        {
            juce::String name = c->getComponentID().isNotEmpty() ? c->getComponentID() : c->getTitle();
            if (auto* label = dynamic_cast<const juce::Label*> (c); label != nullptr && name.isEmpty())
                name = "'" + label->getText() + "'";
            if (auto* button = dynamic_cast<const juce::Button*> (c); button != nullptr && name.isEmpty())
                name = "'" + button->getButtonText() + "'";
            if (name.isEmpty())
                name = typeid (*c).name();
            path = path.isEmpty() ? name : name + " > " + path;
            if (c->getComponentID().isNotEmpty())
                break;
        }
        return path;
    }

    class Recorder : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using Report = std::function<void (juce::Rectangle<int>, float, juce::Colour, juce::Colour, bool)>;
        using AfterDrawing = std::function<void (juce::Rectangle<int>)>;

        Recorder (const juce::Image& target, Report reportToUse, AfterDrawing afterDrawingToUse)
            : juce::LowLevelGraphicsSoftwareRenderer (target), image (target), report (std::move (reportToUse)),
              afterDrawing (std::move (afterDrawingToUse))
        {
        }

        void drawGlyph (int glyphNumber, const juce::AffineTransform& placement) override
        {
            const auto& font = getFont();
            const auto& fill = stack->fillType;
            const auto toDevice = stack->transform.getTransformWith (placement);
            const auto pixelHeight = font.getHeight() * std::hypot (toDevice.mat01, toDevice.mat11);

            juce::Path outline;
            font.getTypefacePtr()->getOutlineForGlyph (glyphNumber, outline);
            const auto glyphToDevice = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                           .followedBy (toDevice);
            // The clip in device pixels: a glyph it leaves out entirely is not drawn at all.
            const auto clip = stack->clip != nullptr ? stack->clip->getClipBounds() : juce::Rectangle<int>();
            const auto area = outline.getBoundsTransformed (glyphToDevice).getSmallestIntegerContainer().getIntersection (clip);

            const auto noted = ! area.isEmpty() && fill.isColour();
            if (noted)
            {
                const auto under = backgroundIn (area);
                juce::Array<int> dots;
                juce::Array<float> offsets;
                font.getGlyphPositions (".", dots, offsets);
                report (area, pixelHeight, under.overlaidWith (fill.colour), under, dots.contains (glyphNumber));
            }

            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, placement);

            if (noted)
                afterDrawing (area);
        }

    private:
        /** The middle colour by luminance of the pixels under the glyph's box, taken opaque. */
        juce::Colour backgroundIn (juce::Rectangle<int> area) const
        {
            std::vector<juce::Colour> pixels;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    pixels.push_back (juce::Colours::black.overlaidWith (image.getPixelAt (x, y)));
            std::nth_element (pixels.begin(), pixels.begin() + static_cast<long> (pixels.size() / 2), pixels.end(),
                              [] (juce::Colour a, juce::Colour b) { return luminance (a) < luminance (b); });
            return pixels[pixels.size() / 2];
        }

        juce::Image image;
        Report report;
        AfterDrawing afterDrawing;
    };

    /** Nearly all pixels unchanged: nothing was painted over the glyph afterwards but perhaps
        an edge of the next glyph. A glyph an overlay cuts in part is not there to be read. */
    static bool looksTheSame (const juce::Image& before, const juce::Image& after)
    {
        int same = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                same += before.getPixelAt (x, y) == after.getPixelAt (x, y) ? 1 : 0;
        return same * 10 >= before.getWidth() * before.getHeight() * 8;
    }

    /** A slider, button or box drawn greyed because it is disabled, or text inside one. */
    static bool isGreyedControl (const juce::Component* c)
    {
        for (; c != nullptr; c = c->getParentComponent())
            if (dynamic_cast<const juce::Slider*> (c) != nullptr || dynamic_cast<const juce::Button*> (c) != nullptr
                || dynamic_cast<const juce::ComboBox*> (c) != nullptr)
                return ! c->isEnabled();
        return false;
    }

    static void forEachBelow (juce::Component& root, const std::function<void (juce::Component&)>& visit)
    {
        for (auto* child : root.getChildren())
        {
            visit (*child);
            forEachBelow (*child, visit);
        }
    }

    /** The deepest visible component whose bounds hold the point (root coordinates), topmost first. */
    static juce::Component* topmostAt (juce::Component& root, juce::Point<int> point)
    {
        for (int i = root.getNumChildComponents(); --i >= 0;)
        {
            auto* child = root.getChildComponent (i);
            const auto local = child->getLocalPoint (&root, point);
            if (child->isVisible() && child->getLocalBounds().contains (local))
                return topmostAt (*child, local);
        }
        return &root;
    }
};
