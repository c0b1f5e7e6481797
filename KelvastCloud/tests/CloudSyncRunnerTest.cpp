// The verified transfer run over a scripted destination (failures at a
// chosen transfer, an expired sign-in, cancellation in the middle of an
// upload, reorder answers) and a downloader that fetches from the local
// fake provider and files the bytes with the verified copy.

#include "KelvastCloud/CloudSyncRunner.h"
#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/OAuthError.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "core/PosixError.h"
#include "files/VerifiedCopier.h"
#include "files/VerifiedCopyError.h"
#include "files/VolumeCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <random>

namespace kelvast {

using test::LocalServer;

namespace detail_CloudSyncRunnerTest {

const QString place = QStringLiteral("Dropbox");

Transfer upload(const QString& path, qint64 size, Side from = Side::local)
{
    const RelativePath relative = *RelativePath::make(path);
    return Transfer{from, relative, relative, Fingerprint(size, QuickXorHash::hash(path.toUtf8())),
                    Transfer::Reason::missing};
}

/// A destination whose uploads succeed unless `fail` names an error for
/// the remote path; it records every upload it was asked for.
class ScriptedDestination : public CloudDestination {
public:
    std::function<void(const QString& remotePath, const std::function<void(qint64)>& progress,
                       const std::function<bool()>& isCancelled)>
        fail;
    std::function<std::optional<QString>(const QStringList&)> refuse;
    mutable QStringList uploaded;
    mutable QStringList localFiles;

    CloudProvider provider() const override { return CloudProvider::dropbox; }
    QString placeName() const override { return place; }
    CloudAccountInfo accountInfo(std::stop_token) const override { return {}; }
    CloudListing listing(const QString&, const std::function<void(qint64)>&, std::stop_token) const override
    {
        return {};
    }
    void ensureFolder(const QString&, std::stop_token) const override {}
    CloudUploadReceipt uploadFile(const QString& localFile, const QString& remotePath, const Fingerprint& expected,
                                  const std::function<void(qint64)>& progress, const std::function<bool()>& isCancelled,
                                  std::stop_token) const override
    {
        uploaded.append(remotePath);
        localFiles.append(localFile);
        progress(expected.size / 2);
        if (fail)
            fail(remotePath, progress, isCancelled);
        return CloudUploadReceipt{remotePath, QStringLiteral("hash-of-") + remotePath};
    }
    std::optional<QUrl> link(const QString&, std::stop_token) const override { return std::nullopt; }
    std::optional<QString> nameProblem(const QStringList& segments) const override
    {
        return refuse ? refuse(segments) : std::nullopt;
    }
};

/// Downloads from the fake provider's "/content/<id>" and files the bytes
/// with the verified copy below the local root.
class ServerDownloader : public CloudDownloader {
public:
    ServerDownloader(const LocalServer& server, ChosenFolder root) : m_server(server), m_root(std::move(root)) {}
    void download(const QString& itemID, const QString& to, const Fingerprint& expected,
                  std::stop_token stop) const override
    {
        if (QFile::exists(to))
            throw VerifiedCopyError::destinationExists(to);
        const HTTPDownload got =
            m_client.download(test::request(m_server.url("/content/" + itemID.toStdString())), stop);
        struct Remove {
            QString file;
            ~Remove() { QFile::remove(file); }
        } remove{got.file};
        if (got.response.status != 200)
            throw OneDriveError::requestFailed(got.response.status);
        try {
            VerifiedCopier::copy(got.file, to, m_root, expected);
        } catch (const VerifiedCopyError& e) {
            if (e.kind() != VerifiedCopyError::Kind::verificationFailed)
                throw;
            throw CloudTransferError::downloadVerificationFailed(e.expected(), e.actual());
        }
    }

private:
    const LocalServer& m_server;
    ChosenFolder m_root;
    URLSessionHTTPClient m_client{std::make_shared<HTTPSession>()};
};

struct RunResult {
    CloudSyncReport report;
    QList<CloudSyncProgress> progress;
    /// Each arrival as told, with the number of uploads begun by then.
    QList<std::pair<Transfer, qsizetype>> arrived;
};

struct CloudSyncRunnerTest : ::testing::Test {
    QTemporaryDir local;
    std::shared_ptr<ScriptedDestination> destination = std::make_shared<ScriptedDestination>();

