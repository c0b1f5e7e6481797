#include "files/FileFingerprinter.h"

#include "files/AlignedBuffer.h"
#include "files/Posix.h"
#include "files/ReadOnlyFile.h"
#include "files/StreamingCopy.h"
#include "files/VerifiedCopyError.h"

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

Fingerprint cachedFingerprint(const QString& path)
{
    // Opened without waiting for a writer: a pipe or a device is refused.
    ReadOnlyFile file(path);
    struct stat before {};
    if (posix::fstat(file.descriptor(), &before) != 0)
        posix::throwError(errno);
    posix::fadvise(file.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);

    AlignedBuffer buffer;
    QuickXorHash hash;
    qint64 count = 0;
    for (;;) {
        const std::size_t n = file.read(buffer.data(), buffer.size());
        hash.update(buffer.data(), n);
        count += qint64(n);
        if (n < buffer.size())
            break;
    }
    // A file written to while it was read has neither its old nor its new
    // digest.
    struct stat after {};
    if (posix::fstat(file.descriptor(), &after) != 0)
        posix::throwError(errno);
    if (!posix::unchangedSince(before, after))
        throw VerifiedCopyError::sourceChanged(path);
    return Fingerprint(count, hash.finalize());
}

Reading readBack(const QString& path)
{
    return detail_filefingerprinter::read(path, true);
}

} // namespace kelvast::FileFingerprinter
