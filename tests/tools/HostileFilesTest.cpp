// The renderer run as a user would, in a scratch HOME, against the worst files a disk may
// hold: each class ends with a clear error or a skipped file, in bounded time, and every
// other file exactly as it was.
#include "engine/PlainSynthAudioProcessor.h"
#include "common/StateBlock.h"
#include "support/FileSnapshot.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Upper bound for every renderer run that ScratchHome starts, the seeding run included. The tests
// then assert much tighter limits (10, 15 or 20 s) on each run's measured seconds.
constexpr double boundSeconds = 30.0;

/** A HOME of its own with the preset library seeded by a first run. */
class ScratchHome
{
public:
    // The member initialiser of home runs before this body, so the folder can be created here. The
    // seeding run with --list-presets fills the preset library that later tests count, copy and
    // read.
    ScratchHome()
    {
        home.createDirectory();
        ProgramRun seeding (TARNOWICK_RENDER_BINARY, { "--list-presets" }, home);
        seeding.waitFor (boundSeconds);
    }

    // Removes the whole scratch tree, including any pipes, links and folders a test left in it.
    ~ScratchHome() { home.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return home.getChildFile (name); }
    // The preset library folder, relative to the scratch HOME. The concurrent-start test looks in
    // the same relative path under its own home.
    juce::File presets() const { return home.getChildFile ("Music/Kestrune/Tarnowick"); }
    // The tempo file's place under the scratch HOME. The pipes test puts a pipe or a link to
    // /dev/zero here.
    juce::File tempoFile() const { return home.getChildFile (".config/Kestrune Data/internalBPMShared.txt"); }

    /** Runs the renderer to its end, or for boundSeconds. */
    std::unique_ptr<ProgramRun> run (const juce::StringArray& arguments) const
    {
        // Tests pass relative paths such as "state.bin" and "out.wav" and then look for them with
        // file(), so those paths resolve inside home.
        auto program = std::make_unique<ProgramRun> (TARNOWICK_RENDER_BINARY, arguments, home);
        // EXPECT rather than ASSERT, because a googletest ASSERT needs a void function. A run that
        // times out is still returned, so the caller's checks on exit code and errors also report.
        EXPECT_TRUE (program->waitFor (boundSeconds)) << "still running after " << boundSeconds << " s";
        return program;
    }

    // Tests take one of these before a run and compare it with one taken after, to show that the
    // run left the files that regularFilesBelow records as they were.
    std::map<juce::String, std::string> snapshot() const { return regularFilesBelow (home); }

    const juce::File home { juce::File::createTempFile ("tarnowick-hostile-home") };
};

// Builds a state block from XML text. It holds a header int, the text length counting a
// terminating zero, the UTF-8 text, then that zero byte. For "abc" the length field is 4 and the
// block is 4 + 4 + 3 + 1 = 12 bytes. This lets hostile XML reach the state reader.
juce::MemoryBlock stateBlockOf (const juce::String& xmlText)
{
    juce::MemoryOutputStream block;
    block.writeInt (0x21324356);
    block.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8() + 1));
    block << xmlText;
    block.writeByte (0);
    return block.getMemoryBlock();
}

// The default parameters of a freshly built processor, written by stateBlock::write. The tempo
// case restores it so that the tempo file is the only odd input.
juce::MemoryBlock usableState()
{
    PlainSynthAudioProcessor processor;
    juce::MemoryBlock block;
    stateBlock::write (processor.parameterTree.copyState(), block);
    return block;
}

void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Replacing with no data would delete the file.
    file.deleteFile();
    // Creating the file and then appending leaves an existing empty file for the "an empty state"
    // case, whose bytes are {}.
    file.create();
    file.appendData (bytes.getData(), bytes.getSize());
}

// Raw bytes spelled out one value at a time, one byte appended per value, for hand-written MIDI
// events and junk state.
juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (const auto value : values)
        block.append (&value, 1);

    return block;
}

/** A standard MIDI file of one track holding the given event bytes, or with a header of
    the caller's choosing. */
