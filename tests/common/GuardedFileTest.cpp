// The guards every file read and write goes through: only regular files of bounded size are
// read, only regular files or new paths are replaced, and never at the cost of a hang.
#include "common/GuardedFile.h"
#include "common/SafeFileWrite.h"

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Gives each use a fresh temporary folder. The in-class initializer picks a unique path before the
// constructor body makes it a folder, and the destructor removes it with everything inside, so no
// case sees another's leftovers.
struct ScratchFolder
{
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File folder { juce::File::createTempFile ("guarded-file-test") };
};

// Each kind is one thing that can sit at the target path. The links are relative, so they resolve
// inside the scratch folder.
enum class Kind { regular, large, folder, pipe, linkToDevice, linkToPipe, danglingLink, linkToFile, missing };

struct HostileCase
{
    const char* label;
    Kind kind;
    bool readable;    // readSmallRegularFile takes it
    bool replaceable; // isReplaceableTarget lets a write replace it
};

// Builds the chosen kind under the name "target" and returns that path. Whatever a link points to
// gets another name, so only the entry under test matches "target"; missing leaves the path
// absent.
juce::File make (const ScratchFolder& scratch, Kind kind)
{
    const auto file = scratch.file ("target");
    const auto path = file.getFullPathName().toRawUTF8();

    switch (kind)
    {
        case Kind::regular:      file.replaceWithText ("120.00"); break;
        // This file is 5000 bytes, over the 4096 limit the test reads with, so reading refuses it
        // while replacing still accepts it.
        case Kind::large:        file.replaceWithText (juce::String::repeatedString ("x", 5000)); break;
        case Kind::folder:       file.createDirectory(); break;
        case Kind::pipe:         mkfifo (path, 0644); break;
        case Kind::linkToDevice: symlink ("/dev/zero", path); break;
        case Kind::linkToPipe:   mkfifo (scratch.file ("pipe").getFullPathName().toRawUTF8(), 0644); symlink ("pipe", path); break;
        case Kind::danglingLink: symlink ("nowhere", path); break;
        case Kind::linkToFile:   scratch.file ("elsewhere").replaceWithText ("120.00"); symlink ("elsewhere", path); break;
        case Kind::missing:      break;
    }

    return file;
}

// Two cases are readable: a regular file and a link to one. Four are replaceable: those two, the
// file over the limit and the missing path. Every other entry must be refused by both.
const HostileCase hostileCases[] = {
    { "a regular file", Kind::regular, true, true },
    { "a file over the limit", Kind::large, false, true },
    { "a folder", Kind::folder, false, false },
    { "a named pipe", Kind::pipe, false, false },
    { "a link to /dev/zero", Kind::linkToDevice, false, false },
    { "a link to a pipe", Kind::linkToPipe, false, false },
    { "a dangling link", Kind::danglingLink, false, false },
    { "a link to a regular file", Kind::linkToFile, true, true },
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
        // lstat describes the entry itself, not what a link leads to, so comparing mode and inode
        // afterwards shows whether the entry was swapped for a regular file.
        struct stat before {};
        lstat (path, &before);

        // Opening a named pipe for reading blocks until a writer appears, and /dev/zero never
        // ends. A guard that opened either would run past the 2000 ms bound checked at the end.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::MemoryBlock data;
        juce::String error;
        EXPECT_EQ (guardedFile::readSmallRegularFile (target, 4096, data, error), c.readable);
        // A read succeeds exactly when it leaves no error, so every refusal carries a reason.
        EXPECT_EQ (error.isEmpty(), c.readable) << error;
        // This holds on refusal too: a guard that began reading /dev/zero must not have filled the
        // block past the limit.
        EXPECT_LE (data.getSize(), 4096u);

        juce::String targetError;
        EXPECT_EQ (guardedFile::isReplaceableTarget (target, targetError), c.replaceable) << targetError;

        // A refused target stays what it was: no regular file takes its place.
        juce::String writeError;
        // The length 5 is the byte count of "95.50".
        EXPECT_EQ (replaceFileSafely (target, "95.50", 5, writeError), c.replaceable) << writeError;

        if (c.replaceable)
        {
            EXPECT_EQ (target.loadFileAsString(), "95.50");
        }
        else
        {
            // The entry must still exist with the same type bits and inode, so a refused write
            // neither removed it nor put a new file in its place.
            struct stat after {};
            ASSERT_EQ (lstat (path, &after), 0);
            EXPECT_EQ (after.st_mode, before.st_mode);
            EXPECT_EQ (after.st_ino, before.st_ino);
        }

        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0) << "a guard waited";
        // Any entry matching ".target*" left in the folder fails the case, whether the write was
        // refused or done.
        EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".target*"), 0) << "a temporary file was left";
    }
}

