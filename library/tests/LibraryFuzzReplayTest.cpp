// The organize journal's fuzz target in the normal test suite
// (testsupport/FuzzReplay.h): its corpus in library/fuzz/corpus/ replayed,
// then mutated.

#include "library/fuzz/LibraryFuzzChecks.h"
#include "testsupport/FuzzReplay.h"
#include "testsupport/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace kelvast {

TEST(LibraryFuzzReplay, OrganizeJournal)
{
    std::vector<QByteArray> tokens = kelvast::testing::jsonFuzzTokens();
    for (const char* key : {"\n", "\"kind\":\"move\",", "\"kind\":\"transfer\",",
                            "\"bytes\":", "\"files\":", "\"date\":\"2026-03-14T09:30:00Z\"", "\"done\":[",
                            "\"skipped\":[", "\"action\":{", "\"junk\":\"resolveCache\","})
        tokens.push_back(key);
    kelvast::testing::replayAndMutate(
        QDir::cleanPath(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/../../fuzz/corpus/organize_journal")),
        fuzz::checkOrganizeJournal, tokens);
}

} // namespace kelvast
