// Verified uploads and downloads against the fake Graph: nothing at a
// target name is replaced, a file that changes while it is sent is never
// completed, and a download is proven before it takes its name.

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudSyncRunner.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "files/VerifiedCopyError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

namespace kelvast {

using test::failure;
using test::FakeGraph;
using test::fingerprintOf;
using test::randomBytes;

// Puts local source and target files next to the fake Graph of the base fixture. Uploads are
// checked by what the fake stored and which requests it logged, downloads by what lies in the
// folder and in the temporary folder afterwards.
class OneDriveTransferTest : public ::testing::Test, protected test::GraphClientFixture {
protected:
    // Replaces an earlier file of the same name, so a loop can reuse one. The QFile closes on
    // return, which means the content is on disk before the path reaches an upload. Missing
    // folders are not created.
    QString write(const QString& name, const std::string& content)
    {
        const QString file = folder.filePath(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content.data(), qint64(content.size()));
        return file;
    }
    // Includes hidden and system entries, so that a partial download under a dotted name would be
    // found as well.
    QStringList leftovers(const QString& path) const
    {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Made before the private temporary folder, so that holds only what
    // the transport leaves there.
    QTemporaryDir local;
    // Built from local's path, so it has to stay declared after local.
    QDir folder{local.path()};
    test::PrivateTemporaryFolder temporary;
};

TEST_F(OneDriveTransferTest, FilesOfEverySizeArriveVerified)
{
    // The argument is the chunk size: 327680 bytes here, which makes a session of a few megabytes
    // take many chunks.
    const OneDriveClient drive = client(327680);
    // The flag says whether a session is expected. 4194304 bytes still go in one PUT, one byte
    // more opens a session. The last size leaves a partial chunk at the end: 4849664 is 14 chunks
    // of 327680 and 262144 bytes.
    const std::vector<std::pair<qint64, bool>> sizes{{0, false},      {1, false},      {4194304, false},
                                                     {4194305, true}, {5000000, true}, {2 * 327680 + 4194304, true}};
    // Raised for each file, so no two sizes share content.
    unsigned seed = 1;
    for (const auto& [size, session] : sizes) {
        SCOPED_TRACE(size);
        const std::string content = randomBytes(size, seed++);
        // The blank and the exclamation mark have to survive the way into the request address and
        // back into the stored name.
        const QString name = QStringLiteral("Datei %1!.bin").arg(size);
        graph.clearLog();
        std::vector<qint64> progress;
        UploadedItem item;
        try {
            item = drive.upload(write(name, content), QStringLiteral("Ziel/") + name, fingerprintOf(content),
                                [&](qint64 n) { progress.push_back(n); }, {});
        } catch (const CloudTransferError& error) {
            // Caught only to print the expected and actual size; -1 stands for an error that
            // carries no actual fingerprint.
            FAIL() << error.expected().size << " " << (error.actual() ? error.actual()->size : -1);
        }
        EXPECT_EQ(item.fingerprint, fingerprintOf(content));
        const auto stored = graph.item("Ziel/" + name.toStdString());
        ASSERT_TRUE(stored);
        EXPECT_EQ(item.id, QString::fromStdString(stored->id));
        EXPECT_TRUE(stored->content == content);
        // Together with the next check: each size takes exactly one of the two ways, never both.
        EXPECT_EQ(graph.requests("POST", "createUploadSession").size(), session ? 1u : 0u);
        // The conflict behaviour is part of the address, so a simple upload cannot replace an item
        // either.
        EXPECT_EQ(graph.requests("PUT", ":/content?@microsoft.graph.conflictBehavior=fail").size(), session ? 0u : 1u);
        // Holds for the empty file too: it must report once, with 0.
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), size);
    }
}

