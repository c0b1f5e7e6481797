#include "files/FolderGrant.h"
#include "files/FirstStartPlan.h"
#include "files/FolderOverlap.h"

#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

using namespace kelvast;

// A grant store in memory that counts its calls.
struct GrantStoreInMemory : GrantStore {
    std::map<QString, QByteArray> entries;
    int saves = 0;
    std::optional<QByteArray> load(const QString& key) override
    {
        const auto it = entries.find(key);
        if (it == entries.end())
            return std::nullopt;
        return it->second;
    }
    void save(const std::optional<QByteArray>& bytes, const QString& key) override
    {
        ++saves;
        if (bytes)
            entries[key] = *bytes;
        else
            entries.erase(key);
    }
};

// Bookmarks whose bytes are "path" or "stale:path"; "broken" does not resolve.
struct BookmarksScripted : FolderBookmarks {
    int resolves = 0;
    int creations = 0;
    bool refuseCreation = false;
    Resolved resolve(const QByteArray& bookmark) override
    {
        ++resolves;
        if (bookmark == "broken")
            throw std::runtime_error("unresolvable");
        if (bookmark.startsWith("stale:"))
            return {QString::fromUtf8(bookmark.mid(6)), true};
        return {QString::fromUtf8(bookmark), false};
    }
    QByteArray bookmark(const QString& folder, bool readOnly) override
    {
        ++creations;
        if (refuseCreation)
            throw FolderGrant::Problem();
        return (readOnly ? QByteArray("ro:") : QByteArray()) + folder.toUtf8();
    }
};

struct FolderGrantLogic : ::testing::Test {
    GrantStoreInMemory store;
    BookmarksScripted bookmarks;
    FolderGrant grant{store, bookmarks};
};

TEST(FolderGrantJudge, ComparesNormalFormsAsText)
{
    using Pick = FolderGrant::Pick;
    struct Case {
        const char* picked;
        const char* wanted;
        Pick pick;
    };
    const Case cases[] = {
        {"/Volumes/SSD/", "/Volumes/SSD", Pick::exact},
        {"/Volumes/SSD", "/Volumes/SSD/Bibliothek", Pick::covers},
        {"/Volumes/SSD Alt", "/Volumes/SSD", Pick::different},
        {"/Volumes/SSD", "/Volumes/SSD Alt", Pick::different},
        {"/volumes/ssd", "/Volumes/SSD", Pick::different},
        {"/", "/Volumes/SSD", Pick::root},
        {"/", "/", Pick::root},
        {"/./", "/x", Pick::root},
        {"/Volumes/SSD/./Bibliothek/../Bibliothek", "/Volumes/SSD/Bibliothek/", Pick::exact},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderGrant::judge(QString::fromUtf8(c.picked), QString::fromUtf8(c.wanted)), c.pick)
            << c.picked << " / " << c.wanted;
    // Composed and decomposed letters are the same text.
    EXPECT_EQ(FolderGrant::judge(QStringLiteral("/Volumes/Bu\u0308ro"), QStringLiteral("/Volumes/B\u00fcro")),
              Pick::exact);
}

TEST_F(FolderGrantLogic, RememberRefusesTheRootAndStoresOtherFolders)
{
    for (const QString& root : {QStringLiteral("/"), QStringLiteral("/."), QStringLiteral("/./")}) {
        EXPECT_THROW(grant.remember(root, QStringLiteral("library"), false), FolderGrant::Problem);
    }
    EXPECT_EQ(bookmarks.creations, 0);
    EXPECT_TRUE(store.entries.empty());

    grant.remember(QStringLiteral("/Volumes/SSD/./Bibliothek"), QStringLiteral("library"), true);
    // The bookmark is made of the folder as given, not of its normal form.
    EXPECT_EQ(store.entries.at(QStringLiteral("library")), QByteArray("ro:/Volumes/SSD/./Bibliothek"));

    bookmarks.refuseCreation = true;
    EXPECT_THROW(grant.remember(QStringLiteral("/Volumes/Backup"), QStringLiteral("backup"), false), std::exception);
    EXPECT_EQ(store.entries.count(QStringLiteral("backup")), 0u);

    grant.forget(QStringLiteral("library"));
    EXPECT_TRUE(store.entries.empty());
}

TEST_F(FolderGrantLogic, ResolveTellsTheFourOutcomesApart)
{
    using R = FolderGrant::Resolution;
    EXPECT_EQ(grant.resolve(QStringLiteral("none"), QStringLiteral("/x"), false), R::missing());
    EXPECT_EQ(bookmarks.resolves, 0);

    store.entries[QStringLiteral("broken")] = "broken";
    EXPECT_EQ(grant.resolve(QStringLiteral("broken"), QStringLiteral("/x"), false), R::unreachable());

    store.entries[QStringLiteral("library")] = "/Volumes/SSD";
    EXPECT_EQ(grant.resolve(QStringLiteral("library"), QStringLiteral("/Volumes/SSD/Bibliothek"), false),
              R::granted(QStringLiteral("/Volumes/SSD")));
    EXPECT_EQ(grant.resolve(QStringLiteral("library"), QStringLiteral("/Volumes/Other"), false),
              R::elsewhere(QStringLiteral("/Volumes/SSD")));
    EXPECT_NE(R::granted(QStringLiteral("/a")), R::granted(QStringLiteral("/b")));
    EXPECT_EQ(bookmarks.creations, 0); // nothing was stale
}

