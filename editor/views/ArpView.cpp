/*
 * Builds the arpeggiator panel as five label-and-slider pairs whose names and ranges come from the
 * parameter table, attaching each slider to its parameter when one exists. The Mode and Velo
 * Pattern sliders show words that map to and from their integer values. resized places three pairs
 * on the top row and two under the outer columns. paint fills a darkened gradient and draws a
 * separator, and lookAndFeelChanged picks one text colour for every label and text box from both
 * ends of that gradient; the constructor calls it so the colours are set before the first paint.
 */
#include "ArpView.h"

#include "common/ParameterTable.h"
#include "editor/look/Contrast.h"

namespace kestrune
{
namespace
{
constexpr int columnWidth = 84;
constexpr int labelHeight = 14;
constexpr int sliderHeight = 27;
constexpr int textBoxHeight = 14;
constexpr float smallTextHeight = 12.0f;

const juce::StringArray& modeWords()
{
    // A word's position in the list is its parameter value, so a mode value of 4 shows, and can be
    // typed, as "random".
    static const juce::StringArray words { "up", "down", "up&down", "down&up", "random", "chord" };
    return words;
}

const juce::StringArray& velocityPatternWords()
{
    static const juce::StringArray words { "off", "first", "odd", "even", "random" };
    return words;
}

juce::String wordFor (const juce::StringArray& words, double value)
{
    // The value is truncated and wrapped by the list size, so a mode value of 7 with six words
    // shows "down".
    return words[static_cast<int> (value) % words.size()];
}

// Typed text: one of the words, or else a number.
double valueForWord (const juce::StringArray& words, const juce::String& text)
{
    // The match ignores case, so "Random" gives 4 in the mode list; text matching no word falls
    // back to its number, so "3" gives 3.
    const auto index = words.indexOf (text.trim(), true);
    return index >= 0 ? static_cast<double> (index) : text.getDoubleValue();
}

const ParameterRow& rowOf (ArpView::Setting setting)
{
    // Relies on the table holding the five settings' rows one after another from Param::arpmode,
    // in the order of the Setting enum.
    return parameterTable[static_cast<size_t> (Param::arpmode + static_cast<int> (setting))];
}
} // namespace

/** A slider whose text box keeps the small font: the box is rebuilt on every look-and-feel or
    colour change, and a rebuilt box starts with the framework's default font. */
class ArpView::SettingSlider : public SliderKnob
{
public:
    SettingSlider() : SliderKnob (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow) {}

    void lookAndFeelChanged() override
    {
        SliderKnob::lookAndFeelChanged();

        // The text box is found as a Label child, and the small font is applied to it again after
        // the base class has rebuilt it.
        for (auto* child : getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setFont (juce::Font (smallTextHeight));
    }
};

ArpView::ArpView (juce::AudioProcessorValueTreeState* parameters)
{
    for (int index = 0; index < numSettings; ++index)
    {
        const auto setting = static_cast<Setting> (index);
        const auto& row = rowOf (setting);

        auto& label = labels[static_cast<size_t> (index)];
        label = std::make_unique<juce::Label> (juce::String(), row.name);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (juce::Font (smallTextHeight));
        // Clicks pass through the label to whatever lies beneath it.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);

        auto& slider = sliders[static_cast<size_t> (index)];
        slider = std::make_unique<SettingSlider>();
        slider->setTitle (row.name);
        slider->setWantsKeyboardFocus (true);   // arrow keys step it
        slider->setRange (row.min, row.max, row.interval);
        // Set without notification; an attachment made just below then sets the slider from its
        // parameter instead.
        slider->setValue (row.defaultValue, juce::dontSendNotification);
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, columnWidth, textBoxHeight);
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        addChildComponent (*slider);
        // The flam-or-swing slider is ranged and attached like the rest but stays hidden, while
        // its label is still shown.
        slider->setVisible (setting != flamOrSwing);

        // With no tree, or an id the tree does not know, the slider is left unattached and works
        // only on its own range.
        if (parameters != nullptr && parameters->getParameter (row.id) != nullptr)
            attachments[static_cast<size_t> (index)] =
                std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (*parameters, row.id, *slider);
    }