// A symbolic link, a hard link and a path through "sub/.." (no such folder exists) must all count
// as the same file. A different file with equal content must not, nor a path that does not exist.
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

TEST (GuardedFile, AWriteThroughALinkReplacesTheFileItNamesAndKeepsTheLink)
{
    ScratchFolder scratch;
    // The chain runs data/Settings.xml, then ../inner, then dotfiles/Settings.xml, two links deep.
    // findWriteDestination must follow both and name the final regular file.
    const auto kept = scratch.folder.getChildFile ("dotfiles/Settings.xml");
    kept.getParentDirectory().createDirectory();
    kept.replaceWithText ("old");
    ::chmod (kept.getFullPathName().toRawUTF8(), 0640);

    // A link to a link, as a settings file kept in a folder of its own may be.
    symlink ("dotfiles/Settings.xml", scratch.file ("inner").getFullPathName().toRawUTF8());
    scratch.file ("data").createDirectory();
    symlink ("../inner", scratch.file ("data/Settings.xml").getFullPathName().toRawUTF8());
    const auto link = scratch.file ("data/Settings.xml");

    juce::File destination;
    juce::String error;
    ASSERT_TRUE (guardedFile::findWriteDestination (link, destination, error)) << error;
    EXPECT_EQ (destination, kept);

    // The new text must land on the final file while both links stay links; 3 is the byte count of
    // "new".
    ASSERT_TRUE (replaceFileSafely (link, "new", 3, error)) << error;
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (kept.loadFileAsString(), "new");

    struct stat info {};
    ASSERT_EQ (stat (kept.getFullPathName().toRawUTF8(), &info), 0);
    // Masking with 07777 keeps only the permission bits, dropping the file-type bits of st_mode.
    EXPECT_EQ (info.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";
    // One entry in each folder shows that no temporary was left, either beside the final file or
    // beside the link.
    EXPECT_EQ (scratch.folder.getChildFile ("dotfiles").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_EQ (scratch.file ("data").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (GuardedFile, TemporaryNamesStayWithinTheNameLimitAndLongNamesAreCutWhole)
{
    ScratchFolder scratch;
    // maximumNameBytes reports the folder's limit on one name in bytes, expected here to be the
    // system's NAME_MAX.
    const auto limit = guardedFile::maximumNameBytes (scratch.folder);
    EXPECT_EQ (limit, static_cast<size_t> (NAME_MAX));

    // The longest name the folder takes, in characters of two bytes.
    const auto longest = guardedFile::leadingBytes (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xbc"), 200) + "x", limit);
    EXPECT_EQ (longest.getNumBytesAsUTF8(), limit - 1) << "a character is never cut";
    EXPECT_TRUE (longest.endsWith (juce::CharPointer_UTF8 ("\xc3\xbc")));

    const auto target = scratch.file (longest);
    juce::String error;
    // Replacing a file whose name already fills the limit works only if the temporary name used
    // for it fits as well.
    ASSERT_TRUE (replaceFileSafely (target, "x", 1, error)) << error;
    EXPECT_EQ (target.loadFileAsString(), "x");
}
