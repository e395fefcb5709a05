// Cost of our LV2 beside other polyphonic LV2 synthesisers, all hosted the same way: one
// juce::LV2PluginFormat over our build bundle and the system's LV2 folder, the same held notes
// at 48 kHz in blocks of 512, and the calling thread's CPU time around each process call.
// The peers are optional installs (scripts/install-peers.sh); a missing one is skipped.
//
//   tarnowick_peer_bench [--repeats 5] [--seconds 10] [--notes 1,8,16] [--only name] [--bundle our.lv2] [--chatty]
//
// The table goes to standard output, progress to standard error; what the plug-ins themselves
// print on standard error is dropped unless --chatty is given.
#include "common/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <tuple>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Setting
{
    Param::Index row;
    double plainValue;
};

struct Contender
{
    juce::String name;
    juce::String uri;
    std::vector<Setting> settings; // ours only: set by id through the hosted parameters
};

/** The heavy sound: oversampled oscillator, a 2B filter, the LFO on every target, space effects on. */
const std::vector<Setting> heavySound {
    { Param::oversmpld, 1.0 }, { Param::bpfilter1, 0.5 }, { Param::lfowave, 0.5 }, { Param::lforate, 0.5 },
    { Param::lfoend, 0.3 }, { Param::lfoquantize, 0.5 }, { Param::lfomix, 0.5 }, { Param::lfovolume, 0.5 },
    { Param::lfoshift, 0.5 }, { Param::fxon, 1.0 }, { Param::delay, 0.5 }, { Param::regen, 0.4 },
    { Param::mod, 0.5 }, { Param::shimmer, 0.5 }, { Param::mix, 0.4 },
};

std::vector<Contender> contenders()
{
    return {
        { "tarnowick default", TARNOWICK_LV2_URI, {} },
        { "tarnowick heavy", TARNOWICK_LV2_URI, heavySound },
        { "synthv1", "http://synthv1.sourceforge.net/lv2", {} },
        { "padthv1", "http://padthv1.sourceforge.net/lv2", {} },
        { "zynaddsubfx", "http://zynaddsubfx.sourceforge.net", {} },
        { "calf wavetable", "http://calf.sourceforge.net/plugins/Wavetable", {} },
        { "calf organ", "http://calf.sourceforge.net/plugins/Organ", {} },
        { "mda jx10", "http://drobilla.net/plugins/mda/JX10", {} },
    };
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

double processCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

/** Notes spread over a little more than two octaves from C3; a single note is middle C. */
std::vector<int> heldNotes (int count)
{
    if (count == 1)
        return { 60 };

    std::vector<int> notes;

    for (int i = 0; i < count; ++i)
        notes.push_back (48 + (i * 26) / (count - 1));

    return notes;
}

bool applySettings (juce::AudioPluginInstance& instance, const std::vector<Setting>& settings, juce::String& error)
{
    for (const auto& setting : settings)
    {
        const auto& entry = parameterTable[static_cast<size_t> (setting.row)];
        // The LV2 host names parameters by URI, ours ending in ":" and the id; it normalises linearly.
        const juce::String suffix = juce::String (":") + entry.id;
        juce::AudioProcessorParameter* found = nullptr;

        for (auto* parameter : instance.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (hosted->getParameterID().endsWith (suffix))
                    found = parameter;

        if (found == nullptr)
        {
            error = juce::String ("no parameter ") + entry.id;
            return false;
        }

        found->setValue (static_cast<float> ((setting.plainValue - entry.min) / (entry.max - entry.min)));
    }

    return true;
}

struct Run
{
    double threadCpuPerAudioSecond = 0.0;
    double processCpuPerAudioSecond = 0.0;
    float peak = 0.0f;
};

/** One fresh instance: pre-roll in silence (some peers build tables on a background thread),
    then the held notes for the given audio time, timing only the process calls. */
std::optional<Run> runOnce (juce::LV2PluginFormat& format, const Contender& contender, int numNotes,
                            double seconds, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, contender.uri);

    if (types.isEmpty())
    {
        error = "not installed";
        return std::nullopt;
    }

    auto instance = format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);

    if (instance == nullptr)
        return std::nullopt;

    instance->enableAllBuses();
    instance->prepareToPlay (sampleRate, blockSize);

    if (! applySettings (*instance, contender.settings, error))
        return std::nullopt;

    const auto channels = std::max (1, std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()));
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    // At least a second of audio and of wall time before the first note.
    const auto prerollEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds (1200);

    for (int block = 0; block * blockSize < static_cast<int> (sampleRate) || std::chrono::steady_clock::now() < prerollEnd; ++block)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    for (const auto note : heldNotes (numNotes))
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);

    const auto numBlocks = static_cast<int> (std::ceil (seconds * sampleRate / blockSize));
    double threadCpu = 0.0;
    float peak = 0.0f;
    const auto processStart = processCpuSeconds();

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();
        const auto start = threadCpuSeconds();
        instance->processBlock (buffer, midi);
        threadCpu += threadCpuSeconds() - start;
        midi.clear();

        for (int channel = 0; channel < instance->getTotalNumOutputChannels(); ++channel)
            peak = std::max (peak, buffer.getMagnitude (channel, 0, blockSize));
    }

    const auto processCpu = processCpuSeconds() - processStart;
    instance->releaseResources();

    const auto audioSeconds = numBlocks * blockSize / sampleRate;
    return Run { threadCpu / audioSeconds, processCpu / audioSeconds, peak };
}

