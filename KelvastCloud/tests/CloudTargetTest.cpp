// The work target record, folder cleaning, and the compare, plan and apply
// steps around a backup to a cloud or folder target.

#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/CloudContentMatcher.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTargetSync.h"
#include "KelvastCloud/ContentHasher.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "core/KelvastError.h"
#include "core/QuickXorHash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kelvast {

namespace detail_CloudTargetTest {

RelativePath targetPath(const QString& text)
{
    return *RelativePath::make(text);
}

/// A destination that lists what it is given, in the given provider's hash.
class ListedDestination : public CloudDestination {
public:
    CloudProvider kind = CloudProvider::googleDrive;
    CloudListing files;
    bool failsListing = false;
    mutable QStringList listedFolders;

    CloudProvider provider() const override { return kind; }
    QString placeName() const override { return QStringLiteral("Test"); }
    CloudAccountInfo accountInfo(std::stop_token) const override { return {}; }
    CloudListing listing(const QString& folder, const std::function<void(qint64)>& progress,
                         std::stop_token) const override
    {
        listedFolders.append(folder);
        if (failsListing)
            throw CloudServiceError::requestFailed(500);
        qint64 count = 0;
        for (auto file = files.files.cbegin(); file != files.files.cend(); ++file)
            if (progress)
                progress(++count);
        return files;
    }
    void ensureFolder(const QString&, std::stop_token) const override {}
    CloudUploadReceipt uploadFile(const QString&, const QString&, const Fingerprint&,
                                  const std::function<void(qint64)>&, const std::function<bool()>&,
                                  std::stop_token) const override
    {
        ADD_FAILURE() << "comparing never uploads";
        return {};
    }
    std::optional<QUrl> link(const QString&, std::stop_token) const override { return std::nullopt; }
    std::optional<QString> nameProblem(const QStringList&) const override { return std::nullopt; }
};

class CloudTargetSyncTest : public ::testing::Test {
protected:
    QTemporaryDir root;

    /// Writes a library file and gives its fingerprint and hash in `kind`.
    ContentHashReader::Result write(const QString& relative, const QByteArray& bytes, ContentHashKind kind)
    {
        const QString file = root.filePath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        return ContentHashReader::read(file, kind);
    }
};

} // namespace detail_CloudTargetTest

using namespace detail_CloudTargetTest;

TEST(CloudTarget, CleaningATypedFolder)
{
    const QList<std::pair<QString, std::optional<QString>>> rows{
        {"Fotos", "Fotos"},
        {"  Fotos / 2026 //Alpen ", "Fotos/2026/Alpen"},
        {"/Meine Fotos/\tAlpen Tour\t/", "Meine Fotos/Alpen Tour"},
        {"", std::nullopt},
        {" / // \t/ ", std::nullopt},
        {"a\n", "a\n"},
    };
    for (const auto& [typed, cleaned] : rows)
        EXPECT_EQ(CloudTarget::cleanFolder(typed), cleaned) << typed.toStdString();
}

TEST(CloudTarget, DerivedTextsAndTheOwnDrive)
{
    const CloudTarget own = CloudTarget::personal(QStringLiteral("default"), QStringLiteral("Fotos/2026"));
    EXPECT_EQ(own, (CloudTarget{Realm::personal, "default", DriveLocation::personal(), "Fotos/2026", "OneDrive"}));
    EXPECT_EQ(own.id(), "personal");
    EXPECT_EQ(own.title(), "Privat");
    EXPECT_EQ(own.detail(), "OneDrive · Ordner „Fotos/2026“");

    const CloudTarget work{Realm::work, "account-1", DriveLocation::drive("b!x"), "Projekte", "Dokumente"};
    EXPECT_EQ(work.id(), "work");
    EXPECT_EQ(work.title(), "Arbeit");
    EXPECT_EQ(work.detail(), "Dokumente · Ordner „Projekte“");
}

