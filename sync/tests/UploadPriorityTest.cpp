#include "sync/UploadPriority.h"

#include "SyncTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::path;
using kelvast::synctest::transfer;

namespace kelvast::uploadprioritytest {

inline QDateTime now()
{
    return QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
}

inline Transfer upload(const char* source, qint64 size = 10)
{
    return transfer(Side::local, source, source, fp(size, "abcdef12"), Transfer::Reason::missing);
}

inline Transfer download(const char* source)
{
    return transfer(Side::remote, source, source, fp(1, "ffffffff"), Transfer::Reason::missing);
}

inline UploadSignals sampleSignals()
{
    UploadSignals s;
    s.deadlines = {{path("faellig-spaet.jpg"), now().addSecs(604800)},
                   {path("faellig-frueh.jpg"), now().addSecs(-3600)},
                   {path("zu-spaet.jpg"), now().addSecs(604801)},
                   {path("faellig-abgelehnt.jpg"), now()}};
    s.ratings = {{path("drei.jpg"), 3},
                 {path("fuenf.jpg"), 5},
                 {path("sieben.jpg"), 7},
                 {path("minus.jpg"), -1},
                 {path("null.jpg"), 0},
                 {path("zu-spaet.jpg"), 2},
                 {path("faellig-abgelehnt.jpg"), -1}};
    s.rejected = {path("abgelehnt.jpg"), path("beides.jpg")};
    s.edited = {path("bearbeitet.jpg"), path("beides.jpg"), path("minus.jpg")};
    return s;
}

} // namespace kelvast::uploadprioritytest

TEST(UploadPriorityTest, TiersOrderMeteredPolicyAndGroups)
{
    using namespace kelvast::uploadprioritytest;
    using T = UploadPriority::Tier;
    const UploadSignals s = sampleSignals();

    struct TierCase {
        const char* path;
        T tier;
    };
    const TierCase tiers[] = {
        {"faellig-spaet.jpg", T::dueSoon}, // exactly seven days ahead
        {"zu-spaet.jpg", T::rated}, // one second later
        {"faellig-frueh.jpg", T::dueSoon}, // already past
        {"faellig-abgelehnt.jpg", T::dueSoon}, // due soon beats reject
        {"minus.jpg", T::rejected}, // negative rating beats edited
        {"beides.jpg", T::rejected}, // rejected beats edited
        {"bearbeitet.jpg", T::edited},
        {"Export/IMG_0042.jpg", T::edited}, // the folder says so
        {"IMG_0042-edit.jpg", T::edited}, // the name says so
        {"null.jpg", T::rest},
        {"ohne.jpg", T::rest},
        {"fuenf.jpg", T::rated},
    };
    for (const TierCase& c : tiers)
        EXPECT_EQ(UploadPriority::tier(path(c.path), s, now()), c.tier) << c.path;

    const SyncPlan plan{{
        download("runter-1.jpg"),
        upload("ohne.jpg", 1),
        upload("drei.jpg", 2),
        upload("abgelehnt.jpg", 4),
        upload("fuenf.jpg", 8),
        upload("faellig-spaet.jpg", 16),
        download("runter-2.jpg"),
        upload("sieben.jpg", 32),
        upload("bearbeitet.jpg", 64),
        upload("faellig-frueh.jpg", 128),
        upload("null.jpg", 256),
    }};
    const auto& t = plan.transfers;
    const QList<Transfer> ordered = {t[9], t[5], t[8], t[7], t[4], t[2], t[1], t[10], t[3], t[0], t[6]};
    EXPECT_EQ(UploadPriority::ordered(plan, s, now()).transfers, ordered);
    EXPECT_EQ(UploadPriority::ordered(plan.transfers, s, now()), ordered);

    // Metered policy: one table over both networks.
    struct PolicyCase {
        bool metered;
        MeteredUploads policy;
        QList<Transfer> expected;
    };
    const PolicyCase policies[] = {
        {false, MeteredUploads::wait, ordered},
        {false, MeteredUploads::urgentOnly, ordered},
        {false, MeteredUploads::everything, ordered},
        {true, MeteredUploads::wait, {}},
        {true, MeteredUploads::urgentOnly, {t[9], t[5], t[8]}},
        {true, MeteredUploads::everything, ordered},
    };
    for (const PolicyCase& c : policies)
        EXPECT_EQ(UploadPriority::admitted(plan, s, now(), c.metered, c.policy).transfers, c.expected)
            << c.metered << " " << toString(c.policy).toStdString();

    const QList<UploadPriority::Group> groups = {
        {T::dueSoon, std::nullopt, 2, 144},
        {T::edited, std::nullopt, 1, 64},
        {T::rated, 5, 2, 40},
        {T::rated, 3, 1, 2},
        {T::rest, std::nullopt, 2, 257},
        {T::rejected, std::nullopt, 1, 4},
    };
    EXPECT_EQ(UploadPriority::groups(plan, s, now()), groups);
    EXPECT_TRUE(UploadPriority::groups(SyncPlan{{download("a.jpg")}}, s, now()).isEmpty());
}

TEST(UploadPriorityTest, StoredPolicyAndTiers)
{
    EXPECT_EQ(meteredUploads::defaultsKey, QStringLiteral("cloudMeteredUploads"));
    EXPECT_EQ(meteredUploads::migrated(QStringLiteral("urgentOnly"), true), MeteredUploads::urgentOnly);
    EXPECT_EQ(meteredUploads::migrated(QStringLiteral("Everything"), true), MeteredUploads::everything);
    EXPECT_EQ(meteredUploads::migrated(QStringLiteral("Everything"), false), MeteredUploads::wait);
    EXPECT_EQ(meteredUploads::migrated(std::nullopt, std::nullopt), MeteredUploads::wait);
    EXPECT_EQ(meteredUploads::allCases(),
              (QList<MeteredUploads>{MeteredUploads::wait, MeteredUploads::urgentOnly, MeteredUploads::everything}));
    EXPECT_EQ(uploadPriority::tierFromRawValue(1), UploadPriority::Tier::dueSoon);
    EXPECT_EQ(uploadPriority::tierFromRawValue(5), UploadPriority::Tier::rejected);
    EXPECT_FALSE(uploadPriority::tierFromRawValue(0));
    EXPECT_FALSE(uploadPriority::tierFromRawValue(6));
}

namespace kelvast {

TEST(UploadPriorityTest, TheEarlierSettingIsMovedOverOnce)
{
    struct Case {
        const char* what;
        std::optional<bool> legacy;
        std::optional<QString> stored;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt},
        {"only the new text", std::nullopt, QStringLiteral("everything"), QStringLiteral("everything")},
        {"old yes", true, std::nullopt, QStringLiteral("everything")},
        {"old no", false, std::nullopt, QStringLiteral("wait")},
        {"valid text wins", true, QStringLiteral("urgentOnly"), QStringLiteral("urgentOnly")},
        {"unknown text, old yes", true, QStringLiteral("Everything"), QStringLiteral("everything")},
        {"unknown text, old no", false, QStringLiteral("bald"), QStringLiteral("wait")},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        if (c.legacy)
            defaults.setBool(meteredUploads::legacyDefaultsKey, *c.legacy);
        if (c.stored)
            defaults.setString(meteredUploads::defaultsKey, *c.stored);
        meteredUploads::migrateStoredSetting(defaults);
        EXPECT_EQ(defaults.string(meteredUploads::defaultsKey), c.expected) << c.what;
        EXPECT_FALSE(defaults.contains(meteredUploads::legacyDefaultsKey)) << c.what;
    }
}

} // namespace kelvast
