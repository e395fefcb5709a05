/*
 * Lists the validator's checks in a fixed order, runs a chosen subset against one context and
 * reads the command line that chooses them. runSuite walks the list, turns a thrown CheckFailure
 * or std::exception into a failure, and prints one timed PASS, FAIL or SKIP line per check before
 * a totals line. parseOptions fills Options and rejects unknown check names, so main can stop
 * before loading any plug-in. bundleOf climbs from a path to the ".vst3" or ".lv2" folder that
 * holds it.
 */
#include "Suite.h"
#include "Playing.h"

#include <algorithm>

namespace validate
{
std::vector<Check> allChecks()
{
    // This is the order runSuite runs and prints checks in; a --check list filters them but never
    // reorders them.
    return {
        { "load", checkLoad },
        { "processing", checkProcessingMatrix },
        { "variable-blocks", checkVariableBlocks },
        { "automation", checkAutomation },
        { "denormals", checkDenormals },
        { "silence", checkSilence },
        { "state", checkState },
        { "state-across-formats", checkStateAcrossFormats },
        { "parameters", checkParameters },
        { "buses", checkBuses },
        { "lifecycle", checkLifecycle },
        { "editor", checkEditor },
    };
}

SuiteTally runSuite (const std::vector<Check>& checks, const CheckContext& context, const juce::StringArray& onlyChecks, std::ostream& out)
{
    SuiteTally tally;

    for (const auto& check : checks)
    {
        // An empty onlyChecks runs everything.
        if (! onlyChecks.isEmpty() && ! onlyChecks.contains (check.name))
            continue;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        CheckResult result;

        // Anything thrown that is neither of these two kinds leaves runSuite uncaught.
        try
        {
            result = check.run (context);
        }
        catch (const CheckFailure& failure)
        {
            result = CheckResult::fail (failure.message);
        }
        catch (const std::exception& exception)
        {
            result = CheckResult::fail (juce::String ("exception: ") + exception.what());
        }

        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        // Always overwritten by the switch below; the default only keeps the pointer initialised.
        const char* label = "PASS";

        switch (result.outcome)
        {
            case CheckResult::Outcome::passed:  ++tally.passed;  label = "PASS"; break;
            case CheckResult::Outcome::failed:  ++tally.failed;  label = "FAIL"; break;
            case CheckResult::Outcome::skipped: ++tally.skipped; label = "SKIP"; break;
        }

        out << label << ' ' << check.name << " (" << juce::String (seconds, 1) << " s): " << result.detail << std::endl;
    }

    // A name that matches no check never ran above, so each one adds a single failure here.
    // parseOptions already rejects such names, so this only matters for callers that skip it.
    for (const auto& name : onlyChecks)
    {
        if (std::none_of (checks.begin(), checks.end(), [&] (const Check& check) { return name == check.name; }))
        {
            out << "FAIL " << name << ": no such check" << std::endl;
            ++tally.failed;
        }
    }

    out << tally.passed << " passed, " << tally.failed << " failed";

    if (tally.skipped > 0)
        out << ", " << tally.skipped << " skipped";

    out << std::endl;
    return tally;
}

juce::String parseOptions (const juce::StringArray& arguments, Options& options)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        if (argument == "--quick")
        {
            options.quick = true;
        }
        else if (argument == "--check" || argument == "--other")
        {
            // A flag given last with no value is an error rather than a read past the end.
            if (i + 1 >= arguments.size())
                return argument + " needs a value";

            // The ++i consumes the value so the loop does not take it as the plug-in path.
            // Repeated --check names are kept once, and a repeated --other keeps the last path.
            if (argument == "--check")
                options.onlyChecks.addIfNotAlreadyThere (arguments[++i]);
            else
                options.otherPath = arguments[++i];
        }
        else if (argument.startsWith ("--"))
        {
            return "unknown option " + argument;
        }
        else if (options.pluginPath.isEmpty())
        {
            options.pluginPath = argument;
        }
        else
        {
            return "more than one plug-in given: " + argument;
        }
    }

    if (options.pluginPath.isEmpty())
        return "no plug-in given";

    const auto checks = allChecks();

    for (const auto& name : options.onlyChecks)
        if (std::none_of (checks.begin(), checks.end(), [&] (const Check& check) { return name == check.name; }))
            return "no check named " + name;

    // Only an explicit request is an error; a full run without --other lets that check report a
    // skip instead.
    if (options.onlyChecks.contains ("state-across-formats") && options.otherPath.isEmpty())
        return "--check state-across-formats needs --other PATH";

    return {};
}

juce::File bundleOf (const juce::File& path)
{
    // Stops at the filesystem root, where the parent is the file itself. For example,
    // ".../Foo.vst3/Contents/x86_64-linux/Foo.so" climbs to ".../Foo.vst3", and a path with no
    // such ancestor comes back unchanged.
    for (auto candidate = path; candidate != candidate.getParentDirectory(); candidate = candidate.getParentDirectory())
        if (candidate.hasFileExtension (".vst3") || candidate.hasFileExtension (".lv2"))
            return candidate;

    return path;
}
} // namespace validate
