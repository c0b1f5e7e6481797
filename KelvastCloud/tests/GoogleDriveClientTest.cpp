// The Google Drive client against a fake Drive on 127.0.0.1, through the
// real transport, the throttle adapter, the real retrying client (waits
// recorded) and tokens the test controls: queries and their quoting, the
// folder walk, listing, links, names, and resumable uploads with their
// conflicts, verification, cancellation and retries.

#include "KelvastCloud/GoogleDriveClient.h"
#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/PercentEncoding.h"
#include "KelvastCloud/tests/support/FakeDrive.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace kelvast {

namespace detail_GoogleDriveClientTest {

using test::FakeDrive;
using test::fingerprintOf;
using Millis = std::chrono::milliseconds;
// Byte unit for the sizes below. The fixture's default chunk of 8 * driveMiB is 8388608 bytes,
// which is where ranges such as "bytes 0-8388607/…" come from.
constexpr qint64 driveMiB = 1048576;

// Runs the callable and hands back a copy of the Error it threw, or nullopt if it returned
// normally. A call that should fail but succeeds therefore shows up as a mismatch in EXPECT_EQ. An
// exception of another type is not caught here and reaches gtest, which fails the test.
template <typename Error, typename F> std::optional<Error> driveFailure(F&& f)
{
    try {
        f();
    } catch (const Error& error) {
        return error;
    }
    return std::nullopt;
}

// gtest builds a new fixture for each TEST_F, so the fake Drive, the tokens, the recorded waits
// and the temporary directory start fresh in each test. Within one test they are shared by all
// clients that client() makes, which is why the tests call clearLog() before they count requests.
class GoogleDriveClientTest : public ::testing::Test {
protected:
    // Builds a new client per call, so nothing a client object might remember carries over from
    // one call to the next. What does carry over is the shared session, the tokens and the sleep
    // recorder. The recorder takes the place of real waiting, so a test can assert on retry delays
    // through sleeps.waits().
    GoogleDriveClient client(qint64 chunkSize = 8 * driveMiB)
    {
        return GoogleDriveClient(
            tokens,
            GoogleDriveClient::throttledTransport(std::make_shared<URLSessionHTTPClient>(session), sleeps.sleep()),
            drive.apiURL(), drive.uploadURL(), chunkSize, FakeDrive::webURL());
    }

    // Writes the content into the temporary directory and returns its path. With the default name
    // each call replaces the file of the previous one, so a test that needs two local files at
    // once, or looks at one later, has to pass its own name.
    QString local(const std::string& content, const QString& name = QStringLiteral("datei.bin"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testing::writeFile(path, QByteArray::fromStdString(content)));
        return path;
    }

    // Takes the fingerprint from the same string it writes to disk, so the local file matches its
    // plan. Tests of a file edited after planning call uploadFile directly with a fingerprint of
    // other content.
    CloudUploadReceipt upload(const GoogleDriveClient& google, const std::string& content, const QString& remote,
                              std::vector<qint64>* progress = nullptr, std::function<bool()> isCancelled = {})
    {
        return google.uploadFile(local(content), remote, fingerprintOf(content),
                                 [progress](qint64 bytes) {
                                     // The callback is passed in any case; the null check lets
                                     // callers leave out the progress vector.
                                     if (progress)
                                         progress->push_back(bytes);
                                 },
                                 std::move(isCancelled), {});
    }

    // Counts the POSTs that open an upload session. It reads the request log, so the number runs
    // from the last clearLog().
    std::size_t sessionsStarted() const { return drive.requests("POST", "/upload/drive/v3/files").size(); }