juce::MemoryBlock midiFile (const juce::MemoryBlock& track, int division = 480, int declaredTrackLength = -1)
{
    // The header chunk has length 6, format 0, one track and the division. Integers are written
    // big-endian as standard MIDI files need. A declaredTrackLength of 0 or more overrides the
    // real size, so a header can claim more bytes than follow. For example, the 13 real bytes of
    // sevenSeconds plus endOfTrack can be declared as 4000.
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian (0);
    out.writeShortBigEndian (1);
    out.writeShortBigEndian (static_cast<short> (division));
    out.write ("MTrk", 4);
    out.writeIntBigEndian (declaredTrackLength >= 0 ? declaredTrackLength : static_cast<int> (track.getSize()));
    out << track;
    return out.getMemoryBlock();
}

/** A file at 480 ticks a quarter: the track's events and a note from 0 to endTick. */
void writeNoteFile (const juce::File& file, juce::MidiMessageSequence track, int endTick)
{
    // track is a copy, so the caller's sequence is untouched. For example, endTick 240 at 480
    // ticks a quarter is an eighth note, 0.25 s at 120 bpm.
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), endTick);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    juce::FileOutputStream out (file);
    midi.writeTo (out);
}

// Closes a track after the event bytes. The meta-length case leaves it off, so the file ends
// inside an event.
const juce::MemoryBlock endOfTrack = bytesOf ({ 0x00, 0xff, 0x2f, 0x00 });

// Joins the blocks in the order given. No separators are added.
juce::MemoryBlock concat (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;

    for (const auto& part : parts)
        all.append (part.getData(), part.getSize());

    return all;
}

bool isHidden (const juce::File& file) { return file.getFileName().startsWithChar ('.'); }

// Counts only files directly in folder, not below it, whose names start with a dot. The ".config"
// folder under home is a folder, so findFiles keeps it out of the count. Tests expect 0 after a
// run, meaning no hidden partial output was left behind.
int countHiddenFiles (const juce::File& folder)
{
    int count = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        count += isHidden (entry.getFile()) ? 1 : 0;

    return count;
}
} // namespace

