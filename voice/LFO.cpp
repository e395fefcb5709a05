#include "LFO.h"

#include "common/DspHelpers.h"

#include <array>
#include <cmath>

namespace
{
using WaveTable = std::array<float, 257>;   // entry 256 closes the cycle for the interpolation

struct WaveTables
{
    WaveTables()
    {
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = std::sin (static_cast<float> (juce::MathConstants<double>::twoPi
                                                    * (static_cast<double> (i) * (1.0 / 256.0))));

        // 0 → 1 → 0 → −1 → 0
        for (size_t i = 0; i < 256; ++i)
        {
            const auto n = static_cast<float> (i);
            triangle[i] = i < 64  ? n / 64.0f
                        : i < 128 ? (128.0f - n) / 64.0f
                        : i < 192 ? -(n - 128.0f) / 64.0f
                                  : (n - 256.0f) / 64.0f;
            square[i] = i < 128 ? 1.0f : -1.0f;
        }

        triangle[256] = 0.0f;
        square[256] = 1.0f;
    }

    WaveTable sine {}, triangle {}, square {};
};

// Built once, on the first LFO's construction, and shared read-only.
const WaveTables& waveTables()
{
    static const WaveTables tables;
    return tables;
}

float sanitisedRate (float rate) noexcept
{
    return rate > 0.0f ? rate : 44100.0f;
}
} // namespace

LFO::LFO (float rate)
    : sampleRate (sanitisedRate (rate)),
      waveTable (waveTables().sine.data())
{
    phaseIncrement = phaseStepFor (1.0f);
    updateSmoothing();
}

LFO::~LFO() = default;

void LFO::setSampleRate (float rate)
{
    sampleRate = sanitisedRate (rate);
    randomRate = sampleRate;
    inverseRandomRate = 1.0f / sampleRate;
    updateSmoothing();
}

juce::uint32 LFO::phaseStepFor (float hz) const noexcept
{
    // 2^32 phase units per cycle. Above half the rate the step no longer fits an int, so the
    // conversion goes through 64 bits; a full cycle per sample or more is held just below it.
    const auto step = hz * 256.0f / sampleRate * 16777216.0f;

    if (! (step > 0.0f))
        return 0;

    return static_cast<juce::uint32> (static_cast<juce::int64> (juce::jmin (step, 4294967040.0f)));
}

void LFO::setRate (float hz)
{
    // A negative rate would send the random wave off without bound; it is not a musical setting.
    hz = hz > 0.0f ? hz : 0.0f;

    phaseIncrement = phaseStepFor (hz);
    baseSlope = 2.0f * hz - 0.1f * hz;
    slopeSpread = (2.0f * hz + 0.1f * hz) - baseSlope;
    updateSmoothing();
}

void LFO::updateSmoothing() noexcept
{
    // Corner near 0.2 × rate Hz, never below 0.1 Hz and never above an eighth of the rate.
    const auto k = slopeSpread < 0.1f ? 0.1f : juce::jmin (randomRate / 8.0f, slopeSpread);
    smoothingCoef = juce::MathConstants<double>::twoPi / static_cast<double> (randomRate) * static_cast<double> (k);
}

void LFO::setWave (int index)
{
    const auto& tables = waveTables();

    switch (index)
    {
        case 1:  waveType = 1; waveTable = tables.sine.data(); break;
        case 2:  waveType = 0; waveTable = tables.triangle.data(); break;
        case 3:  waveType = 3; waveTable = tables.square.data(); break;
        case 4:  waveType = randomWaveType; break;
        default: break;
    }
}

float LFO::nextUniform() noexcept
{
    // 0 .. 1 from 31 random bits; a member generator, because the C library's rand() locks.
    return static_cast<float> (random.nextInt() & 0x7fffffff) / 2147483648.0f;
}

float LFO::tickRandom() noexcept
{
    if (rising != wasRising)
    {
        // A new rise begins: new slopes and turning points.
        const auto a = nextUniform();
        const auto b = nextUniform();
        upperTarget = nextUniform() * 0.9f + 0.1f;
        lowerTarget = -(nextUniform() * 0.9f + 0.1f);
        upStep = 2.0f * (baseSlope + slopeSpread * a) * inverseRandomRate;
        downStep = 2.0f * (baseSlope + slopeSpread * b) * inverseRandomRate;
    }

    if (rising)
    {
        x += upStep;
        wasRising = true;

        if (x >= upperTarget)
        {
            rising = false;
            x -= downStep;
            wasRising = false;
        }
    }
    else
    {
        if (x >= upperTarget)
            rising = false;

        x -= downStep;
        wasRising = false;
    }

    if (lowerTarget >= x)
        rising = true;

    // One-pole smoothing driven by last sample's difference.
    const auto next = y + smoothingCoef * difference;
    difference = static_cast<double> (x) - y;
    y = flushDenormal (next);

    // The smoothing takes the corners off; 3.4 brings the level back up.
    return static_cast<float> (next) * 3.4f;
}
