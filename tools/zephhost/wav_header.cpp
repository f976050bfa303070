/*
 * Parses a RIFF/WAVE header from any ByteSource into a WavLayout, or refuses it with an error code
 * and one sentence. parseWavHeader reads the 12-byte RIFF header first. It refuses RF64 files, and
 * files that are not RIFF/WAVE, naming FLAC, Ogg, AIFF or MP3 through otherAudioFormat. It then
 * walks the chunks, keeping the first fmt chunk and the first data chunk. checkFormat validates
 * the fmt fields into WavFormat, resolving an extensible tag through subtypeTag. Every refusal
 * goes through fail, and *layout is written only once both chunks are found and the data is cut to
 * whole frames.
 */
#include "wav_header.h"

#include <cstdio>
#include <cstring>

namespace zephhost {
namespace {

// Format tags as the first little-endian field of the fmt body; an extensible file carries its
// real tag in the sub-format GUID.
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// Chunk walks stop after this many chunks: a file of millions of empty chunks is not audio.
constexpr int kMaxChunks = 65536;
// Above this the rate is a corrupt header rather than audio (and bytes per second would overflow).
constexpr uint32_t kMaxSampleRate = 1000000;
// The largest value a 32-bit chunk size field can hold, used by the 4 GiB checks on the data
// chunk.
constexpr uint64_t kChunkSizeLimit = 0xFFFFFFFFull;

// Appended to each sample-format refusal; it lists the same formats as the rows of kSampleFormats,
// so keep both in step.
const char* const kFormatsRead = "use 8-, 16-, 24- or 32-bit PCM or 32- or 64-bit float";

// The name goes into the error sentence; the extension goes into the suggested sox command line.
struct OtherFormat {
    const char* name;
    const char* extension;
};

// The audio format a file that is not WAV most often is, by its first 12 bytes; null for none.
const OtherFormat* otherAudioFormat(const uint8_t* head) {
    // Function-local statics, so the pointer returned stays valid after the call.
    static const OtherFormat kFlac{"FLAC", "flac"}, kOgg{"Ogg", "ogg"}, kAiff{"AIFF", "aiff"},
        kMp3{"MP3", "mp3"};
    if (std::memcmp(head, "fLaC", 4) == 0) return &kFlac;
    if (std::memcmp(head, "OggS", 4) == 0) return &kOgg;
    // The caller passes the whole 12-byte RIFF header, so reading bytes 8 to 11 stays in range.
    if (std::memcmp(head, "FORM", 4) == 0 &&
        (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0))
        return &kAiff;
    // An ID3 tag, or an MPEG audio frame header: 11 sync bits, then a layer other than the
    // reserved 0 (which is the ADTS of AAC).
    if (std::memcmp(head, "ID3", 3) == 0 ||
        (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0))
        return &kMp3;
    return nullptr;
}

// In le32 the casts to uint32_t keep p[3] << 24 in unsigned arithmetic.
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Every error path returns through here; error may be null, and the code is returned either way.
WavError fail(std::string* error, WavError code, const std::string& text) {
    if (error) *error = text;
    return code;
}

// The Data2..Data4 tail shared by the KSDATAFORMAT_SUBTYPE_* GUIDs of plain wave tags:
// {tag-0000-0010-8000-00AA00389B71}.
bool subtypeTag(const uint8_t* guid, uint16_t* tag) {
    static const uint8_t kTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // Bytes 2 and 3 are the high half of Data1 and must be zero for a plain tag; the tag is then
    // the low 16 bits, read little-endian.
    if (guid[2] != 0 || guid[3] != 0 || std::memcmp(guid + 4, kTail, sizeof(kTail)) != 0) return false;
    *tag = le16(guid);
    return true;
}

// fmt holds the first fmtBytes bytes of the chunk, at least 16, with zeros after them up to 40.
WavError checkFormat(const uint8_t* fmt, uint32_t fmtBytes, WavFormat* format, std::string* error) {
    uint16_t tag = le16(fmt);
    const uint16_t channels = le16(fmt + 2);
    const uint32_t rate = le32(fmt + 4);
    // The bytes-per-second field at offset 8 is never read; block align is checked against
    // channels and sample size instead.
    const uint16_t blockAlign = le16(fmt + 12);
    const uint16_t bits = le16(fmt + 14);
    format->extensible = false;
    if (tag == kTagExtensible) {
        // 40 bytes is the 18-byte basic header plus 22 extension bytes, and cbSize at offset 16
        // must announce those 22; the GUID starts at offset 24.
        if (fmtBytes < 40 || le16(fmt + 16) < 22)
            return fail(error, WavError::ExtensibleTooShort,
                        "broken WAVE_FORMAT_EXTENSIBLE header (fmt chunk too short)");
        uint16_t subTag = 0;
        if (!subtypeTag(fmt + 24, &subTag))
            return fail(error, WavError::UnknownSubFormat, "unsupported WAVE_FORMAT_EXTENSIBLE sub-format");
        // From here on, an extensible file is judged as the plain tag its GUID names.
        tag = subTag;
        format->extensible = true;
    }
    if (channels == 0) return fail(error, WavError::ZeroChannels, "invalid WAV header: 0 channels");
    if (rate == 0 || rate > kMaxSampleRate)
        return fail(error, WavError::BadSampleRate,
                    "invalid WAV header: sample rate " + std::to_string(rate) + " Hz");
    if (tag == kTagPcm || tag == kTagFloat) {
        const bool isFloat = tag == kTagFloat;
        // Looks the bit depth up in the table: 24-bit PCM gives Pcm24, while 12-bit PCM finds no
        // row and is refused.
        if (!sampleFormatOfBits(isFloat, bits, &format->sample))
            return fail(error, isFloat ? WavError::UnsupportedFloatBits : WavError::UnsupportedPcmBits,
                        std::to_string(bits) + (isFloat ? "-bit float" : "-bit PCM") + " is not supported (" +
                            kFormatsRead + ")");
    } else {
        // "0x", four hex digits and the terminator fit in 8 bytes for any 16-bit tag.
        char hex[8];
        std::snprintf(hex, sizeof(hex), "0x%04X", unsigned(tag));
        return fail(error, WavError::UnknownEncoding,
                    std::string("compressed or unknown WAV encoding (format tag ") + hex + "); " +
                        kFormatsRead);
    }
    // Checked only after the encoding, so an unknown tag is reported before a channel count.
    if (channels > 2)
        return fail(error, WavError::TooManyChannels,
                    std::to_string(channels) +
                        " channels are not supported (the plug-ins take mono or stereo); take two of them "
                        "first, e.g. sox in.wav out.wav remix 1,2");
    // Channels and sample rate are stored before blockAlign() is called, because it multiplies by
    // channels.
    format->channels = channels;
    format->sampleRate = rate;
    // For example, stereo 24-bit expects 6; a header that says 4 is refused.
    if (blockAlign != format->blockAlign())
        return fail(error, WavError::BadBlockAlign,
                    "invalid WAV header: block align " + std::to_string(blockAlign) + ", expected " +
                        std::to_string(format->blockAlign()));
    return WavError::None;
}

} // namespace

// Compares bytes against what is left after offset, not offset + bytes against the size, so a huge
// request cannot wrap round.
bool MemoryByteSource::readAt(uint64_t offset, void* dest, size_t bytes, std::string* error) {
    if (offset > m_bytes || bytes > m_bytes - offset) {
        if (error) *error = "read past the end of the data";
        return false;
    }
    std::memcpy(dest, m_data + offset, bytes);
    return true;
}

WavError parseWavHeader(ByteSource& source, WavLayout* layout, std::string* error) {
    const uint64_t fileBytes = source.size();
    uint8_t riff[12];
    // Fewer than 12 bytes cannot hold the RIFF id, the size and the WAVE id.
    if (fileBytes < sizeof(riff)) return fail(error, WavError::TooShort, "not a WAV file (too short)");
    std::string readError;
    if (!source.readAt(0, riff, sizeof(riff), &readError))
        return fail(error, WavError::ReadFailed, readError);
    // Tested before the RIFF check, so RF64 gets its own code rather than NotRiffWave.
    if (std::memcmp(riff, "RF64", 4) == 0) return fail(error, WavError::Rf64, "RF64 files are not supported");
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        if (const OtherFormat* other = otherAudioFormat(riff))
            return fail(error, WavError::NotRiffWave,
                        std::string("not a WAV file but ") + other->name +
                            " audio, which the host does not decode; convert it to WAV first, e.g. sox in." +
                            other->extension + " in.wav");
        return fail(error, WavError::NotRiffWave, "not a WAV file (no RIFF/WAVE header)");
    }

