#pragma once

#include <array>
#include <atomic>

/** Everything a voice takes from the parameters, derived once per block by the processor
    and applied to every voice before rendering. Plain values unless noted. */
struct VoiceSettings
{
    // oscillator
    int trackingMode = 1;
    float widthKnob = 0.304f;          // hr1, raw: the per-sample width builds on it
    float pitchKnob = 0.5f;            // qt1, raw: the LFO may move the pitch around it
    float sweepStart = 0.5f;           // ps1, raw
    float sweepEnd = 0.5f;             // pe1, clamped to 0..1
    float sweepTime = 0.0f;            // pt1
    float baseMix = 0.0f;              // pl1 squared
    bool noiseOn = false;
    float noiseLevel = 0.001f;
    bool oversampled = true;
    float beat = 0.0f;

    // envelope and gains
    float attack = 0.01f, decay = 0.5f, sustain = 0.5f, release = 0.1f;
    bool fastEnvelope = false;
    float velocitySensitivity = 0.0f;
    float envelopeToWidth = 0.0f;
    bool velocityToWidth = false;
    float voiceGain = 1.0f;
    std::array<float, 128> keyGainTable {};

    // 2B filter and saturation
    int filterMode = 0;
    float envelopeToFilter = 1.0f;
    float resonance = 2.8284271f;
    float shiftRatio = 1.0f;
    bool saturation = false;

    // LFO: depths are already shaped; wave 0 is off
    int lfoWave = 0;
    float lfoRate = 0.1f;
    float pitchDepth = 0.0f, depth2 = 0.0f, mixDepth = 0.0f, gainDepth = 0.0f, shiftDepth = 0.0f;
    bool depth2ToPitch = false;

    // glide, in milliseconds
    float glideTime = 200.0f;

    /** Reads the current parameter values; rawValue holds the plain values in table order. */
    static VoiceSettings fromParameters (const std::array<std::atomic<float>*, 57>& rawValue) noexcept;
};
