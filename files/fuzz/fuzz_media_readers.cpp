// libFuzzer target: random files under the names of photos, videos and an
// XMP sidecar through every media reader (see files/fuzz/MediaFuzzChecks.h).
// Built and run by scripts/fuzz.sh.
#include "files/fuzz/MediaFuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = kelvast::fuzz::checkMediaReaders(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
