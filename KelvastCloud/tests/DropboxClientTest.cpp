// The Dropbox client against a fake Dropbox on 127.0.0.1, through the real
// transport, the real retrying client (waits recorded) and tokens the test
// controls: the header arguments, account, listing, folders, links, names,
// and both ways of uploading with their conflicts, verification,
// cancellation and retries.

#include "KelvastCloud/DropboxClient.h"
#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudPath.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/tests/support/FakeDropbox.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "testsupport/TestHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace kelvast {

namespace detail_DropboxClientTest {

using test::FakeDropbox;
using test::fingerprintOf;
using Millis = std::chrono::milliseconds;
// Typed as qint64 so that products such as 20 * MiB compare with file sizes and progress values
// without a conversion.
constexpr qint64 MiB = 1048576;

// Runs f and hands back a copy of the Error it threw, or nullopt when it returned normally.
// Comparing the result with an expected error therefore also fails when nothing was thrown. An
// exception of another type passes through and fails the test by itself.
template <typename Error, typename F> std::optional<Error> dropboxFailure(F&& f)
{
    try {
        f();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// gtest builds a new fixture for each TEST_F, so the request log, stored nodes, recorded waits and
// token state start fresh in every test. Within one test they add up across all clients made by
// client().
class DropboxClientTest : public ::testing::Test {
protected:
    // Each call makes a new client, but all of them share the session, the token source and the
    // sleep recorder. A test can thus use temporaries and still see the refresh count or the waits
    // of earlier calls.
    DropboxClient client(qint64 chunkSize = 8 * MiB)
    {
        auto http = std::make_shared<RetryingHTTPClient>(std::make_shared<URLSessionHTTPClient>(session),
                                                         RetryPolicy::standard(), sleeps.sleep());
        return DropboxClient(tokens, http, dropbox.apiURL(), dropbox.contentURL(), chunkSize,
                             QStringLiteral("Morvane Kelvast"), FakeDropbox::webURL());
    }

    // Calls with the default name share one path, so a later call takes the place of the earlier
    // content. Tests that need a file to keep its own content pass a name.
    QString local(const std::string& content, const QString& name = QStringLiteral("datei.bin"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testing::writeFile(path, QByteArray::fromStdString(content)));
        return path;
    }

    // Writes the content and takes the fingerprint from the same bytes, so the plan matches the
    // file on disk. Tests in which the two must differ call uploadFile directly. A null progress
    // pointer is allowed and drops the reports; the last argument is an empty stop token.
    CloudUploadReceipt upload(const DropboxClient& box, const std::string& content, const QString& remote,
                              std::vector<qint64>* progress = nullptr, std::function<bool()> isCancelled = {})
    {
        return box.uploadFile(local(content), remote, fingerprintOf(content),
                              [progress](qint64 bytes) {
                                  if (progress)
                                      progress->push_back(bytes);
                              },
                              std::move(isCancelled), {});
    }

    /// The request kinds in order, by their last path pieces ("upload", "start", …).
    std::vector<std::string> uploadSteps() const
    {
        // Takes the whole log, not just uploads: a get_metadata lookup would show up as a step
        // too. "/2/files/upload_session/append_v2" becomes "append_v2".
        std::vector<std::string> steps;
        for (const FakeDropbox::Request& request : dropbox.requests())
            steps.push_back(request.path.substr(request.path.rfind('/') + 1));
        return steps;
    }

    // Declared first: the server outlives the session's connections.
    FakeDropbox dropbox;
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
    test::RecordedSleeps sleeps;
    // Tests change the tokens through this pointer, and clients made before or after see the
    // change because they hold the same object.
    std::shared_ptr<test::ScriptedTokens> tokens = std::make_shared<test::ScriptedTokens>();
    QTemporaryDir dir;
};

// A client for checks that need no server reply: chunk sizes, links, names and refused paths. Both
// API addresses point at port 1 of this machine instead of the fake, so a test using it must not
// depend on an answer.
DropboxClient offline(qint64 chunkSize = 8 * MiB)
{
    return DropboxClient(std::make_shared<test::ScriptedTokens>(), test::ownClient(), "http://127.0.0.1:1/2",
                         "http://127.0.0.1:1/2", chunkSize, QStringLiteral("Morvane Kelvast"),
                         QStringLiteral("https://www.dropbox.com/home/"));
}

} // namespace detail_DropboxClientTest

using namespace detail_DropboxClientTest;

// The argument travels in the Dropbox-API-Arg header, so its text must be plain ASCII whatever the
// path holds. The sorted keys make the text predictable, which lets tests compare it byte for
// byte.
TEST(DropboxArguments, AreSortedCompactAndPureASCII)
{
    struct Row {
        const char* name;
        Json map;
        QByteArray text;
    };
    const QList<Row> rows{
        {"umlaut, keys sorted", Json{{"path", "/Fotos/Müller"}, {"mode", "add"}},
         R"({"mode":"add","path":"/Fotos/M\u00fcller"})"},
        {"é", Json{{"path", "/Café"}}, R"({"path":"/Caf\u00e9"})"},
        {"beyond the basic plane: a surrogate pair", Json{{"path", "/\xF0\x9F\x93\xB7"}},
         R"({"path":"/\ud83d\udcf7"})"},
        {"nested maps sorted at every level, integers and Booleans plain",
         Json{{"cursor", {{"session_id", "s/1"}, {"offset", 8388608}}}, {"close", false}},
         R"({"close":false,"cursor":{"offset":8388608,"session_id":"s/1"}})"},
        {"slash unescaped, no spaces", Json{{"path", "/a b/c"}, {"autorename", false}},
         R"({"autorename":false,"path":"/a b/c"})"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DropboxClient::argumentJSON(row.map), row.text) << row.name;
}

TEST(DropboxValues, ChunkSizesPathsLinksAndNames)
{
    struct ChunkRow {
        qint64 given;
        qint64 used;
    };
    // Sizes are rounded down to a multiple of 4 MiB, with 4 MiB as the minimum: 9 and 10 MiB both
    // become 8, 12 stays 12, and zero or a negative size becomes 4.
    for (const ChunkRow& row : QList<ChunkRow>{{1 * MiB, 4 * MiB},
                                               {0, 4 * MiB},
                                               {-5, 4 * MiB},
                                               {4 * MiB, 4 * MiB},
                                               {9 * MiB, 8 * MiB},
                                               {10 * MiB, 8 * MiB},
                                               {12 * MiB, 12 * MiB}})
        EXPECT_EQ(offline(row.given).chunkSize(), row.used) << row.given;

    // The root is the empty string, not "/"; the listing test checks that the same form is sent to
    // the server.
    EXPECT_EQ(DropboxClient::dropboxPath({}), "");
    // Empty pieces between or after slashes vanish on the way through the segments, so
    // "Fotos//2024/" names the same folder as "Fotos/2024".
    EXPECT_EQ(DropboxClient::dropboxPath(CloudPath::segments(QStringLiteral("Fotos//2024/"))), "/Fotos/2024");

    const DropboxClient box = offline();
    struct LinkRow {
        QString path;
        QString url;
    };
    // A link is the web address, then "Apps", the app's folder name and the path, each piece
    // percent-encoded. '#' and '?' have to be encoded, or the browser would read the rest as a
    // fragment or a query. Both the empty path and "/" lead to the app folder itself. StrictMode
    // keeps the expected text from being repaired while it is parsed.
    for (const LinkRow& row : QList<LinkRow>{
             {QString(), QStringLiteral("https://www.dropbox.com/home/Apps/Morvane%20Kelvast")},
             {QStringLiteral("/"), QStringLiteral("https://www.dropbox.com/home/Apps/Morvane%20Kelvast")},
             {QStringLiteral("Fotos/Sommer 2024"),
              QStringLiteral("https://www.dropbox.com/home/Apps/Morvane%20Kelvast/Fotos/Sommer%202024")},
             {QStringLiteral("Müller/a+b#c?"),
              QStringLiteral("https://www.dropbox.com/home/Apps/Morvane%20Kelvast/M%C3%BCller/a%2Bb%23c%3F")},
         })
        EXPECT_EQ(box.link(row.path, {}), QUrl(row.url, QUrl::StrictMode)) << row.path.toStdString();
    // "." and ".." are refused rather than resolved. The client here has no server to answer it,
    // so getting unsafePath instead of a connection error shows that the path is checked before a
    // request can fail.
    for (const QString& unsafe : {QStringLiteral("a/../b"), QStringLiteral(".")}) {
        EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { box.link(unsafe, {}); }),
                  CloudServiceError::unsafePath(unsafe));
        EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { box.listing(unsafe, {}, {}); }),
                  CloudServiceError::unsafePath(unsafe));
        EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { box.ensureFolder(unsafe, {}); }),
                  CloudServiceError::unsafePath(unsafe));
    }
    // Addresses that do not parse must not throw in the constructor. The problem appears at use:
    // link gives no value, and a request ends as invalidResponse.
    const DropboxClient broken(std::make_shared<test::ScriptedTokens>(), test::ownClient(), "kein url", "x", 0,
                               QStringLiteral("Morvane Kelvast"), QStringLiteral("ebenfalls keine"));
    EXPECT_EQ(broken.link(QStringLiteral("a"), {}), std::nullopt);
    EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { broken.accountInfo({}); }), CloudServiceError::invalidResponse());

    struct NameRow {
        QStringList segments;
        std::optional<QString> problem;
    };
    // The trailing character of a name decides: a dot or a space at the end is a problem, while "
    // vorn" and ".versteckt" pass. The message quotes the name at fault, here the second segment
    // of "ok/b ".
    const QList<NameRow> names{
        {{QStringLiteral("2024"), QStringLiteral("a.jpg")}, std::nullopt},
        {{QStringLiteral("a.")},
         QStringLiteral("„a.“ endet mit einem Leerzeichen oder Punkt, das nimmt Dropbox nicht sicher an.")},
        {{QStringLiteral("ok"), QStringLiteral("b ")},
         QStringLiteral("„b “ endet mit einem Leerzeichen oder Punkt, das nimmt Dropbox nicht sicher an.")},
        // The shared rules come first, over every name.
        {{QString(), QStringLiteral("x.")}, QStringLiteral("Ein leerer Name ist in Dropbox nicht erlaubt.")},
        {{QStringLiteral(" vorn"), QStringLiteral(".versteckt")}, std::nullopt},
    };
    for (const NameRow& row : names)
        EXPECT_EQ(box.nameProblem(row.segments), row.problem) << row.segments.join(u'|').toStdString();
    EXPECT_EQ(box.provider(), CloudProvider::dropbox);
    EXPECT_EQ(box.placeName(), "Dropbox");
    // Written out as a number so that a change of the constant shows here; 8 * 1048576 = 8388608.
    EXPECT_EQ(DropboxClient::simpleUploadLimit, 8388608);

    HTTPReply reply;
    reply.response.status = 409;
    // The \xff byte makes the body invalid UTF-8. The conflict must still be found, so the check
    // cannot depend on the whole body decoding without error.
    reply.body = QByteArray("{\"error_summary\":\"path/conflict/file/\xff\"}");
    EXPECT_TRUE(DropboxClient::isConflictReply(reply, "conflict"));
    // The word is matched with its case, and a matching body is not enough by itself: the same
    // text under status 400 is no conflict.
    EXPECT_FALSE(DropboxClient::isConflictReply(reply, "Conflict"));
    reply.response.status = 400;
    EXPECT_FALSE(DropboxClient::isConflictReply(reply, "conflict"));
}