TEST_F(OneDriveTransferTest, TheCloudCopyCarriesTheFilesModificationTime)
{
    const OneDriveClient drive = client(327680);
    // Whole seconds in UTC, so it can be compared with Graph's text form without rounding or a
    // time zone.
    const QDateTime modified(QDate(2024, 3, 9), QTime(7, 41, 12), Qt::UTC);
    const std::vector<std::pair<qint64, bool>> sizes{{0, false}, {1000, false}, {5000000, true}};
    unsigned seed = 40;
    for (const auto& [size, session] : sizes) {
        SCOPED_TRACE(size);
        const std::string content = randomBytes(size, seed++);
        const QString name = QStringLiteral("IMG_%1.CR3").arg(size);
        const QString file = write(name, content);
        {
            // The time is set after the content, as writing would move it to now. The inner block
            // closes the handle before the upload opens the file.
            QFile dated(file);
            ASSERT_TRUE(dated.open(QIODevice::ReadWrite));
            ASSERT_TRUE(dated.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        graph.clearLog();
        const UploadedItem item = drive.upload(file, QStringLiteral("Karte/") + name, fingerprintOf(content), {}, {});
        const auto stored = graph.item("Karte/" + name.toStdString());
        ASSERT_TRUE(stored);
        EXPECT_EQ(item.id, QString::fromStdString(stored->id));
        EXPECT_TRUE(stored->content == content);
        EXPECT_EQ(stored->modified, "2024-03-09T07:41:12Z");
        const auto opened = graph.requests("POST", "createUploadSession");
        const auto dated = graph.requests("PATCH", "/items/" + stored->id);
        // A session can carry the time when it is opened, so no PATCH may follow. The simple PUT
        // has no room for it beside the content and needs a second request.
        if (session) {
            // Given with the session's item, in the same request that
            // asks to fail on a conflict.
            ASSERT_EQ(opened.size(), 1u);
            const auto body = nlohmann::json::parse(opened.front().body);
            EXPECT_EQ(body["item"]["@microsoft.graph.conflictBehavior"], "fail");
            EXPECT_EQ(body["item"]["fileSystemInfo"]["lastModifiedDateTime"], "2024-03-09T07:41:12Z");
            EXPECT_TRUE(dated.empty());
        } else {
            // Set right after the simple upload, only on the item as it was created.
            ASSERT_EQ(dated.size(), 1u);
            // Ties the change to the first version of the item: for an id of 7 the header is
            // "{7},1" in quotes. If someone changed the item in between, the tag no longer matches
            // and the time is not written.
            EXPECT_EQ(dated.front().header("If-Match"), "\"{" + stored->id + "},1\"");
            // The whole body is compared, so the follow-up may change nothing but the time.
            EXPECT_EQ(nlohmann::json::parse(dated.front().body),
                      (nlohmann::json{{"fileSystemInfo", {{"lastModifiedDateTime", "2024-03-09T07:41:12Z"}}}}));
        }
    }
}

TEST_F(OneDriveTransferTest, ATimeGraphRefusesLeavesTheVerifiedUploadAndAnExistingItemKeepsItsOwn)
{
    const OneDriveClient drive = client(327680);
    const QDateTime modified(QDate(2023, 12, 24), QTime(18, 0, 0), Qt::UTC);
    // Writes a file and then gives it the fixed modification time, in that order because writing
    // would set the time anew.
    const auto dated = [&](const QString& name, const std::string& content) {
        const QString file = write(name, content);
        QFile handle(file);
        EXPECT_TRUE(handle.open(QIODevice::ReadWrite));
        EXPECT_TRUE(handle.setFileTime(modified, QFileDevice::FileModificationTime));
        return file;
    };

    // The follow-up refused (someone touched the item, or the service
    // fails): the upload stands, verified, with the time of the upload.
    for (const int status : {412, 400, 500}) {
        SCOPED_TRACE(status);
        // Refuses just the PATCH. The upload before it runs normally, so a missing time is the one
        // thing that can go wrong.
        graph.setIntercept([status](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
            if (request.method == "PATCH")
                return FakeGraph::Answer::error(status, "resourceModified");
            return std::nullopt;
        });
        const std::string content = randomBytes(2000, unsigned(status));
        const QString name = QStringLiteral("abgelehnt-%1.jpg").arg(status);
        // Must return and not throw: the content was already verified, and a refused time is no
        // reason to report the upload as failed.
        const UploadedItem item = drive.upload(dated(name, content), name, fingerprintOf(content), {}, {});
        const auto stored = graph.item(name.toStdString());
        ASSERT_TRUE(stored);
        EXPECT_EQ(item.fingerprint, fingerprintOf(content));
        EXPECT_TRUE(stored->content == content);
        // Not the time of the local file, but not empty either: the item keeps the time it got
        // when it was created.
        EXPECT_NE(stored->modified, "2023-12-24T18:00:00Z");
        EXPECT_FALSE(stored->modified.empty());
    }
    // Lifted so that a PATCH in the next part would take effect and show up in the item's time.
    graph.setIntercept({});

    // An identical item that was already there keeps its own time.
    const std::string content = randomBytes(3000, 61);
    // Same bytes as the local file, but dated 2020 while the local file says 2023. A changed time
    // would be noticed.
    graph.addFile("schon-da.jpg", content, "2020-01-01T00:00:00Z");
    graph.clearLog();
    drive.upload(dated(QStringLiteral("schon-da.jpg"), content), QStringLiteral("schon-da.jpg"), fingerprintOf(content),
                 {}, {});
    EXPECT_EQ(graph.item("schon-da.jpg")->modified, "2020-01-01T00:00:00Z");
    // The time is not just unchanged, it was never sent.
    EXPECT_TRUE(graph.requests("PATCH", "").empty());
}

// With 5000000 bytes and chunks of 327680 there are 15 whole chunks, 4915200 bytes, and a rest of
// 84800: 16 requests.
TEST_F(OneDriveTransferTest, ASessionSendsWholeUnitsAndReportsEachAnsweredChunk)
{
    const std::string content = randomBytes(5000000, 9);
    std::vector<qint64> progress;
    client(327680).upload(write(QStringLiteral("a.bin"), content), QStringLiteral("a.bin"), fingerprintOf(content),
                          [&](qint64 n) { progress.push_back(n); }, {});
    const auto chunks = graph.requests("PUT", "/upload/");
    ASSERT_EQ(chunks.size(), 16u);
    EXPECT_EQ(chunks.front().header("Content-Length"), "327680");
    // The end of a range is inclusive, so the first chunk ends at 327679 and the last at 4999999.
    EXPECT_EQ(chunks.front().header("Content-Range"), "bytes 0-327679/5000000");
    EXPECT_EQ(chunks.back().header("Content-Length"), "84800");
    EXPECT_EQ(chunks.back().header("Content-Range"), "bytes 4915200-4999999/5000000");
    std::vector<qint64> expected;
    // Running totals after each of the 15 whole chunks; the rest brings the total to 5000000.
    // Comparing the whole list also rules out repeated reports and reports out of order.
    for (qint64 n = 327680; n <= 4915200; n += 327680)
        expected.push_back(n);
    expected.push_back(5000000);
    EXPECT_EQ(progress, expected);
}

TEST_F(OneDriveTransferTest, AFileThatChangesIsNeverCompleted)
{
    const OneDriveClient drive = client(327680);
    const std::string content = randomBytes(2000000, 3);
    const Fingerprint expected = fingerprintOf(content);

    // Another size than expected: nothing is sent.
    const QString shorter = write(QStringLiteral("kurz.bin"), content.substr(0, 1999999));
    // One byte shorter than the fingerprint says. The size alone settles it, before the first
    // request.
    auto error = failure<CloudTransferError>([&] { drive.upload(shorter, QStringLiteral("k.bin"), expected, {}, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, CloudTransferError::localFileChanged(shorter));
    EXPECT_TRUE(graph.requests().empty());

    // Same size, other content, simple upload: nothing is sent.
    std::string changed = content;
    // Flips one bit and keeps the size, so only the hash can tell the files apart. At 2000000
    // bytes this is a simple upload, whose content must be checked before the PUT, as that single
    // request would already create the item.
    changed[100] ^= 1;
    const QString simple = write(QStringLiteral("anders.bin"), changed);
    error = failure<CloudTransferError>([&] { drive.upload(simple, QStringLiteral("s.bin"), expected, {}, {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), CloudTransferError::Kind::localFileChanged);
    EXPECT_TRUE(graph.requests().empty());

    // Session uploads: the file shrinks, or changes within its size, after the first chunk.
    const std::string big = randomBytes(5000000, 4);
    for (const bool shrink : {true, false}) {
        SCOPED_TRACE(shrink ? "shrinks" : "changes");
        graph.clearLog();
        // Written anew in each round, because the round before damaged it.
        const QString file = write(QStringLiteral("gross.bin"), big);
        int asked = 0;
        // Handed in as the cancel check, which the upload calls as it goes. It always returns
        // false and uses its second call to change the file in the middle of the upload.
        const auto meddle = [&] {
            if (++asked == 2) {
                QFile f(file);
                EXPECT_TRUE(f.open(QIODevice::ReadWrite));
                if (shrink) {
                    // The first three chunks, 983040 bytes, would still be whole; the fourth can
                    // no longer be read in full.
                    f.resize(1000000);
                } else {
                    // Falls into the 13th chunk, bytes 3932160 to 4259839, which has not been sent
                    // yet. The size stays right, so every chunk can still be read, and just the
                    // hash over all that was read gives the change away.
                    f.seek(4000000);
                    f.write("anders");
                }
            }
            return false;
        };
        error = failure<CloudTransferError>(
            [&] { drive.upload(file, QStringLiteral("gross.bin"), fingerprintOf(big), {}, meddle); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), CloudTransferError::Kind::localFileChanged);
        const auto chunks = graph.requests("PUT", "/upload/");
        ASSERT_FALSE(chunks.empty());
        // The last chunk is what completes the item, so the hash has to be compared before it is
        // sent. Checking afterwards would be too late.
        EXPECT_NE(chunks.back().header("Content-Range"), "bytes 4915200-4999999/5000000");
        EXPECT_FALSE(graph.item("gross.bin"));
    }
}

TEST_F(OneDriveTransferTest, AnItemAtTheTargetCountsOnlyWhenIdentical)
{
    const OneDriveClient drive = client(327680);
    struct Case {
        const char* name;
        qint64 size;
        // Puts something at the target before the upload starts.
        std::function<void(const std::string& path, const std::string& content)> prepare;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"identical small", 1000, [&](const std::string& p, const std::string& c) { graph.addFile(p, c); }, true},
        {"identical large", 5000000, [&](const std::string& p, const std::string& c) { graph.addFile(p, c); }, true},
        {"different small", 1000, [&](const std::string& p, const std::string&) { graph.addFile(p, "anders"); }, false},
        {"different large", 5000000, [&](const std::string& p, const std::string&) { graph.addFile(p, "anders"); },
         false},
        {"without hash", 1000,
         [&](const std::string& p, const std::string& c) {
             // The bytes are the same, but without a reported hash that cannot be proven, so the
             // item counts as foreign and the upload is refused.
             graph.addFile(p, c);
             graph.setReported(p, false, true);
         },
         false},
        {"a folder", 5000000, [&](const std::string& p, const std::string&) { graph.addFolder(p); }, false},
    };
    unsigned seed = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content = randomBytes(c.size, seed++);
        const std::string target = std::string("Da/") + c.name + ".bin";
        c.prepare(target, content);
        // Taken after prepare(), so it includes the item at the target. Comparing it after the
        // upload shows that neither that item nor any other file was touched.
        const auto before = graph.files();
        graph.clearLog();
        const QString file = write(QStringLiteral("quelle.bin"), content);
        if (c.accepted) {
            // The target is given with two leading slashes. They must not hide the existing item,
            // and the error in the other branch names the path without them.
            const UploadedItem item =
                drive.upload(file, QString::fromStdString("//" + target), fingerprintOf(content), {}, {});
            // An accepted item is returned under its own id; nothing new is created.
            EXPECT_EQ(item.id, QString::fromStdString(graph.item(target)->id));
        } else {
            const auto error = failure<CloudTransferError>(
                [&] { drive.upload(file, QString::fromStdString("//" + target), fingerprintOf(content), {}, {}); });
            ASSERT_TRUE(error);
            EXPECT_EQ(*error, CloudTransferError::remoteExists(QString::fromStdString(target)));
        }
        EXPECT_EQ(graph.files(), before);
        // Not one chunk goes out, even for the large files: the conflict is settled before content
        // is sent in a session.
        EXPECT_TRUE(graph.requests("PUT", "/upload/").empty());
    }
}

TEST_F(OneDriveTransferTest, ALibraryThatRewritesOfficeFilesFailsVerificationAndKeepsTheItem)
{
    graph.setRewritesOfficeFiles(true);
    // One size on each side of the 4194304 limit, so both the simple and the session upload are
    // checked.
    for (const qint64 size : {qint64(3000), qint64(4500000)}) {
        const std::string content = randomBytes(size, 5);
        const QString name = QStringLiteral("Bericht-%1.docx").arg(size);
        const auto error = failure<CloudTransferError>(
            [&] { client(327680).upload(write(name, content), name, fingerprintOf(content), {}, {}); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), CloudTransferError::Kind::remoteVerificationFailed);
        EXPECT_EQ(error->expected(), fingerprintOf(content));
        ASSERT_TRUE(error->actual());
        // The rewritten file has another size, and the error carries what the service really
        // holds, not a repeat of the expectation.
        EXPECT_NE(error->actual()->size, qint64(content.size()));
        EXPECT_TRUE(graph.item(name.toStdString())); // nothing deleted
    }
}

TEST_F(OneDriveTransferTest, AReportWithoutHashIsReadOnceMore)
{
    const std::string content = randomBytes(10, 6);
    int answers = 0;
    // The answer to the PUT has neither size nor hash, so the item is read again. That answer has
    // the size, 10, but still no hash, and the upload has to give up.
    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "GET" && request.target.find("/items/") != std::string::npos) {
            ++answers;
            return FakeGraph::Answer::json(200, R"({"id":"x","name":"a.bin","size":10,"file":{}})");
        }
        if (request.method == "PUT")
            return FakeGraph::Answer::json(201, R"({"id":"x","name":"a.bin","file":{}})");
        return std::nullopt;
    });
    const auto error = failure<CloudTransferError>([&] {
        client().upload(write(QStringLiteral("a.bin"), content), QStringLiteral("a.bin"), fingerprintOf(content), {},
                        {});
    });
    ASSERT_TRUE(error);
    // No actual fingerprint, although the second answer names the right size: a size without a
    // hash proves nothing.
    EXPECT_EQ(*error, CloudTransferError::remoteVerificationFailed(fingerprintOf(content), std::nullopt));
    // Read again once and not in a loop, which could go on forever with a library that never
    // reports a hash.
    EXPECT_EQ(answers, 1);
}

TEST_F(OneDriveTransferTest, AChunkResentAfterTheServerStoredItEndsTheUpload)
{
    // The server stores the second chunk but answers 503; the retrying
    // client sends it again and the server answers 416.
    graph.setBusyAfterStoringChunk(1);
    const std::string content = randomBytes(5000000, 7);
    const auto error = failure<OneDriveError>([&] {
        client(327680).upload(write(QStringLiteral("a.bin"), content), QStringLiteral("a.bin"), fingerprintOf(content),
                              {}, {});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), OneDriveError::Kind::requestFailed);
    // Range not satisfiable: the resent bytes are already stored, so the session expects later
    // ones. The upload ends with this error and does not guess where to go on.
    EXPECT_EQ(error->status(), 416);
    EXPECT_FALSE(graph.item("a.bin"));
    // One wait, after the 503. The 416 is final and is not tried again.
    EXPECT_EQ(sleeps.waits().size(), 1u);
}

TEST_F(OneDriveTransferTest, AChunkWhoseConnectionDroppedIsSentAgainOnlyWhileTheSessionStillWaitsForIt)
{
    // The connection closes after the request, before any answer: the
    // session is asked where it stands and the chunk goes once more, at
    // most twice; a third drop ends the upload and nothing is completed.
    struct Row {
        // How often in a row the connection drops on the second chunk.
        int drops;
        bool arrives;
    };
    unsigned seed = 20;
    for (const Row& row : {Row{1, true}, Row{2, true}, Row{3, false}}) {
        SCOPED_TRACE(row.drops);
        graph.clearLog();
        const std::string content = randomBytes(5000000, seed++);
        const QString name = QStringLiteral("drop-%1.bin").arg(row.drops);
        // The first chunk goes through and the second one is hit, as the ranges checked below
        // show.
        graph.failNextChunks(FakeGraph::ChunkFault::dropped, row.drops, 1);
        std::optional<UploadedItem> item;
        std::optional<TransportError> error;
        // Three drops are expected to throw, so the error is kept and judged after the requests
        // have been counted.
        try {
            item = client(327680).upload(write(name, content), name, fingerprintOf(content), {}, {});
        } catch (const TransportError& dropped) {
            error = dropped;
        }
        const std::vector<FakeGraph::Request> chunks = graph.requests("PUT", "/upload/");
        const std::vector<FakeGraph::Request> asked = graph.requests("GET", "/upload/");
        // Asked after the first and the second drop. The third ends the upload without another
        // question, hence at most 2.
        EXPECT_EQ(asked.size(), std::size_t(std::min(row.drops, 2)));
        const auto stored = graph.item(name.toStdString());
        if (row.arrives) {
            ASSERT_TRUE(item);
            ASSERT_TRUE(stored);
            EXPECT_TRUE(stored->content == content);
            // The 16 chunks of the file and one repeat for each drop: 17 for one drop, 18 for two.
            EXPECT_EQ(chunks.size(), 16u + std::size_t(row.drops));
            // The second chunk went again with the same range.
            for (int i = 1; i <= row.drops + 1; ++i)
                EXPECT_EQ(chunks[std::size_t(i)].header("Content-Range"), "bytes 327680-655359/5000000");
        } else {
            EXPECT_TRUE(error);
            EXPECT_FALSE(stored);
            // The first chunk once and the second three times; nothing after that.
            EXPECT_EQ(chunks.size(), 4u);
        }
    }
}

TEST_F(OneDriveTransferTest, CancellingBetweenChunksSendsNothingMore)
{
    const std::string content = randomBytes(5000000, 8);
    // The cancel check is asked before each chunk, so a yes on the fourth call comes after three
    // chunks were sent, and the fourth stays unsent.
    int asked = 0;
    const auto error = failure<CancelledError>([&] {
        client(327680).upload(write(QStringLiteral("a.bin"), content), QStringLiteral("a.bin"), fingerprintOf(content),
                              {}, [&] { return ++asked == 4; });
    });
    EXPECT_TRUE(error);
    EXPECT_EQ(graph.requests("PUT", "/upload/").size(), 3u);
}

TEST_F(OneDriveTransferTest, TheSpeedSampleGoesWithoutTokenInWholeUnits)
{
    // The sample is rounded down to whole units of 327680 bytes, with one unit as the least: 0,
    // 100 and 655359 all give one, 1310720 gives four. The session is announced with twice that
    // size.
    const std::vector<std::pair<qint64, std::string>> cases{{0, "bytes 0-327679/655360"},
                                                            {100, "bytes 0-327679/655360"},
                                                            {655359, "bytes 0-327679/655360"},
                                                            {1310720, "bytes 0-1310719/2621440"}};
    for (const auto& [sample, range] : cases) {
        graph.clearLog();
        const double speed = client().measureUploadSpeed(sample);
        EXPECT_GT(speed, 0);
        const auto sent = graph.requests("PUT", "/upload/");
        // Only the first half of the announced size is sent, so the session can never complete.
        // That is why no file is left in the drive at the end.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].header("Content-Range"), range);
        const auto opened = graph.requests("POST", "createUploadSession");
        ASSERT_EQ(opened.size(), 1u);
        // rfind with position 0 looks at the start alone, so this is a test for the beginning of
        // the address.
        EXPECT_TRUE(opened[0].target.rfind("/me/drive/root:/.brevlin-wlan-test-", 0) == 0);
    }
    EXPECT_TRUE(graph.files().empty());
}

TEST_F(OneDriveTransferTest, ADownloadIsProvenBeforeItTakesItsName)
{
    const OneDriveClient drive = client();
    const std::string content = randomBytes(300000, 11);
    const std::string id = graph.addFile("Fotos/a.jpg", content);
    // Neither neu nor unter exists yet; the download has to create both.
    const QString target = folder.filePath(QStringLiteral("neu/unter/a.jpg"));
    drive.download(QString::fromStdString(id), target, fingerprintOf(content));
    QFile in(target);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(in.readAll().toStdString() == content);
    // Just the finished file: the intermediate one must not stay beside it under another name.
    EXPECT_EQ(leftovers(folder.filePath(QStringLiteral("neu/unter"))), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(graph.requests("GET", "/download/").size(), 1u); // reached through the 302, without the token

    const std::string empty;
    const std::string emptyID = graph.addFile("leer.txt", empty);
    drive.download(QString::fromStdString(emptyID), folder.filePath(QStringLiteral("leer.txt")), fingerprintOf(empty));
    // Nothing is received for an empty item, and still the file has to appear.
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("leer.txt"))).isFile());
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(OneDriveTransferTest, AWrongBodyLeavesNothingBehind)
{
    const OneDriveClient drive = client();
    const std::string content = randomBytes(100000, 12);
    const std::string id = graph.addFile("a.jpg", content);
    struct Case {
        const char* name;
        std::string body;
        // Empty where the size in the error is left open: a body of 4000000 bytes for an expected
        // 100000 need not be read to its end.
        std::optional<qint64> actualSize;
    };
    std::string otherContent = content;
    // One bit changed at the same length, so the size check passes and the hash has to catch it.
    otherContent[5] ^= 0x40;
    const std::vector<Case> cases{{"short", content.substr(0, content.size() - 1), qint64(content.size()) - 1},
                                  {"other content", otherContent, qint64(content.size())},
                                  {"a little longer", content + "x", qint64(content.size()) + 1},
                                  {"far too long", randomBytes(4000000, 13), std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes what the download delivers; the fingerprint asked for stays that of the true
        // content.
        graph.setDownloadBody(id, c.body);
        const QString target = folder.filePath(QStringLiteral("a.jpg"));
        const auto error = failure<CloudTransferError>(
            [&] { drive.download(QString::fromStdString(id), target, fingerprintOf(content)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), CloudTransferError::Kind::downloadVerificationFailed);
        if (c.actualSize) {
            ASSERT_TRUE(error->actual());
            EXPECT_EQ(error->actual()->size, *c.actualSize);
        }
        // This test never writes to the folder itself, so it must be empty after every case. The
        // shared target name relies on that too: a file left by one case would make the next fail
        // for another reason.
        EXPECT_TRUE(leftovers(folder.path()).isEmpty());
        EXPECT_TRUE(temporary.entries().isEmpty());
    }
}

TEST_F(OneDriveTransferTest, ADestinationTakenBeforeOrMeanwhileIsNeverReplaced)
{
    const OneDriveClient drive = client();
    const std::string content = randomBytes(1000, 14);
    const std::string id = graph.addFile("a.jpg", content);
    const QString target = write(QStringLiteral("da.jpg"), "vorher");
    auto error =
        failure<VerifiedCopyError>([&] { drive.download(QString::fromStdString(id), target, fingerprintOf(content)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), VerifiedCopyError::Kind::destinationExists);
    // A taken name is noticed before anything is asked of Graph, so no download is wasted on it.
    EXPECT_TRUE(graph.requests().empty());

    const QString later = folder.filePath(QStringLiteral("spaeter.jpg"));
    // Puts a file at the target while the content is being fetched, after the first check has
    // passed. Checking once at the start is therefore not enough: the final step has to refuse an
    // existing name itself.
    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.transfer)
            write(QStringLiteral("spaeter.jpg"), "jemand anderes");
        return std::nullopt;
    });
    error =
        failure<VerifiedCopyError>([&] { drive.download(QString::fromStdString(id), later, fingerprintOf(content)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), VerifiedCopyError::Kind::destinationExists);
    QFile other(later);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("jemand anderes"));
    // The two files of others and nothing else: the rejected download is gone as well.
    EXPECT_EQ(leftovers(folder.path()), (QStringList{QStringLiteral("da.jpg"), QStringLiteral("spaeter.jpg")}));
}

