#include "sync/CompactListing.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <string>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::path;

namespace {

const QString kCompactComposedE = QString(QChar(0x00E9));
const QString kCompactDecomposedE = QStringLiteral("e") + QChar(0x0301);
const char* const kCompactDigest = "0123456789abcdef0123456789abcdef01234567";

QStringList compactPaths(const CompactListing& listing)
{
    QStringList result;
    for (qsizetype i = 0; i < listing.size(); ++i)
        result.append(listing.path(i).string());
    return result;
}

std::string composedOf(const CompactListing& listing, qsizetype i)
{
    std::string text;
    listing.appendComposedUtf8(i, text);
    return text;
}

} // namespace

TEST(CompactListingTest, Utf8PathsFollowTheRelativePathRules)
{
    struct Case {
        QByteArray text;
        std::optional<QString> normal;
    };
    const Case cases[] = {
        {"Reise 2025//fotos/./IMG_0001.JPG", QStringLiteral("Reise 2025/fotos/IMG_0001.JPG")},
        {"a/b/", QStringLiteral("a/b")},
        {"./a", QStringLiteral("a")},
        {"...", QStringLiteral("...")},
        {"a\tb", QStringLiteral("a\tb")},
        {(QStringLiteral("Caf") + kCompactDecomposedE).toUtf8(), QStringLiteral("Caf") + kCompactDecomposedE},
        {"", std::nullopt},
        {"/a", std::nullopt},
        {"a/../b", std::nullopt},
        {"././/.", std::nullopt},
        {QByteArray("a\0b", 3), std::nullopt},
        {"caf\xC3", std::nullopt}, // cut UTF-8 sequence
        {"\xED\xA0\x80.jpg", std::nullopt}, // an encoded surrogate is not UTF-8
    };
    for (const Case& c : cases) {
        CompactListing::Builder builder;
        EXPECT_EQ(builder.add(c.text, 1, "aa"), c.normal.has_value()) << c.text.toStdString();
        const CompactListing listing = builder.build();
        ASSERT_EQ(listing.size(), c.normal ? 1 : 0) << c.text.toStdString();
        if (c.normal) {
            EXPECT_EQ(listing.path(0).string(), *c.normal);
            EXPECT_EQ(listing.path(0), *RelativePath::make(*c.normal));
        }
    }
}

TEST(CompactListingTest, EntriesComeInScalarOrderOfTheComposedPaths)
{
    const QStringList texts = {
        QString::fromUcs4(U"\U0001F600.jpg"),
        QString(QChar(0xFF21)) + QStringLiteral(".jpg"),
        QStringLiteral("b/a"),
        QStringLiteral("a/b"),
        QStringLiteral("a.b"),
        QStringLiteral("Z"),
        QStringLiteral("a"),
        QStringLiteral("z") + kCompactDecomposedE,
        QStringLiteral("z") + kCompactComposedE + QStringLiteral("a"),
        QStringLiteral("a b/c"),
        QStringLiteral("a/b/c/d.jpg"),
        QStringLiteral("a/c.jpg"),
    };
    CompactListing::Builder builder;
    for (const QString& text : texts)
        ASSERT_TRUE(builder.add(text.toUtf8(), 1, "aa"));
    const CompactListing listing = builder.build();

    QList<RelativePath> expected;
    for (const QString& text : texts)
        expected.append(path(text));
    std::sort(expected.begin(), expected.end());
    QStringList expectedTexts;
    for (const RelativePath& p : expected)
        expectedTexts.append(p.string());
    EXPECT_EQ(compactPaths(listing), expectedTexts);

    // The pieces of each composed path, and where each entry was added.
    for (qsizetype i = 0; i < listing.size(); ++i) {
        const QString composed = listing.path(i).composed();
        const qsizetype slash = composed.lastIndexOf(u'/');
        EXPECT_EQ(listing.folderUtf8(i).toByteArray(), (slash < 0 ? QString() : composed.left(slash)).toUtf8());
        EXPECT_EQ(listing.nameUtf8(i).toByteArray(), composed.mid(slash + 1).toUtf8());
        EXPECT_EQ(listing.folderNumber(i) == 0, slash < 0);
        EXPECT_EQ(QString::fromStdString(composedOf(listing, i)), composed);
        EXPECT_EQ(texts[listing.insertionIndex(i)], listing.path(i).string());
    }
}

TEST(CompactListingTest, APathGivenTwiceKeepsItsFirstSpellingAndTakesTheLastContent)
{
    CompactListing::Builder builder;
    ASSERT_TRUE(builder.add((QStringLiteral("Caf") + kCompactDecomposedE).toUtf8(), 1, "11"));
    ASSERT_TRUE(builder.add("x.jpg", 5, "55"));
    ASSERT_TRUE(builder.add((QStringLiteral("Caf") + kCompactComposedE).toUtf8(), 2, "22"));
    ASSERT_TRUE(builder.add("X.jpg", 6, "66")); // letter case makes another path
    ASSERT_TRUE(builder.add("./x.jpg", 7, "77"));
    const CompactListing listing = builder.build();

    ASSERT_EQ(listing.size(), 3);
    EXPECT_EQ(
        compactPaths(listing),
        (QStringList{QStringLiteral("Caf") + kCompactDecomposedE, QStringLiteral("X.jpg"), QStringLiteral("x.jpg")}));
    EXPECT_EQ(listing.fingerprint(0), fp(2, "22"));
    EXPECT_EQ(listing.fingerprint(2), fp(7, "77"));
    EXPECT_EQ(listing.insertionIndex(0), 0);
    EXPECT_EQ(listing.insertionIndex(2), 1);
    EXPECT_EQ(listing.repeatedPaths(),
              (QStringList{QStringLiteral("Caf") + kCompactComposedE, QStringLiteral("x.jpg")}));

    // The same as a Listing built from the same calls.
    Listing expected;
    expected.insert(path(QStringLiteral("Caf") + kCompactDecomposedE), fp(1, "11"));
    expected.insert(path("x.jpg"), fp(5, "55"));
    expected.insert(path(QStringLiteral("Caf") + kCompactComposedE), fp(2, "22"));
    expected.insert(path("X.jpg"), fp(6, "66"));
    expected.insert(path("x.jpg"), fp(7, "77"));
    ASSERT_EQ(expected.size(), listing.size());
    for (qsizetype i = 0; i < listing.size(); ++i) {
        const auto it = expected.constFind(listing.path(i));
        ASSERT_NE(it, expected.cend());
        EXPECT_EQ(it.key().string(), listing.path(i).string());
        EXPECT_EQ(it.value(), listing.fingerprint(i));
    }
}

