// The drive snapshot file and its delta catch-up: the caught-up picture of
// the drive equals a fresh walk, and every catch-up that cannot be trusted
// turns into a full listing.

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/OneDriveSnapshot.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <random>

namespace kelvast {

using test::failure;
using test::FakeGraph;

namespace detail_DriveRefreshTest {

// Tests hand this fixed instant in as the current time, so ages and timestamps come out exact and
// do not depend on the clock of the machine.
const QDateTime refreshNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// Builds a node as the snapshot holds it. A file gets size 1 and the hash of "x" unless told
// otherwise; a folder gets neither, even if they are passed. graphID stays unset, so tests that
// need it set it themselves.
OneDriveSnapshot::Node node(const char* name, const char* parent, bool folder, std::optional<qint64> size = 1,
                            std::optional<QString> hash = QuickXorHash::hash(QByteArray("x")).base64())
{
    OneDriveSnapshot::Node n;
    n.name = QString::fromUtf8(name);
    n.parent = QString::fromUtf8(parent);
    n.isFolder = folder;
    if (!folder) {
        n.size = size;
        n.quickXorHash = hash;
    }
    return n;
}

// Builds one entry of a delta page. A parent of nullopt leaves hasParentReference false, which is
// a different state from a reference with an odd ID. Without the file flag the entry is a folder.
// File entries get size 1 and no hash of their own, so a file changed through this helper ends up
// listed without hash.
OneDriveDeltaItem deltaItem(const char* id, std::optional<const char*> name, std::optional<const char*> parent,
                            bool file, bool deleted = false, bool root = false)
{
    OneDriveDeltaItem item;
    item.id = QString::fromUtf8(id);
    if (name)
        item.name = QString::fromUtf8(*name);
    if (parent) {
        item.hasParentReference = true;
        item.parentID = QString::fromUtf8(*parent);
    }
    if (file) {
        item.file = DriveItem::FileFacet{};
        item.size = 1;
    } else {
        item.folder = true;
    }
    item.deleted = deleted;
    item.root = root;
    return item;
}

RelativePath snapshotPath(const char* text)
{
    // Dereferences the result of make unchecked, so the text has to be a path that make accepts.
    return *RelativePath::make(QString::fromUtf8(text));
}

} // namespace detail_DriveRefreshTest

using namespace detail_DriveRefreshTest;

// Joins the googletest fixture with the Graph fixture, whose fake drive, client and tokens the
// tests below use directly. Protected inheritance is enough for that, because TEST_F bodies are
// members of a derived class.
class DriveRefreshTest : public ::testing::Test, protected test::GraphClientFixture {
protected:
    /// The snapshot of a full listing, kept as the service would.
    OneDriveSnapshot listed()
    {
        // With no earlier snapshot there is nothing to catch up from, so this has to walk the
        // drive. The instant passed here becomes the snapshot's listedAt, from which later tests
        // count.
        const DriveRefresh first = client().whole(std::nullopt, refreshNow, {});
        EXPECT_TRUE(first.source.isListed());
        EXPECT_TRUE(first.snapshot);
        // A function that returns a value cannot use ASSERT, so after a failed expectation an
        // empty snapshot goes back instead of an empty optional being dereferenced.
        return first.snapshot.value_or(OneDriveSnapshot{});
    }
};

// Saves a snapshot, loads it back, then edits the stored JSON one aspect at a time to see what
// load refuses and what it repairs.
TEST(OneDriveSnapshotTest, TheFileKeepsTheSnapshotAndRefusesOtherFormats)
{
    QTemporaryDir folder;
    // The subfolder does not exist yet in the fresh temporary directory, so a successful save also
    // shows that it creates missing folders.
    const QString file = folder.filePath(QStringLiteral("Brevlin/onedrive-bestand.json"));
    OneDriveSnapshot snapshot;
    snapshot.driveID = QStringLiteral("b!D");
    snapshot.deltaLink = QStringLiteral("https://graph.example/v1.0/delta?token=1");
    snapshot.rootID = QStringLiteral("root");
    snapshot.nodes.insert(QStringLiteral("a"), node("a.jpg", "root", false));
    snapshot.nodes.insert(QStringLiteral("f"), node("Fotos", "root", true));
    // load fills a missing graphID from the node's key, so a node saved without one would not come
    // back as it was. Setting both keeps the round trip exact.
    snapshot.nodes[QStringLiteral("a")].graphID = QStringLiteral("A");
    snapshot.nodes[QStringLiteral("f")].graphID = QStringLiteral("F");
    snapshot.skippedFolders = {QStringLiteral("Gesperrt")};
    // The extra 250 ms show up below as 0.25 in the stored number: fractions of a second have to
    // survive the file.
    snapshot.listedAt = refreshNow.addMSecs(250);
    snapshot.caughtUpAt = refreshNow.addSecs(60);
    // A callback that answers false makes save report failure and leave no file behind; the same
    // call with true then writes it.
    EXPECT_FALSE(snapshot.save(file, [] { return false; }));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(snapshot.save(file, [] { return true; }));
    EXPECT_EQ(OneDriveSnapshot::load(file), snapshot);

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const Json stored = Json::parse(raw.readAll().toStdString());
    EXPECT_DOUBLE_EQ(stored["listedAt"].get<double>(), json::secondsSince2001(refreshNow) + 0.25);
    // A folder's absent size is left out of the JSON rather than written as null.
    EXPECT_FALSE(stored["nodes"]["f"].contains("size"));

    // Replaces the file's content with the given JSON. The QFile is local, so it is flushed and
    // closed on return, before the next load opens the same path.
    const auto rewrite = [&](Json value) {
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray::fromStdString(value.dump()));
    };
    // Each edit starts from a copy of the good document and changes one thing, so a refusal can
    // only come from that change.
    Json other = stored;
    other["format"] = 2;
    rewrite(other);
    EXPECT_EQ(OneDriveSnapshot::load(file), std::nullopt);
    Json withoutNodes = stored;
    withoutNodes.erase("nodes");
    rewrite(withoutNodes);
    EXPECT_EQ(OneDriveSnapshot::load(file), std::nullopt);
    EXPECT_EQ(OneDriveSnapshot::load(folder.filePath(QStringLiteral("fehlt.json"))), std::nullopt);