TEST_F(OneDriveTransferTest, DownloadAnswersOtherThan200Fail)
{
    const OneDriveClient drive = client();
    const std::string content = randomBytes(10, 15);
    const std::string id = graph.addFile("a.jpg", content);
    // The first token is refused and the refresh yields a valid one, so the download has to
    // succeed after exactly one refresh.
    tokens->set(QStringLiteral("expired"), QStringLiteral("token-1"));
    drive.download(QString::fromStdString(id), folder.filePath(QStringLiteral("1.jpg")), fingerprintOf(content));
    EXPECT_EQ(tokens->refreshes(), 1);

    // 206 and 204 count as success in HTTP, but neither brings the whole file, so anything other
    // than 200 has to fail.
    for (const int status : {206, 204, 404}) {
        graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
            // Lets the request for the item pass and touches just the transfer of the bytes.
            if (!request.transfer)
                return std::nullopt;
            return status == 404 ? FakeGraph::Answer::error(404, "itemNotFound", "Weg")
                                 : FakeGraph::Answer{status, "", {}};
        });
        const auto error = failure<OneDriveError>([&] {
            drive.download(QString::fromStdString(id), folder.filePath(QStringLiteral("2.jpg")),
                           fingerprintOf(content));
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), status);
        // Only the 404 comes with an error body, so it is the only one with a code to read.
        if (status == 404) {
            EXPECT_EQ(error->code(), QStringLiteral("itemNotFound"));
        }
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("2.jpg"))));
    }
    EXPECT_TRUE(temporary.entries().isEmpty());
}

