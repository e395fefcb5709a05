#pragma once

#include <juce_core/juce_core.h>

/** Text-to-value of the parameters, the other way round from valueText: each reads what the
    matching text function writes, with or without its unit, and gives the plain value. A bare
    number is taken in the unit the text shows (milliseconds for times, dB for gains). */
namespace valueFromText
{
float number (const juce::String&);
float semitones36 (const juce::String&);
float sweepTime (const juce::String&, double sampleRate);
float squaredPercent (const juce::String&);
/** By the unit written ("xP", "ST", "Hz"), else by the tracking mode's. */
float modulatorPitch (const juce::String&, float pitchTrackingMode);
float time (const juce::String&);
float level (const juce::String&);
float tenths (const juce::String&);
float decibels (const juce::String&);
float filterType (const juce::String&);
float division (const juce::String&);
float signedPercent (const juce::String&);
float lfoWave (const juce::String&);
float lfoRate (const juce::String&);
float delayTime (const juce::String&, bool synced);
float tenThousandths (const juce::String&);
/** "G6" (middle C is C4) or a key number. */
float noteName (const juce::String&);
} // namespace valueFromText