TEST (HostileFiles, EntitiesAndDeepNestingAreSkippedInTheLibraryAndRefusedAsStateOrPreset)
{
    // Builds levels openings of unit, then levels "</a>" closings, inside a root that holds one
    // valid parameter. For example, deep ("<a>", 2) gives the PARAM, then "<a><a></a></a>", then
    // the root's end tag.
    const auto deep = [] (const char* unit, int levels)
    {
        // With parameters, so that only the nesting can make the file unusable.
        return "<Tarnowick><PARAM id=\"attack1\" value=\"1\"/>" + juce::String::repeatedString (unit, levels)
               + juce::String::repeatedString ("</a>", levels) + "</Tarnowick>";
    };
    // Each entity repeats the one before it ten times. a is 20 characters, b is 200, c is 2000 and
    // d is 20000, so the attribute would expand to 200000 characters.
    const juce::String laughs = "<!DOCTYPE t [<!ENTITY a \"xxxxxxxxxxxxxxxxxxxx\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                "<Tarnowick a=\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"/>";

    // Each text is tried three ways: as a library file during a scan, as the XML inside a state
    // block, and as a preset named on the command line.
    const struct { const char* label; juce::String text; } cases[] = {
        { "a self-referencing entity", "<!DOCTYPE t [<!ENTITY a \"&a;\">]><t a=\"&a;\"/>" },
        { "expanding entities", laughs },
        { "100000 levels", deep ("<a>", 100000) },
        // "/>" that closes nothing, wherever XML lets it stand
        { "50000 levels with \"/>\" as text", deep ("<a>/>", 50000) },
        { "50000 levels with \"/>\" in a value", deep ("<a x=\"/>\">", 50000) },
        { "50000 levels with \"/>\" in a single-quoted value", deep ("<a x='/>'>", 50000) },
        { "50000 levels with \"/>\" in a comment", deep ("<!--/>--><a>", 50000) },
        { "50000 levels with \"/>\" in a CDATA section", deep ("<a><![CDATA[/>]]>", 50000) },
        { "50000 levels with \"/>\" in a processing instruction", deep ("<?p />?><a>", 50000) },
        { "10000 levels with \"/>\" as text", deep ("<a>/>", 10000) },
        // a reference the parser would read on over the next end tag
        { "50000 levels behind unfinished references", deep ("<a>&x</a>;<a>", 50000) },
        // text after a processing instruction, which the parser reads again without end
        { "text after a processing instruction", "<Tarnowick><PARAM id=\"attack1\" value=\"1\"/><?p?>x</Tarnowick>" },
    };

    ScratchHome scratch;
    const auto libraryCount = scratch.presets().getNumberOfChildFiles (juce::File::findFiles, "*.xml");
    // With an empty library, the listing-count check below would hold without proving anything.
    ASSERT_GT (libraryCount, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto hostile = scratch.presets().getChildFile ("e.xml");
        // The hostile file is named e.xml so that the preset errors checked below can name it.
        hostile.replaceWithText (c.text);
        // Taken with e.xml already in place, so the final comparison also proves that the scan
        // neither rewrote nor removed the hostile file.
        const auto before = scratch.snapshot();

        const auto listing = scratch.run ({ "--list-presets" });
        EXPECT_EQ (listing->exitCode(), 0) << listing->errors();
        // libraryCount was counted before e.xml was added. An equal line count therefore means
        // e.xml was skipped and every other preset was listed.
        EXPECT_EQ (juce::StringArray::fromLines (listing->output().trimEnd()).size(), libraryCount)
            << "the hostile file is skipped, every other preset listed";

        writeBytes (scratch.file ("state.bin"), stateBlockOf (c.text));
        const auto restore = scratch.run ({ "--state", "state.bin", "--demo", "--tail", "0", "--quiet", "out.wav" });
        EXPECT_EQ (restore->exitCode(), 1);
        EXPECT_TRUE (restore->errors().contains ("no usable state")) << restore->errors();
        EXPECT_FALSE (scratch.file ("out.wav").exists());

        const auto preset = scratch.run ({ "--preset", hostile.getFullPathName(), "--demo", "--tail", "0", "--quiet", "out.wav" });
        EXPECT_EQ (preset->exitCode(), 1);
        // Three messages are accepted, since different cases are refused by different checks:
        // nesting depth, a document type, or text that is not XML.
        EXPECT_TRUE (preset->errors().contains ("e.xml nests deeper") || preset->errors().contains ("e.xml holds a document type")
                     || preset->errors().contains ("e.xml is not an XML file (holds"))
            << preset->errors();
        EXPECT_FALSE (scratch.file ("out.wav").exists());
        // Taken together, the three runs must stay far inside boundSeconds. This guards against
        // parsing that expands entities or walks deep nesting slowly.
        EXPECT_LT (listing->seconds() + restore->seconds() + preset->seconds(), 10.0);

        // state.bin was written after the snapshot, so it is removed before the comparison.
        scratch.file ("state.bin").deleteFile();
        EXPECT_EQ (scratch.snapshot(), before);
        // Each case starts again from the seeded library alone.
        hostile.deleteFile();
    }
}

