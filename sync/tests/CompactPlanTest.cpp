#include "sync/UnionPlanner.h"

#include "sync/SyncScope.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::path;

namespace {

CompactListing compactOf(const Listing& listing)
{
    CompactListing::Builder builder;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it)
        builder.add(it.key(), it.value());
    return builder.build();
}

// Transfers equal including the spelling of every path.
void expectSameTransfers(const QList<Transfer>& actual, const QList<Transfer>& expected, const std::string& label)
{
    ASSERT_EQ(actual, expected) << label;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].source.string(), expected[i].source.string()) << label;
        EXPECT_EQ(actual[i].destination.string(), expected[i].destination.string()) << label;
        EXPECT_EQ(actual[i].fingerprint.digest, expected[i].fingerprint.digest) << label;
    }
}

// The prepared form is, entry for entry, the one made whole (insertion
// index and place included), and plans over it are the same both ways round.
void expectSameForm(const PreparedListing& prepared, const PreparedListing& whole, const PreparedListing& other,
                    const std::string& label)
{
    EXPECT_EQ(prepared.listing(), whole.listing()) << label;
    const CompactListing& u = prepared.compact();
    const CompactListing& w = whole.compact();
    ASSERT_EQ(u.size(), w.size()) << label;
    for (qsizetype i = 0; i < u.size(); ++i) {
        std::string uComposed, wComposed, uSpelled, wSpelled, uDigest, wDigest;
        u.appendComposedUtf8(i, uComposed);
        w.appendComposedUtf8(i, wComposed);
        u.appendSpelledUtf8(i, uSpelled);
        w.appendSpelledUtf8(i, wSpelled);
        u.appendDigest(i, uDigest);
        w.appendDigest(i, wDigest);
        ASSERT_EQ(uComposed, wComposed) << label << " at " << i;
        EXPECT_EQ(uSpelled, wSpelled) << label << " at " << i;
        EXPECT_EQ(uDigest, wDigest) << label << " at " << i;
        EXPECT_EQ(u.fileSize(i), w.fileSize(i)) << label << " at " << i;
        EXPECT_EQ(u.isAscii(i), w.isAscii(i)) << label << " at " << i;
        EXPECT_EQ(u.isPartialCopy(i), w.isPartialCopy(i)) << label << " at " << i;
        EXPECT_EQ(u.folderUtf8(i), w.folderUtf8(i)) << label << " at " << i;
        EXPECT_EQ(u.contentHash(i), w.contentHash(i)) << label << " at " << i;
        // Each entry names the place of its own path in the held listing.
        const PreparedListing::Place& at = prepared.place(u.insertionIndex(i));
        EXPECT_EQ(at.path->string().toStdString(), uSpelled) << label << " at " << i;
        EXPECT_EQ(*at.fingerprint, prepared.listing().value(*at.path)) << label << " at " << i;
        // ... the same entry of the same listing as the whole form's.
        EXPECT_EQ(u.insertionIndex(i), w.insertionIndex(i)) << label << " at " << i;
    }
    expectSameTransfers(UnionPlanner::planListings(prepared, other).toSyncPlan().transfers,
                        UnionPlanner::planListings(whole, other).toSyncPlan().transfers, label);
    expectSameTransfers(UnionPlanner::planListings(other, prepared).toSyncPlan().transfers,
                        UnionPlanner::planListings(other, whole).toSyncPlan().transfers, label + ", other way");
}

} // namespace

