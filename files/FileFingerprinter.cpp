#include "files/FileFingerprinter.h"

#include "files/AlignedBuffer.h"
#include "files/Posix.h"
#include "files/ReadOnlyFile.h"
#include "files/VerifiedCopyError.h"

#include <cstring>

#include <xxhash.h>

namespace kelvast::FileFingerprinter {

namespace detail_filefingerprinter {

Reading read(const QString& path, bool strong)
{
    // Opened without waiting for a writer: a pipe or a device is no file to
    // read to its end (a FIFO would hang the thread, /dev/zero never ends).
    const ReadOnlyFile file(path);
    const int fd = file.descriptor();
    struct stat info {};
    if (posix::fstat(fd, &info) != 0)
        posix::throwError(errno);
    // Read past the cache: drop whatever of the file is cached (the result
    // does not matter; a file system without a cache has nothing to drop).
    posix::dropCache(fd);
    posix::fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    XXH3_state_t* state = nullptr;
    if (strong) {
        state = XXH3_createState();
        if (!state)
            throw std::bad_alloc();
        XXH3_128bits_reset(state);
    }
    struct Cleanup {
        int fd;
        XXH3_state_t* state;
        ~Cleanup()
        {
            posix::dropCache(fd);
            if (state)
                XXH3_freeState(state);
        }
    } cleanup{fd, state};

    AlignedBuffer buffer;
    QuickXorHash hash;
    qint64 count = 0;
    for (;;) {
        const ssize_t n = posix::readFull(fd, buffer.data(), buffer.size());
        if (n < 0)
            posix::throwError(errno);
        if (n > 0) {
            hash.update(buffer.data(), std::size_t(n));
            if (state)
                XXH3_128bits_update(state, buffer.data(), std::size_t(n));
            count += n;
        }
        if (std::size_t(n) < buffer.size())
            break;
    }
    // A file written to while it was read gives neither its old nor its new
    // fingerprint: it counts as changed, never as identical or different.
    struct stat after {};
    if (posix::fstat(fd, &after) != 0)
        posix::throwError(errno);
    if (!posix::unchangedSince(info, after))
        throw VerifiedCopyError::sourceChanged(path);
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