TEST (HostileFiles, PipesDevicesAndFoldersAreRefusedAtOnceWhereverAFileIsRead)
{
    // zero uses the device path itself rather than a link to it, so that node is never deleted
    // afterwards.
    enum class Node { pipe, linkToZero, folder, zero };

    const struct { const char* label; Node node; const char* role; } cases[] = {
        { "state: a named pipe", Node::pipe, "state" },
        { "state: a link to /dev/zero", Node::linkToZero, "state" },
        { "state: /dev/zero itself", Node::zero, "state" },
        { "state: a folder", Node::folder, "state" },
        { "preset: a named pipe", Node::pipe, "preset" },
        { "preset: a link to /dev/zero", Node::linkToZero, "preset" },
        { "input: a named pipe", Node::pipe, "input" },
        { "input: a link to /dev/zero", Node::linkToZero, "input" },
        { "tempo file: a named pipe", Node::pipe, "tempo" },
        { "tempo file: a link to /dev/zero", Node::linkToZero, "tempo" },
    };

    ScratchHome scratch;
    writeBytes (scratch.file ("good.bin"), usableState());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const juce::String role (c.role);
        // Clears whatever the previous case left at this path. The parent folder is created so
        // that the tempo file's folder exists before the pipe or link is made.
        auto node = role == "tempo" ? scratch.tempoFile() : scratch.file ("node");
        node.deleteRecursively();
        node.getParentDirectory().createDirectory();

        switch (c.node)
        {
            case Node::pipe:       ASSERT_EQ (mkfifo (node.getFullPathName().toRawUTF8(), 0644), 0); break;
            case Node::linkToZero: ASSERT_EQ (symlink ("/dev/zero", node.getFullPathName().toRawUTF8()), 0); break;
            case Node::folder:     node.createDirectory(); break;
            case Node::zero:       node = juce::File ("/dev/zero"); break;
        }

        const auto before = scratch.snapshot();
        // A rate of 8000 keeps the tempo case's successful render short.
        juce::StringArray arguments { "--tail", "0", "--rate", "8000", "--quiet", "--force" };

        if (role == "state")  arguments.addArray ({ "--state", node.getFullPathName() });
        if (role == "preset") arguments.addArray ({ "--preset", node.getFullPathName() });
        // A usable state is loaded, so the only hostile input in this case is the tempo file.
        if (role == "tempo")  arguments.addArray ({ "--state", "good.bin" });

        arguments.addArray (role == "input" ? juce::StringArray { node.getFullPathName(), "out.wav" } : juce::StringArray { "--demo", "out.wav" });

        const auto run = scratch.run (arguments);

        if (role == "tempo")
        {
            // The tempo file is the instrument's own: without a usable one it uses 120 bpm.
            EXPECT_EQ (run->exitCode(), 0) << run->errors();
            // The output is removed so that the snapshot comparison below sees the files as they
            // were before the run.
            scratch.file ("out.wav").deleteFile();
        }
        else
        {
            EXPECT_EQ (run->exitCode(), 1);
            // Either message is accepted for pipes, device links and folders.
            EXPECT_TRUE (run->errors().contains ("not a regular file") || run->errors().contains ("is a folder")) << run->errors();
            EXPECT_FALSE (scratch.file ("out.wav").exists());
        }

        EXPECT_LT (run->seconds(), 15.0);
        EXPECT_EQ (scratch.snapshot(), before);

        if (c.node != Node::zero)
            node.deleteRecursively();
    }
}

TEST (HostileFiles, OutputGoesOnlyToARegularFileOrANewPathForceOrNot)
{
    // Relative link targets resolve inside the scratch home: "pipe" is the fifo made below, and
    // "in.mid" is the input written below.
    const struct { const char* label; const char* linkTarget; bool pipe; } cases[] = {
        { "a named pipe", nullptr, true },
        { "a link to /dev/null", "/dev/null", false },
        { "a link to a named pipe", "pipe", false },
        { "a link to the input file", "in.mid", false },
    };

    ScratchHome scratch;
    ASSERT_EQ (mkfifo (scratch.file ("pipe").getFullPathName().toRawUTF8(), 0644), 0);
    juce::MidiMessageSequence track;
    writeNoteFile (scratch.file ("in.mid"), track, 240);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto output = scratch.file ("out.wav");
        const auto path = output.getFullPathName().toRawUTF8();
        // Puts the hostile node where out.wav would go, so the renderer must refuse that path even
        // with --force.
        ASSERT_EQ (c.pipe ? mkfifo (path, 0644) : symlink (c.linkTarget, path), 0);
        struct stat before {}, after {};
        // lstat looks at the link or the pipe itself, not at its target.
        lstat (path, &before);
        const auto files = scratch.snapshot();

        const auto run = scratch.run ({ "--force", "--quiet", "--tail", "0", "in.mid", "out.wav" });

        EXPECT_EQ (run->exitCode(), 1);
        EXPECT_EQ (juce::StringArray::fromLines (run->errors().trimEnd()).size(), 1) << run->errors();
        ASSERT_EQ (lstat (path, &after), 0);
        // The same mode and inode mean the node was neither replaced by a regular file nor renamed
        // over.
        EXPECT_EQ (after.st_mode, before.st_mode);
        EXPECT_EQ (after.st_ino, before.st_ino);
        EXPECT_EQ (scratch.snapshot(), files);
        // No hidden partial output may be left behind after the refusal.
        EXPECT_EQ (countHiddenFiles (scratch.home), 0);
        output.deleteFile();
    }

    struct stat devNull {};
    ASSERT_EQ (stat ("/dev/null", &devNull), 0);
    // After the link-to-/dev/null case, /dev/null must still be a character device.
    EXPECT_TRUE (S_ISCHR (devNull.st_mode));
}