TEST_F(DropboxClientTest, AccountTellsTheNameAndTheAddress)
{
    EXPECT_EQ(client().accountInfo({}),
              (CloudAccountInfo{QStringLiteral("Mara Lind"), QStringLiteral("mara@example.com")}));
    // An empty address must come back as no address at all, not as an empty string.
    dropbox.setAccount("Nur Name", "");
    EXPECT_EQ(client().accountInfo({}), (CloudAccountInfo{QStringLiteral("Nur Name"), std::nullopt}));
    const auto asked = dropbox.requests("/2/users/get_current_account");
    ASSERT_EQ(asked.size(), 2u);
    // The request has no arguments, yet its body is the JSON value null and not an empty body.
    EXPECT_EQ(asked[0].body, "null");
    EXPECT_EQ(asked[0].header("Authorization"), "Bearer token-1");
    // A reply that is no account is an unexpected answer, whatever the parser said.
    dropbox.setIntercept([](const FakeDropbox::Request&) -> std::optional<FakeDropbox::Answer> {
        // Valid JSON with the expected outer key, but without the name inside it. This reaches the
        // step that reads the fields, past the parser.
        return FakeDropbox::Answer::json(200, "{\"name\":{}}");
    });
    EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { client().accountInfo({}); }),
              CloudServiceError::invalidResponse());
}

