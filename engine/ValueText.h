/*
 * Declares the value-to-text side of the parameter display; each function gives the text a host or
 * editor shows for a plain value, unit included.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Value-to-text conversions of the parameters; v is always the plain value. */
namespace valueText
{
juce::String semitones36 (float v);
juce::String sweepTime (float v, double sampleRate);
juce::String squaredPercent (float v);
juce::String modulatorPitch (float v, float pitchTrackingMode);
juce::String time (float v);
juce::String level (float v);
juce::String tenths (float v);
juce::String decibels (float v);
juce::String filterType (float v);
juce::String division (float v);
juce::String signedPercent (float v);
juce::String lfoWave (float v);
juce::String lfoRate (float v);
// delaySecondsInEffect is what the unsynced text shows; v only matters when synced.
juce::String delayTime (float v, bool synced, float delaySecondsInEffect);
juce::String tenThousandths (float v);
juce::String noteName (float v);
} // namespace valueText