TEST (HostileFiles, AScanRenamesOnlyTheCopyOnceAndKeepsWhatItDoesNotModel)
{
    ScratchHome scratch;
    const auto original = scratch.presets().getChildFile ("Drop Bass.xml");
    ASSERT_TRUE (original.existsAsFile());
    const auto originalText = original.loadFileAsString();

    // A copy that sorts before the factory file, with notes as free text.
    const auto copy = scratch.presets().getChildFile ("A Drop Bass - mine.xml");
    // The copy keeps the factory preset's name and adds an element the program does not model, so
    // the scan must rename it and keep that element. Its modification time is set one minute
    // ahead, making it the newer of the two files.
    copy.replaceWithText (originalText.replace ("</Tarnowick>", "<NOTES>free text</NOTES></Tarnowick>"));
    copy.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::minutes (1));
    const auto copyOfRenamed = scratch.presets().getChildFile ("B copy of the copy.xml");

    const auto first = scratch.run ({ "--list-presets" });
    EXPECT_EQ (first->exitCode(), 0);
    // The newer copy is the one that gets the number. The factory text is checked to be unchanged.
    EXPECT_TRUE (first->output().contains ("Drop Bass (2)\tBass")) << first->output();
    EXPECT_EQ (original.loadFileAsString(), originalText) << "the factory preset is never renamed";
    EXPECT_TRUE (copy.loadFileAsString().contains ("<NOTES>free text</NOTES>")) << copy.loadFileAsString();

    const auto afterFirst = scratch.snapshot();
    const auto second = scratch.run ({ "--list-presets" });
    // A second scan must find nothing left to rename, so it changes no file.
    EXPECT_EQ (scratch.snapshot(), afterFirst) << "a second scan changes nothing";

    copy.copyFileTo (copyOfRenamed);
    // This file already holds the name "Drop Bass (2)" and is the newest. It must become "Drop
    // Bass (3)", not have a suffix added to the one it has.
    copyOfRenamed.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::minutes (2));
    const auto third = scratch.run ({ "--list-presets" });
    EXPECT_TRUE (third->output().contains ("Drop Bass (3)\tBass")) << third->output();
    EXPECT_FALSE (third->output().contains ("(2) (2)")) << third->output();
    EXPECT_TRUE (copy.loadFileAsString().contains ("\"Drop Bass (2)\""));
}

