#include "SafeFileWrite.h"

#include "GuardedFile.h"

bool replaceFileSafely (const juce::File& target, const void* data, size_t numBytes, juce::String& error)
{
    if (! guardedFile::isReplaceableTarget (target, error))
        return false;

    const auto partial = target.getSiblingFile ("." + target.getFileName() + ".saving").getNonexistentSibling (false);
    juce::TemporaryFile temporary (target, partial);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
        {
            error = "cannot write (" + out.getStatus().getErrorMessage() + ")";
            return false;
        }

        if (numBytes > 0)
            out.write (data, numBytes);

        out.flush();

        if (out.getStatus().failed())
        {
            error = "write failed, previous file kept (" + out.getStatus().getErrorMessage() + ")";
            return false;
        }
    }

    // A short write (disk full, file size limit) is not an error for the stream: count the bytes.
    if (static_cast<size_t> (temporary.getFile().getSize()) != numBytes)
    {
        error = "write cut short, previous file kept";
        return false;
    }

    // Checked again: the path may have changed while the file was written.
    if (! guardedFile::isReplaceableTarget (target, error) || ! temporary.overwriteTargetFileWithTemporary())
    {
        if (error.isEmpty())
            error = "cannot replace the file";

        return false;
    }

    return true;
}
