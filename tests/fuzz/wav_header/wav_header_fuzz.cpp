// The WAV header reader over a byte source that holds the reader to its contract (every read
// inside the source): a refused file leaves the layout as it was and says why; an accepted one
// describes whole frames of a format the host plays, inside the file.
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "wav_header.h"

namespace {

class CheckedSource : public zephhost::ByteSource {
public:
    CheckedSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t size() const override { return m_size; }
    bool readAt(uint64_t offset, void* dest, size_t bytes, std::string* error) override {
        FUZZ_CHECK(offset <= m_size && bytes <= m_size - offset);
        std::memcpy(dest, m_data + offset, bytes);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckedSource source(data, size);
    zephhost::WavLayout layout;
    layout.dataOffset = 12345;
    std::string error;
    const zephhost::WavError result = zephhost::parseWavHeader(source, &layout, &error);
    if (result != zephhost::WavError::None) {
        FUZZ_CHECK(layout.dataOffset == 12345 && layout.frames == 0);
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const zephhost::WavFormat& f = layout.format;
    FUZZ_CHECK(f.channels == 1 || f.channels == 2);
    FUZZ_CHECK(f.sampleRate > 0 && f.sampleRate <= 1000000);
    FUZZ_CHECK(layout.fileBytes == size);
    FUZZ_CHECK(layout.dataOffset <= size && layout.dataBytes <= size - layout.dataOffset);
    FUZZ_CHECK(layout.dataBytes % uint64_t(f.blockAlign()) == 0);
    FUZZ_CHECK(layout.frames * uint64_t(f.blockAlign()) == layout.dataBytes);
    FUZZ_CHECK(layout.dataBytes <= layout.declaredDataBytes);
    FUZZ_CHECK(layout.dataTruncated == (layout.declaredDataBytes > size - layout.dataOffset) ||
               layout.partialFrame());
    return 0;
}