    // Identifiers in mixed case are folded on load: key "AbC" becomes "abc", and the root and the
    // parent "ROOT" become "root", so that lookups from child to parent still meet. The original
    // spelling would be lost with the key, so it moves into graphID.
    Json mixed = stored;
    mixed["rootID"] = "ROOT";
    mixed["nodes"] = {{"AbC", {{"name", "b.jpg"}, {"parent", "ROOT"}, {"isFolder", false}}}};
    rewrite(mixed);
    const auto normalized = OneDriveSnapshot::load(file);
    ASSERT_TRUE(normalized);
    EXPECT_EQ(normalized->rootID, QStringLiteral("root"));
    ASSERT_TRUE(normalized->nodes.contains(QStringLiteral("abc")));
    EXPECT_EQ(normalized->nodes.value(QStringLiteral("abc")).parent, QStringLiteral("root"));
    EXPECT_EQ(normalized->nodes.value(QStringLiteral("abc")).graphID, QStringLiteral("AbC"));

    // Keys in lower case already: parents are lowered and identifiers
    // filled in where the nodes stand.
    Json lower = stored;
    lower["nodes"] = {{"abc", {{"name", "b.jpg"}, {"parent", "ROOT"}, {"isFolder", false}}},
                      {"f", {{"name", "Fotos"}, {"parent", "root"}, {"isFolder", true}, {"graphID", "F"}}}};
    rewrite(lower);
    const auto kept = OneDriveSnapshot::load(file);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->nodes.size(), 2);
    EXPECT_EQ(kept->nodes.value(QStringLiteral("abc")).parent, QStringLiteral("root"));
    EXPECT_EQ(kept->nodes.value(QStringLiteral("abc")).graphID, QStringLiteral("abc"));
    // A graphID already in the file wins over the key: "F" stays although the key is "f". Only
    // node abc, which had none, takes its key.
    EXPECT_EQ(kept->nodes.value(QStringLiteral("f")).graphID, QStringLiteral("F"));
}