TEST_F(FolderGrantLogic, AStaleBookmarkIsRenewedOnlyWhenItStillFits)
{
    store.entries[QStringLiteral("library")] = "stale:/Volumes/SSD/Bibliothek";
    EXPECT_EQ(grant.resolve(QStringLiteral("library"), QStringLiteral("/Volumes/SSD/Bibliothek"), true),
              FolderGrant::Resolution::granted(QStringLiteral("/Volumes/SSD/Bibliothek")));
    EXPECT_EQ(store.entries.at(QStringLiteral("library")), QByteArray("ro:/Volumes/SSD/Bibliothek"));

    store.entries[QStringLiteral("backup")] = "stale:/Volumes/Other";
    EXPECT_EQ(grant.resolve(QStringLiteral("backup"), QStringLiteral("/Volumes/Backup"), false),
              FolderGrant::Resolution::elsewhere(QStringLiteral("/Volumes/Other")));
    EXPECT_EQ(store.entries.at(QStringLiteral("backup")), QByteArray("stale:/Volumes/Other"));

    // A failed renewal keeps the old bytes and still grants.
    bookmarks.refuseCreation = true;
    store.entries[QStringLiteral("exports")] = "stale:/Volumes/Export";
    EXPECT_EQ(grant.resolve(QStringLiteral("exports"), QStringLiteral("/Volumes/Export"), false).kind,
              FolderGrant::Resolution::Kind::granted);
    EXPECT_EQ(store.entries.at(QStringLiteral("exports")), QByteArray("stale:/Volumes/Export"));
}

TEST(FolderGrantDefaults, BytesLiveUnderGrantDotKey)
{
    QTemporaryDir dir;
    platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    DefaultsGrantStore store(defaults);
    store.save(QByteArray("abc"), QStringLiteral("library"));
    EXPECT_EQ(defaults.data(QStringLiteral("grant.library")), QByteArray("abc"));
    EXPECT_EQ(store.load(QStringLiteral("library")), QByteArray("abc"));
    store.save(std::nullopt, QStringLiteral("library"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("grant.library")));
    EXPECT_EQ(store.load(QStringLiteral("library")), std::nullopt);
}

TEST(FolderOverlapRule, FoldersInsideEachOtherOverlapNeighboursDoNot)
{
    EXPECT_EQ(FolderOverlap::firstConflict(QStringLiteral("/Volumes/SSD/Export"),
                                           {QStringLiteral("/Volumes/SSD"), QStringLiteral("/Volumes/Backup")}),
              QStringLiteral("/Volumes/SSD"));
    EXPECT_EQ(FolderOverlap::firstConflict(QStringLiteral("/Volumes/SSD"), {QStringLiteral("/Volumes/SSD/Bibliothek")}),
              QStringLiteral("/Volumes/SSD/Bibliothek"));
    EXPECT_EQ(FolderOverlap::firstConflict(QStringLiteral("/Volumes/SSD"), {}), std::nullopt);
    EXPECT_TRUE(FolderOverlap::overlaps(QStringLiteral("/Volumes/SSD/"), QStringLiteral("/Volumes/SSD")));
    EXPECT_FALSE(FolderOverlap::overlaps(QStringLiteral("/Volumes/Fotos"), QStringLiteral("/Volumes/Fotos alt")));
    EXPECT_TRUE(FolderOverlap::overlaps(QStringLiteral("/Volumes/Fotos/a/../b"), QStringLiteral("/Volumes/Fotos")));
    EXPECT_EQ(FolderOverlap::canonicalComponents(QStringLiteral("/a/./b/")),
              (QStringList{QStringLiteral("/"), QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(FolderOverlapRule, ASymbolicLinkIntoAFolderOverlapsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Bibliothek/Reise")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Anderswo")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Bibliothek/Reise")), dir.filePath(QStringLiteral("Verweis"))));
    EXPECT_TRUE(
        FolderOverlap::overlaps(dir.filePath(QStringLiteral("Verweis")), dir.filePath(QStringLiteral("Bibliothek"))));
    // A folder below the link that does not exist yet lies inside too.
    EXPECT_TRUE(FolderOverlap::overlaps(dir.filePath(QStringLiteral("Verweis/neu/tief")),
                                        dir.filePath(QStringLiteral("Bibliothek/Reise"))));
    EXPECT_FALSE(
        FolderOverlap::overlaps(dir.filePath(QStringLiteral("Verweis")), dir.filePath(QStringLiteral("Anderswo"))));
}

TEST(FirstStartPlanRules, OldDataAndSteps)
{
    using namespace FirstStartPlan;
    EXPECT_EQ(oldData(true, true, true), OldData::takenOver);
    EXPECT_EQ(oldData(false, true, false), OldData::takenOver);
    EXPECT_EQ(oldData(true, false, true), OldData::declined);
    EXPECT_EQ(oldData(false, false, true), OldData::none);
    EXPECT_EQ(oldData(true, false, false), OldData::waiting);

    EXPECT_EQ(steps(OldData::waiting, true, {}), std::vector<Step>{Step::data});
    EXPECT_EQ(steps(OldData::declined, true, {}), std::vector<Step>{});
    EXPECT_EQ(steps(OldData::none, true, {Step::backup, Step::library}),
              (std::vector<Step>{Step::settings, Step::library, Step::backup}));
    EXPECT_EQ(steps(OldData::takenOver, true, {Step::exports, Step::data}),
              (std::vector<Step>{Step::settings, Step::exports}));
    EXPECT_EQ(steps(OldData::takenOver, false, {}), std::vector<Step>{});

    for (const Step step : allCases())
        EXPECT_EQ(stepFromString(toString(step)), step);
    EXPECT_EQ(stepFromString(QStringLiteral("Data")), std::nullopt);
    EXPECT_EQ(toString(Step::exports), QStringLiteral("exports"));
}