    // Declared first: the server outlives the session's connections.
    FakeDrive drive;
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
    test::RecordedSleeps sleeps;
    std::shared_ptr<test::ScriptedTokens> tokens = std::make_shared<test::ScriptedTokens>();
    QTemporaryDir dir;
};

/// How many descriptors of this process have `file` open.
int openDescriptors(const QString& file)
{
    // The links in /proc/self/fd name the resolved path, so the argument is resolved the same way
    // before comparing. The file must still exist: canonicalFilePath() gives an empty string
    // otherwise, and the count would say nothing about the file.
    const QString target = QFileInfo(file).canonicalFilePath();
    int count = 0;
    // Linux keeps one symbolic link here per open descriptor. QDir::System is needed as well
    // because links to sockets and pipes are not regular files.
    for (const QFileInfo& entry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (entry.symLinkTarget() == target)
            ++count;
    return count;
}

} // namespace detail_GoogleDriveClientTest

using namespace detail_GoogleDriveClientTest;

// Covers the parts that can be checked without a server: pure functions, constants and the
// constructor's rounding of the chunk size.
TEST(GoogleDriveValues, ChunkSizesQuotingNamesAndTheRetryPolicy)
{
    struct ChunkRow {
        qint64 given;
        qint64 used;
    };
    // The address is a mere placeholder, since the calls made on this client below only judge
    // names or return fixed values.
    const GoogleDriveClient offline(std::make_shared<test::ScriptedTokens>(), test::ownClient(),
                                    "http://127.0.0.1:1/drive/v3", "http://127.0.0.1:1/upload/drive/v3", 0,
                                    "https://drive.google.com");
    // The chunk size is rounded down to a multiple of 262144 bytes, with one such unit as the
    // minimum. 9000000 holds 34 whole units, so 34 * 262144 = 8912896 is used; 100000 and 0 hold
    // none and are raised to 262144; 8388608 is exactly 32 units and stays.
    for (const ChunkRow& row :
         QList<ChunkRow>{{100000, 262144}, {0, 262144}, {262144, 262144}, {9000000, 8912896}, {8388608, 8388608}})
        EXPECT_EQ(
            GoogleDriveClient(std::make_shared<test::ScriptedTokens>(), test::ownClient(), "a", "b", row.given, "c")
                .chunkSize(),
            row.used)
            << row.given;

    struct QuoteRow {
        QString text;
        QString literal;
    };
    // Backslash and apostrophe each get a backslash in front. The last row has both: the two
    // characters \' must become four. Escaping the apostrophe first and the backslashes afterwards
    // would double the backslash just added and give a different literal.
    for (const QuoteRow& row : QList<QuoteRow>{{QStringLiteral("Fotos"), QStringLiteral("'Fotos'")},
                                               {QStringLiteral("Mara's"), QStringLiteral("'Mara\\'s'")},
                                               {QStringLiteral("a\\b"), QStringLiteral("'a\\\\b'")},
                                               {QStringLiteral("\\'"), QStringLiteral("'\\\\\\''")}})
        EXPECT_EQ(GoogleDriveClient::queryLiteral(row.text), row.literal) << row.text.toStdString();

    // Pairs keep their order, and a space becomes %20 rather than the plus sign of classic form
    // encoding. Apostrophes, commas and parentheses are encoded too.
    EXPECT_EQ(formEncoded({{QStringLiteral("q"), QStringLiteral("'a' in parents")},
                           {QStringLiteral("fields"), QStringLiteral("files(id,name)")}}),
              "q=%27a%27%20in%20parents&fields=files%28id%2Cname%29");
    EXPECT_EQ(formEncoded({}), "");

    // nullopt means the name is acceptable. A trailing dot and surrounding spaces pass; an empty
    // component and one containing a slash are refused below, the latter with the offending name
    // quoted in the message.
    EXPECT_EQ(offline.nameProblem({QStringLiteral("a."), QStringLiteral(" b ")}), std::nullopt);
    EXPECT_EQ(offline.nameProblem({QStringLiteral("a"), QString()}),
              QStringLiteral("Ein leerer Name ist in Google Drive nicht erlaubt."));
    EXPECT_EQ(offline.nameProblem({QStringLiteral("a/b")}),
              QStringLiteral("„a/b“ enthält einen Schrägstrich, das erlaubt Google Drive nicht."));
    EXPECT_EQ(offline.provider(), CloudProvider::googleDrive);
    EXPECT_EQ(offline.placeName(), "Google Drive");
    EXPECT_EQ(GoogleDriveClient::folderMimeType(), "application/vnd.google-apps.folder");

    // The numbers every Google request is repeated by.
    EXPECT_EQ(RetryPolicy::standard(), (RetryPolicy{3, std::chrono::seconds(1), std::chrono::seconds(120)}));

    struct ThrottleRow {
        int status;
        QByteArray body;
        bool throttled;
    };
    // A throttled answer needs both the status 403 and one of the two rate limit reasons. The
    // reason may stand at any place in the "errors" array, as the third row shows with the second
    // entry. A body that is no JSON, or has a string where the array belongs, counts as an
    // ordinary refusal instead of raising an error. QByteArray copies the characters, so the
    // temporary answers may be gone by the time the rows are used.
    const QList<ThrottleRow> throttles{
        {403, FakeDrive::Answer::error(403, "userRateLimitExceeded").body.c_str(), true},
        {403, FakeDrive::Answer::error(403, "rateLimitExceeded").body.c_str(), true},
        {403, R"({"error":{"errors":[{"reason":"other"},{"reason":"rateLimitExceeded"}]}})", true},
        {403, FakeDrive::Answer::error(403, "insufficientFilePermissions").body.c_str(), false},
        {403, "nicht json", false},
        {403, R"({"error":{"errors":"rateLimitExceeded"}})", false},
        {400, FakeDrive::Answer::error(400, "rateLimitExceeded").body.c_str(), false},
    };
    for (const ThrottleRow& row : throttles)
        EXPECT_EQ(GoogleDriveClient::ThrottleAdapter::isThrottled(row.status, row.body), row.throttled)
            << row.body.toStdString();
}

TEST_F(GoogleDriveClientTest, AccountAndLinks)
{
    EXPECT_EQ(client().accountInfo({}),
              (CloudAccountInfo{QStringLiteral("Mara Lind"), QStringLiteral("mara@example.com")}));
    // The two empty fields are reported differently: the name as an empty string, the mail address
    // as no value at all.
    drive.setAccount("", "");
    EXPECT_EQ(client().accountInfo({}), (CloudAccountInfo{QString(), std::nullopt}));
    EXPECT_EQ(drive.requests("GET", "/drive/v3/about")[0].header("Authorization"), "Bearer token-1");

    const std::string folder = drive.addFolder("root", "Sicherung");
    EXPECT_EQ(client().link(QString(), {}), QUrl(QStringLiteral("https://drive.google.example/drive/folders/root")));
    // The leading and trailing slash do not count as path components, so this names the same
    // folder as "Sicherung". The id is percent-encoded before it goes into the link.
    EXPECT_EQ(client().link(QStringLiteral("/Sicherung/"), {}),
              QUrl(QStringLiteral("https://drive.google.example/drive/folders/")
                   + percentEncoded(QString::fromStdString(folder))));
    // A missing folder gives no link, whereas a path with ".." is an error. Asking for a link must
    // not be mistaken for a request to create the folder.
    EXPECT_EQ(client().link(QStringLiteral("Fehlt"), {}), std::nullopt);
    EXPECT_EQ(driveFailure<CloudServiceError>([&] { client().link(QStringLiteral("a/.."), {}); }),
              CloudServiceError::unsafePath(QStringLiteral("a/..")));
}

TEST_F(GoogleDriveClientTest, NamesAreQuotedInQueriesAndTheFirstFolderOfANameIsUsed)
{
    // The fake parses every query and fails the test on one not encoded as the client must.
    for (const char* name : {"Mara's", "a\\b", "Mara's \\ Sommer", "Sommer 2024"}) {
        // Without this, index 0 below would be the lookup of the first name in every round.
        drive.clearLog();
        const std::string id = drive.addFolder("root", name);
        drive.addFile(id, "a.jpg", "aaa");
        const CloudListing listing = client().listing(QString::fromUtf8(name), {}, {});
        EXPECT_EQ(listing.files.size(), 1) << name;
        // The first GET looks up the folder by name; the query for its children comes after it.
        // The raw target is kept beside the decoded query, because the encoding can be judged only
        // on the raw text.
        const std::string target = drive.requests("GET", "/drive/v3/files")[0].target;
        const std::string q = FakeDrive::queryValue(target, "q");
        EXPECT_EQ(q,
                  "'root' in parents and trashed = false and name = "
                      + GoogleDriveClient::queryLiteral(QString::fromUtf8(name)).toStdString()
                      + " and mimeType = 'application/vnd.google-apps.folder'")
            << name;
        EXPECT_EQ(target.find(' '), std::string::npos);
        EXPECT_NE(target.find("%20in%20parents"), std::string::npos);
        if (std::string(name).find('\'') != std::string::npos) {
            EXPECT_NE(target.find("%5C%27"), std::string::npos) << target;
        }
        if (std::string(name).find('\\') != std::string::npos) {
            EXPECT_NE(target.find("%5C%5C"), std::string::npos) << target;
        }
    }

    // Two folders of one name: the first in reply order, for lookups and uploads.
    const std::string first = drive.addFolder("root", "Doppelt");
    const std::string second = drive.addFolder("root", "Doppelt");
    drive.addFile(first, "eins.jpg", "1");
    drive.addFile(second, "zwei.jpg", "2");
    EXPECT_EQ(client().folderID({QStringLiteral("Doppelt")}, false, {}), QString::fromStdString(first));
    // Only the first folder's file appears: folders of one name are not merged. The upload below
    // has to land in that same folder, or a later listing would not find it.
    EXPECT_EQ(client().listing(QStringLiteral("Doppelt"), {}, {}).files.keys(),
              QList<RelativePath>{*RelativePath::make(QStringLiteral("eins.jpg"))});
    upload(client(), "neu", QStringLiteral("Doppelt/neu.jpg"));
    ASSERT_EQ(drive.named(first, "neu.jpg").size(), 1u);
    EXPECT_TRUE(drive.named(second, "neu.jpg").empty());

    // A trashed folder or a file of the name is no folder.
    drive.addFile("root", "Datei", "x");
    FakeDrive::Item trashed;
    trashed.name = "Papierkorb";
    trashed.parent = "root";
    trashed.mimeType = FakeDrive::folderType();
    trashed.trashed = true;
    drive.addItem(trashed);
    // The lookup passes over "Datei" because of the mimeType condition and over "Papierkorb"
    // because of "trashed = false". With false as the second argument nothing is created in their
    // place.
    EXPECT_EQ(client().folderID({QStringLiteral("Datei")}, false, {}), std::nullopt);
    EXPECT_EQ(client().folderID({QStringLiteral("Papierkorb")}, false, {}), std::nullopt);
}

TEST_F(GoogleDriveClientTest, EnsureFolderMakesTheMissingLevelsOnceAndQueriesEveryLevelAfresh)
{
    // No components means the root itself, which has a fixed id. Even with creation allowed this
    // costs no request.
    EXPECT_EQ(client().folderID({}, true, {}), QStringLiteral("root"));
    EXPECT_TRUE(drive.requests().empty());

    client().ensureFolder(QStringLiteral("Neu/Tief/"), {});
    const auto created = drive.requests("POST", "/drive/v3/files");
    // The count has to be fatal, because both entries are indexed right after.
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(created[0].body),
              (nlohmann::json{{"name", "Neu"}, {"mimeType", FakeDrive::folderType()}, {"parents", {"root"}}}));
    const std::vector<FakeDrive::Item> made = drive.named("root", "Neu");
    ASSERT_EQ(made.size(), 1u);
    // The second folder must name the id that Drive gave the first one as its parent. That proves
    // the id from the creation reply is carried down to the next level.
    EXPECT_EQ(nlohmann::json::parse(created[1].body)["parents"], nlohmann::json::array({made[0].id}));
    ASSERT_EQ(drive.named(made[0].id, "Tief").size(), 1u);
    // Queried: the first level, then the second below the new one.
    EXPECT_EQ(drive.requests("GET", "/drive/v3/files").size(), 2u);