// Runs load against a plain reference decoder over many texts, good and bad. load has to give the
// same snapshot, or the same refusal, as parsing the whole document first and decoding it
// afterwards.
TEST(OneDriveSnapshotTest, TheFileReadsAsItsParsedDocumentDecodes)
{
    // The plain way: the whole document parsed, then decoded.
    const auto fromDocument = [](const QByteArray& bytes) -> std::optional<OneDriveSnapshot> {
        // Syntax errors, missing members and wrong types all surface as exceptions here and count
        // as a refusal, just as load reports them with nullopt.
        try {
            const Json json = json::parse(bytes);
            json::requireObject(json);
            // The comparison is by whole-number value, so 1.0 passes as format 1, while 2 and the
            // string "1" do not.
            if (json::wholeNumber(json::required(json, "format")) != std::optional<qint64>(1))
                return std::nullopt;
            OneDriveSnapshot snapshot = OneDriveSnapshot::fromJson(json);
            // Keys are folded after decoding, since load returns folded keys too; without this
            // step "Root" and "Z" would make the two results differ.
            snapshot.normalizeKeys();
            return snapshot;
        } catch (...) {
            return std::nullopt;
        }
    };
    // The members without their braces, so that cases can put nodes before or after them. The part
    // "format":1, is 11 characters long, which is why header.substr(11) begins at driveID and lets
    // a case give another format or none.
    const std::string header = R"("format":1,"driveID":"b!D","deltaLink":"https://g/delta?t=1","rootID":"Root",)"
                               R"("skippedFolders":["Gesperrt"],"listedAt":1.5,"caughtUpAt":2)";
    const std::string file =
        R"({"name":"a.jpg","parent":"f","isFolder":false,"size":3,"quickXorHash":"h","graphID":"A"})";
    const std::string folder = R"({"name":"Fotos","parent":"root","isFolder":true})";
    // The flag states the outcome independently of both decoders. Without it, a mistake shared by
    // load and the reference would pass as agreement.
    struct Case {
        std::string text;
        bool loads;
    };
    // The pairs mark the borders. Size 9223372036854775807 is the largest qint64 and loads, one
    // more is refused; 5.0 loads, 1.5 does not. Null is fine for size, hash and graphID but not
    // for name. An empty nodes object loads, a missing one does not. Of repeated members the last
    // decides: 7 followed by a good node loads, a good node followed by 7 is refused.
    const std::vector<Case> cases = {
        {"{" + header + R"(,"nodes":{"a":)" + file + R"(,"f":)" + folder + "}}", true},
        // Nodes first, keys out of order and in capitals, members unknown
        // or nested, a node named twice (the last counts).
        {R"({"nodes":{"Z":)" + folder + R"(,"a":{"x":[1,{"name":5}],"name":"alt","parent":"Z","isFolder":false},)"
             + R"("a":)" + file + R"(,"f":)" + folder + "}," + header + R"(,"mehr":{"nodes":[{"a":1}]}})",
         true},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":false,"size":null,)"
             + R"("quickXorHash":null,"graphID":null}}})",
         true},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":false,"size":5.0},)"
             + R"("b":{"name":"b","parent":"r","isFolder":false,"size":9223372036854775807},)"
             + R"("c":{"name":"c","parent":"r","isFolder":false,"size":-1}}})",
         true},
        // What a later member replaces does not count.
        {"{" + header + R"(,"nodes":{"a":7,"a":)" + file + "}}", true},
        {"{" + header + R"(,"nodes":[1],"nodes":{"a":)" + file + "}}", true},
        {"{" + header + R"(,"nodes":{"a":)" + file + R"(},"nodes":{}})", true},
        {"{" + header + R"(,"nodes":{"a":{"name":5,"name":"a","parent":"r","isFolder":[true],"isFolder":true}}})",
         true},
        {R"({"format":1.0,)" + header.substr(11) + R"(,"nodes":{}})", true},
        // Refused.
        {"{" + header + R"(,"nodes":{"a":)" + file + R"(,"a":7}})", false},
        {"{" + header + R"(,"nodes":{"a":{"parent":"r","isFolder":false}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":null,"parent":"r","isFolder":false}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":{"name":"a"},"parent":"r","isFolder":false}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":1,"isFolder":false}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":"false"}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r"}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":false,"size":"3"}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":false,"size":1.5}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":false,"size":9223372036854775808}}})",
         false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":false,"size":true}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":false,"size":{}}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":false,"quickXorHash":5}}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":"a","parent":"r","isFolder":false,"graphID":[]}}})", false},
        {"{" + header + R"(,"nodes":{"a":[]}})", false},
        {"{" + header + R"(,"nodes":{"a":"x"}})", false},
        {"{" + header + R"(,"nodes":{"a":null}})", false},
        {"{" + header + R"(,"nodes":[]})", false},
        {"{" + header + R"(,"nodes":null})", false},
        {"{" + header + R"(,"nodes":{},"nodes":5})", false},
        {"{" + header + "}", false},
        {R"({"format":2,)" + header.substr(11) + R"(,"nodes":{}})", false},
        {R"({"format":"1",)" + header.substr(11) + R"(,"nodes":{}})", false},
        {"{" + header.substr(11) + R"(,"nodes":{}})", false},
        {R"({"format":1,"nodes":{}})", false},
        {"{" + header + R"(,"skippedFolders":[1],"nodes":{}})", false},
        {"{" + header + R"(,"listedAt":"gestern","nodes":{}})", false},
        {"{" + header + R"(,"nodes":{"a":{"name":")" + std::string("\xff") + R"(","parent":"r","isFolder":false}}})",
         false},
        {"{" + header + R"(,"nodes":{}} x)", false},
        {"{" + header + R"(,"nodes":{"a":)" + file, false},
        {"[{" + header + R"(,"nodes":{}}])", false},
        {"{}", false},
        {"", false},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("onedrive-bestand.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray bytes = QByteArray::fromStdString(c.text);
        {
            // The inner block ends the life of the QFile, so the bytes are on disk and the file is
            // closed before load reads it.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        const std::optional<OneDriveSnapshot> expected = fromDocument(bytes);
        // Checks the reference against the stated outcome first; the next line then holds load to
        // the reference, content included.
        EXPECT_EQ(expected.has_value(), c.loads);
        EXPECT_EQ(OneDriveSnapshot::load(path), expected);
    }
}