TEST_F(OneDriveTransferTest, TheTransferRunDownloadsThroughTheClient)
{
    // The client is the run's downloader without being handed in as one.
    const auto drive = std::make_shared<const OneDriveClient>(client());
    const std::string content = randomBytes(200000, 16);
    // Paths are relative to the synchronised folder on both sides: "2024/wolke.jpg" stands for
    // "Backup/2024/wolke.jpg" in the drive and for 2024/wolke.jpg in the local folder.
    const auto back = [&](const char* path) {
        const RelativePath relative = *RelativePath::make(QString::fromUtf8(path));
        return Transfer{Side::remote, relative, relative, fingerprintOf(content), Transfer::Reason::missing};
    };
    const Transfer fetched = back("2024/wolke.jpg");
    const Transfer wrong = back("2024/falsch.jpg");
    const Transfer existing = back("2024/da.jpg");
    RemoteInventory remote;
    // The runner finds the item to fetch through this map from relative path to id, so each
    // transfer needs its entry.
    remote.itemIDs.insert(fetched.source, QString::fromStdString(graph.addFile("Backup/2024/wolke.jpg", content)));
    const std::string wrongID = graph.addFile("Backup/2024/falsch.jpg", content);
    // Same length, other bytes: this download passes on size and fails on its hash.
    graph.setDownloadBody(wrongID, randomBytes(200000, 17));
    remote.itemIDs.insert(wrong.source, QString::fromStdString(wrongID));
    remote.itemIDs.insert(existing.source, QString::fromStdString(graph.addFile("Backup/2024/da.jpg", content)));
    // Needed for the file below, as write() does not create folders.
    ASSERT_TRUE(folder.mkpath(QStringLiteral("2024")));
    write(QStringLiteral("2024/da.jpg"), "schon hier");

    const CloudSyncRunner runner(drive, local.path(), QStringLiteral("Backup"), remote);
    // The plan holds one good transfer, then two that must fail. The stop check always says no, so
    // the run has to go through all three.
    const CloudSyncReport report = runner.run(SyncPlan{{fetched, wrong, existing}}, {}, [] { return false; }, {});
    EXPECT_EQ(report.done, QList<Transfer>{fetched});
    // In the order of the plan. The second entry being there shows that a failed transfer does not
    // end the run, and the two texts show that the causes are told apart.
    const QList<CloudTransferProblem> failed = {
        {wrong, QStringLiteral("Der Download war nicht identisch und wurde verworfen.")},
        {existing, QStringLiteral("Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst.")}};
    EXPECT_EQ(report.failed, failed);
    QFile got(folder.filePath(QStringLiteral("2024/wolke.jpg")));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_TRUE(got.readAll().toStdString() == content);
    QFile kept(folder.filePath(QStringLiteral("2024/da.jpg")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("schon hier"));
    // falsch.jpg is missing: the discarded download left neither its name nor a partial file.
    EXPECT_EQ(leftovers(folder.filePath(QStringLiteral("2024"))),
              QStringList({QStringLiteral("da.jpg"), QStringLiteral("wolke.jpg")}));
    EXPECT_TRUE(temporary.entries().isEmpty());
}
} // namespace kelvast
