// Walking drive folder trees: paging, unreadable folders, files without a
// usable hash, the same result at any concurrency and completion order,
// cutting an inventory down to a folder, and the destination's listings.

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace kelvast {

using test::failure;
using test::FakeGraph;
using test::fingerprintOf;

namespace detail_OneDriveInventoryTest {

// Dereferences what make returns without checking it, so it may only be given text that forms a
// valid relative path. The text is read as UTF-8.
RelativePath path(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

} // namespace detail_OneDriveInventoryTest

using namespace detail_OneDriveInventoryTest;

// The protected base gives the tests the fake graph and client(), fresh for each one.
class OneDriveInventoryTest : public ::testing::Test, protected test::GraphClientFixture {};

TEST_F(OneDriveInventoryTest, TheWholeDriveIsWalkedAcrossPages)
{
    // With two entries a page, the root (a.jpg, Fotos, Leer) and Fotos/2024 (three files) each
    // need a second page. That is where the two $skiptoken requests counted at the end come from.
    graph.setPageSize(2);
    graph.addFile("a.jpg", "A");
    graph.addFile("Fotos/2024/b.jpg", "BB");
    graph.addFile("Fotos/2024/c.jpg", "CCC");
    graph.addFile("Fotos/2024/d.jpg", "DDDD");
    graph.addFile("Fotos/e.jpg", "E");
    graph.addFolder("Leer");
    std::vector<qint64> progress;
    const auto result = client().walk(QString(), 8, [&](qint64 n) { progress.push_back(n); });
    EXPECT_EQ(result.rootID, QString::fromStdString(graph.rootID()));
    // The inventory holds files only, so the empty folder Leer leaves no trace in it, though it
    // has a node.
    EXPECT_EQ(result.inventory.inventory,
              (Listing{{path("a.jpg"), fingerprintOf("A")},
                       {path("Fotos/2024/b.jpg"), fingerprintOf("BB")},
                       {path("Fotos/2024/c.jpg"), fingerprintOf("CCC")},
                       {path("Fotos/2024/d.jpg"), fingerprintOf("DDDD")},
                       {path("Fotos/e.jpg"), fingerprintOf("E")}}));
    EXPECT_EQ(result.inventory.itemIDs.value(path("Fotos/e.jpg")),
              QString::fromStdString(graph.item("Fotos/e.jpg")->id));
    EXPECT_EQ(result.nodes.size(), 8); // 5 files, 3 folders, not the root
    // Nodes are keyed by item identifier and name their parent the same way, so the tree can be
    // rebuilt without paths.
    const auto folder = result.nodes.value(QString::fromStdString(graph.item("Fotos/2024")->id));
    EXPECT_TRUE(folder.isFolder);
    EXPECT_EQ(folder.parent, QString::fromStdString(graph.item("Fotos")->id));
    // The callback gets the running total of files, not the number added, so the values never fall
    // and end at 5.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 5);
    EXPECT_GE(graph.requests("GET", "$skiptoken=").size(), 2u);
}

TEST_F(OneDriveInventoryTest, AMissingRootIsEmptyAndAFileRootIsRefused)
{
    graph.addFile("Fotos/2024", "kein Ordner");
    bool called = false;
    // A start folder that does not exist is no error: there is no root identifier, no node and no
    // progress report, which lets a caller tell it from an empty folder.
    const auto missing = client().walk(QStringLiteral("Nirgends"), 8, [&](qint64) { called = true; });
    EXPECT_EQ(missing.inventory, RemoteInventory{});
    EXPECT_FALSE(missing.rootID);
    EXPECT_TRUE(missing.nodes.isEmpty());
    EXPECT_FALSE(called);
    const auto error = failure<OneDriveError>([&] { client().walk(QStringLiteral("/Fotos//2024/"), 8, {}); });
    ASSERT_TRUE(error);
    // This error names the cleaned path, without the extra slashes of the argument, whereas the
    // unsafe path further down is reported as it was written.
    EXPECT_EQ(*error, OneDriveError::remoteRootIsNotAFolder(QStringLiteral("Fotos/2024")));
    const auto unsafe = failure<OneDriveError>([&] { client().listing(QStringLiteral("a/../b"), {}, {}); });
    ASSERT_TRUE(unsafe);
    EXPECT_EQ(*unsafe, OneDriveError::unsafePath(QStringLiteral("a/../b")));
}

TEST_F(OneDriveInventoryTest, AFolderRefusedOnItsSecondPageIsSkippedWhole)
{
    // Privat has four children, so its first page arrives with two entries before the second page
    // is refused.
    graph.setPageSize(2);
    for (const char* name : {"Privat/1.jpg", "Privat/2.jpg", "Privat/3.jpg", "Privat/Unter/4.jpg", "Offen/5.jpg",
                             "Offen/6.jpg", "Offen/7.jpg"})
        graph.addFile(name, name);
    // Listings address a folder by its identifier, so the intercepts have to look for that and not
    // for the name.
    const std::string refused = graph.item("Privat")->id;
    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.find("/items/" + refused + "/children") != std::string::npos
            && request.target.find("$skiptoken") != std::string::npos)
            return FakeGraph::Answer::error(403, "accessDenied");
        return std::nullopt;
    });
    const RemoteInventory found = client().inventory(QString(), 8, {});
    EXPECT_EQ(found.skippedFolders, QStringList{QStringLiteral("Privat")});
    // Entries already read from the first page of Privat are dropped again, and the file in its
    // subfolder is missing too. Keeping half a folder would make the rest look absent.
    EXPECT_EQ(found.inventory.keys().size(), 3);
    for (const char* name : {"Offen/5.jpg", "Offen/6.jpg", "Offen/7.jpg"})
        EXPECT_TRUE(found.inventory.contains(path(name))) << name;

    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.find("/items/" + graph.rootID() + "/children") != std::string::npos)
            return FakeGraph::Answer::error(423, "locked");
        return std::nullopt;
    });
    const RemoteInventory locked = client().inventory(QString(), 8, {});
    // The start folder can be skipped like any other and is then listed under the empty path,
    // which separates it from a folder that is really empty.
    EXPECT_EQ(locked.skippedFolders, QStringList{QString()});
    EXPECT_TRUE(locked.inventory.isEmpty());

    // A 500 says nothing about access to this one folder, so it ends the walk with an error
    // instead of adding to the skipped folders.
    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.find("/items/" + refused + "/children") != std::string::npos)
            return FakeGraph::Answer::error(500, "generalException");
        return std::nullopt;
    });
    const auto error = failure<OneDriveError>([&] { client().inventory(QString(), 8, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 500);
}

TEST_F(OneDriveInventoryTest, FilesWithoutAUsableHashAreListedApart)
{
    graph.addFile("gut.jpg", "gut");
    graph.addFile("ohne-hash.jpg", "x");
    graph.addFile("ohne-groesse.jpg", "y");
    graph.addFile("kaputt.jpg", "z");
    graph.setReported("ohne-hash.jpg", false, true);
    graph.setReported("ohne-groesse.jpg", true, false);
    const std::string broken = graph.item("kaputt.jpg")->id;
    // The same body answers each listing request. "AAAA" is valid Base64 but yields three bytes,
    // so kaputt.jpg counts as a file without a hash, while ohne-groesse.jpg has a hash of full
    // length and fails only for its missing size.
    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.find("/children") == std::string::npos)
            return std::nullopt;
        // Every listing shows one more item of neither kind, and a hash that is no Base64 of 20 bytes.
        return FakeGraph::Answer::json(
            200,
            nlohmann::json::parse(R"({"value":[
            {"id":"p1","name":"Paket","package":{}},
            {"id":")" + broken + R"(","name":"kaputt.jpg","size":1,"file":{"hashes":{"quickXorHash":"AAAA"}}},
            {"id":"i2","name":"ohne-hash.jpg","size":1,"file":{}},
            {"id":"i3","name":"ohne-groesse.jpg","file":{"hashes":{"quickXorHash":"AAAAAAAAAAAAAAAAAAAAAAAAAAA="}}},
            {"id":"i4","name":"gut.jpg","size":3,"file":{"hashes":{"quickXorHash":")"
                                  + QuickXorHash::hash(QByteArray("gut")).base64().toStdString() + R"("}}}]})")
                .dump());
    });
    const auto result = client().walk(QString(), 8, {});
    EXPECT_EQ(result.inventory.inventory, (Listing{{path("gut.jpg"), fingerprintOf("gut")}}));
    // The list is sorted by path: the reply gives ohne-hash.jpg before ohne-groesse.jpg, and here
    // they are the other way round.
    EXPECT_EQ(result.inventory.withoutHash,
              (QList<RelativePath>{path("kaputt.jpg"), path("ohne-groesse.jpg"), path("ohne-hash.jpg")}));
    // Only files in the inventory have an entry here; the three set apart have none.
    EXPECT_EQ(result.inventory.itemIDs.keys(), QList<RelativePath>{path("gut.jpg")});
    // An item that is neither file nor folder leaves no node.
    EXPECT_FALSE(result.nodes.contains(QStringLiteral("p1")));

    const CloudListing listing = client().listing(QString(), {}, {});
    // The listing keeps a file without a usable hash, so its name still counts as taken, but with
    // size 0, no digest and no identifier, although the reply gave a size of 1.
    EXPECT_EQ(listing.files.value(path("ohne-hash.jpg")), CloudRemoteFile(0, std::nullopt, QString()));
    EXPECT_EQ(listing.files.value(path("gut.jpg")),
              CloudRemoteFile(3, fingerprintOf("gut").digest, QStringLiteral("i4")));
}

