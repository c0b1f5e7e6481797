// The library snapshot's fuzz target in the normal test suite
// (testsupport/FuzzReplay.h): its corpus in Quorvel/fuzz/corpus/ replayed,
// then mutated.

#include "Quorvel/fuzz/LibraryStoreFuzzChecks.h"
#include "testsupport/FuzzReplay.h"
#include "testsupport/TestPaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel::testing {

TEST(LibrarySnapshotFuzzReplay, LibrarySnapshot)
{
    std::vector<QByteArray> tokens = kelvast::testing::jsonFuzzTokens();
    for (const char* key : {"\"folder\":", "\"files\":[", "{\"path\":", "\"path\":\"a/b.jpg\",",
                            "\"size\":", "\"modified\":", "795000000.5", "-978307200", "\"../x\"", "\"/abs\""})
        tokens.push_back(key);
    kelvast::testing::replayAndMutate(kelvast::testing::sourcePath("Quorvel/fuzz/corpus/library_snapshot"),
                                      fuzz::checkLibrarySnapshot, tokens);
}

} // namespace quorvel::testing