// Folders that never lead up to the root must neither trap the walk nor appear in the inventory,
// and the plausibility check has to count their files without going round in circles.
TEST(OneDriveSnapshotTest, CyclicParentsDropOutAtOnce)
{
    // A folder that is its own parent, two folders that hold each other,
    // and a healthy folder beside them.
    OneDriveSnapshot snapshot;
    snapshot.rootID = QStringLiteral("root");
    snapshot.nodes.insert(QStringLiteral("selbst"), node("Selbst", "selbst", true));
    snapshot.nodes.insert(QStringLiteral("a"), node("A", "b", true));
    snapshot.nodes.insert(QStringLiteral("b"), node("B", "a", true));
    snapshot.nodes.insert(QStringLiteral("gut"), node("Gut", "root", true));
    constexpr int files = 2000;
    for (int i = 0; i < files; ++i) {
        // Of each hundred files, one goes to selbst, one to a, one to b and 97 to gut. With 2000
        // files that makes 20, 20, 20 and 1940.
        const char* parent = i % 100 == 0 ? "selbst" : i % 100 == 1 ? "a" : i % 100 == 2 ? "b" : "gut";
        const QString key = QStringLiteral("n%1").arg(i);
        snapshot.nodes.insert(key, node("x", parent, false));
        // Names have to differ, otherwise the files of a folder would all meet on one path and the
        // count below would collapse.
        snapshot.nodes[key].name = key + QStringLiteral(".jpg");
    }
    const RemoteInventory inventory = snapshot.remoteInventory();
    // 2000 files less the 60 whose parents run in a cycle. Only those in gut can be traced to the
    // root.
    EXPECT_EQ(inventory.inventory.size(), 1940);
    EXPECT_TRUE(inventory.inventory.contains(snapshotPath("Gut/n3.jpg")));
    EXPECT_FALSE(inventory.inventory.contains(snapshotPath("A/n1.jpg")));
    EXPECT_TRUE(inventory.withoutHash.isEmpty());

    // 30 files fewer. A deleted folder of the cycle explains the files of
    // both its folders (40), the folder that holds itself only its own (20).
    OneDriveSnapshot after = snapshot;
    // Removes n3 to n32, all from the healthy folder, because remainders 0 to 2 are skipped. The
    // loop ends once 30 nodes are gone, so the cyclic folders keep their files.
    for (int i = 3; after.nodes.size() > snapshot.nodes.size() - 30; ++i)
        if (i % 100 > 2)
            after.nodes.remove(QStringLiteral("n%1").arg(i));
    // With a tolerance of 0 the deletions alone have to cover the loss. Amounts are compared, not
    // which files went: the 30 missing ones lay in gut, yet the 40 under the deleted cycle cover
    // them, while 20 do not.
    EXPECT_TRUE(snapshot.isPlausible(after, {QStringLiteral("a")}, 0));
    EXPECT_TRUE(snapshot.isPlausible(after, {QStringLiteral("b")}, 0));
    EXPECT_FALSE(snapshot.isPlausible(after, {QStringLiteral("selbst")}, 0));
    EXPECT_FALSE(snapshot.isPlausible(after, {}, 0));
}