TEST_F(DropboxClientTest, ListingTakesFilesBelowTheFolderOverAllPages)
{
    dropbox.addFile("/Sicherung/a.jpg", "aaa");
    dropbox.addFile("/Sicherung/2024/b.jpg", "bbbb");
    dropbox.addFile("/Sicherung/2024/Tag 1/c.jpg", "ccccc");
    dropbox.addFile("/daneben.jpg", "nicht darunter");
    // This node reports its hash in capitals, while the expected listing has it in lower case: the
    // client must normalise it, or equal files would compare as different.
    FakeDropbox::Node upper;
    upper.tag = "file";
    upper.display = "/Sicherung/E.jpg";
    upper.content = "eeeeee";
    std::string hash = FakeDropbox::contentHash("eeeeee");
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char may hold.
    std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    upper.reportedHash = hash;
    dropbox.addNode(upper);
    // The next nodes build on each other's copies: bare lacks ID and hash, sizeless also lacks the
    // size, and pathless lacks the path instead. Missing ID and hash are tolerated, and the file
    // is listed with an empty ID and no hash. Without a size or a path the entry cannot be used
    // and is left out.
    FakeDropbox::Node bare = upper;
    bare.display = "/Sicherung/ohne.jpg";
    bare.withoutID = true;
    bare.withoutHash = true;
    dropbox.addNode(bare);
    FakeDropbox::Node sizeless = bare;
    sizeless.display = "/Sicherung/ohne-groesse.jpg";
    sizeless.withoutSize = true;
    dropbox.addNode(sizeless);
    FakeDropbox::Node pathless = bare;
    pathless.display = "/Sicherung/ohne-pfad.jpg";
    pathless.withoutPath = true;
    dropbox.addNode(pathless);
    // It carries a path and a size like a file, so its tag alone has to keep it out of the result.
    dropbox.addListingExtra(
        {{".tag", "deleted"}, {"name", "weg.jpg"}, {"path_display", "/Sicherung/weg.jpg"}, {"size", 3}});
    // A parent written in another case than the folder asked for: dropped by count.
    dropbox.addListingExtra({{".tag", "file"},
                             {"name", "f.jpg"},
                             {"id", "id:f"},
                             {"path_display", "/SICHERUNG/2024/f.jpg"},
                             {"size", 1},
                             {"content_hash", "AB"}});
    dropbox.setPageSize(3);

    std::vector<qint64> progress;
    // Asked with slashes at both ends; the request checked below carries "/Sicherung".
    const CloudListing listing =
        client().listing(QStringLiteral("/Sicherung/"), [&](qint64 n) { progress.push_back(n); }, {});
    const auto id = [&](const char* path) { return QString::fromStdString(dropbox.node(path)->id); };
    const auto hashOf = [](const char* content) { return QString::fromStdString(FakeDropbox::contentHash(content)); };
    // Keys are relative to the listed folder and keep the case of the displayed path. For
    // "/SICHERUNG/2024/f.jpg" the ten characters of the folder and the slash after it are cut off
    // whatever their case, which leaves "2024/f.jpg"; its hash "AB" becomes "ab".
    QHash<RelativePath, CloudRemoteFile> expected{
        {*RelativePath::make(QStringLiteral("a.jpg")), CloudRemoteFile(3, hashOf("aaa"), id("/Sicherung/a.jpg"))},
        {*RelativePath::make(QStringLiteral("E.jpg")), CloudRemoteFile(6, hashOf("eeeeee"), id("/Sicherung/E.jpg"))},
        {*RelativePath::make(QStringLiteral("ohne.jpg")), CloudRemoteFile(6, std::nullopt, QString())},
        {*RelativePath::make(QStringLiteral("2024/b.jpg")),
         CloudRemoteFile(4, hashOf("bbbb"), id("/Sicherung/2024/b.jpg"))},
        {*RelativePath::make(QStringLiteral("2024/Tag 1/c.jpg")),
         CloudRemoteFile(5, hashOf("ccccc"), id("/Sicherung/2024/Tag 1/c.jpg"))},
        {*RelativePath::make(QStringLiteral("2024/f.jpg")), CloudRemoteFile(1, QStringLiteral("ab"), "id:f")},
    };
    EXPECT_EQ(listing.files, expected);
    EXPECT_TRUE(listing.skippedFolders.isEmpty());
    // 3 folders (the listed one among them), 7 files and 2 extras: 12 entries in pages of 3.
    const auto first = dropbox.requests("/2/files/list_folder");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].argument(), (Json{{"path", "/Sicherung"}, {"recursive", true}, {"limit", 2000}}));
    const auto more = dropbox.requests("/2/files/list_folder/continue");
    // Twelve entries in pages of 3 make four pages: one from the first request and three from
    // follow-ups.
    ASSERT_EQ(more.size(), 3u);
    for (const FakeDropbox::Request& request : more) {
        // A follow-up sends the cursor and nothing else; the path and the options belong to the
        // first request.
        ASSERT_EQ(request.argument().size(), 1u);
        EXPECT_TRUE(request.argument().contains("cursor"));
    }
    // One report per page, each the running total of files taken so far. The last is 6, not 12:
    // folders, the deleted entry and the two unusable files do not count.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 6);

    // The app folder itself: everything, by its whole path.
    const CloudListing whole = client().listing(QString(), {}, {});
    EXPECT_EQ(dropbox.requests("/2/files/list_folder").back().argument()["path"], "");
    EXPECT_TRUE(whole.files.contains(*RelativePath::make(QStringLiteral("daneben.jpg"))));
    EXPECT_TRUE(whole.files.contains(*RelativePath::make(QStringLiteral("Sicherung/2024/b.jpg"))));
}