    RunResult run(
        const QList<Transfer>& transfers, const std::function<bool()>& isCancelled = [] { return false; },
        const CloudSyncRunner::Reorder& reorder = {}, const QString& remoteRoot = QStringLiteral("Backup"),
        RemoteInventory remote = {}, std::shared_ptr<const CloudDownloader> downloads = nullptr)
    {
        RunResult result;
        const CloudSyncRunner runner(destination, local.path(), remoteRoot, remote, std::move(downloads));
        result.report = runner.run(
            SyncPlan{transfers}, [&](const CloudSyncProgress& p) { result.progress.append(p); }, isCancelled, {},
            reorder,
            [&](const Transfer& t) {
                result.arrived.append({t, destination->uploaded.size()});
            });
        return result;
    }
};

} // namespace detail_CloudSyncRunnerTest

using namespace detail_CloudSyncRunnerTest;

TEST_F(CloudSyncRunnerTest, AnEmptyPlanReportsNothing)
{
    const RunResult r = run({});
    EXPECT_EQ(r.report, CloudSyncReport{});
    EXPECT_TRUE(r.progress.isEmpty());
}

TEST_F(CloudSyncRunnerTest, UploadsGoBelowTheRemoteRootWithProgressAndProviderHashes)
{
    const Transfer a = upload(QStringLiteral("2024/Alpen/a.jpg"), 100);
    Transfer twin = upload(QStringLiteral("2024/Alpen/b.jpg"), 100);
    twin.fingerprint = a.fingerprint; // same content under another name
    const RunResult r = run(
        {a, twin}, [] { return false; }, {}, QStringLiteral("/Sicherung//Fotos/"));
    EXPECT_EQ(destination->uploaded,
              QStringList({QStringLiteral("Sicherung/Fotos/2024/Alpen/a.jpg"),
                           QStringLiteral("Sicherung/Fotos/2024/Alpen/b.jpg")}));
    EXPECT_EQ(destination->localFiles.first(), local.path() + QStringLiteral("/2024/Alpen/a.jpg"));
    EXPECT_EQ(r.report.done, QList<Transfer>({a, twin}));
    // One content, the later receipt's hash.
    EXPECT_EQ(r.report.providerHashes.size(), 1);
    EXPECT_EQ(r.report.providerHashes.value(a.fingerprint), QStringLiteral("hash-of-Sicherung/Fotos/2024/Alpen/b.jpg"));
    const QList<CloudSyncProgress> expected = {{0, 2, 50, 200}, {1, 2, 100, 200}, {1, 2, 150, 200}, {2, 2, 200, 200}};
    EXPECT_EQ(r.progress, expected);
    // Each upload is told as it arrives, before the next one begins.
    EXPECT_EQ(r.arrived, (QList<std::pair<Transfer, qsizetype>>{{a, 1}, {twin, 2}}));
    EXPECT_FALSE(r.report.signInRefused);
}

TEST_F(CloudSyncRunnerTest, AnExpiredSignInStopsTheRunAfterThatTransfer)
{
    QList<Transfer> plan;
    for (int n = 1; n <= 5; ++n)
        plan.append(upload(QStringLiteral("f%1.jpg").arg(n), 10));
    destination->fail = [](const QString& path, auto&&, auto&&) {
        if (path.endsWith(QLatin1String("f3.jpg")))
            throw CloudServiceError::unauthorized();
    };
    const RunResult r = run(plan);
    EXPECT_EQ(r.report.done, plan.mid(0, 2));
    ASSERT_EQ(r.report.failed.size(), 1);
    EXPECT_EQ(r.report.failed[0],
              (CloudTransferProblem{plan[2],
                                    QStringLiteral("Die Anmeldung bei Dropbox ist abgelaufen. Melde dich in "
                                                   "den Einstellungen neu an.")}));
    EXPECT_EQ(r.report.notStarted, plan.mid(3));
    EXPECT_EQ(r.progress.last().doneFiles, 2);
    EXPECT_TRUE(r.report.signInRefused);
    EXPECT_EQ(r.arrived, (QList<std::pair<Transfer, qsizetype>>{{plan[0], 1}, {plan[1], 2}}))
        << "the refused one is never told as arrived";
}

TEST_F(CloudSyncRunnerTest, EveryProblemHasItsSentence)
{
    struct Case {
        std::function<void()> raise;
        QString sentence;
    };
    const Fingerprint f(1, QStringLiteral("aa"));
    const Case cases[] = {
        {[] { throw CloudTransferError::remoteExists(QStringLiteral("a.jpg")); },
         QStringLiteral("In Dropbox liegt unter diesem Namen schon eine Datei. Sie wurde nicht angefasst.")},
        {[] { throw CloudTransferError::localFileChanged(QStringLiteral("/a.jpg")); },
         QStringLiteral("Die Datei hat sich seit dem Einlesen verändert. Es wurde nichts hochgeladen.")},
        {[f] { throw CloudTransferError::remoteVerificationFailed(f, std::nullopt); },
         QStringLiteral("Dropbox meldet einen anderen Inhalt als hochgeladen. Die Datei in Dropbox zählt nicht als "
                        "Sicherung, gelöscht wurde nichts.")},
        {[f] { throw CloudTransferError::downloadVerificationFailed(f, f); },
         QStringLiteral("Der Download war nicht identisch und wurde verworfen.")},
        {[f] { throw VerifiedCopyError::verificationFailed(f, f); },
         QStringLiteral("Die Kopie war nicht identisch und wurde verworfen.")},
        {[] { throw VerifiedCopyError::destinationExists(QStringLiteral("/x")); },
         QStringLiteral("Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst.")},
        {[] { throw OAuthError::tokenRequestFailed(400, QStringLiteral("invalid_grant"), std::nullopt); },
         QStringLiteral("Die Anmeldung bei Dropbox ist abgelaufen. Melde dich in den Einstellungen neu an.")},
        {[] { throw CloudServiceError::requestFailed(503); },
         QStringLiteral("Dropbox ist gerade überlastet. Versuch es in ein paar Minuten noch einmal.")},
        {[] { throw OneDriveError::requestFailed(429, QStringLiteral("activityLimitReached")); },
         QStringLiteral("Dropbox ist gerade überlastet. Versuch es in ein paar Minuten noch einmal.")},
        {[] { throw CloudServiceError::requestFailed(404, QStringLiteral("not_found"), QStringLiteral("geheim")); },
         QStringLiteral("Dropbox hat die Anfrage abgelehnt (404, not_found).")},
        {[] { throw OneDriveError::requestFailed(400); }, QStringLiteral("Dropbox hat die Anfrage abgelehnt (400).")},
        {[] { throw CloudServiceError::invalidResponse(); }, QStringLiteral("Dropbox hat unerwartet geantwortet.")},
        {[] { throw OneDriveError::unsafePath(QStringLiteral("a/../b")); },
         QStringLiteral("Der Pfad in Dropbox enthält „.“ oder „..“ und wurde abgelehnt. Es wurde nichts hochgeladen.")},
        {[] { throw PosixError(ENOSPC); }, PosixError(ENOSPC).message()},
    };
    QList<Transfer> plan;
    for (qsizetype n = 0; n < qsizetype(std::size(cases)); ++n)
        plan.append(upload(QStringLiteral("f%1.jpg").arg(n), 10));
    destination->fail = [&](const QString& path, auto&&, auto&&) {
        const int n = path.section(QLatin1Char('f'), -1).section(QLatin1Char('.'), 0, 0).toInt();
        cases[n].raise();
    };
    const RunResult r = run(plan);
    // Only the sign-in row stops the run; everything before it is failed in order.
    ASSERT_EQ(r.report.failed.size(), 7);
    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(r.report.failed[n].reason, cases[n].sentence) << n;
    const RunResult rest = run(plan.mid(7));
    ASSERT_EQ(rest.report.failed.size(), qsizetype(std::size(cases)) - 7);
    for (int n = 7; n < int(std::size(cases)); ++n)
        EXPECT_EQ(rest.report.failed[n - 7].reason, cases[n].sentence) << n;
    EXPECT_EQ(rest.progress.last().doneBytes, rest.progress.last().totalBytes);
}

TEST_F(CloudSyncRunnerTest, RefusedNamesAndUnsafeRootsAreReportedNotStopped)
{
    const Transfer colon = upload(QStringLiteral("2024/a:b.jpg"), 7);
    const Transfer fine = upload(QStringLiteral("2024/c.jpg"), 9);
    destination->refuse = [](const QStringList& segments) -> std::optional<QString> {
        if (segments.last().contains(QLatin1Char(':')))
            return QStringLiteral("„") + segments.last() + QStringLiteral("“ geht nicht.");
        return std::nullopt;
    };
    const RunResult r = run({colon, fine});
    EXPECT_EQ(r.report.skipped, QList<CloudTransferProblem>({{colon, QStringLiteral("„a:b.jpg“ geht nicht.")}}));
    EXPECT_EQ(r.report.done, QList<Transfer>({fine}));
    EXPECT_EQ(r.progress.first(), (CloudSyncProgress{1, 2, 7, 16}));

    const RunResult unsafe = run(
        {colon, fine}, [] { return false; }, {}, QStringLiteral("Backup/../etc"));
    ASSERT_EQ(unsafe.report.failed.size(), 2);
    EXPECT_EQ(unsafe.report.failed[1].reason,
              QStringLiteral("Der Pfad in Dropbox enthält „.“ oder „..“ und wurde abgelehnt. Es wurde nichts "
                             "hochgeladen."));
    EXPECT_EQ(destination->uploaded.size(), 1);
}

TEST_F(CloudSyncRunnerTest, CancellationLeavesTheRestNotStartedAndNothingFailed)
{
    QList<Transfer> plan;
    for (int n = 1; n <= 4; ++n)
        plan.append(upload(QStringLiteral("f%1.jpg").arg(n), 10));

    // Before the first transfer: everything, in the order after the first reorder.
    const QList<Transfer> reversed = {plan[3], plan[2], plan[1], plan[0]};
    const RunResult before = run(
        plan, [] { return true; }, [&](const QList<Transfer>&) { return std::optional(reversed); });
    EXPECT_EQ(before.report.notStarted, reversed);
    EXPECT_TRUE(destination->uploaded.isEmpty());
    EXPECT_TRUE(before.progress.isEmpty());

    // In the middle of the second upload.
    bool cancelled = false;
    destination->fail = [&](const QString& path, auto&&, const std::function<bool()>& isCancelled) {
        if (path.endsWith(QLatin1String("f2.jpg"))) {
            cancelled = true;
            if (isCancelled())
                throw CancelledError();
        }
    };
    const RunResult during = run(plan, [&] { return cancelled; });
    EXPECT_EQ(during.report.done, plan.mid(0, 1));
    EXPECT_TRUE(during.report.failed.isEmpty());
    EXPECT_EQ(during.report.notStarted, plan.mid(1));
}

TEST_F(CloudSyncRunnerTest, OnlyTrueReorderingsAreAdopted)
{
    const QList<Transfer> plan = {upload(QStringLiteral("a"), 1), upload(QStringLiteral("b"), 2),
                                  upload(QStringLiteral("c"), 3)};
    struct Case {
        const char* what;
        std::function<std::optional<QList<Transfer>>(const QList<Transfer>&)> answer;
        QStringList order;
    };
    const Case cases[] = {
        {"nothing", [](const QList<Transfer>&) { return std::nullopt; }, {"Backup/a", "Backup/b", "Backup/c"}},
        {"one dropped",
         [](const QList<Transfer>& rest) { return rest.size() > 1 ? std::optional(rest.mid(1)) : std::nullopt; },
         {"Backup/a", "Backup/b", "Backup/c"}},
        {"one doubled",
         [](QList<Transfer> rest) {
             rest.last() = rest.first();
             return std::optional(rest);
         },
         {"Backup/a", "Backup/b", "Backup/c"}},
        {"one changed",
         [](QList<Transfer> rest) {
             rest.first().reason = Transfer::Reason::conflict;
             return std::optional(rest);
         },
         {"Backup/a", "Backup/b", "Backup/c"}},
        // Asked before every transfer: the next two swapped each time.
        {"next two swapped",
         [](QList<Transfer> rest) {
             if (rest.size() > 1)
                 rest.swapItemsAt(0, 1);
             return std::optional(rest);
         },
         {"Backup/b", "Backup/c", "Backup/a"}},
    };
    for (const Case& c : cases) {
        destination->uploaded.clear();
        int asked = 0;
        const RunResult r = run(
            plan, [] { return false; },
            [&](const QList<Transfer>& rest) {
                EXPECT_EQ(rest.size(), plan.size() - asked) << c.what;
                ++asked;
                return c.answer(rest);
            });
        EXPECT_EQ(asked, 3) << c.what;
        EXPECT_EQ(destination->uploaded, c.order) << c.what;
        EXPECT_EQ(r.report.done.size(), 3) << c.what;
    }
}

TEST_F(CloudSyncRunnerTest, DownloadsNeedTheDownloaderAndAnItemIdentifier)
{
    LocalServer server;
    const QByteArray content("Inhalt der Datei aus der Wolke");
    server.script("GET", "/content/ID-1", {LocalServer::Answer::text(200, content.toStdString())});
    server.script("GET", "/content/ID-2", {LocalServer::Answer::text(200, "anderer Inhalt")});
    server.script("GET", "/content/ID-3", {LocalServer::Answer::text(200, content.toStdString())});

    const auto back = [&](const char* path, const QByteArray& bytes) {
        return Transfer{Side::remote, *RelativePath::make(QString::fromUtf8(path)),
                        *RelativePath::make(QString::fromUtf8(path)),
                        Fingerprint(bytes.size(), QuickXorHash::hash(bytes)), Transfer::Reason::missing};
    };
    const Transfer fetched = back("2024/wolke.jpg", content);
    const Transfer wrong = back("2024/falsch.jpg", content);
    const Transfer existing = back("2024/da.jpg", content);
    const Transfer unknown = back("2024/unbekannt.jpg", content);
    ASSERT_TRUE(QDir(local.path()).mkpath(QStringLiteral("2024")));
    QFile kept(local.filePath(QStringLiteral("2024/da.jpg")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("schon hier");
    kept.close();

    RemoteInventory remote;
    remote.itemIDs.insert(fetched.source, QStringLiteral("ID-1"));
    remote.itemIDs.insert(wrong.source, QStringLiteral("ID-2"));
    remote.itemIDs.insert(existing.source, QStringLiteral("ID-3"));
    const auto downloader =
        std::make_shared<ServerDownloader>(server, ChosenFolder{local.path(), *VolumeCheck::identityOf(local.path())});

    const RunResult r = run(
        {fetched, wrong, existing, unknown}, [] { return false; }, {}, {}, remote, downloader);
    EXPECT_EQ(r.report.done, QList<Transfer>({fetched}));
    const QList<CloudTransferProblem> failed = {
        {wrong, QStringLiteral("Der Download war nicht identisch und wurde verworfen.")},
        {existing, QStringLiteral("Am Ziel liegt schon eine Datei mit diesem Namen. Sie wurde nicht angefasst.")},
        {unknown, QStringLiteral("Die Datei ist in Dropbox nicht mehr auffindbar.")}};
    EXPECT_EQ(r.report.failed, failed);
    EXPECT_TRUE(r.report.providerHashes.isEmpty());
    QFile got(local.filePath(QStringLiteral("2024/wolke.jpg")));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), content);
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("2024/falsch.jpg"))));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "schon hier");
    EXPECT_TRUE(server.requests("GET", "/content/ID-3").empty());

    // A target that cannot download fails every download and goes on.
    const RunResult without = run(
        {fetched, upload(QStringLiteral("x.jpg"), 3)}, [] { return false; }, {}, {}, remote);
    EXPECT_EQ(
        without.report.failed,
        QList<CloudTransferProblem>({{fetched, QStringLiteral("Die Datei ist in Dropbox nicht mehr auffindbar.")}}));
    EXPECT_EQ(without.report.done.size(), 1);
}

