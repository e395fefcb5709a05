/*
 * Checks the processor's saved state block: a magic number, a 32-bit length, the settings as one
 * line of XML text and a closing zero byte. Small helpers read every parameter in parameterTable
 * order, set them at random through the host path, save and restore blocks, and wrap arbitrary
 * text in a valid header. Restoring must reproduce saved values and leave every value untouched
 * when a block is unusable. Odd values must be clamped or ignored, and every value must stay
 * finite and within its table range whatever bytes arrive. Fixed random seeds make each run
 * repeatable.
 */
#include "common/StateBlock.h"
#include "common/XmlFile.h"
#include "engine/PlainSynthAudioProcessor.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Returns the values in parameterTable order, one per entry, so two results compare position by
// position and a failure names the parameter by index.
std::vector<float> values (PlainSynthAudioProcessor& processor)
{
    std::vector<float> result;

    for (size_t i = 0; i < parameterTable.size(); ++i)
        result.push_back (processor.value (static_cast<Param::Index> (i)));

    return result;
}

// nextFloat gives a normalised value in [0, 1), which each parameter maps into its own range.
// Going through setValueNotifyingHost changes values as a host would.
void randomise (PlainSynthAudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

juce::MemoryBlock saved (PlainSynthAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The length field counts UTF-8 bytes, not characters, so the block is that length plus 9 bytes: 4
// of magic, 4 of length and the trailing zero. For example, "<a/>" gives a 13-byte block.
juce::MemoryBlock blockWithText (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xml.getNumBytesAsUTF8()));
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return block;
}

void restore (PlainSynthAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// ASSERT stops at the first value that is not finite or lies outside the table's min and max; the
// message names the case and the parameter.
void expectEveryValueInRange (PlainSynthAudioProcessor& processor, const std::string& context)
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto v = processor.value (static_cast<Param::Index> (i));
        ASSERT_TRUE (std::isfinite (v)) << context << ": " << parameterTable[i].id;
        ASSERT_GE (v, static_cast<float> (parameterTable[i].min)) << context << ": " << parameterTable[i].id;
        ASSERT_LE (v, static_cast<float> (parameterTable[i].max)) << context << ": " << parameterTable[i].id;
    }
}
} // namespace

TEST (StateBlock, HasTheFrameworkLayout)
{
    PlainSynthAudioProcessor processor;
    const auto block = saved (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // At least 10 bytes: the 9 of framing plus some text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length is stored little-endian and covers only the text, without the 9 framing bytes.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes) + 8, static_cast<int> (block.getSize() - 9));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The whole document is written on one line.
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("<Tarnowick>") || text.contains ("<Tarnowick "));
    EXPECT_TRUE (text.contains ("<PARAM id=\"ps1\" value="));
}

TEST (StateBlock, RoundTripsEveryParameterAndResavesIdentically)
{
    // Seed 7 gives the same random values on every run.
    juce::Random random (7);
    PlainSynthAudioProcessor source, target;
    randomise (source, random);
    const auto block = saved (source);

    restore (target, block);
    const auto expected = values (source);
    const auto restored = values (target);

    // A value passes through text on its way, so the comparison allows a difference of 1e-6.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (restored[i], expected[i], 1e-6f) << parameterTable[i].id;

    // Saving the restored processor must give exactly the bytes it was restored from.
    EXPECT_EQ (saved (target), block);

    // and into the instance it came from, after every value has moved away
    randomise (source, random);
    restore (source, block);
    // Here the match must be exact, with no tolerance.
    EXPECT_EQ (values (source), expected);
}

TEST (StateBlock, AnyRootNameIsAccepted)
{
    PlainSynthAudioProcessor processor;
    // The root is named Elsewhere, not Tarnowick, yet its PARAM is applied.
    restore (processor, blockWithText (R"(<?xml version="1.0"?><Elsewhere><PARAM id="attack1" value="1.5"/></Elsewhere>)"));
    EXPECT_EQ (processor.value (Param::attack1), 1.5f);
}

TEST (StateBlock, AWellFormedDocumentNestedDeeperThanAnyStateIsRefused)
{
    // Closed and valid, so only the nesting guard can refuse it; one level less is read.
    const auto nested = [] (int levels)
    {
        // nested(n) gives the root, a chain of n elements below it and the PARAM beside the chain,
        // n + 1 levels in all. So maximumNesting levels of "<a>" exceed the limit by one, and
        // maximumNesting - 1 meet it exactly.
        const juce::String open ("<a>"), close ("</a>");
        return "<Tarnowick>" + juce::String::repeatedString (open, levels) + juce::String::repeatedString (close, levels)
             + R"(<PARAM id="attack1" value="1.5"/></Tarnowick>)";
    };

    PlainSynthAudioProcessor processor;
    const auto before = processor.value (Param::attack1);
    // The default must differ from 1.5, or a refusal could not be told from an acceptance.
    ASSERT_NE (before, 1.5f);

    restore (processor, blockWithText (nested (xmlFile::maximumNesting)));
    EXPECT_EQ (processor.value (Param::attack1), before);

    restore (processor, blockWithText (nested (xmlFile::maximumNesting - 1)));
    EXPECT_EQ (processor.value (Param::attack1), 1.5f);
}