TEST_F(DropboxClientTest, TwoPagesReportRunningTotalsAndAMissingFolderIsEmpty)
{
    dropbox.addFile("/A/1.jpg", "1");
    dropbox.addFile("/A/2.jpg", "2");
    dropbox.addFile("/A/3.jpg", "3");
    // The folder and two files, then the last file.
    dropbox.setPageSize(3);
    std::vector<qint64> progress;
    // Page one holds the folder and two files, so it reports 2; page two adds the last file and
    // reports 3.
    EXPECT_EQ(client().listing(QStringLiteral("A"), [&](qint64 n) { progress.push_back(n); }, {}).files.size(), 3);
    EXPECT_EQ(progress, (std::vector<qint64>{2, 3}));

    int calls = 0;
    // A missing folder is a normal state before the first upload into it, so it gives an empty
    // listing instead of an error, and no progress is reported.
    EXPECT_EQ(client().listing(QStringLiteral("Fehlt/tiefer"), [&](qint64) { ++calls; }, {}), CloudListing{});
    EXPECT_EQ(calls, 0);

    // "not_found" on a follow-up page is no empty folder.
    dropbox.setIntercept([](const FakeDropbox::Request& request) -> std::optional<FakeDropbox::Answer> {
        // Returning nullopt leaves a request to the fake's own handling. The first page therefore
        // succeeds, and the error meets a listing that is already half read. Treating it as empty
        // would make existing files look absent.
        if (request.path == "/2/files/list_folder/continue")
            return FakeDropbox::Answer::error(409, "path/not_found/..");
        return std::nullopt;
    });
    EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { client().listing(QStringLiteral("A"), {}, {}); }),
              CloudServiceError::requestFailed(409, QStringLiteral("path/not_found/..")));
    // A page that is not JSON, or lacks its cursor.
    for (const char* body : {"nicht json", R"({"entries":[],"has_more":false})"}) {
        // This intercept answers every request, so the bad page is already the first one. The
        // second body is valid JSON but has no cursor, even though has_more is false.
        dropbox.setIntercept([body](const FakeDropbox::Request&) -> std::optional<FakeDropbox::Answer> {
            return FakeDropbox::Answer::json(200, body);
        });
        EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { client().listing(QStringLiteral("A"), {}, {}); }),
                  CloudServiceError::invalidResponse())
            << body;
    }
}