TEST(CompactPlanTest, ThePlanOfCompactListingsIsThePlanOfTheirListings)
{
    // Case and composition twins, file/folder clashes, conflict-like names,
    // unfinished copies, empty files, characters on both sides of the
    // surrogates, and contents sharing their first eight digits.
    const QString e = QString(QChar(0x00E9));
    const QString eDecomposed = QStringLiteral("e") + QChar(0x0301);
    const QStringList pieces = {
        QStringLiteral("a"),
        QStringLiteral("A"),
        QStringLiteral("b"),
        QStringLiteral("IMG_0001.JPG"),
        QStringLiteral("img_0001.jpg"),
        QStringLiteral("Caf") + e,
        QStringLiteral("CAF") + QChar(0x00C9),
        QStringLiteral("Caf") + eDecomposed,
        QStringLiteral("stra") + QChar(0x00DF) + QStringLiteral("e"),
        QStringLiteral("STRASSE"),
        QString(QChar(0x212A)),
        QStringLiteral("k"),
        QString(QChar(0xFF21)),
        QString::fromUcs4(U"\U0001F600"),
        QStringLiteral("a (11111111)"),
        QStringLiteral("x (11111111).jpg"),
        QStringLiteral(".x.jpg.0a1b.brevlin-partial"),
        QStringLiteral("x."),
        QStringLiteral("a b"),
    };
    const QList<Fingerprint> contents = {
        fp(1, "11111111aaaa"),
        fp(1, "11111111bbbb"),
        fp(2, "11111111cccc"),
        fp(3, "22222222aaaa"),
        fp(0, "0000"),
        fp(5, "0123456789abcdef0123456789abcdef01234567"),
        fp(5, "0123456789abcdef0123456789abcdef01234568"),
    };
    std::mt19937 random(20260317);
    for (int trial = 0; trial < 200; ++trial) {
        const int most = trial % 25 == 0 ? 1500 : 30;
        const auto generate = [&](Listing& listing) {
            const int count = int(random() % unsigned(most));
            for (int k = 0; k < count; ++k) {
                QString text;
                for (int depth = 1 + int(random() % 4), d = 0; d < depth; ++d) {
                    if (d)
                        text += QLatin1Char('/');
                    text += pieces[random() % pieces.size()];
                    if (random() % 2)
                        text += pieces[random() % pieces.size()];
                }
                listing.insert(path(text), contents[random() % contents.size()]);
            }
        };
        Listing local;
        Listing remote;
        generate(local);
        generate(remote);
        for (auto it = local.cbegin(); it != local.cend(); ++it)
            if (random() % 3 == 0)
                remote.insert(it.key(), it.value());
        const std::string label = "trial " + std::to_string(trial);

        const CompactListing compactLocal = compactOf(local);
        const CompactListing compactRemote = compactOf(remote);
        const CompactPlan compact = UnionPlanner::planCompact(compactLocal, compactRemote);
        const SyncPlan plan = UnionPlanner::plan(local, remote);
        expectSameTransfers(compact.toSyncPlan().transfers, plan.transfers, label);
        EXPECT_EQ(compact.uploadCount(), plan.uploadCount()) << label;
        EXPECT_EQ(compact.downloadCount(), plan.downloadCount()) << label;
        for (qsizetype i = 0; i < compact.size(); ++i) {
            const Transfer& t = plan.transfers[i];
            EXPECT_EQ(compact.from(i), t.from) << label;
            EXPECT_EQ(compact.reason(i), t.reason) << label;
            EXPECT_EQ(compact.sourceListing(i).path(compact.sourceEntry(i)).string(), t.source.string()) << label;
            EXPECT_EQ(compact.conflictDestination(i).has_value(), t.reason == Transfer::Reason::conflict) << label;
        }
        if (HasFailure())
            return;
    }
}

TEST(CompactPlanTest, CompactListingsReadFromTextPlanLikeTheirListings)
{
    // The same files once as text lines (decomposed spellings, capital
    // digests, untidy paths) and once as listings.
    const QString decomposed = QStringLiteral("Cafe") + QChar(0x0301);
    CompactListing::Builder local;
    ASSERT_TRUE(local.add((QStringLiteral("2026/") + decomposed + QStringLiteral("/IMG_1.JPG")).toUtf8(), 10,
                          "AAAAAAAA11111111111111111111111111111111"));
    ASSERT_TRUE(local.add("2026//Alpen/./b.jpg", 20, "bbbbbbbb"));
    ASSERT_TRUE(local.add("leer.txt", 0, "00"));
    CompactListing::Builder remote;
    ASSERT_TRUE(remote.add("2026/alpen", 30, "cccccccc"));
    ASSERT_TRUE(remote.add((QStringLiteral("2026/caf") + QChar(0x00E9) + QStringLiteral("/img_1.jpg")).toUtf8(), 40,
                           "dddddddd"));
    const CompactListing compactLocal = local.build();
    const CompactListing compactRemote = remote.build();

    const Listing localListing = synctest::listing({
        {"2026/Cafe\xCC\x81/IMG_1.JPG", fp(10, "aaaaaaaa11111111111111111111111111111111")},
        {"2026/Alpen/b.jpg", fp(20, "bbbbbbbb")},
        {"leer.txt", fp(0, "00")},
    });
    const Listing remoteListing = synctest::listing({
        {"2026/alpen", fp(30, "cccccccc")},
        {"2026/caf\xC3\xA9/img_1.jpg", fp(40, "dddddddd")},
    });
    const SyncPlan expected = UnionPlanner::plan(localListing, remoteListing);
    ASSERT_EQ(expected.transfers.size(), 4);
    expectSameTransfers(UnionPlanner::planCompact(compactLocal, compactRemote).toSyncPlan().transfers,
                        expected.transfers, "text");
    // The folder that is a file there, and the name taken in another case and spelling.
    EXPECT_EQ(expected.transfers[0].destination.string(), QStringLiteral("2026/Alpen (bbbbbbbb)/b.jpg"));
    EXPECT_EQ(expected.transfers[1].destination.string(),
              QStringLiteral("2026/") + decomposed + QStringLiteral("/IMG_1 (aaaaaaaa).JPG"));
}

