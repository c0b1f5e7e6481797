// The delivery of an assignment's files against the fake Graph: every file
// verified, nothing on the drive replaced, files already there counted, and
// one failed file never stopping the others.

#include "KelvastCloud/DeliveryUploader.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/OneDriveNames.h"
#include "KelvastCloud/RetryingHTTPClient.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "core/PosixError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <curl/curl.h>

#include <cerrno>
#include <random>
#include <utility>

namespace kelvast {

using test::failure;
using test::FakeGraph;
using test::fingerprintOf;
using test::randomBytes;

namespace detail_DeliveryUploaderTest {

/// The real transport, except that the requests `detour` picks go to
/// another address instead.
class DetouringHTTP : public HTTPClient {
public:
    // The detour is called for every request, so it must hold a function; returning nullopt leaves
    // the request on its way.
    DetouringHTTP(std::shared_ptr<const HTTPClient> inner,
                  std::function<std::optional<QString>(const HTTPRequest&)> detour)
        : m_inner(std::move(inner)), m_detour(std::move(detour))
    {}
    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_inner->send(detoured(request), stop);
    }
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_inner->download(detoured(request), stop);
    }

private:
    // Works on its own copy and changes only the address. Method, headers and body reach the other
    // server as they were, and the caller's request stays untouched.
    HTTPRequest detoured(HTTPRequest request) const
    {
        if (const std::optional<QString> url = m_detour(request))
            request.url = *url;
        return request;
    }

    std::shared_ptr<const HTTPClient> m_inner;
    std::function<std::optional<QString>(const HTTPRequest&)> m_detour;
};

} // namespace detail_DeliveryUploaderTest

using namespace detail_DeliveryUploaderTest;

// Each test gets its own local folder and its own fake drive. The base fixture supplies the drive,
// the client, the tokens and the recorded sleeps; this class adds the local files, one fixed
// assignment and time, and the records of what a delivery reported.
class DeliveryUploaderTest : public ::testing::Test, protected test::GraphClientFixture {
protected:
    /// A local file in its own subfolder.
    QString write(const QString& relative, const std::string& content)
    {
        // Creating the subfolder lets a test have two files of one name, such as a/Bild.jpg and
        // b/Bild.jpg. The content is written by length, so zero bytes in random content do not cut
        // it short.
        const QString file = root.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content.data(), qint64(content.size()));
        return file;
    }

    DeliveryUploader uploader() { return DeliveryUploader(client(), target); }
    // For tests that need another transport below the client, such as one with a detour.
    DeliveryUploader uploader(OneDriveClient drive) { return DeliveryUploader(std::move(drive), target); }

    /// One delivery, its progress calls and detail lines recorded.
    DeliveryLink deliver(const DeliveryUploader& with, const QStringList& files,
                         const std::function<void(qsizetype, qsizetype)>& onProgress = {})
    {
        // Both records grow across calls: a test that delivers twice finds the second run's
        // entries after the first's. A test's own callback runs after the call was recorded, so it
        // may change local files in the middle of a delivery.
        return with.upload(
            files, assignment, at,
            [&](qsizetype done, qsizetype total) {
                progress.emplace_back(done, total);
                if (onProgress)
                    onProgress(done, total);
            },
            [&](const QString& line) { details.append(line); });
    }

    /// The upload requests of the log: simple PUTs and new sessions.
    std::vector<FakeGraph::Request> uploads() const
    {
        // A large file counts once, by the request that opens its session. The simple PUTs come
        // first in the result, so its order is not the order of sending.
        auto all = graph.requests("PUT", ":/content");
        for (auto& session : graph.requests("POST", ":/createUploadSession"))
            all.push_back(session);
        return all;
    }

    /// A PATCH that sets only an item's modification time.
    static bool datesOnly(const FakeGraph::Request& request)
    {
        if (request.method != "PATCH")
            return false;
        // Parsing with exceptions switched off turns a body that is no JSON into a discarded
        // value, which is no object and so gives false. The size check rejects a PATCH that
        // changes anything besides the date.
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        return body.is_object() && body.size() == 1 && body.contains("fileSystemInfo");
    }

    /// Nothing was ever replaced: every item is in its first version and
    /// every upload asked the drive to fail on an existing name; only the
    /// modification time set right after an upload names the eTag.
    void expectNothingReplaced() const
    {
        // The versions cover everything done to the drive so far, while the request checks below
        // reach back only to the last clearLog().
        for (const auto& [path, content] : graph.files()) {
            const auto item = graph.item(path);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->version, 1) << path;
        }
        for (const auto& request : graph.requests()) {
            if (!datesOnly(request)) {
                EXPECT_FALSE(request.hasHeader("If-Match")) << request.target;
            }
            // PUTs marked as transfer are exempt from the check for the conflict setting in the
            // address.
            if (request.method == "PUT" && !request.transfer) {
                EXPECT_NE(request.target.find("conflictBehavior=fail"), std::string::npos) << request.target;
            }
        }
    }

    // Must stay above root, which is built from this folder's path: members are initialised in the
    // order of their declaration.
    QTemporaryDir local;
    QDir root{local.path()};
    CloudTarget target{Realm::work, QStringLiteral("konto-1"), DriveLocation::personal(), QStringLiteral("Kunden"),
                       QStringLiteral("Kontoso")};
    // The colon and the slash cannot stay in a folder name, so nearly every test also passes
    // through the renaming that gives the folder below.
    QString assignment = QStringLiteral("Hochzeit: Anna/Ben");
    /// Where the deliveries of `assignment` go.
    std::string folder = "Kunden/Aufträge/Hochzeit- Anna-Ben";
    // A fixed time lets a test compare the link's date exactly.
    QDateTime at = QDateTime(QDate(2026, 12, 20), QTime(9, 30), QTimeZone::utc());
    std::vector<std::pair<qsizetype, qsizetype>> progress;
    QStringList details;
};