TEST_F(OneDriveInventoryTest, ANextLinkThatDoesNotParseIsNoEndOfTheListing)
{
    graph.addFile("Fotos/a.jpg", "a");
    // The page is empty and its next link has an unclosed bracket in the host. Taking that for the
    // last page would pass off a cut listing as complete.
    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.find("/children") == std::string::npos)
            return std::nullopt;
        return FakeGraph::Answer::json(
            200,
            nlohmann::json{{"value", nlohmann::json::array()}, {"@odata.nextLink", "http://[kaputt/v1.0/x"}}.dump());
    });
    // All three calls follow next links, so each has to fail in the same way.
    for (const auto& call : std::vector<std::function<void()>>{[&] { client().inventory(QString(), 8, {}); },
                                                               [&] { client().folders(QString()); },
                                                               [&] { client().fileNames(QStringLiteral("Fotos")); }}) {
        const auto error = failure<OneDriveError>(call);
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, OneDriveError::invalidResponse());
    }
}

TEST_F(OneDriveInventoryTest, AnyConcurrencyAndCompletionOrderGiveTheSameInventory)
{
    std::mt19937 random(42);
    // The limit of the inner loop is drawn again before each pass, so folders get differing
    // numbers of files, some perhaps none. The fixed seed builds the same tree on every run.
    for (int folder = 0; folder < 12; ++folder)
        for (int file = 0; file < int(random() % 5); ++file)
            graph.addFile("F" + std::to_string(folder % 4) + "/G" + std::to_string(folder) + "/" + std::to_string(file)
                              + ".jpg",
                          std::to_string(random()));
    graph.addFile("ohne.jpg", "o");
    graph.setReported("ohne.jpg", false, true);
    graph.setPageSize(3);
    // The latency function owns its generator and lock through shared pointers, so they live as
    // long as the fake keeps it. The lock is needed because parallel requests may ask for a delay
    // at the same time.
    auto latencyRandom = std::make_shared<std::mt19937>(7);
    auto latencyMutex = std::make_shared<std::mutex>();
    graph.setLatency([latencyRandom, latencyMutex] {
        const std::lock_guard lock(*latencyMutex);
        // Delays of 0 to 14 ms make parallel listings finish in changing order, which must not
        // show in the result.
        return std::chrono::milliseconds((*latencyRandom)() % 15);
    });
    const RemoteInventory one = client().inventory(QString(), 1, {});
    const RemoteInventory eight = client().inventory(QString(), 8, {});
    // A limit below one must neither stall the walk nor change what it finds.
    const RemoteInventory none = client().inventory(QString(), -3, {});
    EXPECT_EQ(one, eight);
    EXPECT_EQ(one, none);
    // Each file of the fake lands in exactly one of the two groups; ohne.jpg makes sure that the
    // second is not empty.
    EXPECT_EQ(one.inventory.size() + one.withoutHash.size(), qsizetype(graph.files().size()));
}

