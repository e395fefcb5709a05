// What the nesting guard costs: parsing through xmlFile::parseUntrusted beside the framework's
// parser alone, on documents it lets through, and the time it takes to refuse a deep one.
#include "common/XmlFile.h"

#include <benchmark/benchmark.h>

namespace
{
/** A preset's parameters, then look-alike markup nested to depth levels, repeated to about
    size bytes. */
juce::String document (int depth, size_t size)
{
    juce::String parameters;

    for (int i = 0; i < 57; ++i)
        parameters << "<PARAM id=\"p" << i << "\" value=\"0.5\"/>";

    const auto unit = juce::String::repeatedString ("<a x=\"/>\"><!--/>-->/>", depth - 2) + "<b/>"
                      + juce::String::repeatedString ("</a>", depth - 2);
    const auto repeats = static_cast<int> (size / static_cast<size_t> (unit.length())) + 1;
    return "<Tarnowick>" + parameters + juce::String::repeatedString (unit, repeats) + "</Tarnowick>";
}

const juce::String& documentOf (int kind)
{
    static const juce::String documents[] = {
        document (3, 4000),             // a preset
        document (3, 4000000),          // as large as a file may be, shallow
        document (64, 4000000),         // as large, and as deep as allowed
        "<Tarnowick>" + juce::String::repeatedString ("<a>/>", 50000) + juce::String::repeatedString ("</a>", 50000) + "</Tarnowick>",
    };
    return documents[kind];
}

const char* const kindNames[] = { "preset", "4MB_shallow", "4MB_depth64", "refused_50000_levels" };

void guardedParse (benchmark::State& state)
{
    const auto& text = documentOf (static_cast<int> (state.range (0)));
    state.SetLabel (kindNames[state.range (0)]);

    for (auto _ : state)
    {
        juce::String error;
        benchmark::DoNotOptimize (xmlFile::parseUntrusted (text.toRawUTF8(), text.getNumBytesAsUTF8(), error));
    }

    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (text.getNumBytesAsUTF8()));
}

// The reference: the framework's parser alone (it would overflow its stack on the refused one).
void frameworkParse (benchmark::State& state)
{
    const auto& text = documentOf (static_cast<int> (state.range (0)));
    state.SetLabel (kindNames[state.range (0)]);

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::XmlDocument (text).getDocumentElement());

    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (text.getNumBytesAsUTF8()));
}
} // namespace

BENCHMARK (guardedParse)->ArgName ("document")->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
BENCHMARK (frameworkParse)->ArgName ("document")->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