    // Set after the attachments, which install the parameter's numeric texts.
    const auto showWords = [] (juce::Slider& slider, const juce::StringArray& words)
    {
        slider.textFromValueFunction = [&words] (double value) { return wordFor (words, value); };
        slider.valueFromTextFunction = [&words] (const juce::String& text) { return valueForWord (words, text); };
        slider.updateText();
    };

    showWords (getSlider (mode), modeWords());
    showWords (getSlider (velocityPattern), velocityPatternWords());
    lookAndFeelChanged();
}

// The attachments go before the sliders they listen to.
ArpView::~ArpView()
{
    for (auto& attachment : attachments)
        attachment.reset();
}

SliderKnob& ArpView::getSlider (Setting setting) noexcept
{
    return *sliders[static_cast<size_t> (setting)];
}

juce::Label& ArpView::getLabel (Setting setting) noexcept
{
    return *labels[static_cast<size_t> (setting)];
}

juce::String ArpView::modeText (double value)
{
    return wordFor (modeWords(), value);
}

juce::String ArpView::velocityPatternText (double value)
{
    return wordFor (velocityPatternWords(), value);
}

void ArpView::resized()
{
    // Three columns of 84 with equal gaps; the second row uses the outer two.
    const auto gap = (getWidth() - 3 * columnWidth) / 4;
    // With a width of 300 the gap is (300 - 252) / 4 = 12, so the columns start at 12, 108 and
    // 204.
    const auto columnX = [gap] (int column) { return (column + 1) * gap + column * columnWidth; };

    const auto place = [this] (Setting setting, int x, int labelY)
    {
        getLabel (setting).setBounds (x, labelY, columnWidth, labelHeight);
        getSlider (setting).setBounds (x, labelY + labelHeight, columnWidth, sliderHeight);
    };

    place (mode, columnX (0), 4);
    place (velocityPattern, columnX (1), 4);
    place (rateMultiplier, columnX (2), 4);
    // The second row starts at 49: the first row's top margin of 4, plus its 14-pixel label and
    // 27-pixel slider, plus a 4-pixel gap.
    place (semitoneJump, columnX (0), 49);
    place (flamOrSwing, columnX (2), 49);
}

juce::Colour ArpView::backgroundColour() const
{
    // A darkened thumb colour, opaque at the top and slightly see-through from the middle down.
    const auto thumb = getLookAndFeel().findColour (juce::Slider::thumbColourId);
    // Each channel is scaled by 0.5263158 and truncated, so a channel of 190 becomes 100; alpha is
    // forced opaque.
    const auto darken = [] (juce::uint8 component) { return static_cast<juce::uint8> (component * 0.5263158f); };
    return juce::Colour (darken (thumb.getRed()), darken (thumb.getGreen()), darken (thumb.getBlue()), static_cast<juce::uint8> (0xff));
}

void ArpView::lookAndFeelChanged()
{
    // The texts read across the whole background, from its opaque top to its see-through bottom.
    const auto top = backgroundColour();
    // The bottom colour is the window background seen through the panel colour at alpha 0xcc, the
    // same end colour that paint's gradient uses.
    const auto bottom = findColour (juce::ResizableWindow::backgroundColourId).overlaidWith (top.withAlpha (static_cast<juce::uint8> (0xcc)));
    const auto ink = contrast::readableOn (top, bottom, findColour (juce::Label::textColourId));

    for (auto& label : labels)
        label->setColour (juce::Label::textColourId, ink);
    for (auto& slider : sliders)
        slider->setColour (juce::Slider::textBoxTextColourId, ink);
}

void ArpView::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = static_cast<float> (getHeight());
    const auto top = backgroundColour();

    // The gradient runs from opaque at the top to alpha 0xcc at half height; below that, the end
    // colour holds to the bottom.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, top.withAlpha (static_cast<juce::uint8> (0xcc)),
                                             0.0f, height / 2.0f, false));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    g.setFont (24.0f);
    // The separator uses the look-and-feel's label colour at alpha 0x80.
    g.setColour (getLookAndFeel().findColour (juce::Label::textColourId).withAlpha (static_cast<juce::uint8> (0x80)));

    // The separator between the two rows.
    if (width > 0)
        g.fillRect (0, juce::roundToInt (height / 2.0f), width, 1);
}
} // namespace kestrune