    drive.clearLog();
    // Both levels exist now, so the same path costs one lookup per level and no POST. A second
    // creation would not fail on Drive, which allows equal names, but leave a duplicate folder
    // behind.
    client().ensureFolder(QStringLiteral("Neu/Tief"), {});
    EXPECT_TRUE(drive.requests("POST", "/").empty());
    EXPECT_EQ(drive.requests("GET", "/drive/v3/files").size(), 2u);
    EXPECT_EQ(driveFailure<CloudServiceError>([&] { client().ensureFolder(QStringLiteral("./x"), {}); }),
              CloudServiceError::unsafePath(QStringLiteral("./x")));
}

TEST_F(GoogleDriveClientTest, ListingWalksEveryFolderOverAllPages)
{
    // Small pages force the walk to follow page tokens: the six visible children of the backup
    // folder need three requests.
    drive.setPageSize(2);
    const std::string backup = drive.addFolder("root", "Sicherung");
    drive.addFile(backup, "a.jpg", "aaa");
    const std::string year = drive.addFolder(backup, "2024");
    drive.addFile(year, "b.jpg", "bbbb");
    drive.addFile(year, "c.jpg", "ccccc");
    // A Google document has no stored bytes. It is still listed, with size 0 and without an MD5.
    FakeDrive::Item document;
    document.name = "Notizen";
    document.parent = backup;
    document.mimeType = "application/vnd.google-apps.document";
    const std::string documentID = drive.addItem(document);
    FakeDrive::Item upper;
    upper.name = "E.jpg";
    upper.parent = backup;
    upper.mimeType = "image/jpeg";
    upper.content = "eeeeee";
    // The MD5 is reported in upper case here, while the expected value further down is in the
    // spelling of md5Hex. The listing has to normalise the case, or equal files would look
    // different when compared.
    upper.reportedMD5 = QByteArray::fromStdString(FakeDrive::md5Hex("eeeeee")).toUpper().toStdString();
    const std::string upperID = drive.addItem(upper);
    // A file called ".." cannot become a relative path below the folder, so it is dropped. It is
    // missing from the expected files and does not show up among the skipped folders either.
    drive.addFile(backup, "..", "fremd");
    // Drive allows a slash inside a name. Such a file is listed under the path "x/y.jpg", just as
    // if it lay in a folder "x".
    const std::string slashed = drive.addFile(backup, "x/y.jpg", "xy");
    drive.addFile("root", "daneben.jpg", "nicht darunter");
    FakeDrive::Item gone;
    gone.name = "weg.jpg";
    gone.parent = backup;
    gone.mimeType = "image/jpeg";
    gone.trashed = true;
    drive.addItem(gone);

    std::vector<qint64> progress;
    const CloudListing listing =
        client().listing(QStringLiteral("Sicherung"), [&](qint64 n) { progress.push_back(n); }, {});
    const auto idOf = [&](const std::string& parent, const char* name) {
        return QString::fromStdString(drive.named(parent, name).at(0).id);
    };
    const auto md5 = [](const char* content) { return QString::fromStdString(FakeDrive::md5Hex(content)); };
    const QHash<RelativePath, CloudRemoteFile> expected{
        {*RelativePath::make(QStringLiteral("a.jpg")), CloudRemoteFile(3, md5("aaa"), idOf(backup, "a.jpg"))},
        {*RelativePath::make(QStringLiteral("Notizen")),
         CloudRemoteFile(0, std::nullopt, QString::fromStdString(documentID))},
        {*RelativePath::make(QStringLiteral("E.jpg")),
         CloudRemoteFile(6, md5("eeeeee"), QString::fromStdString(upperID))},
        {*RelativePath::make(QStringLiteral("x/y.jpg")),
         CloudRemoteFile(2, md5("xy"), QString::fromStdString(slashed))},
        {*RelativePath::make(QStringLiteral("2024/b.jpg")), CloudRemoteFile(4, md5("bbbb"), idOf(year, "b.jpg"))},
        {*RelativePath::make(QStringLiteral("2024/c.jpg")), CloudRemoteFile(5, md5("ccccc"), idOf(year, "c.jpg"))},
    };
    EXPECT_EQ(listing.files, expected);
    EXPECT_TRUE(listing.skippedFolders.isEmpty());
    // Progress comes once per folder, not once per page, and carries the running total of files.
    // The backup folder gives 4 (a.jpg, Notizen, E.jpg and x/y.jpg), and the two files of "2024"
    // make it 6.
    EXPECT_EQ(progress, (std::vector<qint64>{4, 6}));
    // Six children of the folder not in the trash, in pages of two, the later ones with the previous page's token.
    std::vector<std::string> tokens;
    // Comparing the whole query picks out the requests for the backup folder's children. Name
    // lookups have further conditions, and the subfolder's query has another parent. The tokens
    // contain a plus, a space, an apostrophe and a slash, so they come back intact only if the
    // client encodes them.
    for (const FakeDrive::Request& request : drive.requests("GET", "/drive/v3/files"))
        if (FakeDrive::queryValue(request.target, "q") == "'" + backup + "' in parents and trashed = false")
            tokens.push_back(FakeDrive::queryValue(request.target, "pageToken"));
    EXPECT_EQ(tokens, (std::vector<std::string>{"", "t+ '/2", "t+ '/4"}));

    // A listing of a folder that is not there is empty, without a progress call.
    int calls = 0;
    EXPECT_EQ(client().listing(QStringLiteral("Fehlt/tiefer"), [&](qint64) { ++calls; }, {}), CloudListing{});
    EXPECT_EQ(calls, 0);
}