// Builds the inventory of a big snapshot a second time by a simple loop and demands the same
// result, including which file wins when several share a path.
TEST(OneDriveSnapshotTest, LargeSnapshotGivesWhatOnePassInTheNodesOrderGives)
{
    // Enough files for the work to be shared out; folders below the root,
    // one of them cut off, files without hash or with a broken one, and
    // files that meet on one path (one of them in decomposed letters).
    OneDriveSnapshot snapshot;
    snapshot.rootID = QStringLiteral("root");
    // The helper takes a fixed name, so the folders go in as "x" and get their numbered names in
    // the next loop.
    for (int f = 0; f < 100; ++f)
        snapshot.nodes.insert(QStringLiteral("f%1").arg(f), node("x", "root", true));
    for (int f = 0; f < 100; ++f)
        snapshot.nodes[QStringLiteral("f%1").arg(f)].name = QStringLiteral("Ordner %1").arg(f);
    // Its parent has no node, so this folder and the 70 files put into it (each i divisible by
    // 1000) hang in the air and must be missing from the result.
    snapshot.nodes.insert(QStringLiteral("lost"), node("Verloren", "nirgends", true));
    constexpr int files = 70000;
    for (int i = 0; i < files; ++i) {
        const QByteArray parent = i % 1000 == 0 ? "lost" : "f" + QByteArray::number(i % 100);
        // The size differs for each file, so the fingerprint kept for a shared path reveals which
        // file it came from.
        OneDriveSnapshot::Node n = node("x", parent.constData(), false, 1000 + i);
        // Pairs in one folder: i and i + 100 share it.
        n.name = i % 5000 == 1 || i % 5000 == 101 ? QStringLiteral("gleich.jpg")
            : i % 5000 == 2                       ? QStringLiteral("Cafe\u0301.jpg")
            : i % 5000 == 102                     ? QStringLiteral("Caf\u00e9.jpg")
                                                  : QStringLiteral("b%1.jpg").arg(i);
        if (i % 97 == 0)
            n.quickXorHash.reset();
        else if (i % 89 == 0)
            n.quickXorHash = QStringLiteral("AAAA");
        // Two thirds of the files have no graphID, so for them the item ID has to fall back to the
        // node's key.
        if (i % 3 == 0)
            n.graphID = QStringLiteral("N%1").arg(i);
        snapshot.nodes.insert(QStringLiteral("n%1").arg(i), n);
    }

    RemoteInventory expected;
    // The reference: one pass in the container's own order, in which a later file overwrites an
    // earlier one on the same path.
    for (auto it = snapshot.nodes.cbegin(); it != snapshot.nodes.cend(); ++it) {
        if (it->isFolder || it->parent == QStringLiteral("lost"))
            continue;
        // The folders used here lie directly below the root, so folder name and file name already
        // make the whole path.
        const RelativePath path = *RelativePath::make(snapshot.nodes.value(it->parent).name + u'/' + it->name);
        // Skips the rest of the loop, so a file without hash gets no item ID and leaves an earlier
        // file on the same path untouched.
        if (!it->quickXorHash) {
            expected.withoutHash.append(path);
            continue;
        }
        // An unreadable hash gives no fingerprint. A fingerprint that an earlier file left on this
        // path has to go as well, since the item ID below now belongs to this file and the two
        // must not mix.
        if (const auto fingerprint = Fingerprint::fromQuickXorBase64(*it->size, *it->quickXorHash))
            expected.inventory.insert(path, *fingerprint);
        else
            expected.inventory.remove(path);
        expected.itemIDs.insert(path, it->graphID.value_or(it.key()));
    }
    // The expected list is gathered in node order, but lists compare by position, so it is brought
    // into the sorted order that remoteInventory delivers.
    std::sort(expected.withoutHash.begin(), expected.withoutHash.end());

    const RemoteInventory inventory = snapshot.remoteInventory();
    EXPECT_EQ(inventory, expected);
    // Keeps the comparison meaningful: two nearly empty inventories would be equal as well.
    EXPECT_GT(inventory.inventory.size(), 60000);
    // The letters of each path are those one pass keeps too.
    for (auto it = inventory.itemIDs.cbegin(); it != inventory.itemIDs.cend(); ++it)
        EXPECT_EQ(it.key().string(), expected.itemIDs.constFind(it.key()).key().string());
    for (auto it = inventory.inventory.cbegin(); it != inventory.inventory.cend(); ++it)
        EXPECT_EQ(it.key().string(), expected.inventory.constFind(it.key()).key().string());
}

