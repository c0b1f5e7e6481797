// libFuzzer target: random bytes and a split point through the HTTP request
// parser (see FuzzChecks.h). Built and run by scripts/fuzz.sh.
#include "mcp/fuzz/FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = kelvast::fuzz::checkHttpRequest(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