TEST (StateBlock, UnusableBlocksChangeNothing)
{
    PlainSynthAudioProcessor processor;
    juce::Random random (11);
    randomise (processor, random);
    const auto before = values (processor);
    const auto good = saved (processor);

    auto wrongMagic = good;
    // wrongMagic breaks the first magic byte. The next two copies change only the 32-bit length
    // field at offset 4, to zero or to a value that is negative as a signed int.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = good;
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    auto negativeLength = good;
    static_cast<juce::uint32*> (negativeLength.getData())[1] = 0x80000000u;
    // Just the 8-byte header, with no text and no closing zero.
    juce::MemoryBlock eightBytes (good.getData(), 8);

    // 100000 levels, far beyond any nesting limit, in a document that is otherwise properly
    // closed.
    const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "eight bytes", eightBytes },
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "not xml", blockWithText ("just some words") },
        { "deeply nested", blockWithText ("<Tarnowick>" + deep + "</Tarnowick>") },
        { "a self-referencing entity", blockWithText ("<!DOCTYPE t [<!ENTITY a \"&a;\">]><Tarnowick a=\"&a;\"/>") },
        { "an entity giving parameters", blockWithText ("<!DOCTYPE t [<!ENTITY p \"<PARAM id='ps1' value='1'/>\">]><Tarnowick>&p;</Tarnowick>") },
        { "invalid utf-8", blockWithText (juce::String::fromUTF8 ("\xff\xfe<Tarnowick>\xc3")) },
    };

    // Every block goes into the same processor, and none may change anything, so the values must
    // still equal those before after each one.
    for (const auto& [name, block] : cases)
    {
        restore (processor, block);
        EXPECT_EQ (values (processor), before) << name;
    }

    // A null pointer with size zero must change nothing either.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (values (processor), before);
}

TEST (StateBlock, ALengthBeyondTheDataIsCutToTheData)
{
    PlainSynthAudioProcessor source, target;
    source.getParameters()[Param::release1]->setValueNotifyingHost (0.75f);
    auto block = saved (source);
    // The stored length is now far beyond the bytes present, yet the text is read only as far as
    // the block goes, so release1 still arrives.
    static_cast<juce::uint32*> (block.getData())[1] = 0x7fffffff;

    restore (target, block);
    EXPECT_EQ (target.value (Param::release1), source.value (Param::release1));
}

TEST (StateBlock, OddValuesAreClampedOrIgnoredAndDuplicatesResolved)
{
    PlainSynthAudioProcessor processor;
    const auto decayBefore = processor.value (Param::decay1);

    // attack1 lies far above its range and release1 below it; decay1 is not a number and volume2
    // not numeric. sustain1 appears twice, and there is an unknown id and a PARAM inside an
    // unknown element.
    restore (processor, blockWithText (R"(<?xml version="1.0"?><Tarnowick extra="1">)"
                                       R"(<PARAM id="attack1" value="1e9"/>)"
                                       R"(<PARAM id="release1" value="-40"/>)"
                                       R"(<PARAM id="decay1" value="nan"/>)"
                                       R"(<PARAM id="volume2" value="abc"/>)"
                                       R"(<PARAM id="sustain1" value="0.1"/><PARAM id="sustain1" value="0.9"/>)"
                                       R"(<PARAM id="nonesuch" value="3"/><UNKNOWN><PARAM id="ps1" value="1"/></UNKNOWN>)"
                                       R"(</Tarnowick>)"));

    expectEveryValueInRange (processor, "odd values");
    // Out-of-range values are clamped to the table's max or min. A nan is ignored, so decay1 keeps
    // its previous value, and of two entries for one parameter the later one wins.
    EXPECT_EQ (processor.value (Param::attack1), static_cast<float> (parameterTable[Param::attack1].max));
    EXPECT_EQ (processor.value (Param::release1), static_cast<float> (parameterTable[Param::release1].min));
    EXPECT_EQ (processor.value (Param::decay1), decayBefore);
    EXPECT_EQ (processor.value (Param::sustain1), 0.9f);

    // What is saved again is clean: numbers only, one entry per parameter.
    const auto block = saved (processor);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize() - 9));
    EXPECT_FALSE (text.contains ("abc"));
    EXPECT_FALSE (text.contains ("nan"));
    // indexOf equal to lastIndexOf shows sustain1 is written at most once.
    EXPECT_EQ (text.indexOf ("id=\"sustain1\""), text.lastIndexOf ("id=\"sustain1\""));
}

