#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The whole-step behaviour of the three pitch knobs (Start, End, Pitch): how many steps each
    moves in for a snap switch state and a tracking mode, and the rounding that puts a value
    on such a step. */
namespace snapSteps
{
/** Steps over the knob's 0..1 range; 0 means continuous. */
struct Steps
{
    int startAndEnd = 0;
    int pitch = 0;
};

/** The tracking mode (0 off, 1 semitones, 2 ratio table) from the mode parameter's
    normalised value. */
int trackingMode (float normalisedMode);

Steps stepsFor (bool snapOn, int trackingMode);

/** Makes the knob move in 1/steps of 0..1 (continuous for 0), keeping its skew. Its shown
    position moves to the nearest legal value without telling anyone. */
void setKnobSteps (juce::Slider&, int steps);

/** Puts the parameter on the nearest of `steps` steps (exact halves go up) and tells the host,
    also when the value already lies on a step. */
void roundToSteps (juce::RangedAudioParameter&, int steps);
} // namespace snapSteps
