// libFuzzer target: random content of the widget snapshot "glance.json" through its reader
// (see glance/fuzz/GlanceFuzzChecks.h). Built and run by scripts/fuzz.sh.
#include "glance/fuzz/GlanceFuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = kelvast::fuzz::checkGlanceSnapshot(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
