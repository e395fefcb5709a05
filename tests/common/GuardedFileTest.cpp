// The guards every file read and write goes through: only regular files of bounded size are
// read, only regular files or new paths are replaced, and never at the cost of a hang.
#include "common/GuardedFile.h"
#include "common/SafeFileWrite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File folder { juce::File::createTempFile ("guarded-file-test") };
};

enum class Kind { regular, large, folder, pipe, linkToDevice, linkToPipe, danglingLink, missing };

struct HostileCase
{
    const char* label;
    Kind kind;
    bool readable;    // readSmallRegularFile takes it
    bool replaceable; // isReplaceableTarget lets a write replace it
};

juce::File make (const ScratchFolder& scratch, Kind kind)
{
    const auto file = scratch.file ("target");
    const auto path = file.getFullPathName().toRawUTF8();

    switch (kind)
    {
        case Kind::regular:      file.replaceWithText ("120.00"); break;
        case Kind::large:        file.replaceWithText (juce::String::repeatedString ("x", 5000)); break;
        case Kind::folder:       file.createDirectory(); break;
        case Kind::pipe:         mkfifo (path, 0644); break;
        case Kind::linkToDevice: symlink ("/dev/zero", path); break;
        case Kind::linkToPipe:   mkfifo (scratch.file ("pipe").getFullPathName().toRawUTF8(), 0644); symlink ("pipe", path); break;
        case Kind::danglingLink: symlink ("nowhere", path); break;
        case Kind::missing:      break;
    }

    return file;
}

const HostileCase hostileCases[] = {
    { "a regular file", Kind::regular, true, true },
    { "a file over the limit", Kind::large, false, true },
    { "a folder", Kind::folder, false, false },
    { "a named pipe", Kind::pipe, false, false },
    { "a link to /dev/zero", Kind::linkToDevice, false, false },
    { "a link to a pipe", Kind::linkToPipe, false, false },
    { "a dangling link", Kind::danglingLink, false, false },
    { "a missing file", Kind::missing, false, true },
};
} // namespace

TEST (GuardedFile, ReadsAndReplacesOnlyRegularFilesAndRefusesTheRestAtOnce)
{
    for (const auto& c : hostileCases)
    {
        SCOPED_TRACE (c.label);
        ScratchFolder scratch;
        const auto target = make (scratch, c.kind);
        const auto path = target.getFullPathName().toRawUTF8();
        struct stat before {};
        lstat (path, &before);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::MemoryBlock data;
        juce::String error;
        EXPECT_EQ (guardedFile::readSmallRegularFile (target, 4096, data, error), c.readable);
        EXPECT_EQ (error.isEmpty(), c.readable) << error;
        EXPECT_LE (data.getSize(), 4096u);

        juce::String targetError;
        EXPECT_EQ (guardedFile::isReplaceableTarget (target, targetError), c.replaceable) << targetError;

        // A refused target stays what it was: no regular file takes its place.
        juce::String writeError;
        EXPECT_EQ (replaceFileSafely (target, "95.50", 5, writeError), c.replaceable) << writeError;

        if (c.replaceable)
        {
            EXPECT_EQ (target.loadFileAsString(), "95.50");
        }
        else
        {
            struct stat after {};
            ASSERT_EQ (lstat (path, &after), 0);
            EXPECT_EQ (after.st_mode, before.st_mode);
            EXPECT_EQ (after.st_ino, before.st_ino);
        }

        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0) << "a guard waited";
        EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".target*"), 0) << "a temporary file was left";
    }
}

TEST (GuardedFile, TellsTheSameFileHoweverItIsReached)
{
    ScratchFolder scratch;
    const auto input = scratch.file ("in.mid");
    input.replaceWithText ("x");
    symlink ("in.mid", scratch.file ("link.wav").getFullPathName().toRawUTF8());
    link (input.getFullPathName().toRawUTF8(), scratch.file ("hard.wav").getFullPathName().toRawUTF8());
    scratch.file ("other.wav").replaceWithText ("x");

    EXPECT_TRUE (guardedFile::isSameFile (scratch.file ("link.wav"), input));
    EXPECT_TRUE (guardedFile::isSameFile (scratch.file ("hard.wav"), input));
    EXPECT_TRUE (guardedFile::isSameFile (scratch.folder.getChildFile ("sub/../in.mid"), input));
    EXPECT_FALSE (guardedFile::isSameFile (scratch.file ("other.wav"), input));
    EXPECT_FALSE (guardedFile::isSameFile (scratch.file ("new.wav"), input));
}
