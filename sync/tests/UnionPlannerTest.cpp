#include "sync/UnionPlanner.h"

#include "SyncTestSupport.h"

#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <random>
#include <vector>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::listing;
using kelvast::synctest::path;
using kelvast::synctest::transfer;

TEST(UnionPlannerTest, EmptyListingsGiveAnEmptyPlan)
{
    EXPECT_TRUE(UnionPlanner::plan({}, {}).transfers.isEmpty());
    EXPECT_TRUE(UnionPlanner::oneWay(Side::local, {}, listing({{"a.jpg", fp(1, "aa")}})).isEmpty());
}

TEST(UnionPlannerTest, EmptyDestinationGetsOneCopyPerDistinctContent)
{
    const Fingerprint a = fp(10, "aaaaaaaaaa");
    const Fingerprint b = fp(20, "bbbbbbbbbb");
    const Listing source = listing({
        {"2026/b.jpg", a}, // same content as 2026/a.jpg, sorts later
        {"2026/a.jpg", a},
        {"2026/c.jpg", b},
        {"2026/leer.txt", fp(0, "0000000000")},
        {"2026/.d.jpg.1234.brevlin-partial", fp(5, "cccccccccc")},
    });
    const QList<Transfer> expected = {
        transfer(Side::local, "2026/a.jpg", "2026/a.jpg", a, Transfer::Reason::missing),
        transfer(Side::local, "2026/c.jpg", "2026/c.jpg", b, Transfer::Reason::missing),
    };
    EXPECT_EQ(UnionPlanner::oneWay(Side::local, source, {}), expected);
}

TEST(UnionPlannerTest, ContentElsewhereOnTheOtherSideIsNotCopied)
{
    const Fingerprint a = fp(10, "aaaaaaaaaa");
    EXPECT_TRUE(UnionPlanner::plan(listing({{"Reise/IMG_1.JPG", a}}), listing({{"Archiv/umbenannt.jpg", a}}))
                    .transfers.isEmpty());
}