TEST(CompactListingTest, DigestsAndContents)
{
    struct Case {
        const char* name;
        QByteArray digest;
        QString stored;
    };
    const Case cases[] = {
        {"quick-xor hex", kCompactDigest, QString::fromLatin1(kCompactDigest)},
        {"capital hex is stored lowercase", QByteArray(kCompactDigest).toUpper(), QString::fromLatin1(kCompactDigest)},
        {"short text", "ABC", QStringLiteral("abc")},
        {"39 digits stay text", QByteArray(kCompactDigest).left(39), QString::fromLatin1(kCompactDigest).left(39)},
        {"empty", "", QString()},
        {"not ASCII", QStringLiteral("\u00C4x").toUtf8(), QStringLiteral("\u00E4x")},
    };
    for (const Case& c : cases) {
        CompactListing::Builder builder;
        ASSERT_TRUE(builder.add("a.jpg", 9, c.digest)) << c.name;
        const CompactListing listing = builder.build();
        EXPECT_EQ(listing.fingerprint(0), Fingerprint(9, QString::fromUtf8(c.digest))) << c.name;
        EXPECT_EQ(listing.fingerprint(0).digest, c.stored) << c.name;
        std::string text;
        listing.appendDigest(0, text);
        EXPECT_EQ(QString::fromStdString(text), c.stored) << c.name;
    }
    CompactListing::Builder invalid;
    EXPECT_FALSE(invalid.add("a.jpg", 1, "\xC3"));

    // Equal contents are equal across listings whatever their form; size counts.
    CompactListing::Builder a;
    a.add(path("a.jpg"), Fingerprint(3, QString::fromLatin1(kCompactDigest)));
    a.add(path("b.jpg"), fp(3, "abc"));
    a.add(path("c.jpg"), fp(4, "abc"));
    CompactListing::Builder b;
    ASSERT_TRUE(b.add("x", 3, QByteArray(kCompactDigest).toUpper()));
    ASSERT_TRUE(b.add("y", 3, "ABC"));
    const CompactListing left = a.build();
    const CompactListing right = b.build();
    EXPECT_TRUE(left.sameContent(0, right, 0));
    EXPECT_EQ(left.contentHash(0), right.contentHash(0));
    EXPECT_TRUE(left.sameContent(1, right, 1));
    EXPECT_EQ(left.contentHash(1), right.contentHash(1));
    EXPECT_FALSE(left.sameContent(2, right, 1));
    EXPECT_FALSE(left.sameContent(0, right, 1));
}

TEST(CompactListingTest, ListingEntriesComeBackUnchanged)
{
    // Spellings, a lone surrogate and digests that no reader would make are
    // kept exactly; unfinished copies are marked once.
    Fingerprint capitals;
    capitals.size = 2;
    capitals.digest = QStringLiteral("ABC");
    const QString lone = QStringLiteral("x") + QChar(0xD800) + QStringLiteral(".jpg");
    const QList<std::pair<RelativePath, Fingerprint>> entries = {
        {path(QStringLiteral("2026/Caf") + kCompactDecomposedE + QStringLiteral("/a.jpg")), fp(1, kCompactDigest)},
        {path(lone), capitals},
        {path("2026/.a.jpg.0a1b.brevlin-partial"), fp(0, "")},
        {path("2026/a.brevlin-partial/b.jpg"), fp(-1, "ff")},
    };
    CompactListing::Builder builder;
    for (const auto& [p, f] : entries)
        builder.add(p, f);
    const CompactListing listing = builder.build();
    ASSERT_EQ(listing.size(), entries.size());
    for (qsizetype i = 0; i < listing.size(); ++i) {
        const auto& [p, f] = entries[listing.insertionIndex(i)];
        EXPECT_EQ(listing.path(i).string(), p.string());
        EXPECT_EQ(listing.fingerprint(i).digest, f.digest);
        EXPECT_EQ(listing.fingerprint(i).size, f.size);
        EXPECT_EQ(listing.fileSize(i), f.size);
        EXPECT_EQ(listing.isPartialCopy(i), p.isPartialCopy());
        EXPECT_EQ(listing.isAscii(i),
                  std::all_of(p.string().cbegin(), p.string().cend(), [](QChar c) { return c.unicode() < 0x80; }));
    }
    EXPECT_EQ(QByteArray(CompactListing::textBytes(lone)), QByteArray("x\xED\xA0\x80.jpg"));
    EXPECT_GT(listing.memoryBytes(), 0u);
}
