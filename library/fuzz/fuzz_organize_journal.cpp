// libFuzzer target: random content of a cleanup protocol and journal through their readers
// (see library/fuzz/LibraryFuzzChecks.h). Built and run by scripts/fuzz.sh.
#include "library/fuzz/LibraryFuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = kelvast::fuzz::checkOrganizeJournal(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
