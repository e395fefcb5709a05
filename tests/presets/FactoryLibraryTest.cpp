// The factory preset library as shipped: every file is a well-formed preset that loads into the
// parameter tree and plays, and the library as a whole covers the instrument's range of sounds.
#include "common/ParameterTable.h"
#include "presets/PresetFile.h"
#include "support/ProcessorHarness.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kestrune;

namespace juce
{
// Failure messages name the preset file rather than the bytes of a File object.
inline void PrintTo (const File& file, std::ostream* out)
{
    *out << file.getFileName();
}
} // namespace juce

namespace
{
// A folder fixed at build time, read where the tests run.
const juce::File factoryFolder { TARNOWICK_FACTORY_PRESET_DIR };

std::vector<juce::File> factoryFiles()
{
    const auto files = presetFile::findLibraryFiles (factoryFolder);
    // Copied into a vector, the form ValuesIn and the library test take.
    return { files.begin(), files.end() };
}

std::unique_ptr<juce::XmlElement> readXml (const juce::File& file)
{
    // parseXML gives null on malformed text, and the callers assert on that.
    return juce::parseXML (file.loadFileAsString());
}

/** The plain values a file gives, by parameter id; absent or non-numeric entries are left out. */
std::map<juce::String, double> paramValues (const juce::XmlElement& root)
{
    std::map<juce::String, double> values;

    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
    {
        const auto text = param->getStringAttribute ("value").trim();

        // The character filter drops non-numeric values such as words, so only numbers reach
        // getDoubleValue.
        if (text.isNotEmpty() && text.containsOnly ("0123456789.-+eE"))
            values[param->getStringAttribute ("id")] = text.getDoubleValue();
    }

    return values;
}

// An interval of 0 or less means a continuous range. With min 0 and interval 0.5, 1.5 is 3 steps
// and lies on a step, while 1.3 is 2.6 steps and does not.
bool liesOnStep (const ParameterRow& row, double value)
{
    if (row.interval <= 0.0)
        return true;

    const auto steps = (value - row.min) / row.interval;
    return std::abs (steps - std::round (steps)) < 1.0e-6;
}

// gtest names allow only letters, digits and underscores, so Drop Bass becomes Drop_Bass.
std::string testName (const ::testing::TestParamInfo<juce::File>& info)
{
    auto name = info.param.getFileNameWithoutExtension().toStdString();

    for (auto& c : name)
        if (! std::isalnum (static_cast<unsigned char> (c)))
            c = '_';

    return name;
}
} // namespace

TEST (FactoryLibrary, CoversTheInstrumentWithDistinctNamedSounds)
{
    const auto files = factoryFiles();
    ASSERT_GE (files.size(), 32u) << factoryFolder.getFullPathName();

    std::set<juce::String> types, authors, names;
    std::map<juce::String, int> countByType;
    // Keyed by a file's whole set of values, so a second file with identical settings fails to
    // emplace and is reported with the first one's name.
    std::map<std::map<juce::String, double>, juce::String> soundOwners;
    int arpeggios = 0;

    for (const auto& file : files)
    {
        const auto xml = readXml (file);
        ASSERT_NE (xml, nullptr) << file.getFileName();

        const auto metadata = presetFile::metadataFromXml (*xml);
        // Names are compared lowercased, so Pad and pad count as the same name.
        EXPECT_TRUE (names.insert (metadata.name.toLowerCase()).second) << "name used twice: " << metadata.name;
        types.insert (metadata.type);
        authors.insert (metadata.author);
        ++countByType[metadata.type];

        const auto values = paramValues (*xml);
        const auto [owner, isNew] = soundOwners.emplace (values, metadata.name);
        EXPECT_TRUE (isNew) << metadata.name << " has the same settings as " << owner->second;

        // count comes first because at throws on a missing key.
        if (values.count ("arpon") != 0 && values.at ("arpon") > 0.0)
            ++arpeggios;
    }

    EXPECT_GE (types.size(), 6u);
    EXPECT_GE (authors.size(), 2u);
    EXPECT_GE (countByType["Pad"], 10);
    EXPECT_GE (arpeggios, 1) << "no preset shows the arpeggiator";
}

class FactoryPreset : public ::testing::TestWithParam<juce::File>
{
};

