// The upload step of a securing run to OneDrive: 200 recordings of 10 MiB
// through the transfer run and the OneDrive client (an upload session per
// file, chunks of 10 MiB, one transfer at a time, as the run sends them) to
// the OneDrive stand-in on 127.0.0.1, beside curl doing the same requests
// to the same stand-in: the 200 session requests with the bearer token, then
// the 200 chunks to the sessions' addresses over one connection, one after
// another. Target: at most 1.25 times curl's time (median ratio).
//
//   bench_CloudUpload [files] [MiB per file]
//   QUORVEL_BENCH_ROUNDS sets the rounds (5).

#include "BenchSupport.h"

#include "KelvastCloud/CloudSyncRunner.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/QuickXorHash.h"
#include "testsupport/FakeGraph.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace kelvast;

namespace {

// Both calls return the same fixed token at once, without looking at the stop token, so no sign-in
// takes part in the measured time. The curl side sends the same token in its Authorization header,
// and the two have to be changed together.
class CloudUploadToken : public AccessTokenProvider {
public:
    QString accessToken(std::stop_token) override { return QStringLiteral("token-1"); }
    QString refreshedAccessToken(std::stop_token) override { return QStringLiteral("token-1"); }
};

// Hashes the file in blocks of 1 MiB, so a large recording is never held in memory whole; a 10 MiB
// file takes ten reads. The size is summed from the blocks read. A file that cannot be opened
// gives a default fingerprint.
Fingerprint fingerprintOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QuickXorHash hash;
    qint64 size = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        hash.update(block);
        size += block.size();
    }
    return Fingerprint(size, hash.finalize());
}

