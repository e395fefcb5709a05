#pragma once

#include "VoiceSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

/** The continuous settings a controller or host automation may move while a note sounds: levels,
    mixes, depths, the filter's envelope amount and resonance. A change glides there linearly over
    glideSeconds, sample by sample, instead of stepping at the start of a block; the voice reads
    the gliding values from its live settings.

    Audio thread: nothing allocates. */
class SettingGlides
{
public:
    static constexpr double glideSeconds = 0.01;

    /** The glide length for a rate; the values stand where they are. */
    void prepare (double sampleRate) noexcept
    {
        for (auto& glide : glides)
            glide.reset (sampleRate, glideSeconds);

        glideSamples = static_cast<int> (std::floor (glideSeconds * sampleRate));
        samplesLeft = 0;
    }

    /** Takes new values: live keeps where each glide stands, and each glides towards incoming. */
    void retarget (const VoiceSettings& incoming, VoiceSettings& live) noexcept
    {
        for (size_t i = 0; i < fields.size(); ++i)
        {
            auto& glide = glides[i];

            if (incoming.*fields[i] != glide.getTargetValue())
            {
                glide.setTargetValue (incoming.*fields[i]);
                samplesLeft = glide.isSmoothing() ? glideSamples : samplesLeft;
            }

            live.*fields[i] = glide.getCurrentValue();
        }
    }

    /** Every value at its target at once: for a note that starts from silence. */
    void settle (VoiceSettings& live) noexcept
    {
        for (size_t i = 0; i < fields.size(); ++i)
        {
            glides[i].setCurrentAndTargetValue (glides[i].getTargetValue());
            live.*fields[i] = glides[i].getTargetValue();
        }

        samplesLeft = 0;
    }

    /** All glides have one length: the last one started ends last. */
    bool isGliding() const noexcept { return samplesLeft > 0; }

    /** One sample on: live takes each glide's next value. */
    void advance (VoiceSettings& live) noexcept
    {
        for (size_t i = 0; i < fields.size(); ++i)
            live.*fields[i] = glides[i].getNextValue();

        samplesLeft = samplesLeft > 0 ? samplesLeft - 1 : 0;
    }

private:
    static constexpr std::array<float VoiceSettings::*, 10> fields {
        &VoiceSettings::voiceGain,  &VoiceSettings::envelopeToFilter, &VoiceSettings::resonance,
        &VoiceSettings::baseMix,    &VoiceSettings::noiseLevel,       &VoiceSettings::pitchDepth,
        &VoiceSettings::depth2,     &VoiceSettings::mixDepth,         &VoiceSettings::gainDepth,
        &VoiceSettings::shiftDepth,
    };

    std::array<juce::SmoothedValue<float>, fields.size()> glides;
    int glideSamples = 0, samplesLeft = 0;
};