TEST_F(DropboxClientTest, EnsureFolderSendsOneRequestAndTakesAConflictAsDone)
{
    // The app folder needs no creating, so no request is sent.
    client().ensureFolder(QStringLiteral("/"), {});
    EXPECT_TRUE(dropbox.requests().empty());

    client().ensureFolder(QStringLiteral("Sicherung//2024/Müller/"), {});
    auto made = dropbox.requests("/2/files/create_folder_v2");
    ASSERT_EQ(made.size(), 1u);
    // One request names the deepest folder, and its parents are not created one by one. autorename
    // is false because a renamed folder would be reported as success while the wanted path stays
    // missing.
    EXPECT_EQ(made[0].body, R"({"autorename":false,"path":"/Sicherung/2024/M\u00fcller"})");
    // The node is found by a lower-case path: the fake compares paths without regard to case,
    // which the conflict below relies on.
    ASSERT_TRUE(dropbox.node("/sicherung/2024/müller"));
    EXPECT_EQ(dropbox.node("/sicherung/2024/müller")->tag, "folder");

    // Again, in another case: the conflict counts as done.
    client().ensureFolder(QStringLiteral("SICHERUNG/2024"), {});
    // The client asks again without looking first and lets the conflict answer settle it, so the
    // count rises to 2.
    EXPECT_EQ(dropbox.requests("/2/files/create_folder_v2").size(), 2u);

    // Also status 409, but its summary does not speak of a conflict. The status alone must not
    // count as done.
    dropbox.setIntercept([](const FakeDropbox::Request&) -> std::optional<FakeDropbox::Answer> {
        return FakeDropbox::Answer::error(409, "path/insufficient_space/");
    });
    EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { client().ensureFolder(QStringLiteral("Neu"), {}); }),
              CloudServiceError::requestFailed(409, QStringLiteral("path/insufficient_space/")));
}

TEST_F(DropboxClientTest, UploadsGoInOneRequestUpToEightMiBAndInASessionAbove)
{
    // steps are the requests expected in order, and progress holds the total bytes reported after
    // each of them.
    struct Row {
        const char* name;
        qint64 chunkSize;
        qint64 size;
        std::vector<std::string> steps;
        std::vector<qint64> progress;
    };
    // The file size decides between the two ways, not the chunk size. 20 MiB in 8 MiB chunks is 8
    // with start, 8 with append_v2 and the last 4 with finish. With 12 MiB chunks, a 10 MiB file
    // is still above the limit: start takes all of it, finish goes out empty, and the same total
    // is reported twice.
    const QList<Row> rows{
        {"empty", 8 * MiB, 0, {"upload"}, {0}},
        {"one byte", 8 * MiB, 1, {"upload"}, {1}},
        {"exactly the limit", 8 * MiB, 8 * MiB, {"upload"}, {8 * MiB}},
        {"one byte more", 8 * MiB, 8 * MiB + 1, {"start", "finish"}, {8 * MiB, 8 * MiB + 1}},
        {"two whole chunks: the second goes with finish", 8 * MiB, 16 * MiB, {"start", "finish"}, {8 * MiB, 16 * MiB}},
        {"20 MiB", 8 * MiB, 20 * MiB, {"start", "append_v2", "finish"}, {8 * MiB, 16 * MiB, 20 * MiB}},
        {"12 MiB chunks, 10 MiB file", 12 * MiB, 10 * MiB, {"start", "finish"}, {10 * MiB, 10 * MiB}},
    };
    unsigned seed = 1;
    for (const Row& row : rows) {
        // Clears the requests of the previous row; the files it stored remain.
        dropbox.clearLog();
        // The seed is raised here, before the name is built from it, so the first row uploads the
        // bytes of seed 1 as "datei-2.bin". Each row gets new content and a free name, as a taken
        // one would lead into the conflict path.
        const std::string content = test::randomBytes(row.size, seed++);
        const QString remote = QStringLiteral("Sicherung/2024/datei-%1.bin").arg(seed);
        std::vector<qint64> progress;
        const CloudUploadReceipt receipt = upload(client(row.chunkSize), content, remote, &progress);
        const std::string hash = FakeDropbox::contentHash(content);
        EXPECT_EQ(receipt.providerHash.toStdString(), hash) << row.name;
        const std::optional<FakeDropbox::Node> stored = dropbox.node("/" + remote.toStdString());
        ASSERT_TRUE(stored) << row.name;
        EXPECT_EQ(receipt.id.toStdString(), stored->id) << row.name;
        // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both contents, which
        // run to 20 MiB.
        EXPECT_TRUE(stored->content == content) << row.name;
        EXPECT_EQ(uploadSteps(), row.steps) << row.name;
        EXPECT_EQ(progress, row.progress) << row.name;

        // Mode "add" without autorename makes a taken name an error instead of an overwrite or a
        // renamed copy. strict_conflict extends that to a file with the same content, so the
        // client itself has to decide whether the existing file will do.
        const Json commit{{"autorename", false},
                          {"mode", "add"},
                          {"mute", true},
                          {"path", "/" + remote.toStdString()},
                          {"strict_conflict", true}};
        const auto requests = dropbox.requests();
        // A single upload sends the commit as its whole argument and has no cursor, so the session
        // checks below do not apply.
        if (row.steps.size() == 1) {
            EXPECT_EQ(requests[0].argument(), commit) << row.name;
            EXPECT_EQ(qint64(requests[0].bodySize), row.size) << row.name;
            continue;
        }
        EXPECT_EQ(requests.front().argument(), (Json{{"close", false}})) << row.name;
        // Adds up the bytes of the requests before the current one. append_v2 and finish must name
        // exactly this sum, since the server refuses a wrong offset. For 20 MiB that is 8388608 at
        // append_v2 and 16777216 at finish. start has no cursor and just adds its bytes.
        qint64 offset = 0;
        for (const FakeDropbox::Request& request : requests) {
            if (request.path.ends_with("/start")) {
                offset += qint64(request.bodySize);
                continue;
            }
            const Json argument = request.argument();
            EXPECT_EQ(argument["cursor"]["offset"], offset) << row.name;
            // Nothing but session_id and offset may be in the cursor.
            EXPECT_EQ(argument["cursor"].size(), 2u) << row.name;
            if (request.path.ends_with("/finish")) {
                EXPECT_EQ(argument["commit"], commit) << row.name;
                // "commit" before "cursor", the commit's keys in order.
                EXPECT_EQ(request.header("Dropbox-API-Arg")
                              .rfind("{\"commit\":{\"autorename\":false,\"mode\":\"add\","
                                     "\"mute\":true,\"path\":",
                                     0),
                          0u)
                    << row.name;
            }
            offset += qint64(request.bodySize);
        }
        EXPECT_EQ(offset, row.size) << row.name;
    }
    // The chunk size of 12 MiB with a 10 MiB file: finish carries no bytes at the file's size.
    const auto finish = dropbox.requests("/2/files/upload_session/finish");
    // The log was cleared at the start of each row, so this is the finish of the last row alone.
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0].bodySize, 0u);
    EXPECT_EQ(finish[0].argument()["cursor"]["offset"], 10485760);
}