TEST_F(GoogleDriveClientTest, RefusedFoldersAreSkippedButThrottledOnesAreWaitedFor)
{
    const std::string backup = drive.addFolder("root", "Sicherung");
    drive.addFile(backup, "a.jpg", "aaa");
    const std::string closed = drive.addFolder(backup, "zu");
    drive.addFile(closed, "1.jpg", "1");
    const std::string gone = drive.addFolder(backup, "weg");
    drive.addFile(gone, "2.jpg", "2");
    const std::string busy = drive.addFolder(backup, "voll");
    drive.addFile(busy, "3.jpg", "3");
    std::map<std::string, int> asked;
    // The children query of a folder begins with its quoted id, so rfind with position 0 serves as
    // a "starts with" test. A 403 for lack of permission and a 404 are final and skip the folder.
    // The full folder is throttled on its first two requests and answers on the third.
    drive.setIntercept([&](const FakeDrive::Request& request) -> std::optional<FakeDrive::Answer> {
        const std::string q = FakeDrive::queryValue(request.target, "q");
        if (q.rfind("'" + closed + "'", 0) == 0)
            return FakeDrive::Answer::error(403, "insufficientFilePermissions");
        if (q.rfind("'" + gone + "'", 0) == 0)
            return FakeDrive::Answer::error(404, "notFound");
        if (q.rfind("'" + busy + "'", 0) == 0 && asked[busy]++ < 2)
            return FakeDrive::Answer::error(403, "userRateLimitExceeded");
        return std::nullopt;
    });
    const CloudListing listing = client().listing(QStringLiteral("Sicherung"), {}, {});
    QStringList skipped = listing.skippedFolders;
    // Neither the order in which folders are visited nor that of hash keys is part of the
    // contract, so both lists are sorted before comparing.
    skipped.sort();
    EXPECT_EQ(skipped, QStringList({QStringLiteral("weg"), QStringLiteral("zu")}));
    QList<RelativePath> files = listing.files.keys();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (QList<RelativePath>{*RelativePath::make(QStringLiteral("a.jpg")),
                                   *RelativePath::make(QStringLiteral("voll/3.jpg"))}));
    // Two throttled answers cost two waits, the second twice the first. The refused folders add
    // none, since they are not retried.
    EXPECT_EQ(sleeps.waits(), (std::vector<Millis>{Millis(1000), Millis(2000)}));

    // Throttled past the retries: a busy answer, never a skipped folder.
    asked[busy] = -10;
    const auto error = driveFailure<CloudServiceError>([&] { client().listing(QStringLiteral("Sicherung"), {}, {}); });
    ASSERT_TRUE(error);
    // Drive sent a 403, but the error carries 429: the throttle adapter rewrites the status, so
    // the retrying client treats it as busy and the listing does not take it for a refused folder.
    EXPECT_EQ(error->status(), 429);

    // The listed folder itself refused: no files, the empty prefix skipped.
    drive.setIntercept([&](const FakeDrive::Request& request) -> std::optional<FakeDrive::Answer> {
        // Only the query for the children is refused. The lookup of "Sicherung" in the root still
        // succeeds, so this is a folder that exists but cannot be read, unlike the missing one,
        // which gives an entirely empty listing.
        if (FakeDrive::queryValue(request.target, "q") == "'" + backup + "' in parents and trashed = false")
            return FakeDrive::Answer::error(403, "forbidden");
        return std::nullopt;
    });
    const CloudListing refused = client().listing(QStringLiteral("Sicherung"), {}, {});
    EXPECT_TRUE(refused.files.isEmpty());
    EXPECT_EQ(refused.skippedFolders, QStringList{QString()});
}

