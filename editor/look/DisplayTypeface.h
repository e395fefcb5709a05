#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrune
{
/** The display typeface built into the binary, plain and bold: a subset of a freely licensed
    sans-serif with the symbol glyphs some captions are made of (see resources/fonts). */
class DisplayTypeface
{
public:
    /** Loads the typefaces from the embedded bytes; all holders share one loaded copy. */
    DisplayTypeface();

    juce::Typeface::Ptr get (bool bold = false) const { return bold ? shared->bold : shared->plain; }
    juce::Font font (float height, bool bold = false) const { return juce::Font (get (bold)).withHeight (height); }

    /** The licence of the font the typeface is made from (it must travel with the font). */
    static juce::String licenceText();

    /** The family name the embedded files carry. */
    static constexpr const char* familyName = "Tarnowick Display";

private:
    struct Loaded
    {
        Loaded();
        juce::Typeface::Ptr plain, bold;
    };

    juce::SharedResourcePointer<Loaded> shared;
};

namespace displayFontData
{
struct EmbeddedFile
{
    const char* fileName;
    const unsigned char* data;
    size_t size;
};

/** The font files as built, the plain one first, then the bold one; then the font's licence. */
const std::vector<EmbeddedFile>& embedded();
} // namespace displayFontData
} // namespace kestrune
