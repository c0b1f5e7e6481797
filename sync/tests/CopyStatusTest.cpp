#include "sync/CopyStatus.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::listing;
using kelvast::synctest::path;

TEST(CopyCounterTest, CountsPlacesByContentWhateverTheName)
{
    const Fingerprint a = fp(10, "aaaa");
    const Fingerprint b = fp(20, "bbbb");
    const Fingerprint c = fp(30, "cccc");
    const Listing library =
        listing({{"2026/a.jpg", a}, {"2026/kopie-von-a.jpg", a}, {"2026/b.jpg", b}, {"2026/c.jpg", c}});
    const Listing backup = listing({{"Sicherung/x.jpg", a}, {"Sicherung/y.jpg", a}, {"Sicherung/b.jpg", b}});
    const Listing oneDrive = listing({{"Bilder/z.jpg", a}, {"Bilder/c.jpg", fp(31, "cccc")}});

    const QHash<RelativePath, qint64> counts = CopyCounter::copies(library, {backup, oneDrive, {}});
    const QHash<RelativePath, qint64> expected = {
        {path("2026/a.jpg"), 3}, // backup under two names counts once, OneDrive once
        {path("2026/kopie-von-a.jpg"), 3}, // the library's own duplicate is no extra copy
        {path("2026/b.jpg"), 2},
        {path("2026/c.jpg"), 1}, // another size is another content
    };
    EXPECT_EQ(counts, expected);

    EXPECT_EQ(CopyCounter::copies(library, {}).value(path("2026/a.jpg")), 1);
    EXPECT_TRUE(CopyCounter::copies({}, {backup}).isEmpty());
}

TEST(CopyCounterTest, AnEmptyFileIsHeldWhereverTheLibraryIsKept)
{
    // Empty files are never transferred, so they would otherwise stay single forever.
    const Listing library = listing({{"2026/leer.txt", fp(0, "0000")}});
    EXPECT_EQ(CopyCounter::copies(library, {{}, listing({{"x", fp(1, "11")}})}).value(path("2026/leer.txt")), 3);
}

TEST(CopyStatusTest, VerdictTable)
{
    const LibraryFile a{path("a.jpg"), 100, std::nullopt};
    const LibraryFile b{path("b.jpg"), 200, std::nullopt};
    const LibraryFile c{path("c.jpg"), 400, std::nullopt};
    const QHash<RelativePath, Fingerprint> inventory = {
        {a.path, fp(100, "aa")}, {b.path, fp(200, "bb")}, {c.path, fp(399, "cc")}, // c changed since
    };
    using V = CopyStatus::Verdict;
    struct Case {
        const char* name;
        QList<LibraryFile> files;
        std::optional<QHash<RelativePath, Fingerprint>> inventory;
        std::optional<QHash<RelativePath, qint64>> copies;
        CopyStatus expected;
    };
    const Case cases[] = {
        {"no counts yet", {a, b}, inventory, std::nullopt, {V::notCompared, 2, 0, 0, 0, 0}},
        {"no fingerprints yet",
         {a, b},
         std::nullopt,
         QHash<RelativePath, qint64>{{a.path, 2}},
         {V::notCompared, 2, 0, 0, 0, 0}},
        {"empty list", {}, inventory, QHash<RelativePath, qint64>{}, {V::safe, 0, 0, 0, 0, 0}},
        {"all twice",
         {a, b},
         inventory,
         QHash<RelativePath, qint64>{{a.path, 2}, {b.path, 3}},
         {V::safe, 2, 0, 0, 0, 0}},
        {"a file missing from the counts",
         {a, b},
         inventory,
         QHash<RelativePath, qint64>{{a.path, 2}},
         {V::notFullyCompared, 2, 0, 0, 1, 200}},
        {"size changed since fingerprinting",
         {a, c},
         inventory,
         QHash<RelativePath, qint64>{{a.path, 2}, {c.path, 1}},
         {V::notFullyCompared, 2, 0, 0, 1, 400}},
        {"empty fingerprint map",
         {a},
         QHash<RelativePath, Fingerprint>{},
         QHash<RelativePath, qint64>{{a.path, 2}},
         {V::notFullyCompared, 1, 0, 0, 1, 100}},
        {"single copies win over uncompared files",
         {a, b, c},
         inventory,
         QHash<RelativePath, qint64>{{a.path, 1}},
         {V::singleCopies, 3, 1, 100, 2, 600}},
        {"duplicates in the list count per entry",
         {a, a},
         inventory,
         QHash<RelativePath, qint64>{{a.path, 1}},
         {V::singleCopies, 2, 2, 200, 0, 0}},
    };
    for (const Case& c_ : cases) {
        const CopyStatus status = CopyStatus::evaluate(c_.files, c_.inventory, c_.copies);
        EXPECT_EQ(status, c_.expected) << c_.name;
        EXPECT_EQ(status.isSafe(), c_.expected.verdict == V::safe) << c_.name;
    }
    // Same verdict, other counts: unequal, so the caller republishes.
    EXPECT_NE((CopyStatus{V::singleCopies, 2, 1, 100, 0, 0}), (CopyStatus{V::singleCopies, 2, 2, 200, 0, 0}));
}