// Characters the drive refuses become hyphens one for one, so "a\b|c?" gives "a-b-c-". Spaces and
// dots at the ends are cut, and when nothing is left, as with "...", the name falls back to
// "Post".
TEST_F(DeliveryUploaderTest, TheFolderLiesBelowTheTargetInAuftraegeUnderASafeName)
{
    const DeliveryUploader delivery = uploader();
    EXPECT_EQ(DeliveryUploader::folderName, QStringLiteral("Aufträge"));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Hochzeit: Anna/Ben"), QStringLiteral("Kunden/Aufträge/Hochzeit- Anna-Ben")},
        {QStringLiteral("a\\b|c?"), QStringLiteral("Kunden/Aufträge/a-b-c-")},
        {QStringLiteral("..."), QStringLiteral("Kunden/Aufträge/Post")},
        {QStringLiteral(" Messe 2027. "), QStringLiteral("Kunden/Aufträge/Messe 2027")},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(delivery.folder(name), expected) << name.toStdString();
}

// No files is an error of its own kind with no problem lines, but it is raised only after the
// folder was made. Progress is still reported once, as 0 of 0.
TEST_F(DeliveryUploaderTest, AnEmptyListStillMakesTheFolderAndDeliversNothing)
{
    const auto error = failure<DeliveryError>([&] { deliver(uploader(), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DeliveryError::Kind::nothingDelivered);
    EXPECT_TRUE(error->problems().isEmpty());
    EXPECT_EQ(progress, (std::vector<std::pair<qsizetype, qsizetype>>{{0, 0}}));
    const auto made = graph.item(folder);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->folder);
    // Listed first, then made.
    const auto requests = graph.requests();
    // front() on an empty log would be undefined, so the test stops here first.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().method, "GET");
    EXPECT_NE(requests.front().target.find("Hochzeit-%20Anna-Ben"), std::string::npos) << requests.front().target;
    EXPECT_FALSE(graph.requests("POST", "/children").empty());
    EXPECT_TRUE(uploads().empty());
}

TEST_F(DeliveryUploaderTest, TwoFilesOfOneNameBothArriveTheSecondUnderItsDigest)
{
    const std::string first = "die erste Fassung";
    const std::string second = "die zweite Fassung, länger";
    // The short digest is that of the second file's content. The first file in the list keeps the
    // plain name.
    const QString suffixed = QStringLiteral("Bild (") + fingerprintOf(second).shortText() + QStringLiteral(").jpg");
    const DeliveryLink link =
        deliver(uploader(), {write(QStringLiteral("a/Bild.jpg"), first), write(QStringLiteral("b/Bild.jpg"), second)});

    // Ordered by the local names: " (" sorts before ".".
    EXPECT_EQ(link.files, (QStringList{suffixed, QStringLiteral("Bild.jpg")}));
    EXPECT_EQ(graph.item(folder + "/Bild.jpg")->content, first);
    EXPECT_EQ(graph.item(folder + "/" + suffixed.toStdString())->content, second);
    EXPECT_TRUE(link.problems.isEmpty());
    EXPECT_TRUE(details.isEmpty());
    EXPECT_EQ(link.realm, Realm::work);
    EXPECT_EQ(link.driveName, QStringLiteral("Kontoso"));
    EXPECT_EQ(link.folder, QString::fromStdString(folder));
    EXPECT_EQ(link.at, at);
    // The link leads to the delivery folder, not to one of its files.
    EXPECT_EQ(link.webURL, QUrl(QString::fromStdString("https://contoso.example/drive/" + graph.item(folder)->id)));
    // One call comes before the first upload and one after each file, so two uploads give three
    // calls.
    EXPECT_EQ(progress, (std::vector<std::pair<qsizetype, qsizetype>>{{0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(link.sentence(), QStringLiteral("2 Dateien in Arbeit: Kontoso › Kunden/Aufträge/Hochzeit- Anna-Ben"));
    expectNothingReplaced();
}

// Files are matched by content anywhere below the delivery folder, not by name: "Kopie von a.txt"
// is answered with a.txt, and b.txt is found in a subfolder. Three local names therefore give
// three entries although the drive holds two files.
TEST_F(DeliveryUploaderTest, FilesAlreadyThereAreDeliveredWithoutAnUpload)
{
    graph.addFile(folder + "/a.txt", "Inhalt A");
    graph.addFile(folder + "/Unterordner/b.txt", "Inhalt B");
    graph.clearLog();
    const DeliveryLink link =
        deliver(uploader(),
                {write(QStringLiteral("a.txt"), "Inhalt A"), write(QStringLiteral("x/b.txt"), "Inhalt B"),
                 write(QStringLiteral("Kopie von a.txt"), "Inhalt A")});
    EXPECT_TRUE(uploads().empty());
    // Each local name, in their order, with where its content lies.
    EXPECT_EQ(link.files,
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("a.txt"), QStringLiteral("Unterordner/b.txt")}));
    EXPECT_TRUE(link.problems.isEmpty());
    // The total counts only files that have to be sent, so it is 0 although three were delivered.
    EXPECT_EQ(progress, (std::vector<std::pair<qsizetype, qsizetype>>{{0, 0}}));
    EXPECT_EQ(graph.files().size(), 2u);
}

// The name is refused before any upload. The trailing dot is not cut off as it would be in an
// assignment's folder name; the file is reported and left out.
TEST_F(DeliveryUploaderTest, ANameOneDriveRefusesIsAProblemAndTheOthersStillGoUp)
{
    const QString refused = QStringLiteral("Notiz.");
    const DeliveryLink link =
        deliver(uploader(), {write(refused, "Text"), write(QStringLiteral("Film.mov"), randomBytes(1000, 1))});
    EXPECT_EQ(link.files, QStringList{QStringLiteral("Film.mov")});
    // The text is dereferenced in the next check, so the test ends here if the name were accepted.
    ASSERT_TRUE(OneDriveNames::problem(refused));
    EXPECT_EQ(link.problems, QStringList{refused + QStringLiteral(": ") + *OneDriveNames::problem(refused)});
    // A refused name has no underlying error, so it gives a problem line but no detail line.
    EXPECT_TRUE(details.isEmpty());
    EXPECT_FALSE(graph.item(folder + "/Notiz."));
    EXPECT_TRUE(graph.item(folder + "/Film.mov"));
}

// Five files meet four different failures and one success in a single run. Each failure yields a
// short line for the link and a longer one for the details, both in the order of the local names,
// and the good file has to arrive all the same.
TEST_F(DeliveryUploaderTest, EachFailedFileGetsItsReasonAndTheRestArrives)
{
    // A connection that breaks off while the answer comes in.
    test::LocalServer broken;
    // The answer is 100,000 bytes long but the connection closes after 100, so the client has a
    // status and still fails in the transport.
    test::LocalServer::Answer cut = test::LocalServer::Answer::text(200, std::string(100000, 'x'));
    cut.dropAfter = 100;
    broken.script("PUT", "/weg", {cut});
    auto http = std::make_shared<RetryingHTTPClient>(std::make_shared<URLSessionHTTPClient>(session),
                                                     RetryPolicy::standard(), sleeps.sleep());
    // The detour sits outside the retrying client, so a repeated request would go to the broken
    // server again and show in its log. Only the PUT is diverted; listing and folder requests
    // still reach the fake drive.
    auto detouring = std::make_shared<DetouringHTTP>(http, [&](const HTTPRequest& request) -> std::optional<QString> {
        if (request.method == "PUT" && request.url.contains(QStringLiteral("weg.bin")))
            return broken.url("/weg");
        return std::nullopt;
    });
    const OneDriveClient drive(detouring, tokens, graph.baseURL(), 10485760, DriveLocation::personal());

    // The 403 applies only to the upload itself. The 401 answers any request that names its file,
    // so a fresh token does not help and the sign-in error remains.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "PUT" && request.target.find("abgelehnt.bin") != std::string::npos)
            return FakeGraph::Answer::error(403, "accessDenied", "Kein Zugriff");
        if (request.target.find("abgemeldet.bin") != std::string::npos)
            return FakeGraph::Answer::error(401, "InvalidAuthenticationToken");
        return std::nullopt;
    });
    // Written with 5000 bytes and grown to 5001 during the run, so it no longer fits the
    // fingerprint taken at the start.
    const QString changed = write(QStringLiteral("anders.bin"), randomBytes(5000, 2));
    const QStringList files{write(QStringLiteral("abgelehnt.bin"), randomBytes(5000, 3)),
                            write(QStringLiteral("abgemeldet.bin"), randomBytes(5000, 4)), changed,
                            write(QStringLiteral("gut.bin"), randomBytes(5000, 5)),
                            write(QStringLiteral("weg.bin"), randomBytes(5000, 6))};
    bool grown = false;
    // The first progress call is the moment to change the file: growing it before the delivery
    // would put the new byte into its fingerprint, and the upload would succeed.
    const DeliveryLink link = deliver(uploader(drive), files, [&](qsizetype, qsizetype) {
        // After the index was made, before anything is sent.
        if (std::exchange(grown, true))
            return;
        QFile file(changed);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("!");
    });

    // Sorted by name like the delivery's own lines, because the loop compares by position. gut.bin
    // is missing as it has no failure.
    const struct {
        QString name;
        QString reason;
        QString detail;
    } expected[] = {
        {QStringLiteral("abgelehnt.bin"), QStringLiteral("Upload abgelehnt (403)"),
         OneDriveError::requestFailed(403, QStringLiteral("accessDenied"), QStringLiteral("Kein Zugriff")).message()},
        {QStringLiteral("abgemeldet.bin"), QStringLiteral("Arbeitskonto nicht angemeldet"),
         OneDriveError::unauthorized().message()},
        {QStringLiteral("anders.bin"), QStringLiteral("Upload nicht möglich"),
         CloudTransferError::localFileChanged(changed).message()},
        {QStringLiteral("weg.bin"), QStringLiteral("Netz weg"),
         QStringLiteral("Die Verbindung zum Dienst wurde unterbrochen.")},
    };
    // The loop reads the expected table and the details with the same index, so unequal sizes have
    // to end the test before it.
    ASSERT_EQ(link.problems.size(), qsizetype(std::size(expected)));
    ASSERT_EQ(details.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < link.problems.size(); ++i) {
        const auto& c = expected[i];
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(link.problems.at(i), c.name + QStringLiteral(": ") + c.reason);
        EXPECT_EQ(details.at(i), c.name + QStringLiteral(": ") + c.detail);
        // A failed upload must leave no item behind, not even a partial one.
        EXPECT_FALSE(graph.item(folder + "/" + c.name.toStdString()));
    }
    EXPECT_EQ(link.files, QStringList{QStringLiteral("gut.bin")});
    // The PUT that broke off was not repeated.
    EXPECT_EQ(broken.requests("PUT", "/weg").size(), 1u);
    // The 401 led to at least one new token before the file was given up.
    EXPECT_GE(tokens->refreshes(), 1);
    // Failed files count as done too: progress reaches 5 of 5 with only one file delivered.
    EXPECT_EQ(progress.back(), std::make_pair(qsizetype(5), qsizetype(5)));
}

// The limit itself still belongs to the simple upload; one byte more opens a session. Each file is
// also checked for the absence of the other way, so sending it by both would fail.
TEST_F(DeliveryUploaderTest, UpToFourMebibytesGoInOneRequestAndMoreThroughASession)
{
    const std::string limit = randomBytes(OneDriveClient::simpleUploadLimit, 7);
    const std::string above = randomBytes(OneDriveClient::simpleUploadLimit + 1, 8);
    const DeliveryLink link =
        deliver(uploader(), {write(QStringLiteral("grenze.bin"), limit), write(QStringLiteral("darueber.bin"), above)});
    EXPECT_EQ(link.files, (QStringList{QStringLiteral("darueber.bin"), QStringLiteral("grenze.bin")}));
    // The search text includes the conflict setting, so this also shows that the simple upload
    // refuses to overwrite.
    EXPECT_EQ(graph.requests("PUT", "grenze.bin:/content?@microsoft.graph.conflictBehavior=fail").size(), 1u);
    EXPECT_TRUE(graph.requests("POST", "grenze.bin:/createUploadSession").empty());
    EXPECT_EQ(graph.requests("POST", "darueber.bin:/createUploadSession").size(), 1u);
    EXPECT_TRUE(graph.requests("PUT", "darueber.bin:/content").empty());
    // Compared inside EXPECT_TRUE, so a mismatch does not print the whole random content.
    EXPECT_TRUE(graph.item(folder + "/grenze.bin")->content == limit);
    EXPECT_TRUE(graph.item(folder + "/darueber.bin")->content == above);
}

// Running the same delivery again is how a partial one is completed: files already on the drive
// are recognised by content, so the second run sends b.bin alone and the third sends nothing.
TEST_F(DeliveryUploaderTest, ASecondRunSendsOnlyWhatIsMissingAndNeverReplaces)
{
    const QStringList files{write(QStringLiteral("a.bin"), randomBytes(3000, 9)),
                            write(QStringLiteral("b.bin"), randomBytes(3000, 10)),
                            write(QStringLiteral("c.bin"), randomBytes(3000, 11))};
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "PUT" && request.target.find("b.bin") != std::string::npos)
            return FakeGraph::Answer::error(503, "serviceNotAvailable");
        return std::nullopt;
    });
    const DeliveryLink first = deliver(uploader(), files);
    EXPECT_EQ(first.files, (QStringList{QStringLiteral("a.bin"), QStringLiteral("c.bin")}));
    EXPECT_EQ(first.problems, QStringList{QStringLiteral("b.bin: Upload abgelehnt (503)")});

    // The refusal is lifted and the log emptied, so uploads() shows the second run only.
    graph.setIntercept({});
    graph.clearLog();
    const DeliveryLink second = deliver(uploader(), files);
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent.front().target.find("b.bin"), std::string::npos);
    EXPECT_EQ(second.files, (QStringList{QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin")}));
    EXPECT_TRUE(second.problems.isEmpty());

    graph.clearLog();
    // The third run reports the same files as the second although it sends none.
    EXPECT_EQ(deliver(uploader(), files).files, second.files);
    EXPECT_TRUE(uploads().empty());
    expectNothingReplaced();
}

// The address is an extra asked for besides the upload. If that request fails, the link simply has
// none, and no problem line mentions it.
TEST_F(DeliveryUploaderTest, AMissingWebAddressLeavesTheDeliverySuccessful)
{
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "GET" && request.target.find("webUrl") != std::string::npos)
            return FakeGraph::Answer::error(500, "generalException");
        return std::nullopt;
    });
    const DeliveryLink link = deliver(uploader(), {write(QStringLiteral("a.jpg"), "Bild")});
    EXPECT_FALSE(link.webURL);
    EXPECT_EQ(link.files, QStringList{QStringLiteral("a.jpg")});
    EXPECT_TRUE(link.problems.isEmpty());
    // Shows that the address was really asked for; without this check the test would pass even if
    // the refusal never came into play.
    EXPECT_FALSE(graph.requests("GET", "webUrl").empty());
}

