#include "GuardedFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace guardedFile
{
namespace
{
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
    return std::strerror (errno);
}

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
        if (total == result.getSize())
        {
            if (total > maxBytes)
                return tooLarge();

            result.setSize (juce::jmin (maxBytes + 1, total * 2 + 1));
        }

        const auto got = ::read (fd.get(), static_cast<char*> (result.getData()) + total, result.getSize() - total);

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

    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        // A link to nothing would be replaced by the file, not followed: leave it alone.
        if (::lstat (path.toRawUTF8(), &info) == 0)
        {
            error = path + " is a link to a missing file";
            return false;
        }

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

    if (a.getFullPathName().isEmpty() || b.getFullPathName().isEmpty()
        || ::stat (a.getFullPathName().toRawUTF8(), &first) != 0
        || ::stat (b.getFullPathName().toRawUTF8(), &second) != 0)
        return false;

    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
} // namespace guardedFile