TEST_F(DropboxClientTest, ATakenNameCountsAsDoneOnlyForTheSameContentHash)
{
    const std::string content = test::randomBytes(12, 7);
    // 12 bytes go up in one request and 9 MiB in a session, so the conflict comes once from the
    // upload itself and once from finish. Both must be settled in the same way.
    for (const qint64 size : {qint64(12), qint64(9 * MiB)}) {
        SCOPED_TRACE(size);
        const std::string bytes = size == 12 ? content : test::randomBytes(size, 8);
        const std::string prefix = "/r" + std::to_string(size);
        FakeDropbox::Node same;
        same.tag = "file";
        same.display = prefix + "/Gleich.bin";
        same.content = bytes;
        std::string upper = FakeDropbox::contentHash(bytes);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
        // The existing file reports its hash in capitals, so the comparison with the local hash
        // must not depend on case.
        same.reportedHash = upper;
        const std::string sameID = dropbox.addNode(same);
        dropbox.addFile(prefix + "/anders.bin", "etwas anderes");
        dropbox.addFolder(prefix + "/ordner.bin");
        // Counted before the uploads; the same number at the end shows that no attempt left an
        // extra or renamed copy behind.
        const std::size_t nodes = dropbox.nodeCount();

        // Equal content under the name in another case: done, the local hash.
        std::vector<qint64> progress;
        // The receipt names the existing file by its ID and carries the hash in lower case,
        // although the server reported it in capitals.
        EXPECT_EQ(upload(client(), bytes, QString::fromStdString(prefix) + QStringLiteral("/gleich.bin"), &progress),
                  (CloudUploadReceipt{QString::fromStdString(sameID),
                                      QString::fromStdString(FakeDropbox::contentHash(bytes))}));
        // Progress still reaches the full size, so a caller's total adds up even when the existing
        // file is taken over.
        EXPECT_EQ(progress.back(), size);
        EXPECT_EQ(dropbox.requests("/2/files/get_metadata").back().argument(),
                  (Json{{"path", prefix + "/gleich.bin"}}));
        // Other content and a folder both block the name. The error carries the path as the caller
        // gave it, without the leading slash that Dropbox paths have.
        for (const char* taken : {"anders.bin", "ordner.bin"}) {
            const QString remote = QString::fromStdString(prefix) + u'/' + QString::fromUtf8(taken);
            EXPECT_EQ(dropboxFailure<CloudTransferError>([&] { upload(client(), bytes, remote); }),
                      CloudTransferError::remoteExists(remote))
                << taken;
        }
        // A lookup answer that cannot be used.
        dropbox.setIntercept([](const FakeDropbox::Request& request) -> std::optional<FakeDropbox::Answer> {
            // The name uploaded next does hold equal content and would pass with a proper lookup.
            // If the existing file cannot be identified, it must count as a different one.
            if (request.path == "/2/files/get_metadata")
                return FakeDropbox::Answer::json(200, "{\"kein\":\"eintrag\"}");
            return std::nullopt;
        });
        const QString remote = QString::fromStdString(prefix) + QStringLiteral("/Gleich.bin");
        EXPECT_EQ(dropboxFailure<CloudTransferError>([&] { upload(client(), bytes, remote); }),
                  CloudTransferError::remoteExists(remote));
        // Must be lifted here, or the second size would get the unusable lookup answer from its
        // first upload on.
        dropbox.setIntercept({});
        EXPECT_EQ(dropbox.node(prefix + "/anders.bin")->content, "etwas anderes");
        EXPECT_EQ(dropbox.nodeCount(), nodes);
    }
}