// Unlike a partial delivery, which returns a link with its problems, a run in which no file
// arrives throws. With a single problem the message is that line unchanged.
TEST_F(DeliveryUploaderTest, NothingArrivingFailsWithTheProblemLines)
{
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "PUT")
            return FakeGraph::Answer::error(403, "accessDenied");
        return std::nullopt;
    });
    const auto error = failure<DeliveryError>([&] { deliver(uploader(), {write(QStringLiteral("a.jpg"), "Bild")}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->problems(), QStringList{QStringLiteral("a.jpg: Upload abgelehnt (403)")});
    EXPECT_EQ(error->message(), QStringLiteral("a.jpg: Upload abgelehnt (403)"));
}

// Three failures that belong to no single file and so are thrown as they are instead of becoming
// problem lines. They share one drive, so each step has to undo what the one before set up.
TEST_F(DeliveryUploaderTest, WhatEndsTheWholeRun)
{
    // A file that cannot be read: before anything is asked of the drive.
    const auto unreadable = failure<PosixError>([&] {
        deliver(uploader(), {write(QStringLiteral("a.jpg"), "Bild"), root.filePath(QStringLiteral("fehlt.jpg"))});
    });
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->code(), ENOENT);
    // a.jpg could be read, yet nothing was asked: the local files are all read before the first
    // request.
    EXPECT_TRUE(graph.requests().empty());

    // A delivery path that names a file.
    graph.addFile(folder, "kein Ordner");
    const auto notAFolder =
        failure<OneDriveError>([&] { deliver(uploader(), {write(QStringLiteral("a.jpg"), "Bild")}); });
    ASSERT_TRUE(notAFolder);
    EXPECT_EQ(notAFolder->kind(), OneDriveError::Kind::remoteRootIsNotAFolder);

    // The folder cannot be made.
    graph.remove(folder);
    // Only POST is refused, so the listing still works and the error comes from making the folder.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "POST")
            return FakeGraph::Answer::error(403, "accessDenied");
        return std::nullopt;
    });
    const auto refused = failure<OneDriveError>([&] { deliver(uploader(), {write(QStringLiteral("a.jpg"), "Bild")}); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status(), 403);
    // The log was never cleared in this test, so this covers all three attempts.
    EXPECT_TRUE(uploads().empty());
}