// Joins two runs that happened one after another: their times add up, while the peak memory is the
// larger of the two, since they never ran together. The result is ok only if both were.
bench::Run added(bench::Run first, const bench::Run& second)
{
    first.seconds += second.seconds;
    first.cpuSeconds += second.cpuSeconds;
    first.peakKiB = std::max(first.peakKiB, second.peakKiB);
    first.ok = first.ok && second.ok;
    return first;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const int files = argc > 1 ? std::atoi(argv[1]) : 200;
    const long long mib = argc > 2 ? std::atoll(argv[2]) : 10;
    const int rounds = bench::rounds();
    // Text that is not a number parses as 0 and ends here too.
    if (files < 1 || mib < 5) {
        std::fprintf(stderr, "usage: bench_CloudUpload [files] [MiB per file, at least 5]\n");
        return 2;
    }
    // MiB to bytes: 10 becomes 10,485,760.
    const qint64 size = qint64(mib) << 20;

    QTemporaryDir library(QDir::currentPath() + QStringLiteral("/cloudupload-XXXXXX"));
    QList<Transfer> transfers;
    QStringList paths;
    for (int index = 0; index < files; ++index) {
        const QString relative = QStringLiteral("2026/Karte/IMG_%1.CR3").arg(index, 4, 10, QLatin1Char('0'));
        const QString path = library.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        if (!bench::writeRandomFile(path.toStdString(), size, 500 + unsigned(index)))
            return 1;
        Transfer transfer;
        transfer.from = Side::local;
        transfer.source = *RelativePath::make(relative);
        transfer.destination = transfer.source;
        // Hashed during the setup, so this pass over the files is outside every timed round.
        transfer.fingerprint = fingerprintOfFile(path);
        transfers.append(transfer);
        // `paths` keeps the order of `transfers`; the reference later pairs file, transfer and
        // session address by the same index.
        paths.append(path);
    }
    SyncPlan plan;
    plan.transfers = transfers;

    test::FakeGraph graph;
    // Built once, outside the measured part, and shared by all rounds. The graph is declared
    // first, so its server outlives the client.
    const auto client = std::make_shared<const OneDriveClient>(
        std::make_shared<URLSessionHTTPClient>(), std::make_shared<CloudUploadToken>(), graph.baseURL(),
        OneDriveService::uploadChunkSize, DriveLocation::personal());
    std::printf("Upload of %d files of %lld MiB to the OneDrive stand-in, chunks of %lld MiB, one at a time\n", files,
                mib, (long long)(OneDriveService::uploadChunkSize >> 20));
    // The end of the range is inclusive: 10 MiB gives "bytes 0-10485759/10485760". One header
    // serves every file because all have the same size.
    const std::string range = "Content-Range: bytes 0-" + std::to_string(size - 1) + "/" + std::to_string(size);
    // Both sides' chunks fit in one: the reference's single request per
    // file is then exactly the run's.
    if (size > OneDriveService::uploadChunkSize) {
        std::fprintf(stderr, "files larger than one chunk are not compared\n");
        return 2;
    }

    // Raised by the project side and only read by the reference, so both folders of a round carry
    // the same number under different names, such as "Bibliothek 1" and "Referenz 1".
    int round = 0;
    const bench::Summary summary = bench::compare(
        "securing run to OneDrive", rounds,
        [&] {
            const QString root = QStringLiteral("Bibliothek %1").arg(++round);
            // The empty inventory presents the remote side as holding nothing. The runner is built
            // before the timing starts, so only `run` is measured.
            const CloudSyncRunner runner(client, library.path(), root, RemoteInventory{});
            bench::Run run = bench::measure([&](bench::Run& r) {
                const CloudSyncReport report = runner.run(plan, {}, {}, {});
                // A run counts only if every file is reported as done and none as failed; a quick
                // run that skipped files would otherwise look like a good time.
                r.ok = report.done.size() == files && report.failed.isEmpty();
                if (!report.failed.isEmpty())
                    std::fprintf(stderr, "failed: %s\n", qPrintable(report.failed.first().reason));
            });
            // The stand-in holds what it received in memory: let it go, untimed.
            run.ok =
                run.ok && graph.item((root + QLatin1Char('/') + transfers.first().destination.string()).toStdString());
            graph.remove(root.toStdString());
            return run;
        },
        [&] {
            const std::string root = "Referenz " + std::to_string(round);
            std::vector<std::string> open{"curl", "-s", "--fail"};
            for (int index = 0; index < files; ++index) {
                // `--next` starts a fresh set of options for each request. Without it curl would
                // join the `--data` bodies and send the repeated headers with every request.
                if (index > 0)
                    open.push_back("--next");
                for (const std::string& argument :
                     {std::string("-X"), std::string("POST"), std::string("-H"),
                      std::string("Authorization: Bearer token-1"), std::string("-H"),
                      std::string("Content-Type: application/json"), std::string("--data"),
                      std::string(R"({"item":{"@microsoft.graph.conflictBehavior":"fail"}})")})
                    open.push_back(argument);
                // Full encoding is needed because the folder name has a space: "Referenz 1" goes
                // into the address as "Referenz%201".
                open.push_back(QUrl(QString::fromStdString(graph.baseURL().toStdString() + "/me/drive/root:/" + root
                                                           + "/" + transfers[index].destination.string().toStdString()
                                                           + ":/createUploadSession"))
                                   .toString(QUrl::FullyEncoded)
                                   .toStdString());
            }
            // Lies in the library folder but is in no transfer, so it is not part of the plan the
            // project side uploads.
            const QString answersFile = library.filePath(QStringLiteral(".sessions"));
            bench::Run sessions = bench::runCommands({{open, QFile::encodeName(answersFile).toStdString()}});
            // The sessions' addresses, read untimed.
            std::vector<std::string> addresses;
            {
                QFile answered(answersFile);
                // A failed run or an unreadable file gives an empty string, which yields no
                // addresses and ends in the count check below. The text needs a name of its own
                // because the regex iterators point into it.
                const std::string answers = sessions.ok && answered.open(QIODevice::ReadOnly)
                    ? answered.readAll().toStdString()
                    : std::string();
                // Captures what stands between the quotes after `uploadUrl`. curl handles the
                // requests in turn, so the addresses come out in the order of the files.
                const std::regex address(R"re("uploadUrl":"([^"]+)")re");
                for (auto it = std::sregex_iterator(answers.begin(), answers.end(), address);
                     it != std::sregex_iterator(); ++it)
                    addresses.push_back((*it)[1].str());
            }
            // The sending loop indexes `addresses` by file, so a short list would be read past its
            // end; the round is reported as failed instead.
            if (int(addresses.size()) != files) {
                sessions.ok = false;
                return sessions;
            }
            // No `--next` here: the headers are the same for all files, so one set of options
            // covers all the uploads. The token is not sent with the chunks.
            std::vector<std::string> send{
                "curl", "-s", "--fail", "-H", range, "-H", "Content-Type: application/octet-stream"};
            for (int index = 0; index < files; ++index) {
                // curl matches each `-o` and `-T` with an address in order, so every file needs
                // its own three parts; an address without `-o` would write its answer to standard
                // output.
                send.push_back("-o");
                send.push_back("/dev/null");
                send.push_back("-T");
                send.push_back(QFile::encodeName(paths[index]).toStdString());
                send.push_back(addresses[std::size_t(index)]);
            }
            // Only the two curl runs are added up; reading the answers and building the arguments
            // stay out of the time.
            bench::Run run = added(sessions, bench::runCommands({{send, {}}}));
            run.ok = run.ok && graph.item(root + "/" + transfers.first().destination.string().toStdString());
            graph.remove(root);
            return run;
        });
    // A ratio of 1.2 meets the target, 1.3 does not, and one failed side is enough to miss it
    // whatever the ratio.
    const bool met = summary.ok && summary.ratio <= 1.25;
    bench::printTarget("upload step at most 1.25 times the time of curl doing the same requests (median)", met);
    return 0;
}