TEST(CompactPlanTest, AFolderBelowAFileStaysBlockedWhereTheListingHasBoth)
{
    // A listing (not a disk) may hold "a" as a file and as a folder; nothing
    // is planned below the file, even where its folder is known already.
    const Fingerprint x = fp(7, "11111111aaaa");
    const Listing destination = synctest::listing({{"a", fp(1, "99")}, {"a/b/c.jpg", fp(2, "98")}});
    const QList<Transfer> expected = {
        synctest::transfer(Side::local, "a/b/x.jpg", "a (11111111)/b/x.jpg", x, Transfer::Reason::conflict),
    };
    EXPECT_EQ(UnionPlanner::oneWay(Side::local, synctest::listing({{"a/b/x.jpg", x}}), destination), expected);
    const CompactListing source = compactOf(synctest::listing({{"a/b/x.jpg", x}}));
    const CompactListing there = compactOf(destination);
    const SyncPlan plan = UnionPlanner::planCompact(source, there).toSyncPlan();
    ASSERT_FALSE(plan.transfers.isEmpty());
    EXPECT_EQ(plan.transfers.first(), expected.first());
}

TEST(CompactPlanTest, TheOnDemandPlanOfListingsGivesTheTransfersOfTheCompactPlan)
{
    // Each listing pair planned both ways: over compact forms the caller
    // keeps (the planner's own form), and on demand over the listings.
    const Fingerprint a = fp(10, "aaaaaaaa00000000000000000000000000000000");
    const Fingerprint b = fp(20, "bbbbbbbb");
    const Fingerprint c = fp(30, "3f9a0c1dffffffff");
    const QString decomposed = QStringLiteral("Cafe") + QChar(0x0301);
    const QString composed = QStringLiteral("Caf") + QChar(0x00E9);
    const std::string composedPath = "2026/" + composed.toStdString() + "/x.jpg";
    const std::string decomposedPath = "2026/" + decomposed.toStdString() + "/X.JPG";
    struct Case {
        const char* name;
        Listing local;
        Listing remote;
    };
    const Case cases[] = {
        {"both empty", {}, {}},
        {"only local", synctest::listing({{"2026/a.jpg", a}, {"2026/b.jpg", b}}), {}},
        {"only remote", {}, synctest::listing({{"2026/a.jpg", a}, {"2026/leer.txt", fp(0, "00")}})},
        {"the same files", synctest::listing({{"x/a.jpg", a}}), synctest::listing({{"x/a.jpg", a}})},
        {"one content under two paths", synctest::listing({{"b/2.jpg", a}, {"a/1.jpg", a}}),
         synctest::listing({{"c.jpg", b}})},
        {"conflicts both ways, in case and spelling",
         synctest::listing({{"2026/Alpen/IMG_0042.JPG", c}, {composedPath.c_str(), a}}),
         synctest::listing({{"2026/alpen/img_0042.jpg", b}, {decomposedPath.c_str(), b}})},
        {"a folder that is a file there", synctest::listing({{"a/b/x.jpg", c}}),
         synctest::listing({{"a", fp(1, "99")}, {"a/b/c.jpg", fp(2, "98")}})},
        {"unfinished copies and empty files",
         synctest::listing({{"2026/.d.jpg.1234.brevlin-partial", b}, {"leer", fp(0, "00")}, {"z.jpg", c}}),
         synctest::listing({{"2026/.z.jpg.1.brevlin-partial", c}})},
    };
    std::vector<std::pair<std::string, std::pair<Listing, Listing>>> table;
    for (const Case& k : cases)
        table.push_back({k.name, {k.local, k.remote}});
    // And larger mixed listings, a third of the local paths on both sides.
    std::mt19937 random(20260412);
    for (int trial = 0; trial < 20; ++trial) {
        Listing local;
        Listing remote;
        const int count = 1 + int(random() % 400);
        for (int k = 0; k < count; ++k) {
            const QString folder =
                QStringLiteral("%1/%2").arg(2000 + int(random() % 4)).arg(random() % 2 ? composed : decomposed);
            const Fingerprint content(1 + qint64(random() % 50), QString::number(random() % 60, 16).repeated(8));
            const RelativePath file = path(QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(random() % 90));
            (random() % 2 ? local : remote).insert(file, content);
        }
        for (auto it = local.cbegin(); it != local.cend(); ++it)
            if (random() % 3 == 0)
                remote.insert(it.key(), it.value());
        table.push_back({"mixed " + std::to_string(trial), {local, remote}});
    }

    for (const auto& [label, sides] : table) {
        const auto& [local, remote] = sides;
        const CompactListing compactLocal = compactOf(local);
        const CompactListing compactRemote = compactOf(remote);
        const SyncPlan expected = UnionPlanner::planCompact(compactLocal, compactRemote).toSyncPlan();

        Listing callerLocal = local;
        Listing callerRemote = remote;
        const ListingPlan plan = UnionPlanner::planListings(callerLocal, callerRemote);
        // Over listings compacted once beforehand, as each side's hashing
        // hands them over; planned twice, as a backup and a cloud plan are.
        const PreparedListing preparedLocal(callerLocal);
        const PreparedListing preparedRemote(callerRemote);
        // What the caller does with its own copies afterwards leaves the plan as it was.
        callerLocal.clear();
        callerRemote.insert(path("neu/nach dem Plan.jpg"), b);
        const ListingPlan preparedPlan = UnionPlanner::planListings(preparedLocal, preparedRemote);
        expectSameTransfers(preparedPlan.toSyncPlan().transfers, expected.transfers, label + ", prepared");
        expectSameTransfers(UnionPlanner::planListings(preparedLocal, preparedRemote).toSyncPlan().transfers,
                            expected.transfers, label + ", prepared, again");
        EXPECT_EQ(preparedLocal.listing(), local) << label;
        EXPECT_EQ(preparedLocal.compact().size(), compactLocal.size()) << label;

        expectSameTransfers(plan.toSyncPlan().transfers, expected.transfers, label);
        expectSameTransfers(UnionPlanner::plan(local, remote).transfers, expected.transfers, label);
        ASSERT_EQ(plan.size(), expected.transfers.size()) << label;
        EXPECT_EQ(plan.uploadCount(), expected.uploadCount()) << label;
        EXPECT_EQ(plan.downloadCount(), expected.downloadCount()) << label;
        for (qsizetype i = 0; i < plan.size(); ++i) {
            const Transfer& t = expected.transfers[i];
            EXPECT_EQ(plan.from(i), t.from) << label;
            EXPECT_EQ(plan.reason(i), t.reason) << label;
            EXPECT_EQ(plan.source(i).string(), t.source.string()) << label;
            EXPECT_EQ(plan.destination(i).string(), t.destination.string()) << label;
            EXPECT_EQ(plan.fingerprint(i), t.fingerprint) << label;
        }
    }
}