TEST(CloudTarget, StoredFormWithBothDrivesAndWhatCannotBeRead)
{
    const CloudTarget library{Realm::work, "account-1", DriveLocation::drive("b!x"), "Projekte", "Dokumente"};
    EXPECT_EQ(library.encode(),
              QByteArray(R"({"accountID":"account-1","drive":{"drive":{"id":"b!x"}},)"
                         R"("driveName":"Dokumente","folder":"Projekte","realm":"work"})"));
    EXPECT_EQ(CloudTarget::decode(library.encode()), library);

    const CloudTarget own = CloudTarget::decode(
        R"({"realm":"work","accountID":"a","drive":{"personal":{}},"folder":"F","driveName":"OneDrive"})");
    EXPECT_EQ(own.drive, DriveLocation::personal());
    EXPECT_EQ(own.realm, Realm::work);

    const QList<QByteArray> unreadable{
        R"({"accountID":"a","drive":{"personal":{}},"folder":"F","driveName":"OneDrive"})",
        R"({"realm":"firma","accountID":"a","drive":{"personal":{}},"folder":"F","driveName":"OneDrive"})",
        R"({"realm":"work","accountID":"a","drive":{"site":{}},"folder":"F","driveName":"OneDrive"})",
        R"({"realm":"work","accountID":"a","drive":{"personal":{}},"folder":"F"})",
        R"({"realm":"work","accountID":"a","drive":{"personal":{}},"driveName":"OneDrive"})",
        R"({"realm":"work","drive":{"personal":{}},"folder":"F","driveName":"OneDrive"})",
        "[]",
    };
    for (const QByteArray& bytes : unreadable)
        EXPECT_THROW(CloudTarget::decode(bytes), DecodingError) << bytes.toStdString();
}

TEST_F(CloudTargetSyncTest, CompareHashesWhatCouldMatchAndSkipsChangedFiles)
{
    const ContentHashReader::Result same = write("2026/Alpen/a.jpg", "aaaa-inhalt", ContentHashKind::md5);
    const ContentHashReader::Result changed = write("2026/Alpen/b.jpg", "bbbb-inhalt-2", ContentHashKind::md5);
    // b.jpg was indexed with other content of the same size.
    const Fingerprint indexedB(changed.fingerprint.size, QuickXorHash::hash(QByteArray("bbbb-inhalt-1")));
    const Listing library{{targetPath("2026/Alpen/a.jpg"), same.fingerprint},
                          {targetPath("2026/Alpen/b.jpg"), indexedB}};

    ListedDestination destination;
    destination.files.files.insert(targetPath("2026/Alpen/a.jpg"),
                                   CloudRemoteFile(same.fingerprint.size, same.hash, "1"));
    destination.files.files.insert(targetPath("2026/Alpen/b.jpg"),
                                   CloudRemoteFile(changed.fingerprint.size, changed.hash, "2"));

    ContentHashBook book;
    QList<qint64> progress;
    int asked = 0;
    const RemoteInventory inventory = CloudTargetSync::compare(
        destination, QStringLiteral("Backup/Fotos"), library, root.path(), book,
        [&progress](qint64 count) { progress.append(count); },
        [&asked] {
            ++asked;
            return false;
        });

    EXPECT_EQ(destination.listedFolders, QStringList{"Backup/Fotos"});
    EXPECT_EQ(progress, (QList<qint64>{1, 2}));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(book.hash(same.fingerprint, ContentHashKind::md5), same.hash);
    EXPECT_EQ(book.count(), 1);
    EXPECT_EQ(inventory, CloudContentMatcher::remoteInventory(destination.files, ContentHashKind::md5, library, book));
    EXPECT_EQ(inventory.inventory.value(targetPath("2026/Alpen/a.jpg")), same.fingerprint);
    EXPECT_NE(inventory.inventory.value(targetPath("2026/Alpen/b.jpg")), indexedB);
}

