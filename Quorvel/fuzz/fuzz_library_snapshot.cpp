// libFuzzer target: random content of a library's snapshot file through its reader
// (see Quorvel/fuzz/LibraryStoreFuzzChecks.h). Built and run by scripts/fuzz.sh.
#include "Quorvel/fuzz/LibraryStoreFuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = quorvel::fuzz::checkLibrarySnapshot(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