TEST (HostileFiles, DamagedMidiFilesAndUnusableStatesFailWithOneLine)
{
    // A note from 0 to 6720 ticks: 7 s at the default 120 bpm.
    const auto sevenSeconds = bytesOf ({ 0x00, 0x90, 0x3c, 0x64, 0xb4, 0x40, 0x80, 0x3c, 0x00 });
    // The slowest tempo, then a note 2^28 - 1 ticks later: weeks of audio in 20 bytes.
    const auto yearsLater = bytesOf ({ 0x00, 0xff, 0x51, 0x03, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0x90, 0x3c, 0x64 });

    // Each case must fail with its own message on one line. The meta case leaves out endOfTrack,
    // so its declared length runs past the end of the file.
    const struct { const char* label; juce::MemoryBlock bytes; const char* role; const char* error; } cases[] = {
        { "a time division of 0", midiFile (concat ({ sevenSeconds, endOfTrack }), 0), "input", "time division of 0" },
        { "a tempo of 0", midiFile (concat ({ bytesOf ({ 0x00, 0xff, 0x51, 0x03, 0, 0, 0 }), sevenSeconds, endOfTrack })), "input", "tempo of 0" },
        { "a track length past the end", midiFile (concat ({ sevenSeconds, endOfTrack }), 480, 4000), "input", "past the end" },
        { "a sysex length past the end", midiFile (concat ({ sevenSeconds, bytesOf ({ 0x00, 0xf0, 0x7f, 0x01 }), endOfTrack })), "input", "past the end" },
        { "a meta length past the end", midiFile (concat ({ sevenSeconds, bytesOf ({ 0x00, 0xff, 0x01, 0x7f, 0x41 }) })), "input", "past the end" },
        { "years of audio", midiFile (concat ({ yearsLater, endOfTrack })), "input", "longer than the limit" },
        { "a state of random bytes", bytesOf ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }), "state", "no usable state" },
        { "a state whose text is not XML", stateBlockOf ("no markup at all"), "state", "no usable state" },
        { "an empty state", {}, "state", "no usable state" },
    };

    ScratchHome scratch;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto input = scratch.file ("in.bin");
        writeBytes (input, c.bytes);
        // Taken after in.bin is written, so the comparison shows that the failed run wrote,
        // renamed and deleted nothing.
        const auto before = scratch.snapshot();

        // A state case restores in.bin and renders the demo. An input case renders in.bin as a
        // MIDI file.
        const auto run = juce::String (c.role) == "state"
                             ? scratch.run ({ "--state", "in.bin", "--demo", "--tail", "0", "--quiet", "out.wav" })
                             : scratch.run ({ "--tail", "0", "--quiet", "in.bin", "out.wav" });

        EXPECT_EQ (run->exitCode(), 1);
        EXPECT_TRUE (run->errors().contains (c.error)) << run->errors();
        EXPECT_EQ (juce::StringArray::fromLines (run->errors().trimEnd()).size(), 1) << run->errors();
        EXPECT_LT (run->seconds(), 15.0);
        EXPECT_FALSE (scratch.file ("out.wav").exists());
        EXPECT_EQ (countHiddenFiles (scratch.home), 0);
        EXPECT_EQ (scratch.snapshot(), before);
    }

    // The limit is an option: the same seven seconds pass or fail by it.
    writeBytes (scratch.file ("in.bin"), midiFile (concat ({ sevenSeconds, endOfTrack })));
    // Seven seconds against a limit of 5 fails, and against a limit of 10 passes, so the limit is
    // counted in seconds of audio.
    EXPECT_EQ (scratch.run ({ "--tail", "0", "--quiet", "--max-length", "5", "in.bin", "out.wav" })->exitCode(), 1);
    EXPECT_EQ (scratch.run ({ "--tail", "0", "--quiet", "--rate", "8000", "--max-length", "10", "in.bin", "out.wav" })->exitCode(), 0);
}

TEST (HostileFiles, ManyTempoChangesReadInLinearTime)
{
    ScratchHome scratch;
    juce::MidiMessageSequence track;

    // 100000 tempo changes, one a tick, at 1000 bpm: 12.5 s of music.
    for (int tick = 0; tick < 100000; ++tick)
        track.addEvent (juce::MidiMessage::tempoMetaEvent (60000), tick);

    // A tempo of 60000 µs a quarter is 1000 bpm. 99999 ticks / 480 × 0.06 s = 12.49988 s, and the
    // output is checked for 12.5.
    writeNoteFile (scratch.file ("tempi.mid"), track, 99999);

    const auto run = scratch.run ({ "--tail", "0", "--rate", "8000", "tempi.mid", "out.wav" });
    EXPECT_EQ (run->exitCode(), 0) << run->errors();
    EXPECT_TRUE (run->output().contains ("12.5")) << run->output();
    // A reader that rescanned the tempo list for each event would take far longer than this bound
    // with 100000 changes.
    EXPECT_LT (run->seconds(), 20.0);
}