TEST(DeliveryUploader, ProblemSentences)
{
    // The wording depends on the type of error: a refused request shows its status, a missing
    // sign-in names the account, and both transport errors read the same whatever their code.
    // Everything else, down to a plain runtime_error, gets the general sentence.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(OneDriveError::requestFailed(403)), QStringLiteral("Upload abgelehnt (403)")},
        {std::make_exception_ptr(OneDriveError::requestFailed(507, QStringLiteral("quotaLimitReached"))),
         QStringLiteral("Upload abgelehnt (507)")},
        {std::make_exception_ptr(OneDriveError::unauthorized()), QStringLiteral("Arbeitskonto nicht angemeldet")},
        {std::make_exception_ptr(TransportError(CURLE_COULDNT_CONNECT)), QStringLiteral("Netz weg")},
        {std::make_exception_ptr(TransportError(CURLE_OPERATION_TIMEDOUT)), QStringLiteral("Netz weg")},
        {std::make_exception_ptr(OneDriveError::unsafePath(QStringLiteral("a/.."))),
         QStringLiteral("Upload nicht möglich")},
        {std::make_exception_ptr(OneDriveError::invalidResponse()), QStringLiteral("Upload nicht möglich")},
        {std::make_exception_ptr(CloudTransferError::remoteExists(QStringLiteral("a.jpg"))),
         QStringLiteral("Upload nicht möglich")},
        {std::make_exception_ptr(PosixError(ENOSPC)), QStringLiteral("Upload nicht möglich")},
        {std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("Upload nicht möglich")},
    };
    for (const auto& [error, sentence] : cases)
        EXPECT_EQ(DeliveryUploader::problemSentence(error), sentence) << sentence.toStdString();
}

