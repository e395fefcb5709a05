#include "SafeFileWrite.h"

#include "GuardedFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** The temporary file: created fresh (never opened if it exists, never through a link) and
    removed again unless it has taken the target's place. */
class TemporarySibling
{
public:
    explicit TemporarySibling (const juce::File& destination)
        : file (destination.getSiblingFile (uniqueName (destination))),
          descriptor (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666))
    {
    }

    ~TemporarySibling()
    {
        closeDescriptor();

        if (! placed)
            ::unlink (file.getFullPathName().toRawUTF8());
    }

    bool opened() const { return descriptor >= 0; }

    /** Writes everything and makes it durable before the rename can publish it. */
    bool writeAll (const void* data, size_t numBytes)
    {
        for (size_t done = 0; done < numBytes;)
        {
            const auto written = ::write (descriptor, static_cast<const char*> (data) + done, numBytes - done);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
            {
                if (written == 0)
                    errno = ENOSPC;

                return false;
            }

            done += static_cast<size_t> (written);
        }

        return ::fsync (descriptor) == 0 && closeDescriptor();
    }

    /** The new file takes the permissions of the one it replaces. */
    void takePermissionsOf (const juce::File& destination) const
    {
        struct stat info {};

        if (::stat (destination.getFullPathName().toRawUTF8(), &info) == 0)
            ::fchmod (descriptor, info.st_mode & 07777);
    }

    const juce::File file;
    bool placed = false;

private:
    int descriptor;

    bool closeDescriptor()
    {
        if (descriptor < 0)
            return true;

        const auto closed = ::close (descriptor) == 0;
        descriptor = -1;
        return closed;
    }

    static juce::String uniqueName (const juce::File& destination)
    {
        static std::atomic<juce::uint32> count { 0 };

        // Shortened so that the longest name the folder takes still leaves room for the ending.
        return "." + guardedFile::leadingBytes (destination.getFileName(), 128) + ".saving-" + juce::String (::getpid())
               + "-" + juce::String (::gettid()) + "-" + juce::String (++count);
    }

    JUCE_DECLARE_NON_COPYABLE (TemporarySibling)
};
} // namespace

bool replaceFileSafely (const juce::File& target, const void* data, size_t numBytes, juce::String& error)
{
    juce::File destination;

    if (! guardedFile::findWriteDestination (target, destination, error))
        return false;

    TemporarySibling temporary (destination);

    if (! temporary.opened())
    {
        error = "cannot write in " + destination.getParentDirectory().getFullPathName() + ": " + juce::String (std::strerror (errno));
        return false;
    }

    temporary.takePermissionsOf (destination);

    if (! temporary.writeAll (data, numBytes))
    {
        error = "write failed, previous file kept (" + juce::String (std::strerror (errno)) + ")";
        return false;
    }

    // Checked again: the path may have become something else while the file was written.
    juce::File stillThere;

    if (! guardedFile::findWriteDestination (target, stillThere, error))
        return false;

    if (stillThere != destination)
    {
        error = target.getFullPathName() + " changed while it was written";
        return false;
    }

    temporary.placed = guardedFile::replaceByRename (temporary.file, destination, error);
    return temporary.placed;
}
