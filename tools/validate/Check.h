#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace validate
{
/** Makes a fresh instance of the plug-in under test; null with error filled when it cannot. */
using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor> (juce::String& error)>;

struct CheckContext
{
    ProcessorFactory create;
    ProcessorFactory createOther; // the same plug-in in its second format, or empty
    bool quick = false;           // shorter loops for a fast run
    bool displayAvailable = false;
};

struct CheckResult
{
    enum class Outcome { passed, failed, skipped };

    Outcome outcome = Outcome::passed;
    juce::String detail;

    static CheckResult pass (juce::String detail = {}) { return { Outcome::passed, std::move (detail) }; }
    static CheckResult fail (juce::String detail) { return { Outcome::failed, std::move (detail) }; }
    static CheckResult skip (juce::String detail) { return { Outcome::skipped, std::move (detail) }; }
};

struct Check
{
    const char* name;
    std::function<CheckResult (const CheckContext&)> run;
};

/** Every check in the order the suite runs them. */
std::vector<Check> allChecks();

CheckResult checkLoad (const CheckContext&);
CheckResult checkProcessingMatrix (const CheckContext&);
CheckResult checkVariableBlocks (const CheckContext&);
CheckResult checkAutomation (const CheckContext&);
CheckResult checkDenormals (const CheckContext&);
CheckResult checkSilence (const CheckContext&);
CheckResult checkState (const CheckContext&);
CheckResult checkStateAcrossFormats (const CheckContext&);
CheckResult checkParameters (const CheckContext&);
CheckResult checkBuses (const CheckContext&);
CheckResult checkLifecycle (const CheckContext&);
CheckResult checkEditor (const CheckContext&);
} // namespace validate