TEST (StateBlock, SurvivesThousandsOfMutatedBlocks)
{
    PlainSynthAudioProcessor source, target;
    juce::Random random (20261213);
    randomise (source, random);
    const auto good = saved (source);

    // 3000 rounds cycle through five mutations, 600 rounds each. target is reused, so each round
    // starts from whatever the last one left.
    for (int round = 0; round < 3000; ++round)
    {
        auto block = good;
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        const auto size = static_cast<int> (block.getSize());

        switch (round % 5)
        {
            case 0: // flip bytes, the header included
                // The loop bound is drawn again on every pass, so the number of changed bytes
                // varies. A changed byte may land in the magic or the length.
                for (int i = 0; i < 1 + random.nextInt (8); ++i)
                    bytes[random.nextInt (size)] = static_cast<juce::uint8> (random.nextInt (256));
                break;
            case 1: // truncate
                // Cuts the block to a random size below the original, possibly zero bytes.
                block.setSize (static_cast<size_t> (random.nextInt (size)));
                break;
            case 2: // any stored length
                // Only the low 32 bits of the random 64-bit number are kept.
                static_cast<juce::uint32*> (block.getData())[1] = static_cast<juce::uint32> (random.nextInt64());
                break;
            case 3: // random bytes behind a valid header
                // The 8-byte header stays; the text and the closing zero become random bytes.
                for (int i = 8; i < size; ++i)
                    bytes[i] = static_cast<juce::uint8> (random.nextInt (256));
                break;
            default: // an attribute value replaced by a random number
            {
                auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes) + 8, size - 9);
                // Finds the first value attribute at or after a random character position and puts
                // a number in [-1e6, 1e6) between its quotes; 7 is the length of value=". With no
                // value attribute after that position the text is kept. blockWithText then
                // rebuilds a header whose length matches.
                const auto at = text.indexOf (random.nextInt (text.length()), "value=\"");
                if (at >= 0)
                    text = text.replaceSection (at + 7, text.indexOf (at + 7, "\"") - at - 7,
                                                juce::String (random.nextDouble() * 2.0e6 - 1.0e6));
                block = blockWithText (text);
                break;
            }
        }

        restore (target, block);
        expectEveryValueInRange (target, "round " + std::to_string (round));
    }
}

TEST (StateBlock, LargeBlocksAreHandled)
{
    PlainSynthAudioProcessor processor;
    // 10 MiB of random bytes with a valid magic at the start; the length field and the text are
    // random.
    juce::MemoryBlock huge (10 * 1024 * 1024, true);
    juce::Random random (3);
    random.fillBitsRandomly (huge.getData(), huge.getSize());
    static_cast<juce::uint32*> (huge.getData())[0] = 0x21324356;

    const auto before = values (processor);
    restore (processor, huge);
    EXPECT_EQ (values (processor), before);
}

TEST (StateBlock, AFloodOfUnknownElementsIsCutAndWhatRemainsSavesAsAPresetTheScanReads)
{
    // The metadata records come last, after the flood, as a newer version might write them.
    juce::String text ("<?xml version=\"1.0\"?><Tarnowick><PARAM id=\"attack1\" value=\"1.5\"/>");
    // 200000 unknown SKETCH elements follow the one PARAM, and the PROGRAM and NOTES records come
    // after them.
    text << juce::String::repeatedString ("<SKETCH x=\"12345678\"/>", 200000)
         << "<PROGRAM NAME=\"Flooded\" TYPE=\"Pad\"/><NOTES TEXT=\"kept\"/></Tarnowick>";

    PlainSynthAudioProcessor processor;
    {
        const LogCapture log;
        restore (processor, blockWithText (text));
        // The log must report 199936 of the 200000 sketches dropped. The sketches kept in the
        // state are counted below against maximumExtraChildren.
        EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("dropped 199936 unknown element")) << log.lines.joinIntoString ("\n");
    }

    // The kept children are read from the processor's value tree, where restoring puts them.
    const auto& state = processor.parameterTree.state;
    EXPECT_EQ (processor.value (Param::attack1), 1.5f);
    EXPECT_EQ (state.getChildWithName ("PROGRAM").getProperty ("NAME").toString(), "Flooded");
    EXPECT_EQ (state.getChildWithName ("NOTES").getProperty ("TEXT").toString(), "kept");

    int sketches = 0;
    for (const auto& child : state)
        sketches += child.hasType ("SKETCH") ? 1 : 0;
    EXPECT_EQ (sketches, stateBlock::maximumExtraChildren);

    // Writing the cut state as a preset must give a file under xmlFile::maximumFileBytes that
    // xmlFile::read takes back. text is reused to hold any read error.
    const auto file = processor.presetManager.writeNewPreset ({ "Flooded", "", "Pad", "kept" }, "Flooded");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_LT (file.getSize(), static_cast<juce::int64> (xmlFile::maximumFileBytes));
    EXPECT_NE (xmlFile::read (file, text), nullptr) << text;
    file.deleteFile();
}
