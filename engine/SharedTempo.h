#pragma once

#include <juce_core/juce_core.h>

/** The internal tempo that every instance shares through a small text file in the maker's
    data folder: one number with two decimals, no line end. */
namespace sharedTempo
{
inline constexpr float fallbackBpm = 120.0f;

/** The file holds a handful of characters; anything far larger is not ours. */
inline constexpr size_t maximumFileBytes = 4096;

/** internalBPMShared.txt beside the product folder, in the maker's data folder (see makerDataFolder). */
juce::File file();

enum class SaveResult
{
    saved,
    cannotCreate, // the file did not exist and could not be made: the user is told
    writeFailed   // silent: the previous file stays intact
};

/** Replaces the file's content in one step (see replaceFileSafely), so an instance loading at
    the same moment reads the previous tempo or the new one, never an empty file. */
SaveResult save (const juce::File& target, float bpm);

/** 120 without a readable regular file of at most maximumFileBytes; otherwise the file's
    leading number, unchecked (text without a number gives 0). Whoever uses the tempo guards it. */
float load (const juce::File& source);
} // namespace sharedTempo
