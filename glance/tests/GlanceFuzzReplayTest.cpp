// The widget snapshot's fuzz target in the normal test suite
// (testsupport/FuzzReplay.h): its corpus in glance/fuzz/corpus/ replayed,
// then mutated.

#include "glance/fuzz/GlanceFuzzChecks.h"
#include "testsupport/FuzzReplay.h"
#include "testsupport/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace kelvast {

TEST(GlanceFuzzReplay, GlanceSnapshot)
{
    std::vector<QByteArray> tokens = kelvast::testing::jsonFuzzTokens();
    for (const char* key : {"\"writtenAt\":", "\"scheduled\":", "\"due\":", "\"schemaVersion\":1,", "\"stage\":",
                            "\"marks\":[", "\"posts\":[{", "\"assignments\":[{", "1772600000", "1e18", "-1e18"})
        tokens.push_back(key);
    kelvast::testing::replayAndMutate(
        QDir::cleanPath(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/../../fuzz/corpus/glance_snapshot")),
        fuzz::checkGlanceSnapshot, tokens);
}

} // namespace kelvast