TEST_F(DropboxClientTest, AStoredFileWithAnotherHashFailsAndIsLeftInPlace)
{
    for (const qint64 size : {qint64(10), qint64(9 * MiB)}) {
        const std::string content = test::randomBytes(size, 3);
        const QString name = QStringLiteral("falsch-%1.bin").arg(size);
        dropbox.setStoresWrongBytes(true);
        // The error holds the local fingerprint and no remote one. The upload itself succeeded, so
        // it is the comparison of hashes after it that fails.
        EXPECT_EQ(dropboxFailure<CloudTransferError>([&] { upload(client(), content, name); }),
                  CloudTransferError::remoteVerificationFailed(fingerprintOf(content), std::nullopt))
            << size;
        // The client reports the mismatch but does not delete the file on the server.
        EXPECT_TRUE(dropbox.node("/" + name.toStdString())) << size;
        dropbox.setStoresWrongBytes(false);

        // An answer without a content hash, after the whole size was reported.
        dropbox.setAnswersWithoutHash(true);
        std::vector<qint64> progress;
        const QString other = QStringLiteral("ohne-%1.bin").arg(size);
        EXPECT_EQ(dropboxFailure<CloudTransferError>([&] { upload(client(), content, other, &progress); }),
                  CloudTransferError::remoteVerificationFailed(fingerprintOf(content), std::nullopt))
            << size;
        // The full size is reported before the hash is checked, so complete progress does not yet
        // mean success.
        EXPECT_EQ(progress.back(), size);
        dropbox.setAnswersWithoutHash(false);
    }
    // An upload answer that is no JSON is an unexpected answer.
    dropbox.setIntercept([](const FakeDropbox::Request& request) -> std::optional<FakeDropbox::Answer> {
        // Three bytes take the single-request way, so intercepting this one endpoint is enough.
        if (request.path == "/2/files/upload")
            return FakeDropbox::Answer::json(200, "<html>");
        return std::nullopt;
    });
    EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { upload(client(), "abc", QStringLiteral("x.bin")); }),
              CloudServiceError::invalidResponse());
}

TEST_F(DropboxClientTest, ALocalFileThatChangedIsNeverFinished)
{
    const std::string content = test::randomBytes(9 * MiB, 4);
    const Fingerprint planned = fingerprintOf(content);

    // Grown since the scan: nothing is sent.
    const QString grown = local(content + "mehr", QStringLiteral("grown.bin"));
    EXPECT_EQ(dropboxFailure<CloudTransferError>(
                  [&] { client().uploadFile(grown, QStringLiteral("a.bin"), planned, {}, {}, {}); }),
              CloudTransferError::localFileChanged(grown));
    EXPECT_TRUE(dropbox.requests().empty());

    // Changed while its first chunk goes up: the last read finds it, finish is never sent.
    const QString file = local(content, QStringLiteral("mitten.bin"));
    // The change happens while start is being answered, when the first 8 MiB have already been
    // read. Overwriting the byte at 9 MiB - 1 leaves the size as planned, so the content has to be
    // checked. The QFile closes at the end of the block, which puts the byte on disk before the
    // client goes on.
    dropbox.setIntercept([&](const FakeDropbox::Request& request) -> std::optional<FakeDropbox::Answer> {
        if (request.path == "/2/files/upload_session/start") {
            QFile changed(file);
            EXPECT_TRUE(changed.open(QIODevice::ReadWrite));
            changed.seek(9 * MiB - 1);
            changed.write("!");
        }
        return std::nullopt;
    });
    EXPECT_EQ(dropboxFailure<CloudTransferError>(
                  [&] { client().uploadFile(file, QStringLiteral("b.bin"), planned, {}, {}, {}); }),
              CloudTransferError::localFileChanged(file));
    // The file comes into being at finish, so stopping before it leaves nothing under the name.
    EXPECT_TRUE(dropbox.requests("/2/files/upload_session/finish").empty());
    EXPECT_FALSE(dropbox.node("/b.bin"));
}

