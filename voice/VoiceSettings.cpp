/*
 * Turns the 57 raw parameter values into a VoiceSettings, shaping knobs into the units the voices
 * use, such as squared mixes, a per-note gain table and ratios from semitones.
 */
#include "VoiceSettings.h"

#include "common/ParameterTable.h"

#include <algorithm>
#include <cmath>

VoiceSettings VoiceSettings::fromParameters (const std::array<std::atomic<float>*, 57>& rawValue) noexcept
{
    static_assert (Param::count == 57);
    const auto v = [&rawValue] (Param::Index i) { return rawValue[static_cast<size_t> (i)]->load (std::memory_order_relaxed); };

    VoiceSettings s;

    // The 0.5 added before truncation rounds to the nearest mode.
    s.trackingMode = static_cast<int> (v (Param::md1) + 0.5f);
    s.widthKnob = v (Param::hr1);
    s.pitchKnob = v (Param::qt1);
    s.sweepStart = v (Param::ps1);
    s.sweepEnd = std::clamp (v (Param::pe1), 0.0f, 1.0f);
    s.sweepTime = v (Param::pt1);
    s.baseMix = v (Param::pl1) * v (Param::pl1);
    s.noiseOn = v (Param::ss1) > 0.0f;
    s.noiseLevel = v (Param::sv1);
    s.oversampled = v (Param::oversmpld) > 0.0f;
    s.beat = v (Param::oscfix);

    s.attack = v (Param::attack1);
    s.decay = v (Param::decay1);
    s.sustain = v (Param::sustain1);
    s.release = v (Param::release1);
    s.fastEnvelope = v (Param::squaredenv) > 0.0f;
    s.velocitySensitivity = v (Param::velocity1);
    s.envelopeToWidth = v (Param::env2harmonics);
    s.velocityToWidth = v (Param::velo2harmonics) > 0.0f;
    s.voiceGain = v (Param::volume1);

    // A fixed tilt (note 127 silent) times a curve falling from 1 at note 0 towards 0 at
    // the KeyNum note, never below Gain@Key.
    const auto keyNote = v (Param::keyxtrack);
    const auto floorGain = v (Param::gainatkey);
    const auto lastTrackedNote = static_cast<int> (keyNote);

    // Example: KeyNum 64 and Gain@Key 0.2 give note 32 a gain of 0.5 × 0.748 ≈ 0.374; from note 64
    // on, only the floor and the tilt remain. A KeyNum of 0 makes every note use the floor, so the
    // division is never reached.
    for (int i = 0; i < 128; ++i)
    {
        const auto note = static_cast<float> (i);
        const auto tracked = i < lastTrackedNote ? std::max (1.0f - note / keyNote, floorGain) : floorGain;
        s.keyGainTable[static_cast<size_t> (i)] = (1.0f - note / 127.0f) * tracked;
    }

    // The value is truncated, so 0.6 gives mode 2 and only exactly 1 gives 4.
    s.filterMode = static_cast<int> (v (Param::bpfilter1) * 4.0f);
    s.envelopeToFilter = v (Param::envfilter1);
    const auto reso = v (Param::qafilter1);
    // The resonance runs from about 0.707 at 0 to about 7.07 at 1.
    s.resonance = (6.0f * reso * reso + 3.0f * reso + 1.0f) / 1.4142135f;
    s.shiftRatio = std::pow (2.0f, v (Param::fffilter1) / 12.0f);
    s.saturation = v (Param::crap) > 0.0f;

    s.lfoWave = static_cast<int> (v (Param::lfowave) * 4.0f);
    // The rate is 0.1 at 0, 1 at 0.5 and 10 at 1.
    s.lfoRate = 0.1f * std::pow (100.0f, v (Param::lforate));

    // With the wave off, the depths keep their zero defaults.
    if (s.lfoWave > 0)
    {
        const auto pitchDepthKnob = v (Param::lfoend);
        // The depth knob is cubed, so 0.5 gives 0.025.
        s.pitchDepth = 0.2f * pitchDepthKnob * pitchDepthKnob * pitchDepthKnob;
        s.depth2 = v (Param::lfoquantize) * v (Param::lfoquantize);
        s.mixDepth = v (Param::lfomix) * v (Param::lfomix);
        s.gainDepth = v (Param::lfovolume) * v (Param::lfovolume);
        s.shiftDepth = v (Param::lfoshift);
    }

    s.depth2ToPitch = v (Param::lfo2quantize) > 0.0f;
    s.glideTime = v (Param::gliderate);

    return s;
}