/** What a child process hands back through its pipe. */
struct RunReport
{
    bool ok = false;
    Run run;
    char error[200] {};
};

enum class Outcome
{
    measured,
    failed,   // the plug-in could not be loaded or set up: no use trying again
    crashed   // the child died: it may be the plug-in's own fault on this run only
};

/** runOnce in a child process: a peer that crashes, or leaves threads behind that outlive its
    library, takes down only its own run. The child leaves without tearing anything down. */
Outcome runIsolated (juce::LV2PluginFormat& format, const Contender& contender, int numNotes, double seconds,
                     Run& result, juce::String& error)
{
    int fds[2];

    if (pipe (fds) != 0)
    {
        error = "no pipe";
        return Outcome::failed;
    }

    std::cout.flush();
    const auto child = fork();

    if (child == 0)
    {
        close (fds[0]);
        RunReport report;
        juce::String childError;

        if (const auto run = runOnce (format, contender, numNotes, seconds, childError))
        {
            report.ok = true;
            report.run = *run;
        }
        else
        {
            std::strncpy (report.error, childError.toRawUTF8(), sizeof (report.error) - 1);
        }

        [[maybe_unused]] const auto written = write (fds[1], &report, sizeof (report));
        _exit (0);
    }

    close (fds[1]);
    RunReport report;
    const auto got = child > 0 ? read (fds[0], &report, sizeof (report)) : 0;
    close (fds[0]);

    int status = 0;

    if (child > 0)
        waitpid (child, &status, 0);

    if (got != static_cast<ssize_t> (sizeof (report)))
    {
        error = child < 0 ? juce::String ("no fork")
                          : WIFSIGNALED (status) ? "crashed (signal " + juce::String (WTERMSIG (status)) + ")"
                                                 : juce::String ("child ended without a result");
        return child < 0 ? Outcome::failed : Outcome::crashed;
    }

    if (! report.ok)
    {
        error = report.error;
        return Outcome::failed;
    }

    result = report.run;
    return Outcome::measured;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

struct Options
{
    int repeats = 5;
    double seconds = 10.0;
    std::vector<int> noteCounts { 1, 8, 16 };
    juce::String only;
    juce::File bundle { TARNOWICK_LV2_BUNDLE };
    bool chatty = false;
};

Options parseOptions (const juce::StringArray& args)
{
    Options options;

    for (int i = 1; i < args.size(); ++i)
    {
        const auto value = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (args[i] == "--chatty")
            options.chatty = true;
        else if (args[i] == "--repeats")
            options.repeats = std::max (1, value().getIntValue());
        else if (args[i] == "--seconds")
            options.seconds = std::max (0.1, value().getDoubleValue());
        else if (args[i] == "--only")
            options.only = value();
        else if (args[i] == "--bundle")
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (args[i] == "--notes")
        {
            options.noteCounts.clear();

            for (const auto& count : juce::StringArray::fromTokens (value(), ",", ""))
                options.noteCounts.push_back (std::max (1, count.getIntValue()));
        }
    }

    return options;
}

/** While alive, what the plug-ins print on standard output and error goes nowhere; our own
    progress lines still reach the real standard error. */
class QuietPlugins
{
public:
    explicit QuietPlugins (bool quiet)
        : savedOut (dup (STDOUT_FILENO)), savedErr (dup (STDERR_FILENO))
    {
        std::cout.flush();

        if (const auto nowhere = open ("/dev/null", O_WRONLY); quiet && nowhere >= 0)
        {
            dup2 (nowhere, STDOUT_FILENO);
            dup2 (nowhere, STDERR_FILENO);
            close (nowhere);
        }
    }

    ~QuietPlugins()
    {
        fflush (stdout);
        dup2 (savedOut, STDOUT_FILENO);
        dup2 (savedErr, STDERR_FILENO);
        close (savedOut);
        close (savedErr);
    }

    void progress (const juce::String& line) const
    {
        const auto text = (line + "\n").toStdString();
        [[maybe_unused]] const auto written = write (savedErr, text.data(), text.size());
    }

private:
    int savedOut, savedErr;

    JUCE_DECLARE_NON_COPYABLE (QuietPlugins)
};

struct Key
{
    juce::String name;
    int notes;
    bool operator< (const Key& other) const { return std::tie (name, notes) < std::tie (other.name, other.notes); }
};

juce::String fixed (double value, int decimals, int width)
{
    return juce::String (value, decimals).paddedLeft (' ', width);
}

juce::String ratioText (const std::map<Key, std::vector<double>>& cpu, const Key& key, const Key& ours)
{
    const auto peer = cpu.find (key);
    const auto reference = cpu.find (ours);

    if (peer == cpu.end() || reference == cpu.end() || median (reference->second) <= 0.0)
        return juce::String ("-").paddedLeft (' ', 10);

    return fixed (median (peer->second) / median (reference->second), 2, 10);
}
} // namespace