// Between two passes a listing changes by a few files: the prepared form
// made from the last pass's is, entry for entry, the one made whole, and so
// is every plan over it, through a series of passes.
TEST(CompactPlanTest, AListingPreparedFromTheLastPassIsTheListingPreparedWhole)
{
    const QString accent = QString(QChar(0x00E9));
    const QString decomposed = QStringLiteral("e") + QChar(0x0301);
    std::mt19937 random(274);
    const auto content = [&random](int n) {
        return Fingerprint(1000 + n, QStringLiteral("%1").arg(uint(n) * 2654435761u, 40, 16, QLatin1Char('0')));
    };
    Listing library;
    for (int i = 0; i < 400; ++i) {
        const QString folder =
            i % 7 == 0 ? QStringLiteral("2024/Caf") + accent : QStringLiteral("2024/Reise %1").arg(i % 5);
        library.insert(path(QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(i, 4, 10, QLatin1Char('0'))), content(i));
    }
    library.insert(path("lose.jpg"), content(900));
    Listing remote;
    for (auto it = library.cbegin(); it != library.cend(); ++it)
        if (random() % 3 != 0)
            remote.insert(it.key(), it.value());
    remote.insert(path("2024/Reise 1/IMG_0001.JPG"), content(901)); // a path taken by other content
    const PreparedListing remotePrepared(remote);

    using Change = std::function<void(Listing&)>;
    const std::vector<std::pair<std::string, Change>> passes = {
        {"nothing changed", [](Listing&) {}},
        {"files added among others, in a new folder and at the top",
         [&](Listing& l) {
             l.insert(path("2024/Reise 2/IMG_0100a.JPG"), content(1001));
             l.insert(path("2024/Reise 0/aaa.JPG"), content(1002));
             l.insert(path("2024/Reise 4/zzz.JPG"), content(1003));
             l.insert(path("2025/Neu/IMG_0001.JPG"), content(1004));
             l.insert(path("0000.jpg"), content(1005));
             l.insert(path(QStringLiteral("2024/Caf") + accent + QStringLiteral("/IMG_0000b.JPG")), content(1006));
         }},
        {"files removed",
         [&](Listing& l) {
             l.remove(path("lose.jpg"));
             l.remove(path("2024/Reise 1/IMG_0001.JPG"));
             l.remove(path("2025/Neu/IMG_0001.JPG"));
         }},
        {"contents changed",
         [&](Listing& l) {
             l.insert(path("2024/Reise 3/IMG_0003.JPG"), content(2003));
             l.insert(path("0000.jpg"), Fingerprint(0, content(7).digest));
         }},
        {"a path spelled decomposed now, and an unfinished copy",
         [&](Listing& l) {
             const RelativePath composedPath =
                 path(QStringLiteral("2024/Caf") + accent + QStringLiteral("/IMG_0007.JPG"));
             const Fingerprint kept = l.value(composedPath);
             l.remove(composedPath);
             l.insert(path(QStringLiteral("2024/Caf") + decomposed + QStringLiteral("/IMG_0007.JPG")), kept);
             l.insert(path("2024/Reise 2/IMG_0102.JPG.brevlin-partial"), content(3000));
         }},
        {"added, removed and changed at once",
         [&](Listing& l) {
             l.remove(path("2024/Reise 0/aaa.JPG"));
             l.insert(path("2024/Reise 0/aab.JPG"), content(4000));
             l.insert(path("2024/Reise 4/IMG_0004.JPG"), content(4001));
         }},
        // Listings of the same files whose iteration orders part: made anew
        // (as a pass's hashing makes its listing), in another order, with files
        // among the others and without some, rehashed to another size.
        {"the same files listed anew in the reverse order",
         [&](Listing& l) {
             std::vector<std::pair<RelativePath, Fingerprint>> entries;
             for (auto it = l.cbegin(); it != l.cend(); ++it)
                 entries.emplace_back(it.key(), it.value());
             Listing anew;
             for (auto it = entries.crbegin(); it != entries.crend(); ++it)
                 anew.insert(it->first, it->second);
             l = anew;
         }},
        {"listed anew with files inserted in the middle and some gone",
         [&](Listing& l) {
             Listing anew;
             int i = 0;
             for (auto it = l.cbegin(); it != l.cend(); ++it, ++i) {
                 if (i % 50 == 7)
                     continue;
                 if (i % 40 == 20)
                     anew.insert(path(QStringLiteral("2024/Reise %1/IMG_%2b.JPG").arg(i % 5).arg(i)),
                                 content(7000 + i));
                 anew.insert(it.key(), it.value());
             }
             l = anew;
         }},
        {"files removed from among others",
         [&](Listing& l) {
             int i = 0;
             for (auto it = l.begin(); it != l.end(); ++i)
                 it = i % 60 == 30 ? l.erase(it) : std::next(it);
         }},
        {"rehashed to a larger table", [&](Listing& l) { l.reserve(l.size() * 8); }},
        {"rehashed to a larger table, with a file added",
         [&](Listing& l) {
             l.reserve(l.size() * 16);
             l.insert(path("2024/Reise 3/IMG_0003b.JPG"), content(8000));
         }},
        {"rehashed to the smallest table", [&](Listing& l) { l.squeeze(); }},
        {"most of it new",
         [&](Listing& l) {
             for (int i = 0; i < 200; ++i)
                 l.insert(path(QStringLiteral("2026/Tag %1/DSC_%2.ARW").arg(i % 9).arg(i)), content(5000 + i));
         }},
        {"a few more after that", [&](Listing& l) { l.insert(path("2026/Tag 1/DSC_9999.ARW"), content(6000)); }},
    };

    PreparedListing previous(library);
    for (const auto& [label, change] : passes) {
        // The form the last pass kept for the next run, as read back then.
        const std::optional<CompactListing> kept = CompactListing::decode(previous.compact().encode());
        ASSERT_TRUE(kept) << label;
        change(library);
        const PreparedListing updated = PreparedListing::updated(previous, library);
        const PreparedListing whole(library);
        expectSameForm(updated, whole, remotePrepared, label);
        // A run's first pass starts from the kept form instead, matched by path.
        bool unchanged = false;
        expectSameForm(PreparedListing::restored(*kept, Listing(library), &unchanged), whole, remotePrepared,
                       label + ", from the kept form");
        // ... which holds the listing's files as they are only when every
        // path, as spelled, and content is the last pass's.
        bool same = library.size() == previous.listing().size();
        for (auto it = library.cbegin(); same && it != library.cend(); ++it) {
            const auto was = previous.listing().constFind(it.key());
            same = was != previous.listing().cend() && was.key().string() == it.key().string()
                && was.value() == it.value();
        }
        EXPECT_EQ(unchanged, same) << label;
        EXPECT_EQ(UnionPlanner::planListings(updated, remotePrepared).toSyncPlan(), UnionPlanner::plan(library, remote))
            << label;
        previous = updated;
    }
}

