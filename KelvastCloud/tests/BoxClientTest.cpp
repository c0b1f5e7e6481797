// The Box client against a fake Box on 127.0.0.1, through the real
// transport, the real retrying client (waits recorded) and tokens the test
// controls: account, listing, the folder walk, links, names, and both upload
// modes with their conflicts, verification, cancellation and retries.

#include "KelvastCloud/BoxClient.h"
#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/DecodeReply.h"
#include "KelvastCloud/PercentEncoding.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "KelvastCloud/tests/support/FakeBox.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "testsupport/TestHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace kelvast {

namespace detail_BoxClientTest {

using test::FakeBox;
using test::fingerprintOf;
using Millis = std::chrono::milliseconds;

/// Bytes that differ from position to position.
std::string boxBytes(std::size_t size, char seed = 'a')
{
    // The factor 7 alone would repeat every 26 bytes; adding i / 251 shifts the pattern after each
    // 251 bytes, so swapped or repeated parts show up. With seed 'a' the content starts a, h, o,
    // v, c. Two different seeds less than 26 apart give different bytes at every position, which
    // the tests use to make an edited file of the same length.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char(seed + (i * 7 + i / 251) % 26);
    return bytes;
}

// Runs `f` and returns a copy of the `Error` it throws, or nullopt when it finishes. Comparing the
// result with an expected error therefore also fails when nothing was thrown. An exception of
// another type is not caught here and fails the test by itself.
template <typename Error, typename F> std::optional<Error> boxFailure(F&& f)
{
    try {
        f();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// Each test gets its own fake server, session, tokens and temporary folder. The clients made by
// client() share these members, so counters, recorded waits and the request log add up over a test
// until it clears them.
class BoxClientTest : public ::testing::Test {
protected:
    // Builds a new client around the shared session and tokens. `limit` decides which upload mode
    // a given size takes, so a few bytes are enough to reach the session mode.
    BoxClient client(qint64 limit = BoxClient::chunkedUploadLimit)
    {
        auto http = std::make_shared<RetryingHTTPClient>(std::make_shared<URLSessionHTTPClient>(session),
                                                         RetryPolicy::standard(), sleeps.sleep());
        // The waits between commit attempts are recorded in `commitWaits` instead of being slept,
        // apart from the retry waits that go to `sleeps`. The lambda holds `this`, so a client
        // must not outlive the fixture.
        return BoxClient(tokens, http, box.apiURL(), box.uploadURL(), FakeBox::webURL(), limit,
                         [this](Millis duration, std::stop_token) { commitWaits.push_back(duration); });
    }

    /// Writes a local file and gives its path.
    QString local(const std::string& content, const QString& name = QStringLiteral("datei.bin"))
    {
        // Writing under a name already used replaces the earlier file. upload() relies on the
        // default name, so each of its calls overwrites the local file of the call before.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testing::writeFile(path, QByteArray::fromStdString(content)));
        return path;
    }

    // Writes `content` and passes the fingerprint of the same bytes, so the local file matches its
    // plan. Tests that need a mismatch call uploadFile() directly.
    CloudUploadReceipt upload(const BoxClient& box, const std::string& content, const QString& remote,
                              std::vector<qint64>* progress = nullptr, std::function<bool()> isCancelled = {})
    {
        return box.uploadFile(local(content), remote, fingerprintOf(content),
                              [progress](qint64 bytes) {
                                  if (progress)
                                      progress->push_back(bytes);
                              },
                              std::move(isCancelled), {});
    }

    // Declared first: the server outlives the session's connections.
    FakeBox box;
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
    test::RecordedSleeps sleeps;
    std::shared_ptr<test::ScriptedTokens> tokens = std::make_shared<test::ScriptedTokens>();
    std::vector<Millis> commitWaits;
    QTemporaryDir dir;
};

} // namespace detail_BoxClientTest

using namespace detail_BoxClientTest;

TEST(BoxReply, DecodesSuccessfulRepliesAndTurnsEverythingElseIntoServiceErrors)
{
    HTTPResponse ok;
    ok.status = 201;
    // The unknown field `extra` is ignored, absent fields stay nullopt and the hash keeps its
    // upper case; bringing it to lower case is left to the listing.
    EXPECT_EQ(decodeReply<BoxClient::Item>(R"({"type":"file","id":"7","sha1":"AB","extra":1})", ok),
              (BoxClient::Item{"file", "7", std::nullopt, std::nullopt, QStringLiteral("AB")}));
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        CloudServiceError error;
    };
    // A success status with an unusable body is an invalid response. An error status keeps its
    // number, with code and message when the body supplies them and without them when it is empty.
    const QList<Row> rows{
        {"not JSON", 200, "nicht json", CloudServiceError::invalidResponse()},
        {"missing id", 200, R"({"type":"file"})", CloudServiceError::invalidResponse()},
        {"size of the wrong type", 200, R"({"type":"file","id":"1","size":"12"})",
         CloudServiceError::invalidResponse()},
        {"Box error", 404, R"({"type":"error","status":404,"code":"not_found","message":"Weg"})",
         CloudServiceError::requestFailed(404, QStringLiteral("not_found"), QStringLiteral("Weg"))},
        {"error without body", 500, "", CloudServiceError::requestFailed(500)},
    };
    for (const Row& row : rows) {
        HTTPResponse response;
        response.status = row.status;
        EXPECT_EQ(boxFailure<CloudServiceError>([&] { decodeReply<BoxClient::Item>(row.body, response); }), row.error)
            << row.name;
    }
}

TEST(BoxNames, PercentEncodingKeepsOnlyTheUnreservedCharacters)
{
    EXPECT_EQ(percentEncoded(QStringLiteral("AZaz09-._~")), "AZaz09-._~");
    // Encoding works on the UTF-8 bytes, so "ä" becomes the two escapes %C3%A4. A space becomes
    // %20 rather than a plus sign, and the percent sign is escaped too.
    EXPECT_EQ(percentEncoded(QStringLiteral("m/1+2 =&?%ä")), "m%2F1%2B2%20%3D%26%3F%25%C3%A4");
    EXPECT_EQ(percentEncoded(QString()), "");
}

TEST(BoxNames, NameProblemsAndHexBytes)
{
    // Nothing checked here needs an answer from a server, so the client gets fixed loopback
    // addresses and no fake Box is started.
    const BoxClient box(std::make_shared<test::ScriptedTokens>(), test::ownClient(), "http://127.0.0.1:1/2.0",
                        "http://127.0.0.1:1/api/2.0", "https://app.box.com");
    struct Row {
        QStringList segments;
        std::optional<QString> problem;
    };
    // The row with " a" and "b\c" shows the order: the leading space comes first in the path, yet
    // the backslash in the second segment is what gets reported. The row with 256 characters is
    // over the permitted length.
    const QList<Row> rows{
        {{QStringLiteral("2024"), QStringLiteral("a.jpg")}, std::nullopt},
        {{QStringLiteral(" a.jpg")},
         QStringLiteral("„ a.jpg“ beginnt oder endet mit einem Leerzeichen, das erlaubt Box nicht.")},
        {{QStringLiteral("2024"), QStringLiteral("a.jpg ")},
         QStringLiteral("„a.jpg “ beginnt oder endet mit einem Leerzeichen, das erlaubt Box nicht.")},
        // The shared checks run over every segment first.
        {{QString(), QStringLiteral(" a")}, QStringLiteral("Ein leerer Name ist in Box nicht erlaubt.")},
        {{QStringLiteral(" a"), QStringLiteral("b\\c")},
         QStringLiteral("„b\\c“ enthält einen Schrägstrich, das erlaubt Box nicht.")},
        {{QString(256, u'x')}, QStringLiteral("„") + QString(256, u'x') + QStringLiteral("“ ist für Box zu lang.")},
        {{QStringLiteral("a b")}, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(box.nameProblem(row.segments), row.problem) << row.segments.join(u'|').toStdString();
    EXPECT_EQ(box.provider(), CloudProvider::box);
    EXPECT_EQ(box.placeName(), "Box");
    // The default limit is 20 * 1024 * 1024 bytes.
    EXPECT_EQ(box.chunkedLimit(), 20971520);

    // The expected value needs its explicit length 3 because its first byte is zero and would
    // otherwise end the string.
    EXPECT_EQ(BoxClient::hexBytes(QStringLiteral("00ff10")), QByteArray("\x00\xff\x10", 3));
    // Half a pair at the end is dropped: "abc" gives only the byte ab.
    EXPECT_EQ(BoxClient::hexBytes(QStringLiteral("abc")), QByteArray("\xab", 1));
    // Characters that are not hex digits contribute nothing, and both letter cases are read:
    // "zz0AFf" gives 0a and ff.
    EXPECT_EQ(BoxClient::hexBytes(QStringLiteral("zz0AFf")), QByteArray("\x0a\xff", 2));
    EXPECT_EQ(BoxClient::hexBytes(QString()), QByteArray());
}

TEST_F(BoxClientTest, AccountNamesTheUserAndTheLogin)
{
    EXPECT_EQ(client().accountInfo({}),
              (CloudAccountInfo{QStringLiteral("Mara Lind"), QStringLiteral("mara@example.com")}));
    // An account without a name still has its login; the display name stays empty instead of being
    // filled from it.
    box.setAccount("", "nur@login.example");
    EXPECT_EQ(client().accountInfo({}), (CloudAccountInfo{QString(), QStringLiteral("nur@login.example")}));
    const auto me = box.requests("GET", "/2.0/users/me");
    ASSERT_EQ(me.size(), 2u);
    EXPECT_EQ(me[0].target, "/2.0/users/me?fields=name,login");
    EXPECT_EQ(me[0].header("Authorization"), "Bearer token-1");
}

TEST_F(BoxClientTest, ListingWalksEveryFolderOverAllPagesAndLeavesOutWhatIsNoFile)
{
    // With two entries per page, the folders below have to be read over several pages, so an entry
    // lost at a page border would be missing from the result.
    box.setPageSize(2);
    const std::string backup = box.addFolder("0", "Sicherung");
    box.addFile(backup, "a.jpg", "aaa");
    const std::string year = box.addFolder(backup, "2024");
    box.addFile(year, "b.jpg", "bbbb");
    box.addFile(year, "c.jpg", "ccccc");
    const std::string deeper = box.addFolder(year, "Tag 1");
    box.addFile(deeper, "d.jpg", "dd");
    FakeBox::Node upper = FakeBox::Node::of("file", "e.jpg", backup, "eeeeee");
    upper.reportedSha1 = FakeBox::sha1Hex("eeeeee");
    // Box may report the hash in upper case. The expected entry for e.jpg below holds the plain
    // sha1Hex() value, so the listing has to normalise the case before later comparisons can work.
    std::transform(upper.reportedSha1->begin(), upper.reportedSha1->end(), upper.reportedSha1->begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    box.addNode(upper);
    FakeBox::Node bare = FakeBox::Node::of("file", "f.jpg", backup, "f");
    // A file without size and hash is still listed, with size 0 and no hash, so that its name
    // counts as present.
    bare.withoutSize = true;
    bare.withoutSha1 = true;
    const std::string bareID = box.addNode(bare);
    FakeBox::Node nameless = FakeBox::Node::of("file", "", backup, "x");
    // The entry without a name, the web link and the file named ".." after it must all be left
    // out: they give no file with a usable relative path. The file in the root folder lies outside
    // the listed folder.
    nameless.withoutName = true;
    box.addNode(nameless);
    box.addNode(FakeBox::Node::of("web_link", "Verweis", backup));
    box.addFile(backup, "..", "fremd");
    box.addFile("0", "daneben.jpg", "nicht darunter");

    // Three files directly in the folder, two in "2024" and one in "Tag 1" make the running counts
    // 3, 5 and 6.
    std::vector<qint64> progress;
    const CloudListing listing =
        client().listing(QStringLiteral("/Sicherung/"), [&](qint64 n) { progress.push_back(n); }, {});
    QHash<RelativePath, CloudRemoteFile> expected;
    // Keys are relative to the listed folder, so "Sicherung" does not appear in them. The id is
    // looked up in the fake by the last path segment within `folder`.
    const auto file = [&](const std::string& folder, const char* path, const std::string& content) {
        const QString text = QString::fromUtf8(path);
        expected.insert(
            *RelativePath::make(text),
            CloudRemoteFile(qint64(content.size()), QString::fromStdString(FakeBox::sha1Hex(content)),
                            QString::fromStdString(box.child(folder, text.section(u'/', -1).toStdString())->id)));
    };
    file(backup, "a.jpg", "aaa");
    file(backup, "e.jpg", "eeeeee");
    file(year, "2024/b.jpg", "bbbb");
    file(year, "2024/c.jpg", "ccccc");
    file(deeper, "2024/Tag 1/d.jpg", "dd");
    expected.insert(*RelativePath::make(QStringLiteral("f.jpg")),
                    CloudRemoteFile(0, std::nullopt, QString::fromStdString(bareID)));
    EXPECT_EQ(listing.files, expected);
    EXPECT_TRUE(listing.skippedFolders.isEmpty());
    // One call per folder listed, with the running count.
    EXPECT_EQ(progress, (std::vector<qint64>{3, 5, 6}));
    // Every folder was read over all its pages, markers encoded (the fake checks them).
    EXPECT_EQ(box.requests("GET", "/2.0/folders/" + backup + "/items").size(), 4u);
    // Three entries at two per page take two requests, just as the seven entries of the backup
    // folder take four.
    EXPECT_EQ(box.requests("GET", "/2.0/folders/" + year + "/items").size(), 2u);
    // Both searches must give the same position, so the query has to begin with exactly these
    // parameters in this order; a marker for a later page can only follow them.
    for (const auto& request : box.requests("GET", "/items"))
        EXPECT_EQ(request.target.find("?fields=id,type,name,size,sha1&limit=1000&usemarker=true"),
                  request.target.find('?'));
}

TEST_F(BoxClientTest, RefusedFoldersAreSkippedWholeAndAMissingFolderListsNothing)
{
    // One entry per page lets a folder fail after part of it has been read.
    box.setPageSize(1);
    const std::string backup = box.addFolder("0", "Sicherung");
    box.addFile(backup, "a.jpg", "aaa");
    const std::string gone = box.addFolder(backup, "weg");
    box.addFile(gone, "1.jpg", "1");
    box.addFile(gone, "2.jpg", "2");
    const std::string closed = box.addFolder(backup, "zu");
    box.addFile(closed, "3.jpg", "3");
    // "weg" delivers its first page with 1.jpg and then answers 404. That file must not appear in
    // the result, because a half-read folder would otherwise pass for a complete one.
    box.failFolder(gone, 1, 404);
    box.failFolder(closed, 0, 403);

    CloudListing listing = client().listing(QStringLiteral("Sicherung"), {}, {});
    EXPECT_EQ(listing.files.keys(), QList<RelativePath>({*RelativePath::make(QStringLiteral("a.jpg"))}));
    // Sorted because the test makes no demand on the order in which folders are skipped.
    QStringList skipped = listing.skippedFolders;
    skipped.sort();
    EXPECT_EQ(skipped, QStringList({QStringLiteral("weg"), QStringLiteral("zu")}));

    // The listed folder itself refused: no files, the empty prefix skipped.
    box.failFolder(backup, 0, 403);
    // The counter is shared by the next two listings and must still be 0 after both.
    int calls = 0;
    listing = client().listing(QStringLiteral("Sicherung"), [&](qint64) { ++calls; }, {});
    EXPECT_TRUE(listing.files.isEmpty());
    EXPECT_EQ(listing.skippedFolders, QStringList({QString()}));
    EXPECT_EQ(calls, 0);

    // A folder that is not there is an empty listing without a progress call.
    listing = client().listing(QStringLiteral("Gibt es nicht/tiefer"), [&](qint64) { ++calls; }, {});
    EXPECT_EQ(listing, CloudListing{});
    EXPECT_EQ(calls, 0);

    // Another failure ends the listing.
    box.failFolder(closed, 0, 500);
    // Replaces the 403 set above: the backup folder now fails only after 99 pages, which this walk
    // does not reach. The walk can therefore get as far as "zu" and its status 500.
    box.failFolder(backup, 99, 404);
    // value_or keeps the expression valid when nothing is thrown, so the check then fails instead
    // of reading an empty optional.
    EXPECT_EQ(boxFailure<CloudServiceError>([&] { client().listing(QStringLiteral("Sicherung"), {}, {}); })
                  .value_or(CloudServiceError::invalidResponse())
                  .status(),
              500);
    EXPECT_EQ(boxFailure<CloudServiceError>([&] { client().listing(QStringLiteral("a/../b"), {}, {}); }),
              CloudServiceError::unsafePath(QStringLiteral("a/../b")));
}

TEST_F(BoxClientTest, TheFolderWalkTakesTheFirstFolderOfTheNameAndReusesAConflictingFolder)
{
    // This local client hides the fixture's member of the same name, so the fake server is reached
    // through `this->box` from here on.
    const BoxClient box = client();
    // An empty path is the root folder, whose id "0" is known without asking Box.
    EXPECT_EQ(box.folderID({}, true, {}), QStringLiteral("0"));
    EXPECT_TRUE(this->box.requests().empty());

    // Two folders of the same name are set up; the one added first must win.
    const std::string first = this->box.addFolder("0", "Fotos");
    this->box.addFolder("0", "Fotos");
    this->box.addFile("0", "Datei", "x");
    EXPECT_EQ(box.folderID({QStringLiteral("Fotos")}, false, {}), QString::fromStdString(first));
    // A file of the name is no folder; the walk without creating finds nothing.
    EXPECT_EQ(box.folderID({QStringLiteral("Datei")}, false, {}), std::nullopt);
    EXPECT_TRUE(this->box.requests("POST", "/2.0/folders").empty());

    // Canonically equivalent names match.
    const std::string accented = this->box.addFolder("0", "Cafe\xcc\x81");
    EXPECT_EQ(box.folderID({QStringLiteral("Café")}, false, {}), QString::fromStdString(accented));

    // "fotos" differs only in case: created, answered 409 with the folder, which is used.
    for (const bool single : {false, true}) {
        // The fake can put the conflicting entry into its 409 answer as a list or as a single
        // object; the walk has to read both forms.
        this->box.setSingleConflictObject(single);
        this->box.clearLog();
        const std::optional<QString> id = box.folderID({QStringLiteral("fotos"), QStringLiteral("2024")}, true, {});
        ASSERT_TRUE(id) << single;
        const auto created = this->box.requests("POST", "/2.0/folders");
        // In the first round "fotos" is refused with 409 and "2024" is created inside the existing
        // folder, which makes two requests. In the second round "2024" is already there, so only
        // the refused request for "fotos" remains.
        ASSERT_EQ(created.size(), single ? 1u : 2u) << single;
        EXPECT_EQ(nlohmann::json::parse(created[0].body),
                  (nlohmann::json{{"name", "fotos"}, {"parent", {{"id", "0"}}}}));
        // The new folder's parent is the existing "Fotos", which proves that the walk went on
        // inside the folder named in the conflict.
        EXPECT_EQ(this->box.node(id->toStdString())->parent, first);
    }

    // A 409 whose first conflict is a file fails.
    const auto error = boxFailure<CloudServiceError>([&] { box.folderID({QStringLiteral("datei")}, true, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CloudServiceError::Kind::requestFailed);
    EXPECT_EQ(error->status(), 409);
    EXPECT_EQ(error->code(), QStringLiteral("item_name_in_use"));

    // ensureFolder makes every level.
    box.ensureFolder(QStringLiteral("Neu/Tief/"), {});
    const std::optional<FakeBox::Node> made = this->box.child("0", "Neu");
    ASSERT_TRUE(made);
    EXPECT_TRUE(this->box.child(made->id, "Tief"));
}

TEST_F(BoxClientTest, LinksOpenTheFolderInTheWebApplication)
{
    const BoxClient box = client();
    const std::string folder = this->box.addFolder("0", "Sicherung");
    // An empty path links to the root folder, id 0; in the next check the leading slash makes no
    // difference.
    EXPECT_EQ(box.link(QString(), {}), QUrl(QStringLiteral("https://app.box.example/folder/0")));
    EXPECT_EQ(box.link(QStringLiteral("/Sicherung"), {}),
              QUrl(QStringLiteral("https://app.box.example/folder/") + QString::fromStdString(folder)));
    EXPECT_EQ(box.link(QStringLiteral("Fehlt"), {}), std::nullopt);
    EXPECT_EQ(boxFailure<CloudServiceError>([&] { box.link(QStringLiteral("./x"), {}); }),
              CloudServiceError::unsafePath(QStringLiteral("./x")));
}

TEST_F(BoxClientTest, UploadsChooseTheirModeBySizeAndBoxProvesEveryByte)
{
    // `puts` is the expected number of parts, and 0 stands for the multipart mode.
    struct Row {
        const char* name;
        qint64 limit;
        long long partSize;
        std::size_t size;
        std::size_t puts;
    };
    // A file goes through a session as soon as its size reaches the limit: 999 of 1000 is still
    // multipart, 1000 is not. The number of parts is the size divided by the part size, rounded
    // up: 1000 in steps of 300 gives 4 with a last part of 100 bytes, 900 gives exactly 3.
    const QList<Row> rows{
        {"empty file, one multipart request", BoxClient::chunkedUploadLimit, 8388608, 0, 0},
        {"one byte below the limit: multipart", 1000, 300, 999, 0},
        {"exactly the limit: a session", 1000, 300, 1000, 4},
        {"a multiple of the part size: no empty part", 900, 300, 900, 3},
        {"part size 0: one-byte parts", 4, 0, 5, 5},
        {"part size 1: one-byte parts", 3, 1, 3, 3},
    };
    // The counter varies both the content and the name, so no row meets a file stored by an
    // earlier one and is taken as already done.
    int n = 0;
    for (const Row& row : rows) {
        box.clearLog();
        box.setPartSize(row.partSize);
        const std::string content = boxBytes(row.size, char('a' + n));
        const QString remote = QStringLiteral("Sicherung/2024/datei-%1.bin").arg(++n);
        std::vector<qint64> progress;
        const CloudUploadReceipt receipt = upload(client(row.limit), content, remote, &progress);
        const std::string sha1 = FakeBox::sha1Hex(content);
        EXPECT_EQ(receipt.providerHash.toStdString(), sha1) << row.name;
        const std::optional<FakeBox::Node> stored = box.node(receipt.id.toStdString());
        ASSERT_TRUE(stored) << row.name;
        EXPECT_EQ(stored->content, content) << row.name;
        EXPECT_EQ(stored->name, remote.section(u'/', -1).toStdString());
        EXPECT_EQ(box.files().at(remote.toStdString()), content) << row.name;
        // The empty file must report progress too: the last call then carries 0.
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), qint64(row.size)) << row.name;

        const auto puts = box.requests("PUT", "/api/2.0/files/upload_sessions/");
        EXPECT_EQ(puts.size(), row.puts) << row.name;
        const auto multipart = box.requests("POST", "/api/2.0/files/content");
        if (row.puts == 0) {
            ASSERT_EQ(multipart.size(), 1u) << row.name;
            // Despite its name, this header carries the SHA-1 in hex.
            EXPECT_EQ(multipart[0].header("Content-MD5"), sha1) << row.name;
            EXPECT_TRUE(box.requests("POST", "/api/2.0/files/upload_sessions").empty()) << row.name;
            continue;
        }
        EXPECT_TRUE(multipart.empty()) << row.name;
        // Part sizes of 0 and 1 both lead to steps of one byte, which keeps the loop advancing.
        const long long step = row.partSize < 2 ? 1 : row.partSize;
        for (std::size_t i = 0; i < puts.size(); ++i) {
            const long long first = (long long)i * step;
            // The end of a range is inclusive. For 1000 bytes in steps of 300, part 3 starts at
            // 900 and ends at min(1200, 1000) - 1 = 999, giving "bytes 900-999/1000" and a length
            // of 100.
            const long long last = std::min<long long>(first + step, (long long)row.size) - 1;
            EXPECT_EQ(puts[i].header("Content-Range"),
                      "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(row.size))
                << row.name;
            EXPECT_EQ(puts[i].header("Content-Length"), std::to_string(last - first + 1)) << row.name;
            // The session id "S/+…" is encoded in every address.
            EXPECT_NE(puts[i].target.find("/upload_sessions/S%2F%2B"), std::string::npos) << puts[i].target;
        }
        const auto commits = box.requests("POST", "/commit");
        ASSERT_EQ(commits.size(), 1u) << row.name;
        EXPECT_NE(commits[0].target.find("/upload_sessions/S%2F%2B"), std::string::npos);
        // Only each answer's "part" object goes back, keys sorted (the fake compares).
        EXPECT_EQ(commits[0].body.find("note"), std::string::npos);
        // The commit wants the SHA-1 of the whole file in Base64, unlike the hex form of the
        // multipart header.
        EXPECT_EQ(commits[0].header("Digest"), "sha=" + FakeBox::sha1Base64(content));
        std::vector<FakeBox::Request> created;
        // The search also matches longer addresses such as the commit, so the exact path picks out
        // the requests that open a session.
        for (const FakeBox::Request& request : box.requests("POST", "/api/2.0/files/upload_sessions"))
            if (request.path == "/api/2.0/files/upload_sessions")
                created.push_back(request);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(nlohmann::json::parse(created[0].body)["file_size"], row.size);
    }
}

TEST_F(BoxClientTest, ACommitStillPendingIsAskedAgainAfterASecondUpToTenTimes)
{
    box.setPartSize(4);
    // Two pending answers and then success make three commits with a wait after each of the first
    // two.
    box.setCommitAnswers({202, 202});
    const std::string content = boxBytes(10);
    const CloudUploadReceipt receipt = upload(client(8), content, QStringLiteral("a.bin"));
    EXPECT_EQ(receipt.providerHash.toStdString(), FakeBox::sha1Hex(content));
    EXPECT_EQ(box.requests("POST", "/commit").size(), 3u);
    EXPECT_EQ(commitWaits, (std::vector<Millis>{Millis(1000), Millis(1000)}));

    box.clearLog();
    commitWaits.clear();
    // Ten pending answers use up every attempt. A wait follows the tenth commit as well, so ten
    // waits are expected, and then the upload gives up with the status 202 it last saw.
    box.setCommitAnswers(std::vector<int>(10, 202));
    const auto error = boxFailure<CloudServiceError>([&] { upload(client(8), content, QStringLiteral("b.bin")); });
    EXPECT_EQ(error, CloudServiceError::requestFailed(202, QStringLiteral("commit_pending")));
    EXPECT_EQ(box.requests("POST", "/commit").size(), 10u);
    EXPECT_EQ(commitWaits.size(), 10u);
    EXPECT_FALSE(box.child("0", "b.bin"));
}

TEST_F(BoxClientTest, ATakenNameCountsAsDoneOnlyForTheSameSha1)
{
    const std::string content = boxBytes(12);
    const std::string sha1 = FakeBox::sha1Hex(content);
    std::string upper = sha1;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // The content has 12 bytes, so the limit 1000 takes the multipart mode and 8 takes the session
    // mode. Both must treat a taken name alike.
    for (const qint64 limit : {qint64(1000), qint64(8)}) {
        SCOPED_TRACE(limit);
        const std::string round = "r" + std::to_string(limit);
        const std::string parent = box.addFolder("0", round);
        FakeBox::Node same = FakeBox::Node::of("file", "gleich.bin", parent, content);
        // The stored hash is reported in upper case, while the receipt must hold the lower-case
        // hash computed here; the comparison has to ignore case.
        same.reportedSha1 = upper;
        const std::string sameID = box.addNode(same);
        const std::string otherID = box.addFile(parent, "anders.bin", "etwas anderes");
        // This folder carries the very hash of the content, so a check that looked only at the
        // hash would wrongly count the upload as done.
        FakeBox::Node folder = FakeBox::Node::of("folder", "ordner.bin", parent, "");
        folder.reportedSha1 = sha1;
        box.addNode(folder);
        // Counted after the setup and compared at the end of the round, to show that neither the
        // accepted nor the refused uploads stored anything.
        const std::size_t nodes = box.nodeCount();
        box.clearLog();
        const QString prefix = QString::fromStdString(round) + u'/';

        // An equal file under the name (case aside, as Box compares): done, our hash.
        EXPECT_EQ(upload(client(limit), content, prefix + QStringLiteral("GLEICH.bin")),
                  (CloudUploadReceipt{QString::fromStdString(sameID), QString::fromStdString(sha1)}));
        for (const char* taken : {"anders.bin", "ordner.bin"}) {
            const QString remote = prefix + QString::fromUtf8(taken);
            EXPECT_EQ(boxFailure<CloudTransferError>([&] { upload(client(limit), content, remote); }),
                      CloudTransferError::remoteExists(remote))
                << taken;
        }
        EXPECT_EQ(box.node(otherID)->content, "etwas anderes");
        EXPECT_EQ(box.nodeCount(), nodes);
        EXPECT_TRUE(box.requests("PUT", "/").empty());
        EXPECT_TRUE(box.requests("POST", "/commit").empty());
    }
}

TEST_F(BoxClientTest, AStoredFileWithAnotherSha1FailsAndIsLeftInPlace)
{
    box.setStoresWrongSha1(true);
    box.setPartSize(4);
    // Ten bytes go up as one multipart request under the limit 1000 and as parts of 4, 4 and 2
    // bytes under the limit 8, so the returned hash is checked in both modes.
    for (const qint64 limit : {qint64(1000), qint64(8)}) {
        const std::string content = boxBytes(10);
        const QString name = QStringLiteral("falsch-%1.bin").arg(limit);
        const auto error = boxFailure<CloudTransferError>([&] { upload(client(limit), content, name); });
        EXPECT_EQ(error, CloudTransferError::remoteVerificationFailed(fingerprintOf(content), std::nullopt)) << limit;
        // Still there: nothing was deleted (the fake fails the test on a DELETE).
        EXPECT_TRUE(box.child("0", name.toStdString())) << limit;
    }
}

TEST_F(BoxClientTest, ALocalFileThatChangedIsNeverSent)
{
    box.setPartSize(4);
    const std::string content = boxBytes(10);
    const Fingerprint planned = fingerprintOf(content);

    // Taken name, session mode: the fresh read finds the file edited.
    box.addFile("0", "a.bin", content);
    box.clearLog();
    // The edited file has the planned length of 10 but other bytes, so its size gives nothing away
    // and only its hash can. Box already holds the planned content under this name; trusting the
    // plan alone would report the upload as done.
    const QString edited = local(boxBytes(10, 'k'), QStringLiteral("edited.bin"));
    EXPECT_EQ(boxFailure<CloudTransferError>(
                  [&] { client(8).uploadFile(edited, QStringLiteral("a.bin"), planned, {}, {}, {}); }),
              CloudTransferError::localFileChanged(edited));
    EXPECT_TRUE(box.requests("PUT", "/").empty());
    // The same name with the unchanged file is done.
    EXPECT_EQ(upload(client(8), content, QStringLiteral("a.bin")).id,
              QString::fromStdString(box.child("0", "a.bin")->id));

    // Another size than planned: the folders are made, nothing is uploaded.
    box.clearLog();
    // Four bytes instead of the planned ten.
    const QString shorter = local("kurz", QStringLiteral("kurz.bin"));
    EXPECT_EQ(boxFailure<CloudTransferError>(
                  [&] { client(8).uploadFile(shorter, QStringLiteral("Neu/b.bin"), planned, {}, {}, {}); }),
              CloudTransferError::localFileChanged(shorter));
    EXPECT_TRUE(box.child("0", "Neu"));
    EXPECT_TRUE(box.requests("POST", "/api/2.0/").empty());

    // Changed or shrunk while its parts go up: no commit.
    for (const bool shrink : {false, true}) {
        box.clearLog();
        // Written anew in each round, because the round before has altered it.
        const QString file = local(content, QStringLiteral("mitten.bin"));
        box.setIntercept([&](const FakeBox::Request& request) -> std::optional<FakeBox::Answer> {
            // The running request is already in the log, so a count of 1 means the first part. The
            // QFile is closed at the end of this block, which puts the change on disk before the
            // fake answers.
            if (request.method == "PUT" && box.requests("PUT", "/").size() == 1) {
                QFile changed(file);
                EXPECT_TRUE(changed.open(QIODevice::ReadWrite));
                if (shrink)
                    changed.resize(6);
                else {
                    // Cutting the file to 6 bytes leaves the second part, bytes 4 to 7, short.
                    // Overwriting byte 9, an "l" before, keeps the size and touches only the last
                    // part, so nothing but the hash over the whole file can reveal it.
                    changed.seek(9);
                    changed.write("!");
                }
            }
            // An empty result lets the fake handle the request as usual.
            return std::nullopt;
        });
        EXPECT_EQ(boxFailure<CloudTransferError>(
                      [&] { client(8).uploadFile(file, QStringLiteral("mitten.bin"), planned, {}, {}, {}); }),
                  CloudTransferError::localFileChanged(file))
            << shrink;
        EXPECT_TRUE(box.requests("POST", "/commit").empty()) << shrink;
        // The handler refers to `file`, which ends with this round, so it must be removed before
        // the next round sends anything.
        box.setIntercept({});
    }
}

TEST_F(BoxClientTest, CancellingAfterThePartBeforeSendsNothingMore)
{
    box.setPartSize(4);
    std::atomic<bool> cancel = false;
    std::vector<qint64> progress;
    const std::string content = boxBytes(12);
    EXPECT_THROW(client(8).uploadFile(
                     local(content), QStringLiteral("a.bin"), fingerprintOf(content),
                     [&](qint64 bytes) {
                         // Twelve bytes make three parts. The report after the first one sets the
                         // flag, and the upload has to ask for it again before it sends the
                         // second.
                         progress.push_back(bytes);
                         cancel = true;
                     },
                     [&] { return cancel.load(); }, {}),
                 CancelledError);
    EXPECT_EQ(box.requests("PUT", "/").size(), 1u);
    EXPECT_TRUE(box.requests("POST", "/commit").empty());
    EXPECT_EQ(progress, std::vector<qint64>{4});

    // A stop token requested before the upload sends nothing at all.
    box.clearLog();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(
        client(8).uploadFile(local(content), QStringLiteral("b.bin"), fingerprintOf(content), {}, {}, stop.get_token()),
        CancelledError);
    // Not even the lookup of the target folder may go out.
    EXPECT_TRUE(box.requests().empty());
}

TEST_F(BoxClientTest, BadAnswersToPartsAreInvalidResponses)
{
    box.setPartSize(4);
    const std::string content = boxBytes(10);
    // The part answers have status 200 but no usable "part" object: no JSON at all, the field
    // missing, a string in its place, and an array around the whole.
    for (const std::string& body : {std::string("nicht json"), std::string(R"({"etwas":1})"),
                                    std::string(R"({"part":"P1"})"), std::string("[1]")}) {
        box.setIntercept([body](const FakeBox::Request& request) -> std::optional<FakeBox::Answer> {
            if (request.method == "PUT")
                return FakeBox::Answer::json(200, body);
            return std::nullopt;
        });
        EXPECT_EQ(boxFailure<CloudServiceError>([&] { upload(client(8), content, QStringLiteral("a.bin")); }),
                  CloudServiceError::invalidResponse())
            << body;
    }
    // An error status on a part is passed on with its code and message and does not turn into an
    // invalid response.
    box.setIntercept([](const FakeBox::Request& request) -> std::optional<FakeBox::Answer> {
        if (request.method == "PUT")
            return FakeBox::Answer::error(416, "range_not_satisfiable");
        return std::nullopt;
    });
    EXPECT_EQ(boxFailure<CloudServiceError>([&] { upload(client(8), content, QStringLiteral("a.bin")); }),
              CloudServiceError::requestFailed(416, QStringLiteral("range_not_satisfiable"), QStringLiteral("Fehler")));
    // The log was not cleared in this test, so this covers the four unusable bodies as well as the
    // error status.
    EXPECT_TRUE(box.requests("POST", "/commit").empty());
}

TEST_F(BoxClientTest, UploadPathsWithoutANameOrWithDotsAreRefusedBeforeAnyRequest)
{
    const std::string content = "abc";
    // The first two paths name no file, the other two contain a dot segment. The error carries the
    // path as the caller wrote it.
    for (const QString& path : {QStringLiteral("/"), QString(), QStringLiteral("a/../b.jpg"), QStringLiteral("./b")}) {
        EXPECT_EQ(boxFailure<CloudServiceError>([&] { upload(client(), content, path); }),
                  CloudServiceError::unsafePath(path))
            << path.toStdString();
    }
    // Refusing before the folder walk also means that no folder is left behind on Box.
    EXPECT_TRUE(box.requests().empty());
}

TEST_F(BoxClientTest, BusyAnswersAreWaitedForAndASecond401EndsTheSignIn)
{
    box.setPageSize(1);
    box.setPartSize(4);
    const std::string folder = box.addFolder("0", "Sicherung");
    box.addFile(folder, "a.jpg", "a");
    box.addFile(folder, "b.jpg", "b");
    // The first second page of a listing, the first part and the first commit are answered 429 once.
    std::map<std::string, int> seen;
    box.setIntercept([&seen](const FakeBox::Request& request) -> std::optional<FakeBox::Answer> {
        std::string kind;
        if (request.method == "GET" && request.target.find("marker=") != std::string::npos)
            kind = "page";
        else if (request.method == "PUT")
            kind = "part";
        else if (request.path.find("/commit") != std::string::npos)
            kind = "commit";
        // The counter rises only for the three kinds of interest. The first request of a kind is
        // answered 429; its repetition finds the counter above 0 and passes through.
        if (kind.empty() || seen[kind]++ > 0)
            return std::nullopt;
        FakeBox::Answer busy = FakeBox::Answer::error(429, "rate_limit_exceeded");
        busy.headers.emplace_back("Retry-After", "3");
        return busy;
    });
    EXPECT_EQ(client().listing(QStringLiteral("Sicherung"), {}, {}).files.size(), 2);
    const std::string content = boxBytes(10);
    EXPECT_EQ(upload(client(8), content, QStringLiteral("Sicherung/c.bin")).providerHash.toStdString(),
              FakeBox::sha1Hex(content));
    // One wait each for the page, the part and the commit, each as long as the 3 seconds in
    // Retry-After.
    EXPECT_EQ(sleeps.waits(), (std::vector<Millis>{Millis(3000), Millis(3000), Millis(3000)}));
    box.setIntercept({});

    // A stale token is refreshed once.
    tokens->set(QStringLiteral("alt"), QStringLiteral("token-1"));
    EXPECT_EQ(client().accountInfo({}).displayName, "Mara Lind");
    EXPECT_EQ(tokens->refreshes(), 1);
    // A token the refresh does not mend either: unauthorized, no third request.
    box.clearLog();
    tokens->set(QStringLiteral("alt"), QStringLiteral("auch alt"));
    EXPECT_EQ(boxFailure<CloudServiceError>([&] { client().accountInfo({}); }), CloudServiceError::unauthorized());
    // The count includes the refresh from the check above, so this call refreshed once as well.
    EXPECT_EQ(tokens->refreshes(), 2);
    // One request with the stale token and one with the refreshed token; the second 401 ends it.
    EXPECT_EQ(box.requests().size(), 2u);
}

} // namespace kelvast
