/*
 * Sizes the ring to a power of two so mask is size − 1; at 44100 Hz, 88200 rounds up to 131072.
 */
#include "ModDelayLine.h"

#include <juce_core/juce_core.h>

#include <algorithm>

ModDelayLine::ModDelayLine (double sampleRate)
    : size (sizeFor (sampleRate)),
      mask (size - 1)
{
    buffer.assign (static_cast<size_t> (size), 0.0f);
}

int ModDelayLine::sizeFor (double sampleRate) noexcept
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    return juce::nextPowerOfTwo (static_cast<int> (2.0 * rate));
}

void ModDelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    y = 0.0f;
}
