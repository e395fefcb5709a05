#include "DisplayTypeface.h"

namespace kestrune
{
DisplayTypeface::Loaded::Loaded()
{
    const auto& files = displayFontData::embedded();
    jassert (files.size() == 2);
    plain = juce::Typeface::createSystemTypefaceFor (files[0].data, files[0].size);
    bold = juce::Typeface::createSystemTypefaceFor (files[1].data, files[1].size);
}

DisplayTypeface::DisplayTypeface() = default;
} // namespace kestrune