TEST_F(GoogleDriveClientTest, UploadsGoThroughAResumableSessionInWholeChunks)
{
    struct Row {
        const char* name;
        qint64 size;
        std::vector<std::string> ranges;
        std::vector<qint64> progress;
    };
    const QList<Row> rows{
        {"empty", 0, {"bytes */0"}, {0}},
        {"one byte", 1, {"bytes 0-0/1"}, {1}},
        {"one unit", 262144, {"bytes 0-262143/262144"}, {262144}},
        {"two whole chunks, no empty one",
         16 * driveMiB,
         {"bytes 0-8388607/16777216", "bytes 8388608-16777215/16777216"},
         {8 * driveMiB, 16 * driveMiB}},
        {"20 driveMiB",
         20 * driveMiB,
         {"bytes 0-8388607/20971520", "bytes 8388608-16777215/20971520", "bytes 16777216-20971519/20971520"},
         {8 * driveMiB, 16 * driveMiB, 20 * driveMiB}},
    };
    unsigned seed = 1;
    for (const Row& row : rows) {
        drive.clearLog();
        // The seed moves on with each row and is also part of the remote name below, so no row
        // runs into a file stored by an earlier one.
        const std::string content = test::randomBytes(row.size, seed++);
        const QString remote = QStringLiteral("Sicherung/2024/datei-%1.bin").arg(seed);
        std::vector<qint64> progress;
        const CloudUploadReceipt receipt = upload(client(), content, remote, &progress);
        EXPECT_EQ(receipt.providerHash.toStdString(), FakeDrive::md5Hex(content)) << row.name;
        const std::optional<FakeDrive::Item> stored = drive.item(receipt.id.toStdString());
        ASSERT_TRUE(stored) << row.name;
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of random bytes.
        EXPECT_TRUE(stored->content == content) << row.name;
        EXPECT_EQ(stored->name, remote.section(u'/', -1).toStdString());
        EXPECT_EQ(progress, row.progress) << row.name;
        std::vector<std::string> ranges;
        for (const FakeDrive::Request& chunk : drive.chunks()) {
            ranges.push_back(chunk.header("Content-Range"));
            // The token goes with the request that opens the session; the chunks are sent to the
            // session's own address without it.
            EXPECT_FALSE(chunk.hasHeader("Authorization"));
        }
        EXPECT_EQ(ranges, row.ranges) << row.name;
        const auto started = drive.requests("POST", "/upload/drive/v3/files");
        ASSERT_EQ(started.size(), 1u) << row.name;
        EXPECT_EQ(started[0].header("X-Upload-Content-Length"), std::to_string(row.size));
        EXPECT_EQ(started[0].header("Authorization"), "Bearer token-1");
        // The name was looked up without a type condition first.
        const auto queries = drive.requests("GET", "/drive/v3/files");
        ASSERT_FALSE(queries.empty());
        // The last GET before the upload asks for the name without a type condition, so that a
        // folder of that name is found as a conflict too.
        EXPECT_EQ(FakeDrive::queryValue(queries.back().target, "q").find("mimeType"), std::string::npos);
    }
}

