#include "files/FileFingerprinter.h"

#include "files/StreamingCopy.h"

#include <cstring>

#include <xxhash.h>

namespace kelvast::FileFingerprinter {

namespace detail_filefingerprinter {

Reading read(const QString& path, bool strong)
{
    XXH3_state_t* state = nullptr;
    if (strong) {
        state = XXH3_createState();
        if (!state)
            throw std::bad_alloc();
        XXH3_128bits_reset(state);
    }
    struct Cleanup {
        XXH3_state_t* state;
        ~Cleanup()
        {
            if (state)
                XXH3_freeState(state);
        }
    } cleanup{state};

    QuickXorHash hash;
    const qint64 count = StreamingCopy::readFromDisk(path, [&](const unsigned char* data, std::size_t size) {
        hash.update(data, size);
        if (state)
            XXH3_128bits_update(state, data, size);
    });
    Reading reading;
    reading.fingerprint = Fingerprint(count, hash.finalize());
    if (state) {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state));
        std::memcpy(reading.strongHash.data(), canonical.digest, 16);
    }
    return reading;
}

} // namespace detail_filefingerprinter

Fingerprint fingerprint(const QString& path)
{
    return detail_filefingerprinter::read(path, false).fingerprint;
}

Reading readBack(const QString& path)
{
    return detail_filefingerprinter::read(path, true);
}

} // namespace kelvast::FileFingerprinter
