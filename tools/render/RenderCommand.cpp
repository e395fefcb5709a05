/*
 * Runs the render command: parses the arguments, then, for a render, checks the output path, loads
 * the score, bounds its length, prepares the processor and streams rendered blocks through level
 * and loudness meters into a pending WAV file committed only at the end. renderToFile turns each
 * failed step into a RenderResult carrying an exit code and a one-line error. runRenderCommand
 * decides what goes to stdout and what to stderr, and owns the optional progress bar. The quick
 * checks come before the MIDI load and the render, so mistakes surface before any long work.
 */
#include "RenderCommand.h"

#include "DemoProgression.h"
#include "MidiFileLoading.h"
#include "PendingWavFile.h"
#include "ProcessorSetup.h"
#include "TerminalProgressBar.h"

#include "common/GuardedFile.h"

#include <cmath>

#include <optional>

namespace
{
// Renders of at most this much audio get no progress bar; the total is measured in seconds of
// audio, not running time.
constexpr double progressBarThresholdSeconds = 2.0;

// Every other field keeps its default, so a failure carries no length, levels or loudness.
RenderResult failure (int exitCode, const juce::String& error)
{
    RenderResult result;
    result.exitCode = exitCode;
    result.error = error;
    return result;
}

/** Refuses early what would only fail after a long render, and what must never be written:
    anything but a regular file or a new path, and any file the render reads. */
bool checkOutputPath (const RenderOptions& options, juce::String& error)
{
    const auto& output = options.outputFile;

    // Tested first so a folder gets its own message instead of a generic refusal.
    if (output.isDirectory())
    {
        error = output.getFullPathName() + " is a folder";
        return false;
    }

    if (! guardedFile::isReplaceableTarget (output, error))
    {
        error = "refusing to write: " + error;
        return false;
    }

    // An existing output is refused now unless overwrite is set; commit is told the same flag
    // again at the end.
    if (output.exists() && ! options.overwrite)
    {
        error = output.getFullPathName() + " already exists (use --force to overwrite it)";
        return false;
    }

    // The demo input slot becomes an empty File, and empty slots are skipped; the others are
    // compared both as paths and through guardedFile::isSameFile.
    for (const auto& input : { options.demo ? juce::File() : options.inputFile, options.stateFile, options.presetFile })
    {
        if (input != juce::File() && (output == input || guardedFile::isSameFile (output, input)))
        {
            error = "the output file " + output.getFullPathName() + " is the input file " + input.getFullPathName();
            return false;
        }
    }

    return true;
}

/** Checked in seconds, before any sample count is formed from it, so no length overflows. */
bool checkRenderLength (const RenderOptions& options, const RenderScore& score, juce::String& error)
{
    // Without a fixed tail the render may go on as long as the sound does, up to its limit.
    const auto tail = options.tailUntilSilent ? RenderSettings::longestTailSeconds : options.tailSeconds;
    // Example: a last event at 10 s with --tail 2 gives 12 s; without --tail it is 10 s plus
    // longestTailSeconds, the most the render could run.
    const auto seconds = score.lastEventSeconds + tail;

    // isfinite turns away infinity and NaN before the comparison, so a non-finite length always
    // fails here.
    if (std::isfinite (seconds) && seconds <= options.maxLengthSeconds)
        return true;

    const auto wholeSeconds = [] (double value)
    {
        // Rounds up, so 3600.2 s is reported as 3601; values of 1e12 and above are written as text
        // so the int64 conversion stays in range.
        return value < 1.0e12 ? juce::String (static_cast<juce::int64> (std::ceil (value))) : juce::String ("more than 10^12");
    };

    error = "the render would last " + (std::isfinite (seconds) ? wholeSeconds (seconds) : juce::String ("for ever")) + " s, longer than the limit of "
            + wholeSeconds (options.maxLengthSeconds) + " s (raise it with --max-length)";
    return false;
}

bool loadScore (const RenderOptions& options, RenderScore& score, juce::String& error)
{
    if (options.demo)
    {
        // The demo goes through the same conversion as a file, so everything after this step
        // treats both alike.
        score = RenderScore::fromMidiFile (createDemoProgression());
        return true;
    }

    juce::MidiFile file;

    if (! loadMidiFile (options.inputFile, file, error))
        return false;

    score = RenderScore::fromMidiFile (file);
    return true;
}

void printSummary (std::ostream& out, const RenderOptions& options, const RenderResult& result)
{
    // Example: 96000 samples at 48000 Hz prints as "2.000 s".
    const auto seconds = static_cast<double> (result.lengthInSamples) / options.sampleRate;

    out << "rendered " << juce::String (seconds, 3) << " s (" << result.lengthInSamples << " samples) at "
        << juce::String (options.sampleRate, 0) << " Hz, " << (options.floatOutput ? "32-bit float" : "24-bit")
        << " to " << options.outputFile.getFullPathName() << '\n';

    const char* const names[] = { "left ", "right" };

    // One line per channel of the meter; names supplies the labels for the first two.
    for (int channel = 0; channel < result.levels.getNumChannels(); ++channel)
        out << names[channel] << "  peak " << LevelMeter::formatDecibels (result.levels.getPeak (channel)) << " dBFS"
            << "  RMS " << LevelMeter::formatDecibels (result.levels.getRms (channel)) << " dBFS\n";

    // Loudness is only printed when a meter was made, which renderToFile does before rendering.
    if (result.loudness != nullptr)
        out << "integrated loudness " << LoudnessMeter::formatLoudness (result.loudness->getIntegratedLoudness()) << " LUFS"
            << "  true peak " << LevelMeter::formatDecibels (result.loudness->getTruePeak()) << " dBTP\n";

    if (result.levels.getNumNonFiniteSamples() > 0)
        out << "warning: " << result.levels.getNumNonFiniteSamples() << " samples were NaN or infinite\n";

    out << std::flush;
}
} // namespace