TEST_F(GoogleDriveClientTest, ATakenNameCountsAsDoneOnlyForTheSameMD5AndSize)
{
    const std::string content = test::randomBytes(1000, 9);
    const std::string folder = drive.addFolder("root", "Sicherung");
    FakeDrive::Item same;
    same.name = "gleich.bin";
    same.parent = folder;
    same.mimeType = "application/octet-stream";
    same.content = content;
    // Reported in upper case, yet it has to count as equal to the local MD5.
    same.reportedMD5 = QByteArray::fromStdString(FakeDrive::md5Hex(content)).toUpper().toStdString();
    const std::string sameID = drive.addItem(same);
    FakeDrive::Item other = same;
    other.name = "anders.bin";
    other.content = "etwas anderes";
    // The copy still carries the MD5 of the first file. Without the reset this file would claim
    // the hash of the content being uploaded.
    other.reportedMD5.reset();
    drive.addItem(other);
    FakeDrive::Item unhashed = same;
    unhashed.name = "ohne.bin";
    // Size and bytes are equal, but Drive reports no MD5. Equality cannot be shown, so the name
    // counts as taken.
    unhashed.withoutMD5 = true;
    drive.addItem(unhashed);
    FakeDrive::Item sized = same;
    sized.name = "groesse.bin";
    // The reverse case: the MD5 matches, but the size is 999 instead of 1000.
    sized.storedSize = 999;
    drive.addItem(sized);
    drive.addFolder(folder, "ordner.bin");
    // Taken after the setup, so that the comparison below shows that none of the refused uploads
    // left an item behind.
    const std::size_t items = drive.itemCount();
    drive.clearLog();

    std::vector<qint64> progress;
    EXPECT_EQ(upload(client(), content, QStringLiteral("Sicherung/gleich.bin"), &progress),
              (CloudUploadReceipt{QString::fromStdString(sameID), QString::fromStdString(FakeDrive::md5Hex(content))}));
    // Nothing is sent for a file that is already there, but its full size is still reported once,
    // so a total kept by the caller adds up.
    EXPECT_EQ(progress, std::vector<qint64>{1000});
    for (const char* taken : {"anders.bin", "ohne.bin", "groesse.bin", "ordner.bin"}) {
        const QString remote = QStringLiteral("Sicherung/") + QString::fromUtf8(taken);
        EXPECT_EQ(driveFailure<CloudTransferError>([&] { upload(client(), content, remote); }),
                  CloudTransferError::remoteExists(remote))
            << taken;
    }
    EXPECT_EQ(sessionsStarted(), 0u);
    EXPECT_TRUE(drive.chunks().empty());
    EXPECT_EQ(drive.itemCount(), items);

    // The local file edited since planning, under a taken name: changed, nothing sent.
    const QString edited = local(test::randomBytes(1000, 10), QStringLiteral("edited.bin"));
    EXPECT_EQ(driveFailure<CloudTransferError>([&] {
                  client().uploadFile(edited, QStringLiteral("Sicherung/gleich.bin"), fingerprintOf(content), {}, {},
                                      {});
              }),
              CloudTransferError::localFileChanged(edited));
    // Grown since planning, under a free name: changed before any session.
    const QString grown = local(content + "mehr", QStringLiteral("grown.bin"));
    EXPECT_EQ(driveFailure<CloudTransferError>([&] {
                  client().uploadFile(grown, QStringLiteral("Sicherung/neu.bin"), fingerprintOf(content), {}, {}, {});
              }),
              CloudTransferError::localFileChanged(grown));
    EXPECT_EQ(sessionsStarted(), 0u);
}

