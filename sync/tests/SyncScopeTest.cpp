#include "sync/SyncScope.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::transfer;

namespace kelvast::syncscopetest {

inline SyncPlan samplePlan()
{
    const Fingerprint f = fp(5, "abcdef0123");
    return SyncPlan{{
        transfer(Side::local, "2026/Alpen/IMG_0042.JPG", "2026/Alpen/IMG_0042.JPG", f, Transfer::Reason::missing),
        transfer(Side::local, "2026", "2026", f, Transfer::Reason::missing),
        transfer(Side::remote, "2026/Alpen/b.jpg", "2026/Alpen/b (abcdef01).jpg", f, Transfer::Reason::conflict),
        transfer(Side::local, "2026Alpen/IMG_0042.JPG", "2026Alpen/IMG_0042.JPG", f, Transfer::Reason::missing),
        transfer(Side::remote, "2026-Alpen/IMG_0042.JPG", "2026-Alpen/IMG_0042.JPG", f, Transfer::Reason::missing),
        transfer(Side::local, "2025/x.jpg", "2025/x.jpg", f, Transfer::Reason::missing),
    }};
}

} // namespace kelvast::syncscopetest

TEST(SyncScopeTest, ApplyTable)
{
    using D = SyncScope::Direction;
    const SyncPlan plan = kelvast::syncscopetest::samplePlan();
    const auto& t = plan.transfers;
    const QString decomposed = QStringLiteral("Cafe") + QChar(0x0301);
    struct Case {
        const char* name;
        SyncScope scope;
        QList<Transfer> expected;
    };
    const Case cases[] = {
        {"both, whole library", SyncScope(D::both), t},
        {"upload only", SyncScope(D::uploadOnly), {t[0], t[1], t[3], t[5]}},
        {"download only", SyncScope(D::downloadOnly), {t[2], t[4]}},
        {"empty folder set", SyncScope(D::both, QSet<QString>{}), {}},
        {"folder and its contents, not its look-alikes",
         SyncScope(D::both, QSet<QString>{QStringLiteral("2026")}),
         {t[0], t[1], t[2]}},
        {"letter case counts", SyncScope(D::both, QSet<QString>{QStringLiteral("2026/alpen")}), {}},
        {"downloads are judged by their source",
         SyncScope(D::downloadOnly, QSet<QString>{QStringLiteral("2026/Alpen")}),
         {t[2]}},
        {"several folders",
         SyncScope(D::uploadOnly, QSet<QString>{QStringLiteral("2025"), QStringLiteral("2026/Alpen")}),
         {t[0], t[5]}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scope.apply(plan).transfers, c.expected) << c.name;

    // Composition does not count.
    const SyncPlan accented{
        {transfer(Side::local, "Caf\u00e9/a.jpg", "Caf\u00e9/a.jpg", fp(1, "11"), Transfer::Reason::missing)}};
    EXPECT_EQ(SyncScope(D::both, QSet<QString>{decomposed}).apply(accented), accented);
}

TEST(SyncScopeTest, StoredForm)
{
    using D = SyncScope::Direction;
    const SyncScope withFolders(D::uploadOnly, QSet<QString>{QStringLiteral("2026/Alpen"), QStringLiteral("2025")});
    EXPECT_EQ(SyncScope::decoded(withFolders.encoded()), withFolders);
    EXPECT_EQ(withFolders.encoded(), QByteArray(R"({"direction":"uploadOnly","folders":["2025","2026/Alpen"]})"));
    EXPECT_EQ(SyncScope(D::both).encoded(), QByteArray(R"({"direction":"both"})"));

    const SyncScope read = SyncScope::decoded(R"({"direction":"downloadOnly"})");
    EXPECT_EQ(read.direction, D::downloadOnly);
    EXPECT_FALSE(read.folders.has_value());
    EXPECT_NE(read, SyncScope(D::downloadOnly, QSet<QString>{}));

    for (const char* bad : {R"({"direction":"upload"})", R"({"folders":[]})",
                            R"({"direction":"both","folders":"2026"})", "[]", "kein json"})
        EXPECT_THROW(SyncScope::decoded(bad), DecodingError) << bad;
    EXPECT_EQ(syncScope::allDirections(), (QList<D>{D::uploadOnly, D::downloadOnly, D::both}));
}

TEST(SyncScopeTest, AnUnreadableStoredScopeIsSetAsideNotOverwritten)
{
    QTemporaryDir dir;
    platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);

    EXPECT_FALSE(SyncScope::load(defaults, SyncScope::backupDefaultsKey, now));

    const SyncScope scope(SyncScope::Direction::uploadOnly, QSet<QString>{QStringLiteral("2026")});
    SyncScope::store(defaults, SyncScope::cloudDefaultsKey, scope);
    EXPECT_EQ(SyncScope::load(defaults, SyncScope::cloudDefaultsKey, now), scope);

    const QByteArray damaged(R"({"direction":"sideways"})");
    defaults.setData(SyncScope::backupDefaultsKey, damaged);
    EXPECT_FALSE(SyncScope::load(defaults, SyncScope::backupDefaultsKey, now));
    EXPECT_FALSE(defaults.contains(SyncScope::backupDefaultsKey));
    EXPECT_EQ(defaults.data(QStringLiteral("backupScope.defekt-1767225600")), damaged);

    // A second damaged value in the same second keeps the first one too.
    defaults.setString(SyncScope::backupDefaultsKey, QStringLiteral("kein JSON"));
    EXPECT_FALSE(SyncScope::load(defaults, SyncScope::backupDefaultsKey, now));
    EXPECT_EQ(defaults.data(QStringLiteral("backupScope.defekt-1767225600")), damaged);
    EXPECT_EQ(defaults.string(QStringLiteral("backupScope.defekt-1767225600-2")), QStringLiteral("kein JSON"));
}
