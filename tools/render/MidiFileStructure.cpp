/*
 * Checks a standard MIDI file's bytes against the format's layout before the framework reads it.
 * findFault validates the header, then walks the declared number of chunks by their lengths. Each
 * MTrk chunk is passed to findTrackFault, which steps through its events by delta time, status
 * byte and length. Both walks check every read against the end of the data, and the first problem
 * found becomes the returned text.
 */
#include "MidiFileStructure.h"

namespace
{
class MidiFileStructure
{
public:
    MidiFileStructure (const juce::uint8* bytes, size_t size) : data (bytes), end (bytes + size) {}

    juce::String findFault()
    {
        // A file wrapped in a RIFF header is left to the framework's reader.
        if (size() >= 4 && juce::ByteOrder::bigEndianInt (data) == juce::ByteOrder::bigEndianInt ("RIFF"))
            return {};

        // Fourteen bytes are the chunk tag, the 4-byte length and the header's 6 bytes of format,
        // track count and time division.
        if (size() < 14 || juce::ByteOrder::bigEndianInt (data) != juce::ByteOrder::bigEndianInt ("MThd"))
            return "is not a standard MIDI file";

        const auto headerLength = juce::ByteOrder::bigEndianInt (data + 4);

        // Requiring size() >= 14 above keeps size() - 8 from wrapping; a length larger than what
        // remains means the header runs past the data.
        if (headerLength < 6 || headerLength > size() - 8)
            return "has a damaged header";

        if (juce::ByteOrder::bigEndianShort (data + 12) == 0)
            return "has a time division of 0 ticks per quarter note";

        const auto declaredTracks = juce::ByteOrder::bigEndianShort (data + 10);
        // Tracks start just after the header, wherever its declared length ends, so longer headers
        // are stepped over.
        auto* chunk = data + 8 + headerLength;

        for (int track = 1; track <= declaredTracks; ++track)
        {
            if (end - chunk < 8)
                return "ends before track " + juce::String (track) + " of " + juce::String (declaredTracks);

            const auto length = juce::ByteOrder::bigEndianInt (chunk + 4);

            // A bound of 8 bytes or more is already guaranteed by the check above, so the
            // subtraction cannot go negative.
            if (length > static_cast<size_t> (end - chunk - 8))
                return "has a track " + juce::String (track) + " whose length runs past the end of the file";

            // Other chunk types are skipped by their length without being examined, and they still
            // count towards declaredTracks.
            if (juce::ByteOrder::bigEndianInt (chunk) == juce::ByteOrder::bigEndianInt ("MTrk"))
                if (const auto fault = findTrackFault (chunk + 8, chunk + 8 + length); fault.isNotEmpty())
                    return "track " + juce::String (track) + ": " + fault;

            chunk += 8 + length;
        }

        return {};
    }

private:
    size_t size() const { return static_cast<size_t> (end - data); }

    // Reads at most four 7-bit groups, most significant first; the bytes 0x81 0x48 give (1 << 7) |
    // 0x48 = 200. It fails if the data ends or the fourth byte still has its continuation bit set.
    static bool readVariableLength (const juce::uint8*& p, const juce::uint8* limit, juce::uint32& value)
    {
        value = 0;

        for (int i = 0; i < 4; ++i)
        {
            if (p >= limit)
                return false;

            const auto byte = *p++;
            value = (value << 7) | (byte & 0x7fu);

            if ((byte & 0x80) == 0)
                return true;
        }

        return false;
    }

    static juce::String findTrackFault (const juce::uint8* p, const juce::uint8* limit)
    {
        // Zero means no channel status has been seen yet, so a data byte at the start of a track
        // is a fault.
        juce::uint8 runningStatus = 0;
        juce::uint32 value = 0;

        while (p < limit)
        {
            if (! readVariableLength (p, limit, value))
                return "an event time runs past the end of the track";

            if (p >= limit)
                return "the track ends inside an event";

            auto status = *p;

            // A data byte below 0x80 reuses the previous channel status and is not consumed here,
            // since it is the event's first data byte.
            if (status >= 0x80)
                ++p;
            else if (runningStatus == 0)
                return "data without a status byte";
            else
                status = runningStatus;

            if (status == 0xff)
            {
                if (p >= limit)
                    return "a meta event runs past the end of the track";

                ++p; // the meta type
            }

            // Meta events and both forms of system exclusive carry a variable-length byte count,
            // which is checked against what is left of the track before being skipped.
            if (status == 0xf0 || status == 0xf7 || status == 0xff)
            {
                if (! readVariableLength (p, limit, value) || value > static_cast<juce::uint32> (limit - p))
                    return juce::String (status == 0xff ? "a meta event" : "a system exclusive message") + " runs past the end of the track";

                p += value;
                continue;
            }

            // Any other system status has no length this walk can follow.
            if (status >= 0xf0)
                return "an unexpected status byte 0x" + juce::String::toHexString (static_cast<int> (status));

            runningStatus = status;
            // Program change and channel pressure carry one data byte; every other channel message
            // carries two.
            const auto dataBytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;

            if (dataBytes > limit - p)
                return "the track ends inside an event";

            p += dataBytes;
        }

        return {};
    }

    const juce::uint8* data;
    const juce::uint8* end;
};
} // namespace

// Wraps the data in a walker for one call; the bytes are only read and are not kept past the call.
juce::String findMidiFileFault (const juce::uint8* data, size_t size)
{
    return MidiFileStructure (data, size).findFault();
}