// Applies delta entries to a small tree and follows them into the inventory: moving, renaming,
// deleting, and a root that does not belong to this drive.
TEST(OneDriveSnapshotTest, DeltaItemsChangeTheTree)
{
    OneDriveSnapshot snapshot;
    snapshot.rootID = QStringLiteral("root");
    snapshot.nodes.insert(QStringLiteral("f"), node("Fotos", "root", true));
    snapshot.nodes.insert(QStringLiteral("g"), node("2024", "f", true));
    snapshot.nodes.insert(QStringLiteral("a"), node("a.jpg", "g", false));
    snapshot.nodes.insert(QStringLiteral("b"), node("b.jpg", "root", false));
    // This file has a hash but no size, and d.jpg has a size but an unreadable hash. The first is
    // listed as without hash; the second keeps its item ID but gets no fingerprint. That leaves
    // a.jpg and b.jpg as the two inventory entries.
    snapshot.nodes.insert(QStringLiteral("c"), node("c.jpg", "root", false, std::nullopt));
    snapshot.nodes.insert(QStringLiteral("d"), node("d.jpg", "root", false, 1, QStringLiteral("AAAA")));
    RemoteInventory before = snapshot.remoteInventory();
    EXPECT_EQ(before.inventory.keys().size(), 2);
    EXPECT_EQ(before.withoutHash, QList<RelativePath>{snapshotPath("c.jpg")});
    EXPECT_EQ(before.itemIDs.value(snapshotPath("d.jpg")), QStringLiteral("d"));
    EXPECT_FALSE(before.inventory.contains(snapshotPath("d.jpg")));

    // Identifiers match regardless of case: "A" with parent "F" changes node a, which goes from
    // Fotos/2024/a.jpg to Fotos/a2.jpg. The root entry passes because "ROOT" is the known root. Of
    // the four entries, three count as changes.
    EXPECT_EQ(snapshot.apply({deltaItem("ROOT", "root", std::nullopt, false, false, true),
                              deltaItem("A", "a2.jpg", "F", true), deltaItem("x", std::nullopt, "root", true),
                              deltaItem("B", "b.jpg", std::nullopt, true)}),
              3);
    const RemoteInventory moved = snapshot.remoteInventory();
    // Moved and renamed; delivered without hash it is listed as such.
    EXPECT_TRUE(moved.withoutHash.contains(snapshotPath("Fotos/a2.jpg")));
    EXPECT_FALSE(moved.itemIDs.contains(snapshotPath("b.jpg")));

    // Deleting a folder takes out just its own node, hence the count of 1. Its file stays in
    // nodes, but with no way up to the root it drops out of the inventory.
    EXPECT_EQ(snapshot.apply({deltaItem("F", "Fotos", "root", false, true)}), 1);
    EXPECT_TRUE(snapshot.nodes.contains(QStringLiteral("a")));
    EXPECT_FALSE(snapshot.remoteInventory().withoutHash.contains(snapshotPath("Fotos/a2.jpg")));

    // A root with another identifier means that the entries describe a different tree, so apply
    // throws instead of mixing them in. In a refresh this leads to a full listing, as the case "a
    // second root" below shows.
    const auto error = failure<OneDriveError>(
        [&] { snapshot.apply({deltaItem("other-root", "root", std::nullopt, false, false, true)}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, OneDriveError::invalidResponse());
}

// Pins the limit exactly: the loss may be as large as the files under deleted folders plus the
// tolerance, and no larger.
TEST(OneDriveSnapshotTest, ShrinkingIsPlausibleOnlyWithinDeletionsAndTolerance)
{
    OneDriveSnapshot before;
    before.rootID = QStringLiteral("root");
    before.nodes.insert(QStringLiteral("weg"), node("Weg", "root", true));
    for (int i = 0; i < 1000; ++i) {
        const QString key = QStringLiteral("n%1").arg(i);
        // n0 to n39 lie in weg, the other 960 directly below the root.
        before.nodes.insert(key, node("x", i < 40 ? "weg" : "root", false));
        before.nodes[key].name = key;
    }
    // Keeps the first files and removes the rest from the end. With counts above 40 the losses
    // come from the root alone, and weg keeps its files.
    const auto after = [&](int files) {
        OneDriveSnapshot shrunk = before;
        for (int i = files; i < 1000; ++i)
            shrunk.nodes.remove(QStringLiteral("n%1").arg(i));
        return shrunk;
    };
    // The deletion covers 40 and the tolerance 25, together 65. Going down to 936 loses 64 and
    // passes, 934 loses 66 and fails. Without the deletion, 64 stands against 25 and fails too.
    EXPECT_TRUE(before.isPlausible(after(936), {QStringLiteral("weg")}, 25));
    EXPECT_FALSE(before.isPlausible(after(934), {QStringLiteral("weg")}, 25));
    EXPECT_FALSE(before.isPlausible(after(936), {}, 25));
}

// Makes random changes on the fake drive, catches up from the old snapshot and compares the
// outcome with a new walk of the same drive.
TEST_F(DriveRefreshTest, ACaughtUpDriveEqualsAFreshWalk)
{
    // Small pages spread the changes over several answers, and repeated entries must not alter the
    // result.
    graph.setDeltaPageSize(3);
    graph.setRepeatDeltaItems(true);
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        // A fixed seed gives the same sequence on each run, so a failure can be repeated from the
        // seed shown in the trace.
        std::mt19937 random(seed);
        // The first entry stands for the drive's root. Picks that need a real folder therefore
        // start at index 1.
        std::vector<std::string> folders{""};
        const auto anyFolder = [&] { return folders[random() % folders.size()]; };
        const auto join = [](const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; };
        for (int i = 0; i < 12; ++i) {
            const std::string folder = join(anyFolder(), "S" + std::to_string(seed) + "-" + std::to_string(i));
            graph.addFolder(folder);
            folders.push_back(folder);
        }
        for (int i = 0; i < 30; ++i)
            graph.addFile(join(anyFolder(), "f" + std::to_string(i) + ".jpg"), std::to_string(random()));
        // Taken before the changes, so what follows can reach the snapshot only through the delta
        // feed.
        OneDriveSnapshot snapshot = listed();

        for (int change = 0; change < 10; ++change) {
            // Read anew for each change, because earlier rounds may have moved or removed files.
            const auto files = graph.files();
            auto file = files.begin();
            std::advance(file, random() % files.size());
            switch (random() % 5) {
            case 0:
                graph.addFile(join(anyFolder(), "neu" + std::to_string(change) + ".jpg"), "neu");
                break;
            case 1:
                graph.move(file->first, anyFolder(), "umbenannt" + std::to_string(change) + ".jpg");
                break;
            case 2:
                graph.remove(file->first);
                break;
            case 3: {
                // A folder with its content moves below another (never below itself).
                const std::string folder = folders[1 + random() % (folders.size() - 1)];
                const std::string target = folders[0];
                // The list keeps the paths from the start, so a folder may have been moved or
                // deleted in the meantime; then this round changes nothing. The target is the
                // root, so the folder cannot land inside itself.
                if (graph.item(folder))
                    graph.move(folder, target, "verschoben" + std::to_string(change));
                break;
            }
            default: {
                const std::string folder = folders[1 + random() % (folders.size() - 1)];
                if (graph.item(folder))
                    graph.remove(folder);
                break;
            }
            }
        }
        const DriveRefresh caught = client().whole(snapshot, refreshNow.addSecs(3600), {});
        // Without this check a silent fall back to a full listing would pass, as two walks of the
        // same drive agree anyway.
        EXPECT_FALSE(caught.source.isListed());
        const RemoteInventory fresh = client().inventory(QString(), 8, {});
        EXPECT_EQ(caught.inventory.inventory, fresh.inventory);
        EXPECT_EQ(caught.inventory.itemIDs, fresh.itemIDs);
        EXPECT_EQ(caught.inventory.withoutHash, fresh.withoutHash);
        ASSERT_TRUE(caught.snapshot);
        // A catch-up moves caughtUpAt forward but leaves listedAt at the last full walk.
        EXPECT_EQ(caught.snapshot->caughtUpAt, refreshNow.addSecs(3600));
        EXPECT_EQ(caught.snapshot->listedAt, refreshNow);
        // The next seed uses names such as f0.jpg again, so this round's files are removed before
        // it starts.
        for (const auto& [path, content] : graph.files())
            graph.remove(path);
        for (const std::string& folder : folders)
            if (!folder.empty())
                graph.remove(folder);
    }
}

// Each case spoils one thing about an otherwise good catch-up and expects a complete, correct
// listing instead of an error or a stale picture.
TEST_F(DriveRefreshTest, UntrustworthyCatchUpsTurnIntoAFullListing)
{
    for (int i = 0; i < 40; ++i)
        graph.addFile("Fotos/" + std::to_string(i) + ".jpg", std::to_string(i));
    const OneDriveSnapshot snapshot = listed();
    const std::string fotos = graph.item("Fotos")->id;
    // Added after the snapshot, which knows only 40 files. The 41 expected in each case therefore
    // cannot come from the remembered state alone.
    graph.addFile("neu.jpg", "neu");

    // remembered supplies the snapshot to start from, at the current time of the call. An empty
    // intercept lets the fake server answer as usual.
    struct Case {
        const char* name;
        std::function<OneDriveSnapshot()> remembered;
        std::function<std::optional<FakeGraph::Answer>(const FakeGraph::Request&)> intercept;
        QDateTime at;
    };
    // Replaces the catch-up's pages with a fixed body. Requests with token=latest pass through,
    // since the listing that follows needs one for its new starting link; blocking them would
    // leave it without a snapshot. The body is captured by value because the returned function
    // outlives this call.
    const auto deltaAnswer = [](std::string body) {
        return [body](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
            if (request.target.find("/root/delta?token=") != std::string::npos
                && request.target.find("latest") == std::string::npos)
                return FakeGraph::Answer::json(200, body);
            return std::nullopt;
        };
    };
    // A proper link to the same server and drive, so the cases using it are turned down for their
    // entries and not for the link.
    const std::string deltaLink =
        "\"@odata.deltaLink\":\"" + graph.graphOrigin() + "/v1.0/drives/b%21Drive-1/root/delta?token=1\"";
    // Age counts to the second: 604800 s are seven days and already too old, and one second before
    // the listing is refused as well. In the last case Fotos moves below a parent that does not
    // exist, so its 40 files vanish without a deletion to explain them.
    const std::vector<Case> cases{
        {"format 2",
         [&] {
             OneDriveSnapshot s = snapshot;
             s.format = 2;
             return s;
         },
         {},
         refreshNow},
        {"seven days old", [&] { return snapshot; }, {}, refreshNow.addSecs(604800)},
        {"listed in the future", [&] { return snapshot; }, {}, refreshNow.addSecs(-1)},
        {"another drive",
         [&] {
             OneDriveSnapshot s = snapshot;
             s.driveID = QStringLiteral("b!Anders");
             return s;
         },
         {},
         refreshNow},
        {"foreign delta link",
         [&] {
             OneDriveSnapshot s = snapshot;
             s.deltaLink = QStringLiteral("https://evil.example/v1.0/delta");
             return s;
         },
         {},
         refreshNow},
        {"resync demanded", [&] { return snapshot; },
         [](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
             // The 410 goes only to the catch-up request; the later listing can still fetch its
             // starting link.
             if (request.target.find("/root/delta?token=") != std::string::npos
                 && request.target.find("latest") == std::string::npos)
                 return FakeGraph::Answer::error(410, "resyncRequired");
             return std::nullopt;
         },
         refreshNow},
        {"last page without links", [&] { return snapshot; }, deltaAnswer(R"({"value":[]})"), refreshNow},
        {"a second root", [&] { return snapshot; },
         deltaAnswer(R"({"value":[{"id":"Anderer-Root","name":"root","folder":{},"root":{}}],)" + deltaLink + "}"),
         refreshNow},
        {"unexplained shrinkage", [&] { return snapshot; },
         deltaAnswer(R"({"value":[{"id":")" + fotos
                     + R"(","name":"Fotos","folder":{},"parentReference":{"id":"niemand"}}],)" + deltaLink + "}"),
         refreshNow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, even when empty, so that the answer of the case before does not
        // linger.
        graph.setIntercept(c.intercept);
        const DriveRefresh refreshed = client().whole(c.remembered(), c.at, {});
        EXPECT_TRUE(refreshed.source.isListed());
        EXPECT_EQ(refreshed.inventory.inventory.size(), 41);
        ASSERT_TRUE(refreshed.snapshot);
        EXPECT_EQ(refreshed.snapshot->listedAt, c.at);
    }
    // The counterpart: with the normal feed back and an age one hour short of seven days, the same
    // snapshot is caught up. The one change is neu.jpg, and the reported time is the snapshot's,
    // not that of the call.
    graph.setIntercept({});
    const DriveRefresh caught = client().whole(snapshot, refreshNow.addSecs(6 * 86400 + 23 * 3600), {});
    EXPECT_EQ(caught.source, DriveRefreshSource::caughtUp(refreshNow, 1));
}

