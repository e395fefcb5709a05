/*
 * Checks what a path names, using POSIX stat, open, read, rename and pathconf, before anything is
 * read from it or written to it. Reading stats the path, opens it non-blocking, checks the open
 * descriptor again with fstat, then reads in growing steps capped one byte past the limit. The
 * write-side checks resolve a link to the regular file it names, refuse every other kind, and
 * compare files by device and inode. Each error is a one-line string built from the path and,
 * where a call failed, strerror.
 */
#include "GuardedFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace guardedFile
{
namespace
{
// Falls through to a generic phrase for any kind not named above, such as a link seen through
// lstat.
juce::String describeKind (mode_t mode)
{
    if (S_ISDIR (mode))  return "a folder";
    if (S_ISFIFO (mode)) return "a named pipe";
    if (S_ISCHR (mode))  return "a character device";
    if (S_ISBLK (mode))  return "a block device";
    if (S_ISSOCK (mode)) return "a socket";
    return "not a regular file";
}

juce::String systemError()
{
    // Reads errno, so it must run straight after the failing call, before another call can change
    // it.
    return std::strerror (errno);
}

// Closes the descriptor on every return path; a negative value from a failed open is never closed.
class ScopedDescriptor
{
public:
    explicit ScopedDescriptor (int fd) : descriptor (fd) {}
    ~ScopedDescriptor() { if (descriptor >= 0) ::close (descriptor); }
    int get() const { return descriptor; }

private:
    int descriptor;
    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};
} // namespace

bool readSmallRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& result, juce::String& error)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    // stat follows links, so a link to a regular file passes, and it is the file it leads to that
    // gets judged.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
    {
        error = "cannot find " + path;
        return false;
    }

    if (! S_ISREG (info.st_mode))
    {
        error = path + " is " + describeKind (info.st_mode) + ", not a regular file";
        return false;
    }

    // Non-blocking, so a file swapped for a pipe after the check cannot hold the open.
    const ScopedDescriptor fd (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));

    if (fd.get() < 0)
    {
        error = "cannot read " + path + ": " + systemError();
        return false;
    }

    // Checked again on the open descriptor, since the path may have been swapped for something
    // else between stat and open.
    if (::fstat (fd.get(), &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = path + " is not a regular file";
        return false;
    }

    const auto tooLarge = [&]
    {
        error = path + " is too large (more than " + juce::String (static_cast<juce::int64> (maxBytes)) + " bytes)";
        return false;
    };

    if (static_cast<unsigned long long> (info.st_size) > maxBytes)
        return tooLarge();

    // The size may change while we read: never take more than the limit.
    result.setSize (static_cast<size_t> (info.st_size) + 1);
    size_t total = 0;

    for (;;)
    {
        // The buffer starts one byte past the reported size, so a file that kept its size ends
        // with a zero read before the buffer fills: 100 bytes are read into 101, then 0. A full
        // buffer means the file grew.
        if (total == result.getSize())
        {
            if (total > maxBytes)
                return tooLarge();

            // Grows by doubling, capped one byte past the limit: with maxBytes 150, a full
            // 101-byte buffer grows to min(151, 203) = 151, and filling that makes total 151,
            // which the next check refuses.
            result.setSize (juce::jmin (maxBytes + 1, total * 2 + 1));
        }

        const auto got = ::read (fd.get(), static_cast<char*> (result.getData()) + total, result.getSize() - total);

        // A read cut short by a signal is retried without counting as a failure.
        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
        {
            error = "cannot read " + path + ": " + systemError();
            return false;
        }

        if (got == 0)
            break;

        total += static_cast<size_t> (got);
    }

    if (total > maxBytes)
        return tooLarge();

    result.setSize (total);
    return true;
}

