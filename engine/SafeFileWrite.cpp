/*
 * Writes the bytes into a hidden temporary file beside the target, and swaps it over the target
 * only after the stream reports no failure and the file's size matches.
 */
#include "SafeFileWrite.h"

bool replaceFileSafely (const juce::File& target, const void* data, size_t numBytes)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        if (numBytes > 0 && ! out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (static_cast<size_t> (temporary.getFile().getSize()) != numBytes)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