TEST_F(GoogleDriveClientTest, ChunkAnswersDecideAndTheStoredMD5MustMatch)
{
    // With the 512 KiB chunks used for the rows, 1 MiB makes two chunks: bytes 0-524287 and
    // 524288-1048575. The interceptors rely on this: "bytes 0-" picks the first chunk and
    // "-1048575/1048576" the last.
    const std::string content = test::randomBytes(1 * driveMiB, 11);
    struct Row {
        const char* name;
        std::function<std::optional<FakeDrive::Answer>(const FakeDrive::Request&)> intercept;
        std::optional<CloudServiceError> error;
    };
    // Success needs the right answer at the right moment. 308 means "send more", so it is an error
    // after the last chunk, while a 200 is premature after the first. A 202, a session reply
    // without Location and a 200 whose body is no file description are all invalid responses.
    const QList<Row> rows{
        {"308 to the last chunk",
         [](const FakeDrive::Request& request) -> std::optional<FakeDrive::Answer> {
             if (request.session && request.header("Content-Range").ends_with("-1048575/1048576"))
                 return FakeDrive::Answer::json(308, "");
             return std::nullopt;
         },
         CloudServiceError::requestFailed(308)},
        {"200 before the last chunk",
         [](const FakeDrive::Request& request) -> std::optional<FakeDrive::Answer> {
             if (request.session && request.header("Content-Range").rfind("bytes 0-", 0) == 0)
                 return FakeDrive::Answer::json(200, R"({"id":"x","name":"y"})");
             return std::nullopt;
         },
         CloudServiceError::invalidResponse()},
        {"202 to the last chunk",
         [](const FakeDrive::Request& request) -> std::optional<FakeDrive::Answer> {
             if (request.session && request.header("Content-Range").ends_with("-1048575/1048576"))
                 return FakeDrive::Answer::json(202, "{}");
             return std::nullopt;
         },
         CloudServiceError::invalidResponse()},
        {"no Location",
         [](const FakeDrive::Request& request) -> std::optional<FakeDrive::Answer> {
             if (request.path == "/upload/drive/v3/files")
                 return FakeDrive::Answer::json(200, "");
             return std::nullopt;
         },
         CloudServiceError::invalidResponse()},
        {"a final answer that is no file",
         [](const FakeDrive::Request& request) -> std::optional<FakeDrive::Answer> {
             if (request.session && request.header("Content-Range").ends_with("-1048575/1048576"))
                 return FakeDrive::Answer::json(200, "<html>");
             return std::nullopt;
         },
         CloudServiceError::invalidResponse()},
    };
    int n = 0;
    for (const Row& row : rows) {
        drive.setIntercept(row.intercept);
        // A new remote name for each row, so that none of them meets a conflict instead of the
        // answer it is about.
        EXPECT_EQ(driveFailure<CloudServiceError>(
                      [&] { upload(client(512 * 1024), content, QStringLiteral("f-%1.bin").arg(++n)); }),
                  row.error)
            << row.name;
    }
    // The following cases need the fake's own answers again.
    drive.setIntercept({});

    // A final answer without MD5: one lookup; with none there either, not verified.
    drive.clearLog();
    // The first flag leaves the MD5 out of the final upload answer, the second out of the lookup
    // by id as well. With the first alone, one extra GET supplies the hash.
    drive.setAnswersWithoutMD5(true, false);
    EXPECT_EQ(upload(client(), content, QStringLiteral("nachgefragt.bin")).providerHash.toStdString(),
              FakeDrive::md5Hex(content));
    EXPECT_EQ(drive.requests("GET", "/drive/v3/files/").size(), 1u);
    drive.clearLog();
    drive.setAnswersWithoutMD5(true, true);
    std::vector<qint64> progress;
    EXPECT_EQ(
        driveFailure<CloudTransferError>([&] { upload(client(), content, QStringLiteral("ohne.bin"), &progress); }),
        CloudTransferError::remoteVerificationFailed(fingerprintOf(content), std::nullopt));
    EXPECT_EQ(drive.requests("GET", "/drive/v3/files/").size(), 1u);
    // Progress counts bytes sent, so it reaches the full size even though the upload then fails
    // verification. It must not be read as a sign of success.
    EXPECT_EQ(progress.back(), 1 * driveMiB);
    EXPECT_EQ(drive.named("root", "ohne.bin").size(), 1u);
    drive.setAnswersWithoutMD5(false, false);

    // Other bytes stored: not verified, and left in place (the fake fails on a DELETE).
    drive.setStoresWrongBytes(true);
    EXPECT_EQ(driveFailure<CloudTransferError>([&] { upload(client(), content, QStringLiteral("falsch.bin")); }),
              CloudTransferError::remoteVerificationFailed(fingerprintOf(content), std::nullopt));
    EXPECT_EQ(drive.named("root", "falsch.bin").size(), 1u);
    drive.setStoresWrongBytes(false);

    // A server that kept less than was sent (a short "Range"): never a success.
    drive.setKeepsFirstChunkShort(1000);
    // 1 MiB fits into one chunk, so the shortfall hits the last chunk; 9 MiB needs two, so it hits
    // one that others should follow. Both must fail, and no file may appear under the name.
    for (const qint64 size : {qint64(1 * driveMiB), qint64(9 * driveMiB)}) {
        const std::string bytes = test::randomBytes(size, 12);
        const auto error =
            driveFailure<CloudServiceError>([&] { upload(client(), bytes, QStringLiteral("kurz-%1.bin").arg(size)); });
        ASSERT_TRUE(error) << size;
        EXPECT_EQ(error->kind(), CloudServiceError::Kind::requestFailed) << size;
        EXPECT_TRUE(drive.named("root", QStringLiteral("kurz-%1.bin").arg(size).toStdString()).empty());
    }
}

