#pragma once

/** A voice's control worked out a row of samples at a time, where one sample does not depend on
    the one before: four samples a step with AVX2, two with SSE2, chosen when the program runs.
    Each value is the one the voice's per-sample code gives, operation for operation, with no
    fused multiply-add.

    Audio thread: no allocation, no lock. */
namespace controlRows
{
/** 2^x rounded exactly as the C library's exp2f rounds it (a 32-entry table of 2^(i/32) and a
    cubic in double precision, which leaves the same float with or without fused multiply-adds):
    a pitch ratio one unit off in the last place would drift an oscillator's phase. Values
    outside ±128 (and not a number) go to the library itself. */
void exp2 (const float* x, float* out, int count) noexcept;

inline float exp2Of (float x) noexcept
{
    float y;
    exp2 (&x, &y, 1);
    return y;
}

/** What WaveModOscillator's generator rates take besides the sweep. */
struct RateSettings
{
    float noteHz = 1.0f;   // at least 1
    float bendFactor = 1.0f, ratio = 1.0f, beat = 0.0f, runRate = 48000.0f;
    int trackingMode = 1;
    bool noiseOn = false;
    double highest = 12000.0;   // the generators' limit in Hz
    double carrierRadiansPerHz = 0.0, modulatorRadiansPerHz = 0.0;
    float heldPeriod = 1.0f;    // the clock's period, kept while the note is followed
};

/** Per sample of sweep ratios: the frequency played, the two generators' half steps and the
    pulse clock's period. */
void generatorRates (const RateSettings& settings, const float* sweeps, int count, float* frequencies,
                     double* carrierHalfSteps, double* modulatorHalfSteps, float* periods) noexcept;

/** The equal-power gains of the held signal and the gate for mixes within 0..1. */
void mixGains (const float* mixes, int count, float* heldGains, float* gateGains) noexcept;

/** The same rows two samples a step whatever the processor: for comparing the two. */
namespace twoLanes
{
void exp2 (const float* x, float* out, int count) noexcept;
void generatorRates (const RateSettings& settings, const float* sweeps, int count, float* frequencies,
                     double* carrierHalfSteps, double* modulatorHalfSteps, float* periods) noexcept;
void mixGains (const float* mixes, int count, float* heldGains, float* gateGains) noexcept;
} // namespace twoLanes
} // namespace controlRows