TEST_F(OneDriveInventoryTest, AStopRequestEndsTheWalkWithCancellation)
{
    for (int i = 0; i < 20; ++i)
        graph.addFile("F" + std::to_string(i) + "/a.jpg", "a");
    std::stop_source stop;
    // The stop comes from inside the progress callback, so the walk is already under way. It must
    // end in CancelledError and not return the part found so far as if it were everything.
    const auto error = failure<CancelledError>([&] {
        client().walk(
            QString(), 8, [&](qint64) { stop.request_stop(); }, stop.get_token());
    });
    EXPECT_TRUE(error);
}

TEST(RemoteInventoryTest, WithinSelectsWholeComponentsInAnyCase)
{
    RemoteInventory all;
    const Fingerprint f(1, QStringLiteral("00"));
    // Below "Fotos/2024", the first path matches despite its small "f" and becomes "Tag 1/a.jpg".
    // "Fotos2024/a.jpg" shares letters but no whole component, and the file named exactly
    // "Fotos/2024" has nothing left after the cut, so both fall out.
    for (const char* p : {"fotos/2024/Tag 1/a.jpg", "Fotos/2024/b.jpg", "Fotos2024/a.jpg", "Fotos/2024"}) {
        all.inventory.insert(path(p), f);
        all.itemIDs.insert(path(p), QString::fromUtf8(p));
    }
    all.withoutHash = {path("FOTOS/2024/z.jpg"), path("Fotos/y.jpg")};
    all.skippedFolders = {QStringLiteral("Fotos/2024/Gesperrt")};
    const RemoteInventory within = all.within(QStringLiteral("/Fotos/2024/"));
    EXPECT_EQ(within.inventory, (Listing{{path("Tag 1/a.jpg"), f}, {path("b.jpg"), f}}));
    // The keys are shortened to the new root while the identifiers stay as they were.
    EXPECT_EQ(within.itemIDs.value(path("Tag 1/a.jpg")), QStringLiteral("fotos/2024/Tag 1/a.jpg"));
    EXPECT_EQ(within.itemIDs.size(), 2);
    EXPECT_EQ(within.withoutHash, QList<RelativePath>{path("z.jpg")});
    // Skipped folders are not carried over, even when one lies below the chosen folder, so callers
    // have to read them from the full inventory.
    EXPECT_TRUE(within.skippedFolders.isEmpty());
    // An empty root keeps every path as it is, but the skipped folders are cleared there too.
    RemoteInventory unchanged = all;
    unchanged.skippedFolders.clear();
    EXPECT_EQ(all.within(QString()), unchanged);
}

TEST_F(OneDriveInventoryTest, FolderNamesComeInFileBrowserOrderFromEveryPage)
{
    // Five children make three pages, so the names can only be put in order after the last page
    // has come.
    graph.setPageSize(2);
    for (const char* name : {"Eltern/Ordner 10", "Eltern/ordner 2", "Eltern/Ordner 1", "Eltern/B"})
        graph.addFolder(name);
    graph.addFile("Eltern/Datei.jpg", "d");
    // Case is ignored and digits compare as numbers, which puts "ordner 2" before "Ordner 10". The
    // file Datei.jpg is left out.
    EXPECT_EQ(client().folders(QStringLiteral("Eltern")),
              (QStringList{QStringLiteral("B"), QStringLiteral("Ordner 1"), QStringLiteral("ordner 2"),
                           QStringLiteral("Ordner 10")}));
    // A path that leads to a file, or to nothing, gives an empty list and no error, unlike walk,
    // which refuses a file as its root.
    EXPECT_TRUE(client().folders(QStringLiteral("Eltern/Datei.jpg")).isEmpty());
    EXPECT_TRUE(client().folders(QStringLiteral("Fehlt")).isEmpty());
}

} // namespace kelvast