namespace {

// Byte positions in a kept form: a header of 40 bytes, then 44 bytes an
// entry (name place, size, folder and flags, insertion, digest).
constexpr qsizetype keptHeader = 40;
constexpr qsizetype keptEntry = 44;

} // namespace

// A kept form is read back only when it is whole and in order, and of what
// it holds only the entries that are exactly the listing's own count: the
// prepared form is the one made whole, whatever the kept one was.
TEST(CompactPlanTest, AKeptFormThatIsDamagedOrOfOtherFilesIsNotTrusted)
{
    Listing library;
    for (int i = 0; i < 60; ++i)
        library.insert(
            path(QStringLiteral("2024/Reise %1/IMG_%2.JPG").arg(i % 3).arg(i, 4, 10, QLatin1Char('0'))),
            Fingerprint(1000 + i, QStringLiteral("%1").arg(uint(i) * 2654435761u, 40, 16, QLatin1Char('0'))));
    library.insert(path("lose.jpg"), fp(5, "kurz"));
    // A decomposed spelling, kept beside its composed path.
    library.insert(path(QStringLiteral("2024/Cafe") + QChar(0x0301) + QStringLiteral("/x.jpg")), fp(6, "cafe"));
    const PreparedListing whole(library);
    const QByteArray good = whole.compact().encode();
    const auto entryAt = [](qsizetype k, qsizetype field) { return keptHeader + k * keptEntry + field; };
    Listing other;
    for (int i = 0; i < 60; ++i)
        other.insert(path(QStringLiteral("2023/Anders/DSC_%1.ARW").arg(i)), fp(7 + i, "aaaa"));

    const auto changed = [&](const std::function<void(QByteArray&)>& change) {
        QByteArray bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case {
        std::string label;
        QByteArray bytes;
        bool readable;
        bool unchanged;
    };
    const std::vector<Case> cases = {
        {"the listing's own", good, true, true},
        {"of other files", PreparedListing(other).compact().encode(), true, false},
        {"of the listing with a file more and one less",
         [&] {
             Listing l = library;
             l.remove(path("2024/Reise 1/IMG_0001.JPG"));
             l.insert(path("2024/Reise 1/IMG_0001b.JPG"), fp(3, "bbbb"));
             return PreparedListing(l).compact().encode();
         }(),
         true, false},
        {"a digest byte changed", changed([&](QByteArray& b) { b[entryAt(3, 30)] = char(b[entryAt(3, 30)] ^ 1); }),
         true, false},
        {"a size changed", changed([&](QByteArray& b) { b[entryAt(5, 8)] = char(b[entryAt(5, 8)] + 1); }), true, false},
        {"a flag set", changed([&](QByteArray& b) { b[entryAt(7, 19)] = char(b[entryAt(7, 19)] | 0x20); }), true,
         false},
        {"a name byte changed, the order kept", changed([&](QByteArray& b) {
             const qsizetype name = b.lastIndexOf("IMG_0059.JPG");
             ASSERT_GE(name, 0);
             b[name + 7] = '8';
         }),
         true, false},
        {"a spelling cut inside a character", changed([&](QByteArray& b) {
             const qsizetype spelled = b.lastIndexOf("2024/Cafe\xCC\x81/x.jpg");
             ASSERT_GE(spelled, 0);
             b[spelled + 15] = char(0xED);
             b[spelled + 16] = char(0xA0);
         }),
         true, false},
        {"empty", QByteArray(), false, false},
        {"cut short", good.first(good.size() - 1), false, false},
        {"longer", good + QByteArray(1, '\0'), false, false},
        {"of another format", changed([](QByteArray& b) { b[7] = '9'; }), false, false},
        {"from a machine of the other byte order", changed([](QByteArray& b) { std::swap(b[8], b[11]); }), false,
         false},
        {"an entry's name outside the bytes", changed([&](QByteArray& b) { b[entryAt(2, 4)] = char(0x7F); }), false,
         false},
        {"an entry's folder beyond the folders", changed([&](QByteArray& b) { b[entryAt(2, 18)] = char(0x01); }), false,
         false},
        {"two entries out of order", changed([&](QByteArray& b) {
             const QByteArray first = b.mid(entryAt(10, 0), keptEntry);
             b.replace(entryAt(10, 0), keptEntry, b.mid(entryAt(11, 0), keptEntry));
             b.replace(entryAt(11, 0), keptEntry, first);
         }),
         false, false},
    };
    for (const Case& c : cases) {
        const std::optional<CompactListing> kept = CompactListing::decode(c.bytes);
        ASSERT_EQ(kept.has_value(), c.readable) << c.label;
        if (!kept)
            continue;
        bool unchanged = !c.unchanged;
        const PreparedListing restored = PreparedListing::restored(*kept, library, &unchanged);
        expectSameForm(restored, whole, whole, c.label);
        EXPECT_EQ(unchanged, c.unchanged) << c.label;
    }
}

// The kept form goes to a file and comes back; a file that is not one is
// not read.
TEST(CompactPlanTest, AKeptFormIsSavedAndLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Listing library = synctest::listing({{"2024/Alpen/a.jpg", fp(10, "aaaa")}, {"lose.jpg", fp(20, "bbbb")}});
    const PreparedListing whole(library);
    const QString file = dir.filePath(QStringLiteral("kept.listing"));
    ASSERT_TRUE(whole.compact().save(file));
    const std::optional<CompactListing> kept = CompactListing::load(file);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->encode(), whole.compact().encode());
    EXPECT_FALSE(CompactListing::load(dir.filePath(QStringLiteral("missing.listing"))));
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{\"entries\": {}}");
    damaged.close();
    EXPECT_FALSE(CompactListing::load(file));
    EXPECT_FALSE(whole.compact().save(dir.filePath(QStringLiteral("no folder/kept.listing"))));
}