TEST (HostileFiles, AnInterruptedRenderLeavesNoPartialFile)
{
    ScratchHome scratch;

    for (const auto signalNumber : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signalNumber);
        // A tail of 600 keeps the render going long enough to be interrupted while it writes.
        ProgramRun render (TARNOWICK_RENDER_BINARY, { "--demo", "--tail", "600", "--quiet", "out.wav" }, scratch.home);

        // Wait until the hidden partial file is there and growing.
        for (int i = 0; i < 2000 && countHiddenFiles (scratch.home) == 0; ++i)
            juce::Thread::sleep (5);

        // The wait above polls up to 2000 × 5 ms = 10 s. Exactly one hidden file must exist, the
        // partial output, before the signal is sent.
        ASSERT_EQ (countHiddenFiles (scratch.home), 1);
        render.sendSignal (signalNumber);
        ASSERT_TRUE (render.waitFor (boundSeconds));
        // The run must end by the same signal it was sent. The hidden file and the output must
        // both be gone afterwards.
        EXPECT_EQ (render.endingSignal(), signalNumber);
        EXPECT_EQ (countHiddenFiles (scratch.home), 0);
        EXPECT_FALSE (scratch.file ("out.wav").exists());
    }
}

TEST (HostileFiles, ProgramsStartingTogetherOnAnEmptyLibraryEachSeeAllOfIt)
{
    // A home of its own with no seeding run, so all four programs start on a library that does not
    // exist yet.
    const auto home = juce::File::createTempFile ("tarnowick-race-home");
    home.createDirectory();
    std::vector<std::unique_ptr<ProgramRun>> programs;

    for (int i = 0; i < 4; ++i)
        programs.push_back (std::make_unique<ProgramRun> (TARNOWICK_RENDER_BINARY, juce::StringArray { "--list-presets" }, home));

    std::vector<int> listed;

    for (auto& program : programs)
    {
        EXPECT_TRUE (program->waitFor (boundSeconds));
        listed.push_back (juce::StringArray::fromLines (program->output().trimEnd()).size());
    }

    const auto library = home.getChildFile ("Music/Kestrune/Tarnowick").getNumberOfChildFiles (juce::File::findFiles, "*.xml");
    EXPECT_GT (library, 1);
    // Every program must list as many presets as the library holds once all four have ended.
    EXPECT_EQ (listed, std::vector<int> (programs.size(), library));
    home.deleteRecursively();
}

TEST (HostileFiles, PresetTextsListOnOneLineEachWithEveryControlCharacterShownByItsNumber)
{
    const struct { const char* label; const char* attributes; const char* listed; } cases[] = {
        { "tabs, line breaks and a backslash", "NAME=\"Two&#9;Words&#10;Next\" TYPE=\"a\\b\" AUTHOR=\"x&#13;\"", "Two\\tWords\\nNext\ta\\\\b\tx\\r" },
        { "a title and a cleared screen", "NAME=\"&#27;]0;owned&#7;&#27;[2J&#27;[H\" TYPE=\"t\" AUTHOR=\"a\"", "\\x1b]0;owned\\x07\\x1b[2J\\x1b[H\tt\ta" },
        { "C1 controls and DEL", "NAME=\"&#155;31m&#133;&#127;\" TYPE=\"&#1;\" AUTHOR=\"&#159;\"", "\\u{9b}31m\\u{85}\\x7f\t\\x01\t\\u{9f}" },
        { "printable characters beyond ASCII", "NAME=\"&#160;&#233;&#8364;\" TYPE=\"t\" AUTHOR=\"a\"", "\xc2\xa0\xc3\xa9\xe2\x82\xac\tt\ta" },
    };

    ScratchHome scratch;
    // A baseline listing taken before odd.xml exists. Each case overwrites odd.xml, so every
    // listing has exactly one line more.
    const auto lines = juce::StringArray::fromLines (scratch.run ({ "--list-presets" })->output().trimEnd());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        scratch.presets().getChildFile ("odd.xml").replaceWithText ("<Tarnowick><PROGRAM " + juce::String (c.attributes) + "/></Tarnowick>");

        const auto listing = scratch.run ({ "--list-presets" });
        const auto listed = juce::StringArray::fromLines (listing->output().trimEnd());
        EXPECT_EQ (listed.size(), lines.size() + 1);
        EXPECT_TRUE (listed.contains (juce::CharPointer_UTF8 (c.listed))) << listed.joinIntoString ("\n");

        // Nothing a terminal takes as a command: no C0 but tab and line feed, no DEL, no C1.
        const auto output = listing->output();

        // Walks the whole output one code point at a time. Any C0 control other than tab or line
        // feed fails the check, as does DEL or any code from 0x80 to 0x9f.
        for (auto p = output.getCharPointer(); ! p.isEmpty();)
        {
            const auto character = p.getAndAdvance();
            EXPECT_FALSE ((character < 0x20 && character != '\t' && character != '\n') || (character >= 0x7f && character <= 0x9f))
                << "character " << static_cast<int> (character);
        }
    }
}