    bool haveFormat = false;
    bool haveData = false;
    WavLayout result;
    // The first chunk header follows the RIFF id, the size and the WAVE id.
    uint64_t position = 12;
    for (int chunk = 0; chunk < kMaxChunks && position + 8 <= fileBytes; ++chunk) {
        uint8_t header[8];
        if (!source.readAt(position, header, sizeof(header), &readError))
            return fail(error, WavError::ReadFailed, readError);
        const uint64_t body = position + 8;
        const uint64_t bodyBytes = le32(header + 4);
        // Cannot underflow: the loop condition gives position + 8 <= fileBytes.
        const uint64_t available = fileBytes - body;
        // Only the first fmt chunk and the first data chunk count; a second one is skipped like
        // any unknown chunk.
        if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            if (bodyBytes < 16)
                return fail(error, WavError::FmtTooShort,
                            "invalid WAV header: fmt chunk of " + std::to_string(bodyBytes) + " bytes");
            if (bodyBytes > available)
                return fail(error, WavError::FmtPastEnd,
                            "invalid WAV header: fmt chunk runs past the end of the file");
            // Zero-filled, so a 16- or 18-byte fmt chunk reads zeros where the extension fields
            // would be; at most 40 bytes are read.
            uint8_t fmt[40] = {};
            const uint32_t fmtBytes = uint32_t(bodyBytes < sizeof(fmt) ? bodyBytes : sizeof(fmt));
            if (!source.readAt(body, fmt, fmtBytes, &readError))
                return fail(error, WavError::ReadFailed, readError);
            const WavError checked = checkFormat(fmt, fmtBytes, &result.format, error);
            if (checked != WavError::None) return checked;
            // Records whether a data chunk was already seen when the fmt chunk came.
            result.formatAfterData = haveData;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0 && !haveData) {
            result.dataOffset = body;
            result.declaredDataBytes = bodyBytes;
            result.dataBytes = bodyBytes;
            // For example, a declared 1000 bytes with 600 left in the file gives dataBytes 600 and
            // sets dataTruncated.
            if (bodyBytes > available) {
                result.dataBytes = available;
                result.dataTruncated = true;
            }
            // A writer that ran past 4 GiB leaves a size field that is all ones or has wrapped
            // round: the audio goes on to the end of the file, further than the field can say.
            const uint64_t rest = available - result.dataBytes;
            // For example, 5 GiB of audio whose size wrapped to 1 GiB leaves rest = 4 GiB, a whole
            // multiple of 2^32, so the file is refused.
            if (available > kChunkSizeLimit &&
                (bodyBytes == kChunkSizeLimit || rest % (kChunkSizeLimit + 1) == 0))
                return fail(error, WavError::DataPast4GiB,
                            "the audio runs on past the 4 GiB a WAV header can describe (" +
                                std::to_string(available) + " bytes after the data chunk's start, " +
                                std::to_string(bodyBytes) + " declared); split it into smaller files");
            haveData = true;
        }
        // Stops as soon as both chunks are found, so the chunks after them are never read.
        if (haveFormat && haveData) break;
        // Chunks are padded to even lengths; a size that runs past the end ends the walk.
        const uint64_t next = body + bodyBytes + (bodyBytes & 1);
        if (next > fileBytes) break;
        position = next;
    }
    if (!haveFormat) return fail(error, WavError::NoFmt, "invalid WAV file: no fmt chunk");
    if (!haveData) return fail(error, WavError::NoData, "invalid WAV file: no data chunk");
    const uint64_t frameBytes = uint64_t(result.format.blockAlign());
    // blockAlign is at least 1 here, since checkFormat refused 0 channels; 1003 bytes of stereo
    // 16-bit give 250 frames, dataBytes 1000, and declaredDataBytes keeps 1003.
    result.frames = result.dataBytes / frameBytes;
    result.fileBytes = fileBytes;
    result.dataBytes = result.frames * frameBytes;
    *layout = result;
    return WavError::None;
}

} // namespace zephhost