TEST(CompactPlanTest, ANarrowedListingPlanKeepsTheTransfersOfTheNarrowedFullPlan)
{
    // Uploads and downloads, a conflict name, content lying elsewhere on the
    // other side, and folders a scope may name.
    const Fingerprint a = fp(10, "aaaaaaaa00000000000000000000000000000000");
    const Fingerprint b = fp(20, "bbbbbbbb");
    const Fingerprint c = fp(30, "cccccccc");
    const Fingerprint d = fp(40, "dddddddd");
    const Listing local =
        synctest::listing({{"2024/Alpen/a.jpg", a}, {"2024/Alpen/b.jpg", b}, {"2025/Rom/x.jpg", c}, {"lose.jpg", d}});
    const Listing remote = synctest::listing({{"2025/Rom/x.jpg", a}, {"2023/Lissabon/d.jpg", fp(50, "eeee")}});
    const SyncPlan full = UnionPlanner::plan(local, remote);
    const ListingPlan plan = UnionPlanner::planListings(local, remote);
    ASSERT_EQ(full.transfers.size(), 4); // b, x under a conflict name, lose.jpg; d back into the library

    const SyncScope scopes[] = {
        SyncScope(),
        SyncScope(SyncScope::Direction::uploadOnly),
        SyncScope(SyncScope::Direction::downloadOnly),
        SyncScope(SyncScope::Direction::both, QSet<QString>{QStringLiteral("2025")}),
        SyncScope(SyncScope::Direction::uploadOnly,
                  QSet<QString>{QStringLiteral("2024/Alpen"), QStringLiteral("lose.jpg")}),
        SyncScope(SyncScope::Direction::both, QSet<QString>{QStringLiteral("2023"), QStringLiteral("2024/Alp")}),
        SyncScope(SyncScope::Direction::both, QSet<QString>{}),
    };
    for (const SyncScope& scope : scopes) {
        const std::string label = json::compact(scope.toJson()).toStdString();
        const ListingPlan narrowed = scope.apply(plan);
        const SyncPlan expected = scope.apply(full);
        expectSameTransfers(narrowed.toSyncPlan().transfers, expected.transfers, label);
        EXPECT_EQ(narrowed.uploadCount(), expected.uploadCount()) << label;
        EXPECT_EQ(narrowed.downloadCount(), expected.downloadCount()) << label;
    }

    const QSet<Fingerprint> everywhere = {b, fp(50, "eeee")};
    expectSameTransfers(plan.skippingUploads(everywhere).toSyncPlan().transfers,
                        full.skippingUploads(everywhere).transfers, "skipping uploads");
    EXPECT_EQ(plan.skippingUploads(everywhere).uploadCount(), 2);
    EXPECT_EQ(plan.skippingUploads(everywhere).downloadCount(), 1);

    // Narrowing a plan given up, in place, gives the same plans; the kept
    // copy stays whole.
    const QSet<Fingerprint> nothing;
    const QSet<Fingerprint> every = {a, b, c, d, fp(50, "eeee")};
    for (const QSet<Fingerprint>* contents : {&everywhere, &nothing, &every}) {
        ListingPlan given = plan;
        const ListingPlan inPlace = std::move(given).skippingUploads(*contents);
        expectSameTransfers(inPlace.toSyncPlan().transfers, full.skippingUploads(*contents).transfers,
                            "skipping uploads in place");
        EXPECT_EQ(inPlace.uploadCount(), full.skippingUploads(*contents).uploadCount());
        EXPECT_EQ(inPlace.downloadCount(), full.skippingUploads(*contents).downloadCount());
    }
    for (const bool keepUploads : {false, true}) {
        ListingPlan given = plan;
        // The question may read the plan it narrows.
        const ListingPlan inPlace = std::move(given).filtered(
            [&given, keepUploads](qsizetype i) { return (given.from(i) == Side::local) == keepUploads; });
        expectSameTransfers(
            inPlace.toSyncPlan().transfers,
            full.filtered([keepUploads](const Transfer& t) { return (t.from == Side::local) == keepUploads; })
                .transfers,
            "filtered in place");
        EXPECT_EQ(inPlace.uploadCount(), keepUploads ? 3 : 0);
    }
    expectSameTransfers(plan.toSyncPlan().transfers, full.transfers, "the plan kept");
}