// A failed sign-in is the exception to falling back: a listing would need the same tokens, so the
// error goes straight to the caller.
TEST_F(DriveRefreshTest, AnExpiredSignInEndsTheRefreshWithoutListing)
{
    graph.addFile("a.jpg", "a");
    const OneDriveSnapshot snapshot = listed();
    tokens->set(QStringLiteral("abgelaufen"), QStringLiteral("auch-abgelaufen"));
    // Drops the requests of the first listing, so that the count below covers the refresh alone.
    graph.clearLog();
    const auto error = failure<OneDriveError>([&] { client().whole(snapshot, refreshNow, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, OneDriveError::unauthorized());
    // A listing tried after the refusal would push the count beyond two.
    EXPECT_EQ(graph.requests().size(), 2u);
}

// Progress is reported once before the first page and again after each one, with a running total
// of entries.
TEST_F(DriveRefreshTest, ACatchUpReportsEachPage)
{
    graph.addFile("a.jpg", "a");
    const OneDriveSnapshot snapshot = listed();
    graph.setDeltaPageSize(2);
    for (int i = 0; i < 5; ++i)
        graph.addFile("n" + std::to_string(i) + ".jpg", "n");
    std::vector<DriveRefreshProgress> reports;
    const DriveRefresh caught =
        client().whole(snapshot, refreshNow, [&](const DriveRefreshProgress& p) { reports.push_back(p); });
    using C = DriveRefreshProgress::CatchingUp;
    // Five new files in pages of two arrive as 2, 2 and 1, which gives the totals 0, 2, 4 and 5.
    EXPECT_EQ(reports,
              (std::vector<DriveRefreshProgress>{
                  {C{refreshNow, 0}}, {C{refreshNow, 2}}, {C{refreshNow, 4}}, {C{refreshNow, 5}}}));
    EXPECT_EQ(caught.source, DriveRefreshSource::caughtUp(refreshNow, 5));
    EXPECT_EQ(caught.inventory.inventory.size(), 6);
}

// If just the request for the starting link fails, the walk is still good for this time. A
// snapshot without a link could not be caught up later, so none is handed out.
TEST_F(DriveRefreshTest, AListingWithoutAStartingLinkKeepsItsInventoryButNoSnapshot)
{
    graph.addFile("a.jpg", "a");
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        // Only this request gets the 503; the rest of the listing runs undisturbed.
        if (request.target.find("token=latest") != std::string::npos)
            return FakeGraph::Answer::error(503, "serviceNotAvailable");
        return std::nullopt;
    });
    std::vector<DriveRefreshProgress> reports;
    const DriveRefresh refreshed =
        client().whole(std::nullopt, refreshNow, [&](const DriveRefreshProgress& p) { reports.push_back(p); });
    EXPECT_TRUE(refreshed.source.isListed());
    EXPECT_FALSE(refreshed.snapshot);
    EXPECT_EQ(refreshed.inventory.inventory.size(), 1);
    // back() on an empty vector is undefined, so the test has to stop here if no report came.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), DriveRefreshProgress{DriveRefreshProgress::ListingFiles{1}});
}

} // namespace kelvast