RenderResult renderToFile (const RenderOptions& options,
                           PlainSynthAudioProcessor& processor,
                           const OfflineRenderer::ProgressCallback& progress)
{
    juce::String error;

    if (! checkOutputPath (options, error))
        return failure (renderExit::failed, error);

    RenderScore score;

    if (! loadScore (options, score, error))
        return failure (renderExit::failed, error);

    if (! checkRenderLength (options, score, error))
        return failure (renderExit::failed, error);

    // Preset, then state, then settings, so the settings override whatever was loaded; the name is
    // the trigger and the resolved file goes with it.
    if (options.presetName.isNotEmpty() && ! loadPreset (processor, options.presetName, options.presetFile, error))
        return failure (renderExit::failed, error);

    if (options.stateFile != juce::File() && ! loadStateFile (processor, options.stateFile, error))
        return failure (renderExit::failed, error);

    juce::StringArray notes;

    // Settings errors come from the command line (unknown id, value out of range), so they exit
    // with the bad-arguments code rather than failed.
    if (! applyParameterSettings (processor.parameterTree, options.settings, error, &notes))
        return failure (renderExit::badArguments, error);

    constexpr int numChannels = 2;
    // 32 bits selects float samples and 24 integer, as PendingWavFile's constructor expects.
    PendingWavFile output (options.outputFile, options.sampleRate, numChannels, options.floatOutput ? 32 : 24);

    // Opened only after every setup step has passed, so a run that fails in setup never creates a
    // temporary file.
    if (! output.open (error))
        return failure (renderExit::failed, error);

    RenderResult result;
    result.notes = notes;
    result.loudness = std::make_shared<LoudnessMeter> (numChannels, options.sampleRate);
    // The renderer gets both tail settings: the fixed tail and whether to stop on silence instead.
    OfflineRenderer renderer (score, { options.sampleRate, options.blockSize, options.tailSeconds, options.tailUntilSilent });

    // Each block reaches both meters before the file, and the write's result is handed back to the
    // renderer.
    const auto writeBlock = [&] (const juce::AudioBuffer<float>& block, int numSamples)
    {
        result.levels.add (block, numSamples);
        result.loudness->add (block, numSamples);
        return output.write (block, numSamples);
    };

    // A failed render is reported as a write failure; the pending file is not committed, so OUTPUT
    // stays untouched.
    if (! renderer.render (processor, writeBlock, progress))
        return failure (renderExit::failed, "cannot write " + options.outputFile.getFullPathName() + " (disk full?)");

    result.lengthInSamples = renderer.getSamplesRendered();

    // Committing is the last step, so the result is returned with a length and levels only when
    // OUTPUT is in place.
    if (! output.commit (options.overwrite, error))
        return failure (renderExit::failed, error);

    return result;
}

int runRenderCommand (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool errIsTerminal)
{
    juce::String error;
    const auto options = parseRenderOptions (arguments, error);

    // Any parse or validation error exits with the bad-arguments code before a processor is built.
    if (error.isNotEmpty())
    {
        err << "tarnowick-render: " << error << std::endl;
        return renderExit::badArguments;
    }

    if (options.showHelp)
    {
        out << renderUsage() << std::flush;
        return renderExit::ok;
    }

    // Built only after help is handled, since listing presets and rendering both need it.
    PlainSynthAudioProcessor processor;

    if (options.listPresets)
    {
        for (const auto& line : listPresets (processor))
            out << line << '\n';

        out << std::flush;
        return renderExit::ok;
    }

    std::optional<TerminalProgressBar> progressBar;
    OfflineRenderer::ProgressCallback progress;

    // Without a terminal on stderr, or with --quiet, the callback stays empty and no bar is drawn.
    if (errIsTerminal && ! options.quiet)
    {
        progress = [&] (juce::int64 samplesDone, juce::int64 totalSamples)
        {
            const auto totalSeconds = static_cast<double> (totalSamples) / options.sampleRate;

            // Example: a 1.5 s total returns without drawing; the bar is created on the first call
            // with a longer total, so short renders print nothing.
            if (totalSeconds <= progressBarThresholdSeconds)
                return;

            if (! progressBar.has_value())
                progressBar.emplace (err, options.tailUntilSilent);

            progressBar->update (static_cast<double> (samplesDone) / options.sampleRate, totalSeconds);
        };
    }

    const auto result = renderToFile (options, processor, progress);

    // Finished before any error or note is written to the same stream as the bar.
    if (progressBar.has_value())
        progressBar->finish();

    if (result.exitCode != renderExit::ok)
    {
        err << "tarnowick-render: " << result.error << std::endl;
        return result.exitCode;
    }

    // Notes go to stderr and the summary to stdout; --quiet drops both but keeps errors.
    if (! options.quiet)
    {
        for (const auto& note : result.notes)
            err << "tarnowick-render: note: " << note << '\n';

        err << std::flush;
        printSummary (out, options, result);
    }

    return renderExit::ok;
}
