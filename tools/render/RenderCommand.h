#pragma once

#include "LevelMeter.h"
#include "LoudnessMeter.h"
#include "OfflineRenderer.h"
#include "RenderOptions.h"

#include "engine/PlainSynthAudioProcessor.h"

#include <ostream>

/** What a render to a file came to. */
struct RenderResult
{
    int exitCode = renderExit::ok;
    juce::String error;                 // one line, empty on success
    juce::StringArray notes;            // settings that snapped to a parameter's step
    juce::int64 lengthInSamples = 0;
    LevelMeter levels { 2 };
    std::shared_ptr<LoudnessMeter> loudness; // made for the render's rate
};

/** Renders as the options say with the given processor: checks the output path, reads the
    input (or builds the demo), loads preset or state, applies the settings, then renders into
    a temporary WAV file that replaces OUTPUT only when complete. Nothing is written when any
    step fails. */
RenderResult renderToFile (const RenderOptions& options,
                           PlainSynthAudioProcessor& processor,
                           const OfflineRenderer::ProgressCallback& progress = {});

/** The whole command: parses the arguments (without the program name), renders with a new
    processor, prints the summary to out and a progress bar, notes and errors to err. Returns
    the exit code. --quiet leaves out everything but errors. The progress bar appears only when err is a terminal and the render is longer than
    two seconds. */
int runRenderCommand (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool errIsTerminal);