TEST_F(GoogleDriveClientTest, BusyChunksAreSentAgainAndCancellingStopsBetweenChunks)
{
    // A 503 to the first chunk: the same range again after a wait.
    int answered = 0;
    // Only the first request to a session gets the 503; the repeat and all later chunks pass.
    drive.setIntercept([&](const FakeDrive::Request& request) -> std::optional<FakeDrive::Answer> {
        if (request.session && answered++ == 0)
            return FakeDrive::Answer::error(503, "backendError");
        return std::nullopt;
    });
    const std::string content = test::randomBytes(10 * driveMiB, 13);
    EXPECT_EQ(upload(client(), content, QStringLiteral("a.bin")).providerHash.toStdString(),
              FakeDrive::md5Hex(content));
    const auto chunks = drive.chunks();
    // 10 MiB make two chunks, 8 and 2 MiB, and the repeated first one makes three requests. The
    // session is kept: the client resends the range instead of starting over.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].header("Content-Range"), chunks[1].header("Content-Range"));
    EXPECT_EQ(sleeps.waits(), std::vector<Millis>{Millis(1000)});
    drive.setIntercept({});

    drive.clearLog();
    std::atomic<bool> cancel = false;
    std::vector<qint64> progress;
    const QString file = local(content, QStringLiteral("abbruch.bin"));
    // The progress callback raises the flag after the first chunk, and the client asks isCancelled
    // before sending the next. So one of two chunks goes out, progress stops at 8 MiB, and the
    // upload ends in CancelledError rather than a service error.
    EXPECT_THROW(client().uploadFile(
                     file, QStringLiteral("b.bin"), fingerprintOf(content),
                     [&](qint64 bytes) {
                         progress.push_back(bytes);
                         cancel = true;
                     },
                     [&] { return cancel.load(); }, {}),
                 CancelledError);
    EXPECT_EQ(drive.chunks().size(), 1u);
    EXPECT_EQ(progress, std::vector<qint64>{8 * driveMiB});
    // The file was closed: no descriptor of this process points at it.
    EXPECT_EQ(openDescriptors(file), 0);

    drive.clearLog();
    // A stop token that is already triggered must end the upload before the first request, lookups
    // included.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(
        client().uploadFile(local(content), QStringLiteral("c.bin"), fingerprintOf(content), {}, {}, stop.get_token()),
        CancelledError);
    EXPECT_TRUE(drive.requests().empty());
    // The first two paths name no file at all, the third climbs out of a folder. They are refused
    // before anything is sent, as the empty log below shows.
    for (const QString& path : {QStringLiteral("/"), QString(), QStringLiteral("a/../b")})
        EXPECT_EQ(driveFailure<CloudServiceError>([&] { upload(client(), "x", path); }),
                  CloudServiceError::unsafePath(path));
    EXPECT_TRUE(drive.requests().empty());

    // A stale token is refreshed once; one the refresh does not mend ends the sign-in.
    tokens->set(QStringLiteral("alt"), QStringLiteral("token-1"));
    EXPECT_EQ(client().accountInfo({}).displayName, "Mara Lind");
    EXPECT_EQ(tokens->refreshes(), 1);
    drive.clearLog();
    tokens->set(QStringLiteral("alt"), QStringLiteral("auch alt"));
    EXPECT_EQ(driveFailure<CloudServiceError>([&] { upload(client(), "abc", QStringLiteral("d.bin")); }),
              CloudServiceError::unauthorized());
    // The count runs on from the case above, so this upload refreshed once. Its two requests are
    // the first attempt and the repeat with the new token; a second refusal ends it without
    // another refresh.
    EXPECT_EQ(tokens->refreshes(), 2);
    EXPECT_EQ(drive.requests().size(), 2u);
}

} // namespace kelvast