TEST_F(CloudSyncRunnerTest, EveryTransferEndsInExactlyOneList)
{
    std::mt19937 random(20240917);
    for (int round = 0; round < 200; ++round) {
        const int count = int(random() % 12);
        QList<Transfer> plan;
        std::map<QString, int> outcome; // 0 fine, 1 failure, 2 sign-in, 3 cancel, 4 refused
        for (int n = 0; n < count; ++n) {
            plan.append(upload(QStringLiteral("r%1/f%2.jpg").arg(round).arg(n), qint64(random() % 5000)));
            const unsigned roll = random() % 20;
            outcome[QStringLiteral("Backup/r%1/f%2.jpg").arg(round).arg(n)] = roll < 14 ? 0
                : roll < 17                                                             ? 1
                : roll < 18                                                             ? 2
                : roll < 19                                                             ? 3
                                                                                        : 4;
        }
        destination->fail = [&](const QString& path, auto&&, auto&&) {
            switch (outcome[path]) {
            case 1:
                throw CloudServiceError::requestFailed(500);
            case 2:
                throw OAuthError::notSignedIn();
            case 3:
                throw CancelledError();
            default:
                break;
            }
        };
        destination->refuse = [&](const QStringList& segments) -> std::optional<QString> {
            if (outcome[segments.join(QLatin1Char('/'))] == 4)
                return QStringLiteral("nein");
            return std::nullopt;
        };
        const bool shuffle = random() % 2 == 0;
        const RunResult r = run(
            plan, [] { return false; },
            [&](QList<Transfer> rest) -> std::optional<QList<Transfer>> {
                if (!shuffle)
                    return std::nullopt;
                std::shuffle(rest.begin(), rest.end(), random);
                return rest;
            });
        QList<Transfer> all = r.report.done + r.report.notStarted;
        for (const CloudTransferProblem& p : r.report.failed + r.report.skipped)
            all.append(p.transfer);
        EXPECT_TRUE(CloudSyncRunner::isPermutation(all, plan)) << "round " << round;
        // A run that worked every transfer (a sign-in problem ends it without
        // the last progress call, even at the last transfer).
        const bool signInEnded =
            std::any_of(r.report.failed.begin(), r.report.failed.end(),
                        [](const CloudTransferProblem& p) { return p.reason.contains(QLatin1String("Anmeldung")); });
        if (r.report.notStarted.isEmpty() && !signInEnded && count > 0) {
            ASSERT_FALSE(r.progress.isEmpty());
            EXPECT_EQ(r.progress.last().doneBytes, r.progress.last().totalBytes) << "round " << round;
            EXPECT_EQ(r.progress.last().doneFiles, count) << "round " << round;
        }
        for (qsizetype k = 1; k < r.progress.size(); ++k)
            EXPECT_LE(r.progress[k - 1].doneBytes, r.progress[k].doneBytes) << "round " << round;
    }
}

} // namespace kelvast