TEST(CompactPlanTest, AListingPlanOfGivenTransfersHoldsThemUploadsFirst)
{
    const Fingerprint a = fp(10, "aaaa");
    const Transfer down = synctest::transfer(Side::remote, "2023/d.jpg", "2023/d.jpg", a, Transfer::Reason::missing);
    const Transfer up =
        synctest::transfer(Side::local, "2024/u.jpg", "2024/u (aaaa).jpg", fp(20, "bbbb"), Transfer::Reason::conflict);
    const Transfer plain = synctest::transfer(Side::local, "2024/p.jpg", "2024/p.jpg", a, Transfer::Reason::missing);
    const ListingPlan given = ListingPlan::of(SyncPlan{{down, up, plain}});
    ASSERT_EQ(given.size(), 3);
    EXPECT_EQ(given.uploadCount(), 2);
    expectSameTransfers(given.toSyncPlan().transfers, {up, plain, down}, "of");
    EXPECT_TRUE(ListingPlan::of(SyncPlan{}).isEmpty());

    // Equal plans: the same transfers in the same order, whatever listings they lie in.
    EXPECT_TRUE(given == ListingPlan::of(SyncPlan{{up, plain, down}}));
    EXPECT_FALSE(given == ListingPlan::of(SyncPlan{{plain, up, down}}));
    EXPECT_FALSE(given == ListingPlan::of(SyncPlan{{up, plain}}));
    const Listing local = synctest::listing({{"2024/p.jpg", a}});
    const ListingPlan planned = UnionPlanner::planListings(local, {});
    EXPECT_TRUE(planned == UnionPlanner::planListings(local, {}));
    EXPECT_TRUE(planned == ListingPlan::of(SyncPlan{{plain}}));
    EXPECT_FALSE(planned
                 == ListingPlan::of(SyncPlan{{synctest::transfer(Side::local, "2024/p.jpg", "2024/p.jpg",
                                                                 fp(10, "aaab"), Transfer::Reason::missing)}}));
}