// One file is written out as "Eine Datei"; larger numbers use German grouping, so 1234 becomes
// "1.234". The realm decides between "Arbeit" and "Privat".
TEST(DeliveryLink, Sentence)
{
    DeliveryLink link{Realm::work,
                      QStringLiteral("Kontoso"),
                      QStringLiteral("Kunden/Aufträge/Post"),
                      {QStringLiteral("a.jpg")},
                      std::nullopt,
                      {},
                      QDateTime()};
    EXPECT_EQ(link.sentence(), QStringLiteral("Eine Datei in Arbeit: Kontoso › Kunden/Aufträge/Post"));
    link.realm = Realm::personal;
    link.driveName = QStringLiteral("OneDrive");
    link.files = QStringList(1234, QStringLiteral("a.jpg"));
    EXPECT_EQ(link.sentence(), QStringLiteral("1.234 Dateien in Privat: OneDrive › Kunden/Aufträge/Post"));
}

TEST(DeliveryLink, StoredForm)
{
    // One minute after the start of 2001 in UTC. The default date form counts seconds from that
    // start, hence 60.0 in the JSON below.
    const QDateTime at(QDate(2001, 1, 1), QTime(0, 1), QTimeZone::utc());
    const DeliveryLink link{Realm::work,
                            QStringLiteral("Kontoso"),
                            QStringLiteral("Kunden/Aufträge/Messe"),
                            {QStringLiteral("a.jpg"), QStringLiteral("b (1a2b3c4d).jpg")},
                            QUrl(QStringLiteral("https://contoso.example/Aufträge/Messe")),
                            {QStringLiteral("c.: endet mit einem Punkt")},
                            at};
    // The "ä" in the address is stored percent-encoded, while folder and file names keep their
    // plain characters.
    const Json json = link.toJson();
    EXPECT_EQ(json,
              Json::parse(R"({"realm":"work","driveName":"Kontoso","folder":"Kunden/Aufträge/Messe",)"
                          R"("files":["a.jpg","b (1a2b3c4d).jpg"],)"
                          R"("webURL":"https://contoso.example/Auftr%C3%A4ge/Messe",)"
                          R"("problems":["c.: endet mit einem Punkt"],"at":60.0})"));
    EXPECT_EQ(DeliveryLink::fromJson(json), link);
    // Equal links must have equal hashes, or a QHash or QSet would not find a link read back from
    // storage.
    EXPECT_EQ(qHash(DeliveryLink::fromJson(json)), qHash(link));

    // Another date form, chosen by the record that stores the link.
    const Json iso = link.toJson(json::DateCoding::iso8601());
    EXPECT_EQ(iso.at("at").get<std::string>(), "2001-01-01T00:01:00Z");
    // The reader has to be given the same date form as the writer: one stores a number, the other
    // a text.
    EXPECT_EQ(DeliveryLink::fromJson(iso, json::DateCoding::iso8601()), link);

    // "webURL" only when there is one.
    DeliveryLink without = link;
    // Without an address the key is left out altogether and reading accepts that, which is why
    // "webURL" is not among the required keys below.
    without.webURL.reset();
    EXPECT_FALSE(without.toJson().contains("webURL"));
    EXPECT_EQ(DeliveryLink::fromJson(without.toJson()), without);
    EXPECT_NE(without, link);

    for (const char* key : {"realm", "driveName", "folder", "files", "problems", "at"}) {
        // Each round starts from a full copy, so exactly one key is missing.
        Json missing = json;
        missing.erase(key);
        EXPECT_TRUE(failure<DecodingError>([&] { DeliveryLink::fromJson(missing); })) << key;
    }
    Json wrong = json;
    // The three wrong values are an unknown realm, a text where a list belongs, and a text that is
    // no address. Starting from the good JSON each time keeps it to one wrong value per check.
    wrong["realm"] = "team";
    EXPECT_TRUE(failure<DecodingError>([&] { DeliveryLink::fromJson(wrong); }));
    wrong = json;
    wrong["files"] = "a.jpg";
    EXPECT_TRUE(failure<DecodingError>([&] { DeliveryLink::fromJson(wrong); }));
    wrong = json;
    wrong["webURL"] = "kein Link";
    EXPECT_TRUE(failure<DecodingError>([&] { DeliveryLink::fromJson(wrong); }));
}

} // namespace kelvast