bool isReplaceableTarget (const juce::File& target, juce::String& error)
{
    const auto path = target.getFullPathName();
    struct stat info {};

    if (path.isEmpty())
    {
        error = "no file name";
        return false;
    }

    // stat fails both when nothing is at the path and when a link's target is missing; lstat,
    // which does not follow the link, tells these apart.
    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        // A link to nothing would be replaced by the file, not followed: leave it alone.
        if (::lstat (path.toRawUTF8(), &info) == 0)
        {
            error = path + " is a link to a missing file";
            return false;
        }

        // Neither call finds anything there, so a new file may be written.
        return true;
    }

    if (S_ISREG (info.st_mode))
        return true;

    error = path + " is " + describeKind (info.st_mode) + ", not a regular file";
    return false;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat first {}, second {};

    // An empty path or a missing file gives false rather than comparing unfilled stat results.
    if (a.getFullPathName().isEmpty() || b.getFullPathName().isEmpty()
        || ::stat (a.getFullPathName().toRawUTF8(), &first) != 0
        || ::stat (b.getFullPathName().toRawUTF8(), &second) != 0)
        return false;

    // Device and inode together identify one file, whatever path reached it.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool findWriteDestination (const juce::File& target, juce::File& destination, juce::String& error)
{
    const auto path = target.getFullPathName();
    struct stat info {};

    if (path.isEmpty())
    {
        error = "no file name";
        return false;
    }

    // lstat does not follow links, so a link shows up as a link here.
    if (::lstat (path.toRawUTF8(), &info) != 0)
    {
        // Only a missing entry means a new path; any other failure is reported.
        if (errno != ENOENT)
        {
            error = "cannot look at " + path + ": " + systemError();
            return false;
        }

        destination = target;
        return true;
    }

    if (S_ISREG (info.st_mode))
    {
        destination = target;
        return true;
    }

    if (! S_ISLNK (info.st_mode))
    {
        error = path + " is " + describeKind (info.st_mode) + ", not a regular file";
        return false;
    }

    // A settings file or preset kept elsewhere through a link: the file it names is written,
    // and the link is left as the user made it.
    const std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (path.toRawUTF8(), nullptr), &std::free);

    if (resolved == nullptr)
    {
        error = errno == ENOENT ? path + " is a link to a missing file" : path + " is a link that cannot be followed: " + systemError();
        return false;
    }

    const juce::File linked (juce::String::fromUTF8 (resolved.get()));

    if (::stat (resolved.get(), &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = path + " is a link to " + linked.getFullPathName() + ", which is not a regular file";
        return false;
    }

    // The folder must be writable because the write happens there: replaceFileSafely creates its
    // temporary file beside the destination.
    if (::access (linked.getParentDirectory().getFullPathName().toRawUTF8(), W_OK) != 0)
    {
        error = path + " is a link to " + linked.getFullPathName() + ", in a folder that may not be written";
        return false;
    }

    destination = linked;
    return true;
}

bool replaceByRename (const juce::File& from, const juce::File& to, juce::String& error)
{
    if (::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        return true;

    error = "cannot replace " + to.getFullPathName() + ": " + systemError();
    return false;
}

size_t maximumNameBytes (const juce::File& folder)
{
    // pathconf gives -1 when it fails or sets no limit; NAME_MAX is used in that case.
    const auto limit = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t> (limit) : static_cast<size_t> (NAME_MAX);
}

juce::String leadingBytes (const juce::String& text, size_t maxBytes)
{
    auto end = text.getCharPointer();
    size_t bytes = 0;

    // end moves up to next only after a character fits, so it stops before the first character
    // that would pass the limit: for "aé" with maxBytes 2, 'a' takes 1 byte and é needs 2 more, so
    // "a" is returned.
    for (auto next = end; ! next.isEmpty(); end = next)
    {
        const auto size = juce::CharPointer_UTF8::getBytesRequiredFor (next.getAndAdvance());

        if (bytes + size > maxBytes)
            break;

        bytes += size;
    }

    return juce::String (text.getCharPointer(), end);
}
} // namespace guardedFile