TEST(UnionPlannerTest, ConflictNamesTable)
{
    struct Case {
        const char* name;
        Listing source;
        Listing destination;
        QList<Transfer> expected;
    };
    const Fingerprint x = fp(7, "3f9a0c1dffffffff");
    const Fingerprint other = fp(7, "0123456789abcdef");
    const Fingerprint third = fp(8, "fedcba9876543210");
    const QString composed = QStringLiteral("Caf") + QChar(0x00E9) + QStringLiteral(".jpg");
    const QString decomposed = QStringLiteral("Cafe") + QChar(0x0301) + QStringLiteral(".jpg");
    const Case cases[] = {
        {"letter case takes the name",
         listing({{"2026/Alpen/IMG_0042.JPG", x}}),
         listing({{"2026/alpen/img_0042.jpg", other}}),
         {transfer(Side::local, "2026/Alpen/IMG_0042.JPG", "2026/Alpen/IMG_0042 (3f9a0c1d).JPG", x,
                   Transfer::Reason::conflict)}},
        {"name without extension",
         listing({{"README", x}}),
         listing({{"README", other}}),
         {transfer(Side::local, "README", "README (3f9a0c1d)", x, Transfer::Reason::conflict)}},
        {"hidden name",
         listing({{".nomedia", x}}),
         listing({{".nomedia", other}}),
         {transfer(Side::local, ".nomedia", ".nomedia (3f9a0c1d)", x, Transfer::Reason::conflict)}},
        {"name ending with a dot",
         listing({{"x.", x}}),
         listing({{"x.", other}}),
         {transfer(Side::local, "x.", "x (3f9a0c1d).", x, Transfer::Reason::conflict)}},
        {"short digest used whole",
         listing({{"a.jpg", fp(3, "abc")}}),
         listing({{"a.jpg", other}}),
         {transfer(Side::local, "a.jpg", "a (abc).jpg", fp(3, "abc"), Transfer::Reason::conflict)}},
        {"conflict name taken on the destination",
         listing({{"IMG.JPG", x}}),
         listing({{"IMG.JPG", other}, {"img (3F9A0C1D).jpg", third}}),
         {transfer(Side::local, "IMG.JPG", "IMG (3f9a0c1d-2).JPG", x, Transfer::Reason::conflict)}},
        {"conflict name chosen by an earlier transfer",
         listing({{"IMG.JPG", x}, {"IMG (3f9a0c1d).JPG", third}}),
         listing({{"IMG.JPG", other}}),
         {transfer(Side::local, "IMG (3f9a0c1d).JPG", "IMG (3f9a0c1d).JPG", third, Transfer::Reason::missing),
          transfer(Side::local, "IMG.JPG", "IMG (3f9a0c1d-2).JPG", x, Transfer::Reason::conflict)}},
        {"case twins in the source",
         listing({{"a.jpg", x}, {"A.jpg", other}}),
         {},
         {transfer(Side::local, "A.jpg", "A.jpg", other, Transfer::Reason::missing),
          transfer(Side::local, "a.jpg", "a (3f9a0c1d).jpg", x, Transfer::Reason::conflict)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnionPlanner::oneWay(Side::local, c.source, c.destination), c.expected) << c.name;

    // Composed and decomposed spellings of one name are one name.
    Listing source;
    source.insert(path(decomposed), x);
    Listing destination;
    destination.insert(path(composed), other);
    const QList<Transfer> transfers = UnionPlanner::oneWay(Side::local, source, destination);
    ASSERT_EQ(transfers.size(), 1);
    EXPECT_EQ(transfers[0].reason, Transfer::Reason::conflict);
    EXPECT_EQ(transfers[0].destination.string(),
              QStringLiteral("Cafe") + QChar(0x0301) + QStringLiteral(" (3f9a0c1d).jpg"));
}

TEST(UnionPlannerTest, FilesAndFoldersOfOneNameNeverMeet)
{
    const Fingerprint x = fp(7, "11111111aaaa");
    const Fingerprint y = fp(9, "22222222bbbb");
    const Fingerprint z = fp(11, "33333333cccc");
    struct Case {
        const char* name;
        Listing source;
        Listing destination;
        QList<Transfer> expected;
    };
    const Case cases[] = {
        {"a folder whose name is a file there",
         listing({{"a/b.jpg", x}}),
         listing({{"A", y}}),
         {transfer(Side::local, "a/b.jpg", "a (11111111)/b.jpg", x, Transfer::Reason::conflict)}},
        {"that folder name taken as a file too",
         listing({{"a/b.jpg", x}}),
         listing({{"a", y}, {"a (11111111)", z}}),
         {transfer(Side::local, "a/b.jpg", "a (11111111-2)/b.jpg", x, Transfer::Reason::conflict)}},
        {"a deeper folder",
         listing({{"2026/Alpen/Tag 1/b.jpg", x}}),
         listing({{"2026/alpen", y}}),
         {transfer(Side::local, "2026/Alpen/Tag 1/b.jpg", "2026/Alpen (11111111)/Tag 1/b.jpg", x,
                   Transfer::Reason::conflict)}},
        {"a file whose name is a folder there",
         listing({{"A", x}}),
         listing({{"a/b.jpg", y}}),
         {transfer(Side::local, "A", "A (11111111)", x, Transfer::Reason::conflict)}},
        {"a folder planned earlier in the same step",
         listing({{"B/x.jpg", x}, {"b", y}}),
         {},
         {transfer(Side::local, "B/x.jpg", "B/x.jpg", x, Transfer::Reason::missing),
          transfer(Side::local, "b", "b (22222222)", y, Transfer::Reason::conflict)}},
        {"a file planned earlier in the same step",
         listing({{"A", x}, {"a/c.jpg", y}}),
         {},
         {transfer(Side::local, "A", "A", x, Transfer::Reason::missing),
          transfer(Side::local, "a/c.jpg", "a (22222222)/c.jpg", y, Transfer::Reason::conflict)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnionPlanner::oneWay(Side::local, c.source, c.destination), c.expected) << c.name;
}

TEST(UnionPlannerTest, AnUnfinishedCopyDoesNotHoldItsContent)
{
    // A leftover partial copy is removed later; the content needs a real copy.
    const Fingerprint a = fp(10, "aaaaaaaaaa");
    const QList<Transfer> expected = {
        transfer(Side::local, "2026/a.jpg", "2026/a.jpg", a, Transfer::Reason::missing),
    };
    EXPECT_EQ(UnionPlanner::oneWay(Side::local, listing({{"2026/a.jpg", a}}),
                                   listing({{"2026/.a.jpg.0a1b.brevlin-partial", a}})),
              expected);
}

TEST(UnionPlannerTest, TwoWayPlanOrderAndCounts)
{
    const Fingerprint l = fp(5, "aaaaaaaa1111");
    const Fingerprint r = fp(5, "bbbbbbbb2222");
    const Fingerprint onlyLocal = fp(6, "cccccccc3333");
    const Fingerprint onlyRemote = fp(6, "dddddddd4444");
    const SyncPlan plan = UnionPlanner::plan(listing({{"2026/a/x.jpg", l}, {"2026/B/y.jpg", onlyLocal}}),
                                             listing({{"2026/a/x.jpg", r}, {"z.jpg", onlyRemote}}));
    const QList<Transfer> expected = {
        transfer(Side::local, "2026/B/y.jpg", "2026/B/y.jpg", onlyLocal, Transfer::Reason::missing),
        transfer(Side::local, "2026/a/x.jpg", "2026/a/x (aaaaaaaa).jpg", l, Transfer::Reason::conflict),
        transfer(Side::remote, "2026/a/x.jpg", "2026/a/x (bbbbbbbb).jpg", r, Transfer::Reason::conflict),
        transfer(Side::remote, "z.jpg", "z.jpg", onlyRemote, Transfer::Reason::missing),
    };
    EXPECT_EQ(plan.transfers, expected);
    EXPECT_EQ(plan.uploadCount(), 2);
    EXPECT_EQ(plan.downloadCount(), 2);

    // Skipping uploads by content never touches a download.
    const SyncPlan skipped = plan.skippingUploads({l, r});
    EXPECT_EQ(skipped.transfers, (QList<Transfer>{expected[0], expected[2], expected[3]}));
    EXPECT_EQ(plan.filtered([](const Transfer& t) { return t.reason == Transfer::Reason::missing; }).transfers,
              (QList<Transfer>{expected[0], expected[3]}));
}

TEST(UnionPlannerTest, OrderIsByScalarValueNotUtf16Units)
{
    // U+FF21 (fullwidth A) lies below U+1F600, though its UTF-16 unit lies above the surrogates.
    const QString fullwidth = QString(QChar(0xFF21)) + QStringLiteral(".jpg");
    const QString emoji = QString::fromUcs4(U"\U0001F600.jpg");
    Listing source;
    source.insert(path(emoji), fp(1, "11"));
    source.insert(path(fullwidth), fp(2, "22"));
    const QList<Transfer> transfers = UnionPlanner::oneWay(Side::remote, source, {});
    ASSERT_EQ(transfers.size(), 2);
    EXPECT_EQ(transfers[0].source.string(), fullwidth);
    EXPECT_EQ(transfers[1].source.string(), emoji);
    EXPECT_EQ(transfers[0].from, Side::remote);
}

TEST(UnionPlannerTest, LargeListingsComeInPlainTextOrder)
{
    // Shared prefixes, names that are prefixes of others, and characters on
    // both sides of the surrogates.
    const QList<QString> pieces = {
        QStringLiteral("a"),
        QStringLiteral("A"),
        QStringLiteral("ab"),
        QStringLiteral(" "),
        QStringLiteral("/"),
        QStringLiteral("Reise 2026"),
        QString(QChar(0x00E9)),
        QString(QChar(0xFF21)),
        QString(QChar(0xE000)),
        QString::fromUcs4(U"\U0001F600"),
        QString::fromUcs4(U"\U00010000"),
        QStringLiteral("DSC0001"),
        QStringLiteral(".ARW"),
        QStringLiteral("z"),
    };
    std::mt19937 random(7);
    Listing source;
    for (int i = 0; i < 3000; ++i) {
        QString text = QStringLiteral("2026/");
        const int length = 1 + int(random() % 7);
        for (int k = 0; k < length; ++k)
            text += pieces[random() % pieces.size()];
        if (const auto p = RelativePath::make(text))
            source.insert(*p, Fingerprint(1 + i, QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0'))));
    }
    QList<RelativePath> expected = source.keys();
    std::sort(expected.begin(), expected.end(), [](const RelativePath& a, const RelativePath& b) {
        return unicode::compareCodePoints(a.string(), b.string()) < 0;
    });
    const QList<Transfer> transfers = UnionPlanner::oneWay(Side::local, source, {});
    QList<RelativePath> order;
    for (const Transfer& t : transfers)
        order.append(t.source);
    EXPECT_EQ(order, expected);
}

// ---- The union as a property over generated listings ----

namespace kelvast::unionplannertest {

// One side as a case-insensitive disk sees it.
struct ModelSide {
    QHash<RelativePath, Fingerprint> files;
    QSet<QString> fileNames;
    QSet<QString> folderNames;

    void add(const RelativePath& path, const Fingerprint& fingerprint)
    {
        files.insert(path, fingerprint);
        const QString name = RelativePath::identity(path.string());
        fileNames.insert(name);
        for (qsizetype slash = name.indexOf(u'/'); slash >= 0; slash = name.indexOf(u'/', slash + 1))
            folderNames.insert(name.left(slash));
    }

    QSet<Fingerprint> contents() const
    {
        QSet<Fingerprint> result;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            if (it.value().size > 0 && !it.key().isPartialCopy())
                result.insert(it.value());
        return result;
    }
};

// Writes one planned copy, failing the test if it would replace anything or
// write onto or through something of the other kind.
inline void applyTransfer(const Transfer& t, const ModelSide& from, ModelSide& to, const QString& trial)
{
    ASSERT_EQ(from.files.value(t.source), t.fingerprint) << trial.toStdString();
    ASSERT_EQ(t.reason == Transfer::Reason::missing, t.destination == t.source) << trial.toStdString();
    const QString name = RelativePath::identity(t.destination.string());
    ASSERT_FALSE(to.fileNames.contains(name)) << "replaces " << name.toStdString() << " in " << trial.toStdString();
    ASSERT_FALSE(to.folderNames.contains(name))
        << "onto folder " << name.toStdString() << " in " << trial.toStdString();
    for (qsizetype slash = name.indexOf(u'/'); slash >= 0; slash = name.indexOf(u'/', slash + 1))
        ASSERT_FALSE(to.fileNames.contains(name.left(slash)))
            << "through file " << name.left(slash).toStdString() << " in " << trial.toStdString();
    to.add(t.destination, t.fingerprint);
}

} // namespace kelvast::unionplannertest

TEST(UnionPlannerTest, PlanningIsAUnionThatReplacesNothingAndSettles)
{
    using kelvast::unionplannertest::ModelSide;
    const QString e = QString(QChar(0x00E9));
    const QString eDecomposed = QStringLiteral("e") + QChar(0x0301);
    const QStringList names = {
        QStringLiteral("IMG_0001.JPG"),
        QStringLiteral("img_0001.jpg"),
        QStringLiteral("Img_0001.jpg"),
        QStringLiteral("Caf") + e + QStringLiteral(".jpg"),
        QStringLiteral("Caf") + eDecomposed + QStringLiteral(".jpg"),
        QStringLiteral("CAF") + QChar(0x00C9) + QStringLiteral(".JPG"),
        QStringLiteral("stra") + QChar(0x00DF) + QStringLiteral("e.jpg"),
        QStringLiteral("STRASSE.JPG"),
        QStringLiteral("a"),
        QStringLiteral("A"),
        QStringLiteral("a/b.jpg"),
        QStringLiteral("A/B.JPG"),
        QStringLiteral("a/b.jpg/c.jpg"),
        QStringLiteral("a (11111111)"),
        QStringLiteral("a (11111111)/b.jpg"),
        QStringLiteral("2026"),
        QStringLiteral("2026/Alpen/x.arw"),
        QStringLiteral("2026/alpen/X.ARW"),
        QStringLiteral("2026/Alpen"),
        QStringLiteral("x (11111111).jpg"),
        QStringLiteral("x.jpg"),
        QStringLiteral("X (11111111-2).JPG"),
        QStringLiteral("README"),
        QStringLiteral(".nomedia"),
        QStringLiteral("x."),
        QStringLiteral(".x.jpg.0a1b.brevlin-partial"),
        QStringLiteral("leer.txt"),
    };
    // Contents sharing their first eight digits force the counter form.
    const QList<Fingerprint> contents = {
        fp(1, "11111111aaaa"), fp(1, "11111111bbbb"), fp(2, "11111111cccc"), fp(3, "22222222aaaa"),
        fp(3, "33333333aaaa"), fp(4, "4444"),         fp(0, "0000000000"),   fp(5, "55555555aaaa"),
    };

    std::mt19937 random(20260316);
    for (int trial = 0; trial < 400; ++trial) {
        ModelSide local;
        ModelSide remote;
        std::vector<std::pair<RelativePath, Fingerprint>> localEntries;
        std::vector<std::pair<RelativePath, Fingerprint>> remoteEntries;
        for (const QString& name : names) {
            if (random() % 100 < 35)
                localEntries.push_back({path(name), contents[random() % contents.size()]});
            if (random() % 100 < 35)
                remoteEntries.push_back({path(name), contents[random() % contents.size()]});
        }
        for (const auto& [p, f] : localEntries)
            local.add(p, f);
        for (const auto& [p, f] : remoteEntries)
            remote.add(p, f);
        const QString label = QStringLiteral("trial %1").arg(trial);

        const SyncPlan plan = UnionPlanner::plan(local.files, remote.files);

        // The same listings built in another order give the same plan.
        Listing localReversed;
        for (auto it = localEntries.rbegin(); it != localEntries.rend(); ++it)
            if (!localReversed.contains(it->first))
                localReversed.insert(it->first, local.files.value(it->first));
        Listing remoteReversed;
        for (auto it = remoteEntries.rbegin(); it != remoteEntries.rend(); ++it)
            if (!remoteReversed.contains(it->first))
                remoteReversed.insert(it->first, remote.files.value(it->first));
        ASSERT_EQ(UnionPlanner::plan(localReversed, remoteReversed), plan) << label.toStdString();

        const QSet<Fingerprint> everything = local.contents() + remote.contents();
        const ModelSide localBefore = local;
        const ModelSide remoteBefore = remote;
        for (const Transfer& t : plan.transfers) {
            if (t.from == Side::local)
                kelvast::unionplannertest::applyTransfer(t, localBefore, remote, label);
            else
                kelvast::unionplannertest::applyTransfer(t, remoteBefore, local, label);
            if (HasFatalFailure())
                return;
        }
        // Nothing that was there changed.
        for (auto it = localBefore.files.cbegin(); it != localBefore.files.cend(); ++it)
            ASSERT_EQ(local.files.value(it.key()), it.value()) << label.toStdString();
        for (auto it = remoteBefore.files.cbegin(); it != remoteBefore.files.cend(); ++it)
            ASSERT_EQ(remote.files.value(it.key()), it.value()) << label.toStdString();
        // Both sides hold every content, and a second plan has nothing left to do.
        ASSERT_EQ(local.contents(), everything) << label.toStdString();
        ASSERT_EQ(remote.contents(), everything) << label.toStdString();
        ASSERT_TRUE(UnionPlanner::plan(local.files, remote.files).transfers.isEmpty()) << label.toStdString();
    }
}
