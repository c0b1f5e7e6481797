// The team store on a drive: conditional writes under the server's eTag,
// small reads with their size limit, and file names of a folder, against
// the fake Microsoft Graph.

#include "team/DriveTeamStore.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelvast::team {

using test::FakeGraph;

using test::failure;

class DriveTeamStoreTest : public ::testing::Test, protected test::GraphClientFixture {
protected:
    DriveTeamStore store() { return DriveTeamStore(client()); }
};

TEST(DriveTeamStorePaths, OnlyJsonFilesInsideTheMetadataFolderAreMetadata)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {".kelvast/projekt.json", true},
        {"Team/Sommer/.kelvast/posts/A.JSON", true},
        {"Team/projekt.json", false},
        {"Team/.kelvast/notiz.txt", false},
        {"Team/.Kelvast/projekt.json", false},
        {"Team/.kelvast", false},
        {"Team/.kelvast/../projekt.json", false},
        {"", false},
    };
    for (const auto& [path, metadata] : cases)
        EXPECT_EQ(OneDriveClient::isMetadataPath(QString::fromUtf8(path)), metadata) << path;
}

TEST_F(DriveTeamStoreTest, WritesAreCreatedOnceAndReplacedOnlyUnderTheirETag)
{
    const DriveTeamStore drive = store();
    const QString path = QStringLiteral("Team/.kelvast/projekt.json");
    const QString first = drive.write("{\"v\":1}", path, std::nullopt);
    EXPECT_EQ(drive.read(path), (VersionedData{"{\"v\":1}", first}));

    // Created again without an eTag: the identical bytes count as done, others lose.
    EXPECT_EQ(drive.write("{\"v\":1}", path, std::nullopt), first);
    auto conflict = failure<TeamStoreError>([&] { drive.write("{\"v\":2}", path, std::nullopt); });
    ASSERT_TRUE(conflict);
    EXPECT_EQ(*conflict, TeamStoreError::conflict(path));
    EXPECT_EQ(conflict->message(), QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal."));

    const QString second = drive.write("{\"v\":2}", path, first);
    EXPECT_NE(second, first);
    // A stale eTag loses unless the bytes are already there.
    conflict = failure<TeamStoreError>([&] { drive.write("{\"v\":3}", path, first); });
    ASSERT_TRUE(conflict);
    EXPECT_EQ(drive.write("{\"v\":2}", path, first), second);
    EXPECT_EQ(graph.item("Team/.kelvast/projekt.json")->content, "{\"v\":2}");
    const auto replace = graph.requests("PUT", "conflictBehavior=replace");
    ASSERT_FALSE(replace.empty());
    EXPECT_EQ(replace.front().header("If-Match"), first.toStdString());
    EXPECT_EQ(replace.front().header("Content-Type"), "application/json");
}

TEST_F(DriveTeamStoreTest, OfTwoWritersWithOneETagExactlyOneWins)
{
    const DriveTeamStore drive = store();
    const QString path = QStringLiteral("P/.kelvast/posts/a.json");
    const QString tag = drive.write("0", path, std::nullopt);
    for (int round = 0; round < 5; ++round) {
        const QString current = drive.read(path)->eTag;
        std::atomic<int> wins = 0;
        std::atomic<int> conflicts = 0;
        std::vector<std::jthread> writers;
        for (int writer = 0; writer < 2; ++writer)
            writers.emplace_back([&, writer] {
                try {
                    drive.write(QByteArray::number(round * 10 + writer), path, current);
                    ++wins;
                } catch (const TeamStoreError&) {
                    ++conflicts;
                }
            });
        writers.clear();
        EXPECT_EQ(wins, 1);
        EXPECT_EQ(conflicts, 1);
    }
    EXPECT_NE(drive.read(path)->eTag, tag);
}

TEST_F(DriveTeamStoreTest, WritingOutsideTheMetadataFolderSendsNothing)
{
    const auto error =
        failure<OneDriveError>([&] { store().write("{}", QStringLiteral("Team/projekt.json"), std::nullopt); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, OneDriveError::notMetadata(QStringLiteral("Team/projekt.json")));
    EXPECT_TRUE(graph.requests().empty());
}

TEST_F(DriveTeamStoreTest, ReadsStopAtTheSizeLimit)
{
    const DriveTeamStore drive = store();
    graph.addFile("T/.kelvast/genau.json", std::string(2097152, 'a'));
    graph.addFile("T/.kelvast/zu-gross.json", std::string(2097153, 'a'));
    graph.addFile("T/.kelvast/ohne-groesse.json", std::string(3000000, 'a'));
    graph.setReported("T/.kelvast/ohne-groesse.json", true, false);
    EXPECT_EQ(drive.read(QStringLiteral("T/.kelvast/genau.json"))->data.size(), 2097152);
    graph.clearLog();
    auto error = failure<OneDriveError>([&] { drive.read(QStringLiteral("T/.kelvast/zu-gross.json")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, OneDriveError::metadataTooLarge(QStringLiteral("T/.kelvast/zu-gross.json")));
    EXPECT_TRUE(graph.requests("GET", "/content").empty());
    // An item that reports no size is read only up to the limit.
    error = failure<OneDriveError>([&] { drive.read(QStringLiteral("T/.kelvast/ohne-groesse.json")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OneDriveError::Kind::metadataTooLarge);

    EXPECT_EQ(drive.read(QStringLiteral("T/.kelvast/fehlt.json")), std::nullopt);
    graph.addFolder("T/.kelvast/ordner.json");
    error = failure<OneDriveError>([&] { drive.read(QStringLiteral("T/.kelvast/ordner.json")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, OneDriveError::invalidResponse());
}

TEST_F(DriveTeamStoreTest, FileNamesFollowEveryPageInFileBrowserOrder)
{
    for (int i = 1; i <= 2500; ++i)
        graph.addFile("T/.kelvast/posts/post " + std::to_string(i) + ".json", "{}");
    graph.addFolder("T/.kelvast/posts/unterordner");
    const QStringList names = store().fileNames(QStringLiteral("T/.kelvast/posts"));
    ASSERT_EQ(names.size(), 2500);
    EXPECT_EQ(names.at(8), QStringLiteral("post 9.json"));
    EXPECT_EQ(names.at(9), QStringLiteral("post 10.json"));
    EXPECT_FALSE(names.contains(QStringLiteral("unterordner")));
    EXPECT_EQ(graph.requests("GET", "$skiptoken=").size(), 2u);
    EXPECT_TRUE(store().fileNames(QStringLiteral("Fehlt")).isEmpty());
    EXPECT_TRUE(store().fileNames(QStringLiteral("T/.kelvast/posts/post 1.json")).isEmpty());
}

} // namespace kelvast::team