TEST_F(DropboxClientTest, CancellingAfterTheFirstChunkSendsNothingMore)
{
    std::atomic<bool> cancel = false;
    std::vector<qint64> progress;
    const std::string content = test::randomBytes(20 * MiB, 5);
    // The report after the first chunk sets the flag, and the client must ask isCancelled again
    // before the next request. Of the three steps a 20 MiB file takes, just start is sent.
    EXPECT_THROW(client().uploadFile(
                     local(content), QStringLiteral("a.bin"), fingerprintOf(content),
                     [&](qint64 bytes) {
                         progress.push_back(bytes);
                         cancel = true;
                     },
                     [&] { return cancel.load(); }, {}),
                 CancelledError);
    EXPECT_EQ(uploadSteps(), std::vector<std::string>{"start"});
    EXPECT_EQ(progress, std::vector<qint64>{8 * MiB});
    EXPECT_FALSE(dropbox.node("/a.bin"));

    dropbox.clearLog();
    // The second way to cancel: a stop token that is already triggered ends the upload before its
    // first request.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(
        client().uploadFile(local(content), QStringLiteral("b.bin"), fingerprintOf(content), {}, {}, stop.get_token()),
        CancelledError);
    EXPECT_TRUE(dropbox.requests().empty());
    EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { upload(client(), "x", QStringLiteral("a/../b")); }),
              CloudServiceError::unsafePath(QStringLiteral("a/../b")));
    // "/" is fine for a listing or a folder, but an upload needs a file name, so here it is
    // refused as unsafe.
    EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { upload(client(), "x", QStringLiteral("/")); }),
              CloudServiceError::unsafePath(QStringLiteral("/")));
    EXPECT_TRUE(dropbox.requests().empty());
}

TEST_F(DropboxClientTest, ThrottledWritesAreWaitedForAndAStoredAppendSentAgainFails)
{
    // The first append and the first single upload are answered 429 once.
    std::map<std::string, int> seen;
    // The path is tested before the counter is touched, so other requests are not counted. The old
    // value is 0 on the first hit, which gives the 429; the repeated request sees 1 and reaches
    // the fake.
    dropbox.setIntercept([&seen](const FakeDropbox::Request& request) -> std::optional<FakeDropbox::Answer> {
        if ((request.path != "/2/files/upload_session/append_v2" && request.path != "/2/files/upload")
            || seen[request.path]++ > 0)
            return std::nullopt;
        FakeDropbox::Answer busy = FakeDropbox::Answer::error(429, "too_many_write_operations/");
        busy.headers.emplace_back("Retry-After", "2");
        return busy;
    });
    // 20 MiB because a session needs more than two chunks before it uses append_v2 at all.
    const std::string big = test::randomBytes(20 * MiB, 6);
    EXPECT_EQ(upload(client(), big, QStringLiteral("gross.bin")).providerHash.toStdString(),
              FakeDropbox::contentHash(big));
    EXPECT_EQ(upload(client(), "klein", QStringLiteral("klein.bin")).providerHash.toStdString(),
              FakeDropbox::contentHash("klein"));
    // One wait for each 429, and its length comes from the Retry-After header: 2 seconds are 2000
    // ms.
    EXPECT_EQ(sleeps.waits(), (std::vector<Millis>{Millis(2000), Millis(2000)}));
    // The repeated append went in once and in the right place, or the content would differ.
    EXPECT_EQ(dropbox.files().at("/gross.bin"), big);

    dropbox.clearLog();
    // An append whose bytes were stored already answers "incorrect_offset": a failure, never success.
    dropbox.setIntercept([](const FakeDropbox::Request& request) -> std::optional<FakeDropbox::Answer> {
        // Here every append gets this answer, as after a repeat whose first try had been stored.
        // The client does not guess that the bytes arrived; it gives up before finish, so no file
        // appears.
        if (request.path == "/2/files/upload_session/append_v2")
            return FakeDropbox::Answer::json(
                409, R"({"error_summary":"incorrect_offset/..","error":{".tag":"incorrect_offset"}})");
        return std::nullopt;
    });
    EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { upload(client(), big, QStringLiteral("wieder.bin")); }),
              CloudServiceError::requestFailed(409, QStringLiteral("incorrect_offset/..")));
    EXPECT_TRUE(dropbox.requests("/2/files/upload_session/finish").empty());
    EXPECT_FALSE(dropbox.node("/wieder.bin"));
    dropbox.setIntercept({});

    // A stale token is refreshed once; one the refresh does not mend ends the sign-in.
    tokens->set(QStringLiteral("alt"), QStringLiteral("token-1"));
    // The first token given to set is the one in use, the second the one a refresh yields. "alt"
    // is turned down, and the request succeeds with "token-1" after one refresh.
    EXPECT_EQ(client().accountInfo({}).displayName, "Mara Lind");
    EXPECT_EQ(tokens->refreshes(), 1);
    dropbox.clearLog();
    tokens->set(QStringLiteral("alt"), QStringLiteral("auch alt"));
    EXPECT_EQ(dropboxFailure<CloudServiceError>([&] { upload(client(), "abc", QStringLiteral("c.bin")); }),
              CloudServiceError::unauthorized());
    // The counter runs on from the account call above, so 2 means one more refresh.
    EXPECT_EQ(tokens->refreshes(), 2);
    // The first try and one repeat after the refresh. A second refusal ends it, which keeps a dead
    // sign-in from looping.
    EXPECT_EQ(dropbox.requests().size(), 2u);
}

} // namespace kelvast