TEST_F(CloudTargetSyncTest, CancellingStopsOnlyTheHashingAndQuickXorHashesNothing)
{
    const ContentHashReader::Result a = write("2026/Alpen/a.jpg", "aaaa", ContentHashKind::md5);
    const Listing library{{targetPath("2026/Alpen/a.jpg"), a.fingerprint}};
    ListedDestination destination;
    destination.files.files.insert(targetPath("2026/Alpen/a.jpg"), CloudRemoteFile(a.fingerprint.size, a.hash, "1"));

    ContentHashBook book;
    int asked = 0;
    const auto cancelled = [&asked] {
        ++asked;
        return true;
    };
    const RemoteInventory inventory =
        CloudTargetSync::compare(destination, QString(), library, root.path(), book, {}, cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(book, ContentHashBook{});
    EXPECT_EQ(inventory, CloudContentMatcher::remoteInventory(destination.files, ContentHashKind::md5, library, {}));
    EXPECT_EQ(inventory.inventory.size(), 1);

    // A folder target reports QuickXorHash itself: nothing is read, not even asked for.
    for (const CloudProvider provider : {CloudProvider::folder, CloudProvider::oneDrive}) {
        ListedDestination quickXor;
        quickXor.kind = provider;
        quickXor.files.files.insert(targetPath("2026/Alpen/a.jpg"),
                                    CloudRemoteFile(a.fingerprint.size, a.fingerprint.digest, "1"));
        asked = 0;
        const RemoteInventory listed =
            CloudTargetSync::compare(quickXor, QString(), library, root.path(), book, {}, cancelled);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(book, ContentHashBook{});
        EXPECT_EQ(listed.inventory.value(targetPath("2026/Alpen/a.jpg")), a.fingerprint);
    }
}

TEST_F(CloudTargetSyncTest, AFailedListingFailsTheComparison)
{
    ListedDestination destination;
    destination.failsListing = true;
    ContentHashBook book;
    const auto caught = test::failure<CloudServiceError>(
        [&] { CloudTargetSync::compare(destination, QString(), {}, root.path(), book, {}, {}); });
    ASSERT_TRUE(caught);
    EXPECT_EQ(*caught, CloudServiceError::requestFailed(500));
}

TEST(CloudTargetSync, PlanCountsFilesWithoutHashAsTaken)
{
    const Fingerprint printA(4, QuickXorHash::hash(QByteArray("aaaa")));
    const Fingerprint printB(4, QuickXorHash::hash(QByteArray("bbbb")));
    const Listing library{{targetPath("2026/Alpen/a.jpg"), printA}, {targetPath("2026/Alpen/b.jpg"), printB}};
    RemoteInventory remote;
    remote.inventory.insert(targetPath("2026/Alpen/b.jpg"), printB);
    remote.withoutHash.append(targetPath("2026/Alpen/a.jpg"));

    const SyncPlan personal =
        CloudTargetSync::plan(CloudRouting::standard(), library, Realm::personal, remote, CloudRouting::Context{});
    ASSERT_EQ(personal.transfers.size(), 1);
    EXPECT_EQ(personal.transfers.first().source, targetPath("2026/Alpen/a.jpg"));
    EXPECT_NE(personal.transfers.first().destination, targetPath("2026/Alpen/a.jpg"));
    EXPECT_EQ(personal.transfers.first().reason, Transfer::Reason::conflict);

    EXPECT_TRUE(CloudTargetSync::plan(CloudRouting::standard(), library, Realm::work, remote, CloudRouting::Context{})
                    .transfers.isEmpty());
}

TEST(CloudTargetSync, ApplyFoldsUploadsAndProviderHashesIn)
{
    const Fingerprint up(3, QuickXorHash::hash(QByteArray("neu")));
    const Fingerprint down(3, QuickXorHash::hash(QByteArray("alt")));
    CloudSyncReport report;
    report.done = {
        Transfer{Side::local, targetPath("2026/a.jpg"), targetPath("2026/a (2).jpg"), up, Transfer::Reason::conflict},
        Transfer{Side::remote, targetPath("2026/b.jpg"), targetPath("2026/b.jpg"), down, Transfer::Reason::missing}};
    report.providerHashes.insert(up, QStringLiteral("ABCDEF"));

    RemoteInventory before;
    before.itemIDs.insert(targetPath("2026/x.jpg"), QStringLiteral("id-x"));
    before.withoutHash.append(targetPath("2026/y.jpg"));
    before.skippedFolders.append(QStringLiteral("2026/privat"));

    RemoteInventory remote = before;
    ContentHashBook book;
    CloudTargetSync::apply(report, remote, book, ContentHashKind::quickXor);
    RemoteInventory expected = before;
    expected.inventory.insert(targetPath("2026/a (2).jpg"), up);
    EXPECT_EQ(remote, expected);
    EXPECT_EQ(book, ContentHashBook{});

    remote = before;
    CloudTargetSync::apply(report, remote, book, ContentHashKind::md5);
    EXPECT_EQ(remote, expected);
    EXPECT_EQ(book.hash(up, ContentHashKind::md5), "abcdef");
    EXPECT_EQ(book.count(), 1);
}

} // namespace kelvast