TEST (HostileFiles, APresetWithAByteOrderMarkIsListedAndLoads)
{
    ScratchHome scratch;
    const auto text = scratch.presets().getChildFile ("Drop Bass.xml").loadFileAsString().replace ("NAME=\"Drop Bass\"", "NAME=\"Windows Bass\"");
    ASSERT_TRUE (text.contains ("Windows Bass"));

    // The preset as an editor on Windows saves it: a byte-order mark first.
    juce::MemoryBlock marked ("\xef\xbb\xbf", 3);
    marked.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ASSERT_TRUE (scratch.presets().getChildFile ("Windows Bass.xml").replaceWithData (marked.getData(), marked.getSize()));
    // A second copy outside the library, loaded with --preset, so the byte-order mark is tested
    // both in a scan and in a direct load.
    ASSERT_TRUE (scratch.file ("outside.xml").replaceWithData (marked.getData(), marked.getSize()));

    const auto listing = scratch.run ({ "--list-presets" });
    EXPECT_TRUE (listing->output().contains ("Windows Bass\tBass")) << listing->output() << listing->errors();

    const auto render = scratch.run ({ "--preset", "outside.xml", "--demo", "--tail", "0", "--rate", "8000", "--quiet", "out.wav" });
    EXPECT_EQ (render->exitCode(), 0) << render->errors();
    EXPECT_TRUE (scratch.file ("out.wav").existsAsFile());
}

TEST (HostileFiles, AScanNeverRewritesAPresetIntoAFileTooLargeToReadBack)
{
    ScratchHome scratch;
    const auto factory = scratch.presets().getChildFile ("Drop Bass.xml").loadFileAsString();

    // A single line of 3.6 MB holding the factory preset's name: the scan renames it, and
    // written in the library's indented form it would take twice that.
    const auto body = factory.fromFirstOccurrenceOf ("<Tarnowick", true, false).upToLastOccurrenceOf ("</Tarnowick>", false, false);
    // Line breaks become spaces, and 900000 "<X/>" elements add 3.6 MB. The factory name is kept,
    // so the scan wants to rename this file.
    const auto single = "<?xml version=\"1.0\"?>" + body.replace ("\r\n", " ").replace ("\n", " ")
                        + juce::String::repeatedString ("<X/>", 900000) + "</Tarnowick>";
    const auto copy = scratch.presets().getChildFile ("Big Bass.xml");
    ASSERT_TRUE (copy.replaceWithText (single));
    // Set newer than the factory file, so that this file is the one that is renamed.
    copy.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::minutes (1));
    ASSERT_GT (copy.getSize(), 3600000);

    // The scan is run twice. Neither scan may rewrite the file or leave a hidden temporary file in
    // the library, and both must still list it as "Drop Bass (2)".
    for (int scan = 0; scan < 2; ++scan)
    {
        SCOPED_TRACE (scan);
        const auto listing = scratch.run ({ "--list-presets" });
        EXPECT_TRUE (listing->output().contains ("Drop Bass (2)\tBass")) << "the copy is still read";
        EXPECT_EQ (copy.loadFileAsString(), single) << "and left as it was";
        EXPECT_EQ (countHiddenFiles (scratch.presets()), 0);
    }
}