int main (int argc, char* argv[])
{
    // synthv1 and padthv1 start Qt; they need no display to play.
    setenv ("QT_QPA_PLATFORM", "offscreen", 0);

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto options = parseOptions (juce::StringArray (argv, argc));

    std::cout << "held notes for " << options.seconds << " s at 48 kHz, block " << blockSize << ", "
              << options.repeats << " runs each, median; CPU is the calling thread's time in process calls\n";

    auto all = contenders();

    if (options.only.isNotEmpty())
        all.erase (std::remove_if (all.begin(), all.end(), [&] (const Contender& c) { return ! c.name.containsIgnoreCase (options.only); }),
                   all.end());

    std::map<Key, std::vector<double>> threadCpu, processCpu;
    std::map<Key, float> peaks;
    std::map<Key, int> crashes;
    std::map<juce::String, juce::String> failures;
    std::optional<QuietPlugins> quiet;
    quiet.emplace (! options.chatty);

    juce::LV2PluginFormat format;

    // The format has already read the standard folders: a copy of ours installed there under
    // the same URI would be the one played.
    if (const auto installed = juce::File ("~/.lv2").getChildFile (options.bundle.getFileName()); installed.isDirectory())
        quiet->progress ("note: " + installed.getFullPathName() + " may stand in for " + options.bundle.getFullPathName());

    juce::FileSearchPath lv2Path (options.bundle.getParentDirectory().getFullPathName() + ";/usr/lib/lv2");

    if (const auto* extra = std::getenv ("LV2_PATH"))
        lv2Path.addPath (juce::String (extra).replaceCharacter (':', ';'));

    format.searchPathsForPlugins (lv2Path, true, false);

    // Rounds over every contender, so that a disturbance from other work on the machine
    // spreads over all of them instead of landing on one.
    for (int round = 0; round < options.repeats; ++round)
    {
        for (const auto notes : options.noteCounts)
        {
            for (const auto& contender : all)
            {
                if (failures.count (contender.name) != 0)
                    continue;

                const Key key { contender.name, notes };
                Run run;
                juce::String error;
                auto outcome = Outcome::crashed;

                // A crash is retried: a peer that crashes now and then still gets its runs.
                for (int attempt = 0; attempt < 3 && outcome == Outcome::crashed; ++attempt)
                {
                    outcome = runIsolated (format, contender, notes, options.seconds, run, error);

                    if (outcome == Outcome::crashed)
                    {
                        ++crashes[key];
                        quiet->progress (contender.name + "  " + juce::String (notes) + " notes: " + error);
                    }
                }

                if (outcome == Outcome::failed)
                {
                    failures[contender.name] = error;
                    quiet->progress (contender.name + ": " + error);
                    continue;
                }

                if (outcome == Outcome::crashed)
                    continue;

                threadCpu[key].push_back (run.threadCpuPerAudioSecond);
                processCpu[key].push_back (run.processCpuPerAudioSecond);
                peaks[key] = std::max (peaks[key], run.peak);
                quiet->progress ("round " + juce::String (round + 1) + "/" + juce::String (options.repeats) + "  " + contender.name
                                 + "  " + juce::String (notes) + " notes  " + juce::String (run.threadCpuPerAudioSecond, 4));
            }
        }
    }

    quiet.reset();

    std::cout << "ours: " << options.bundle.getFullPathName() << "\nLV2 path: " << lv2Path.toString() << "\n\n"
              << juce::String ("plug-in").paddedRight (' ', 19)
              << "notes  CPU s/audio s   min     max  all threads  peak dBFS  /ours dflt /ours heavy  crashed runs\n";

    for (const auto& contender : all)
    {
        if (failures.count (contender.name) != 0)
        {
            std::cout << contender.name.paddedRight (' ', 19) << "skipped: " << failures[contender.name] << "\n";
            continue;
        }

        for (const auto notes : options.noteCounts)
        {
            const Key key { contender.name, notes };
            const auto& runs = threadCpu[key];
            std::cout << contender.name.paddedRight (' ', 19) << juce::String (notes).paddedLeft (' ', 5);

            if (runs.empty())
            {
                std::cout << "  no run finished" << juce::String (crashes[key]).paddedLeft (' ', 86) << "\n";
                continue;
            }

            const auto peakDb = juce::Decibels::gainToDecibels (peaks[key], -200.0f);

            std::cout << fixed (median (runs), 4, 13) << fixed (*std::min_element (runs.begin(), runs.end()), 4, 8)
                      << fixed (*std::max_element (runs.begin(), runs.end()), 4, 8) << fixed (median (processCpu[key]), 4, 13)
                      << (peaks[key] > 0.0f ? fixed (peakDb, 1, 11) : juce::String ("SILENT").paddedLeft (' ', 11))
                      << ratioText (threadCpu, key, { "tarnowick default", notes }) << " "
                      << ratioText (threadCpu, key, { "tarnowick heavy", notes })
                      << (crashes[key] > 0 ? juce::String (crashes[key]).paddedLeft (' ', 14) : juce::String()) << "\n";
        }
    }

    std::cout << "\n/ours: the plug-in's median CPU over ours at the same notes (above 1: we cost less).\n"
                 "all threads: the whole process's CPU over the same stretch, to show work moved to other threads.\n"
                 "crashed runs: runs whose process died and were run again (at most three tries a run).\n";
    return 0;
}
