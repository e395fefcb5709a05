/*
 * Builds the shared plain and bold typefaces from the embedded font files and returns the licence
 * text stored alongside them.
 */
#include "DisplayTypeface.h"

namespace kestrune
{
DisplayTypeface::Loaded::Loaded()
{
    const auto& files = displayFontData::embedded();
    // The entry order is fixed: plain, then bold, then the licence, which licenceText reads as
    // UTF-8.
    jassert (files.size() == 3);
    plain = juce::Typeface::createSystemTypefaceFor (files[0].data, files[0].size);
    bold = juce::Typeface::createSystemTypefaceFor (files[1].data, files[1].size);
}

DisplayTypeface::DisplayTypeface() = default;

juce::String DisplayTypeface::licenceText()
{
    const auto& licence = displayFontData::embedded()[2];
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (licence.data), (int) licence.size);
}
} // namespace kestrune
