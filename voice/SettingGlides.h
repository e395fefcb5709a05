#pragma once

#include "VoiceSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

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
    }

    /** Takes new values: live keeps where each glide stands, and each glides towards incoming. */
    void retarget (const VoiceSettings& incoming, VoiceSettings& live) noexcept
    {
        for (size_t i = 0; i < fields.size(); ++i)
        {
            auto& glide = glides[i];

            if (incoming.*fields[i] != glide.getTargetValue())
                glide.setTargetValue (incoming.*fields[i]);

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
    }

    bool isGliding() const noexcept
    {
        for (const auto& glide : glides)
            if (glide.isSmoothing())
                return true;

        return false;
    }

    /** One sample on: live takes each glide's next value. */
    void advance (VoiceSettings& live) noexcept
    {
        for (size_t i = 0; i < fields.size(); ++i)
            live.*fields[i] = glides[i].getNextValue();
    }

    /** Where a value is heading (the live value is where it stands). */
    float targetOf (float VoiceSettings::*field) const noexcept
    {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == field)
                return glides[i].getTargetValue();

        return 0.0f;
    }

private:
    static constexpr std::array<float VoiceSettings::*, 10> fields {
        &VoiceSettings::voiceGain,  &VoiceSettings::envelopeToFilter, &VoiceSettings::resonance,
        &VoiceSettings::baseMix,    &VoiceSettings::noiseLevel,       &VoiceSettings::pitchDepth,
        &VoiceSettings::depth2,     &VoiceSettings::mixDepth,         &VoiceSettings::gainDepth,
        &VoiceSettings::shiftDepth,
    };

    std::array<juce::SmoothedValue<float>, fields.size()> glides;
};