TEST_P (FactoryPreset, IsAPresetFileAsTheInstrumentWritesIt)
{
    const auto& file = GetParam();
    const auto text = file.loadFileAsString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Once every CR LF pair is removed, any CR or LF that remains was a lone line end.
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n")) << "line ends other than CR LF";

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Tarnowick");

    // PROGRAM first, one PARAM per parameter in table order, NOTES last.
    ASSERT_EQ (xml->getNumChildElements(), static_cast<int> (Param::count) + 2);

    const auto* program = xml->getChildElement (0);
    EXPECT_EQ (program->getTagName(), "PROGRAM");

    for (const auto* attribute : { "NAME", "TYPE", "AUTHOR" })
        EXPECT_TRUE (program->getStringAttribute (attribute).trim().isNotEmpty()) << attribute;

    for (int row = 0; row < Param::count; ++row)
    {
        const auto& parameter = parameterTable[static_cast<size_t> (row)];
        const auto* entry = xml->getChildElement (row + 1);
        ASSERT_EQ (entry->getTagName(), "PARAM") << "entry " << row;
        ASSERT_EQ (entry->getStringAttribute ("id"), parameter.id) << "entry " << row;

        const auto valueText = entry->getStringAttribute ("value");
        // Stricter than paramValues: the file must not use an exponent or a plus sign.
        ASSERT_TRUE (valueText.isNotEmpty() && valueText.containsOnly ("0123456789.-")) << parameter.id << " = " << valueText;

        const auto value = valueText.getDoubleValue();
        EXPECT_GE (value, parameter.min) << parameter.id;
        EXPECT_LE (value, parameter.max) << parameter.id;
        // The host would snap an off-step value, so the file would not say what plays.
        EXPECT_TRUE (liesOnStep (parameter, value)) << parameter.id << " = " << value;
    }

    const auto* notes = xml->getChildElement (Param::count + 1);
    EXPECT_EQ (notes->getTagName(), "NOTES");
    EXPECT_TRUE (notes->getStringAttribute ("TEXT").trim().isNotEmpty());

    // The file is named after the preset, and writing it back changes nothing.
    const auto metadata = presetFile::metadataFromXml (*xml);
    // The file name must be exactly what legalPresetName makes of the preset's name, plus .xml.
    EXPECT_EQ (file.getFileName(), presetFile::legalPresetName (metadata.name) + ".xml");

    const auto rewritten = presetFile::makePresetTree (metadata, juce::ValueTree::fromXml (*xml)).createXml();
    ASSERT_NE (rewritten, nullptr);
    // Rebuilding the tree from the file's own metadata and values must give the same text, byte
    // for byte.
    EXPECT_EQ (rewritten->toString(), text);
}

TEST_P (FactoryPreset, LoadsAndPlaysAChordWithoutSilenceOrLimiting)
{
    const auto xml = readXml (GetParam());
    ASSERT_NE (xml, nullptr);

    ProcessorHarness harness;
    // Loads the file's tree the way a host restoring a preset would.
    harness.processor().parameterTree.replaceState (juce::ValueTree::fromXml (*xml));

    const auto values = paramValues (*xml);

    for (int row = 0; row < Param::count; ++row)
    {
        const auto* id = parameterTable[static_cast<size_t> (row)].id;
        ASSERT_EQ (values.count (id), 1u) << id;
        // The tolerance grows with the value: 1e-4 near 0, 0.1001 for a value of 1000.
        EXPECT_NEAR (harness.get (static_cast<Param::Index> (row)), values.at (id), 1.0e-4 * (1.0 + std::abs (values.at (id)))) << id;
    }

    // A spread chord held for 1.5 s, then 0.5 s of release.
    const auto rate = harness.sampleRate;
    // At 48 kHz the notes are held for 72000 samples out of 96000 in total.
    const auto held = static_cast<int> (1.5 * rate);
    const auto total = static_cast<int> (2.0 * rate);
    juce::MidiBuffer midi;

    // Every note gets its note-off at the same sample, so all five release together.
    for (const auto note : { 48, 55, 60, 64, 67 })
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), held);
    }

    const auto audio = harness.render (midi, total);
    ASSERT_TRUE (measure::allFinite (audio));

    const auto left = measure::samples (audio, 0);
    // Left-channel RMS in dB; the 1e-12 keeps silence at a finite -240 dB.
    const auto levelDb = 20.0 * std::log10 (measure::rms (left) + 1.0e-12);
    EXPECT_GT (levelDb, -40.0) << "too quiet to hear";

    // The limiter clamps at full scale: samples there mean it is working, not the preset.
    std::vector<float> magnitudes (left.size());
    std::transform (left.begin(), left.end(), magnitudes.begin(), [] (float x) { return std::abs (x); });
    // Fewer than 1% of left samples may reach magnitude 0.999 or more.
    EXPECT_LT (measure::fractionAbove (magnitudes, 0.999f), 0.01) << "peak " << measure::peak (audio);
}

// The file list is read once, when the suite is set up, and each preset file becomes its own test
// named by testName.
INSTANTIATE_TEST_SUITE_P (FactoryLibrary, FactoryPreset, ::testing::ValuesIn (factoryFiles()), testName);
