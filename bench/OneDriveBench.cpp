// The OneDrive client against the fake Microsoft Graph (in this process):
//   - a walk of 500 folders of 50 files each with 20 ms per listing
//     request, beside the latency floor of its requests at 8 in flight
//     (requests / 8 × 20 ms; target: at most 1.25 times);
//   - an upload session of a large file (512 MiB) beside `curl -T` of the
//     same file to the same server (target: at least 0.8 times curl's
//     throughput);
//   - the team fetch and the team upload of files of 5 MiB, as many as the
//     upload's size holds (100), beside curl doing the same transfers one
//     after another (target: at least 0.8 times curl's throughput);
//   - loading a drive snapshot of 250,000 nodes beside a bare JSON parse
//     of the same bytes (target: at most 1.5 times), and deriving its
//     remote inventory beside making the same paths, digests and
//     identifiers on as many threads, filling the same two tables on two
//     threads and releasing them (target: at most 1.25 times).
//
//   bench_OneDrive [MiB to upload] [walk|upload|teamfetch|teamupload|snapshot|inventory|all]
//                  [folders to walk] [snapshot nodes]
//   QUORVEL_BENCH_ROUNDS sets the rounds (5); a part named second runs alone
//   ("inventory": the snapshot's remote inventory without its load). About
//   a minute at the defaults; the earlier default, about three minutes, was
//   `bench_OneDrive 1024 all 2000 1000000`.

#include "BenchSupport.h"

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveSnapshot.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "Quorvel/Team/TeamFileTransfer.h"
#include "team/ProjectLayout.h"
#include "testsupport/FakeGraph.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kelvast;

namespace {

class FixedToken : public AccessTokenProvider {
public:
    QString accessToken(std::stop_token) override { return QStringLiteral("token-1"); }
    QString refreshedAccessToken(std::stop_token) override { return QStringLiteral("token-1"); }
};

OneDriveClient clientOf(const test::FakeGraph& graph)
{
    return OneDriveClient(std::make_shared<URLSessionHTTPClient>(), std::make_shared<FixedToken>(), graph.baseURL(),
                          10485760, DriveLocation::personal());
}

bool walkTarget(int rounds, int folders)
{
    test::FakeGraph graph;
    constexpr int files = 50;
    for (int folder = 0; folder < folders; ++folder)
        for (int file = 0; file < files; ++file)
            graph.addFile("Ordner " + std::to_string(folder) + "/Bild " + std::to_string(file) + ".jpg",
                          std::to_string(folder * files + file));
    graph.setLatency([] { return std::chrono::milliseconds(20); });
    const OneDriveClient client = clientOf(graph);
    std::printf("Walk of %d folders with %d files each, 20 ms per listing\n", folders, files);
    std::vector<double> ratios;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        graph.clearLog();
        const bench::Run run = bench::measure([&](bench::Run& r) {
            const RemoteInventory found = client.inventory(QString(), OneDriveClient::walkConcurrency, {});
            r.ok = found.inventory.size() == folders * files;
        });
        const double requests = double(graph.requests("GET", "/children").size());
        const double floor = requests / OneDriveClient::walkConcurrency * 0.020;
        ratios.push_back(run.seconds / floor);
        ok = ok && run.ok;
        std::printf("  round %d: %.3f s for %.0f listing requests, floor %.3f s, ratio %.3f\n", round + 1, run.seconds,
                    requests, floor, run.seconds / floor);
    }
    const double ratio = bench::median(ratios);
    std::printf("  median ratio %.3f\n", ratio);
    const bool met = ok && ratio <= 1.25;
    bench::printTarget("walk at most 1.25 times the latency floor (median ratio)", met);
    return met;
}

bool uploadTarget(int rounds, qint64 size)
{
    test::FakeGraph graph;
    const OneDriveClient client = clientOf(graph);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("gross.bin"));
    QuickXorHash hash;
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        std::mt19937_64 random(1);
        QByteArray block(1 << 20, '\0');
        for (qint64 written = 0; written < size; written += block.size()) {
            for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
                const std::uint64_t value = random();
                std::memcpy(block.data() + i, &value, 8);
            }
            const QByteArray piece = block.left(qsizetype(std::min<qint64>(block.size(), size - written)));
            hash.update(piece);
            out.write(piece);
        }
    }
    const Fingerprint expected(size, hash.finalize());
    std::printf("\nUpload session of %lld MiB to 127.0.0.1\n", (long long)(size >> 20));
    int round = 0;
    const bench::Summary summary = bench::compare(
        "session upload", rounds,
        [&] {
            const QString name = QStringLiteral("Runde %1.bin").arg(++round);
            bench::Run run = bench::measure([&](bench::Run& r) {
                const UploadedItem item = client.upload(file, name, expected, {}, {});
                r.ok = item.fingerprint == expected;
            });
            // The fake drive holds what it received in memory: let the
            // upload go, untimed, so rounds do not pile up a copy each.
            const std::string stored = name.toStdString();
            run.ok = run.ok && graph.item(stored).has_value();
            graph.remove(stored);
            return run;
        },
        [&] {
            return bench::runCommands({{{"curl", "-s", "-o", "/dev/null", "-T", QFile::encodeName(file).toStdString(),
                                         graph.transferOrigin() + "/sink"},
                                        {}}});
        });
    // Throughput is the inverse of time: at least 0.8 times curl's means at most 1.25 times its time.
    const bool met = summary.ok && summary.ratio <= 1.25;
    bench::printTarget("session upload at least 0.8 times the throughput of curl -T (median)", met);
    return met;
}

bool loadTarget(int rounds, const OneDriveSnapshot& snapshot, int count)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("onedrive-bestand.json"));
    snapshot.save(file, {});
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    std::printf("\nDrive snapshot of %d nodes, %lld MiB\n", count, (long long)(bytes.size() >> 20));
    const bench::Summary load = bench::compare(
        "snapshot load", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                const auto loaded = OneDriveSnapshot::load(file);
                run.ok = loaded && loaded->nodes.size() == count;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                QFile raw(file);
                run.ok = raw.open(QIODevice::ReadOnly);
                const QByteArray all = raw.readAll();
                const auto parsed = nlohmann::json::parse(all.constData(), all.constData() + all.size());
                run.ok = run.ok && parsed.is_object();
            });
        });
    const bool met = load.ok && load.ratio <= 1.5;
    bench::printTarget("snapshot load at most 1.5 times a bare JSON parse (median ratio)", met);
    return met;
}

bool snapshotTarget(int rounds, bool withLoad, int count)
{
    OneDriveSnapshot snapshot;
    snapshot.driveID = QStringLiteral("b!Drive");
    snapshot.deltaLink = QStringLiteral("https://graph.microsoft.com/v1.0/me/drive/root/delta?token=1");
    snapshot.rootID = QStringLiteral("root");
    snapshot.listedAt = snapshot.caughtUpAt = QDateTime::currentDateTimeUtc();
    const QString hash = QuickXorHash::hash(QByteArray("x")).base64();
    for (int i = 0; i < count; ++i) {
        OneDriveSnapshot::Node node;
        const bool folder = i % 50 == 0;
        node.isFolder = folder;
        node.name = folder ? QStringLiteral("Ordner %1").arg(i) : QStringLiteral("IMG_%1.JPG").arg(i);
        // Folders form a tree eight wide below the root (folder f under
        // folder (f - 1) / 8); each file lies in the folder of its block of
        // fifty, every seventh in the folder of the block before.
        const int block = i / 50;
        const int holder = folder ? (block == 0 ? -1 : (block - 1) / 8) : std::max(block - (i % 7 == 0), 0);
        node.parent = holder < 0 ? QStringLiteral("root") : QStringLiteral("01abcdef%1").arg(holder * 50);
        if (!folder) {
            node.size = 1000 + i;
            node.quickXorHash = hash;
        }
        node.graphID = QStringLiteral("01ABCDEF%1").arg(i);
        snapshot.nodes.insert(QStringLiteral("01abcdef%1").arg(i), node);
    }
    const bool loadMet = !withLoad || loadTarget(rounds, snapshot, count);

    // The floor of the call: its two tables of the same paths, digests and
    // identifiers. In the timed part each path is made from a fresh copy of
    // its text with RelativePath::make (as the call makes each file's path),
    // each digest and identifier is a fresh copy, on as many threads as the
    // call derives its files on; then the two tables are filled side by side
    // on two threads, each reserved and owning its strings, and released
    // side by side, as the call's own result is when the bench lets go of it.
    const RemoteInventory made = snapshot.remoteInventory();
    const qsizetype files = made.inventory.size();
    std::vector<QString> pathTexts;
    std::vector<qint64> sizes;
    std::vector<QString> digestTexts;
    std::vector<QString> idTexts;
    pathTexts.reserve(size_t(files));
    sizes.reserve(size_t(files));
    digestTexts.reserve(size_t(files));
    idTexts.reserve(size_t(files));
    for (auto it = made.inventory.cbegin(); it != made.inventory.cend(); ++it) {
        pathTexts.push_back(it.key().string());
        sizes.push_back(it->size);
        digestTexts.push_back(it->digest);
        idTexts.push_back(made.itemIDs.value(it.key()));
    }
    // The call's own number of deriving threads.
    const unsigned cores = std::thread::hardware_concurrency();
    const int workers = int(std::clamp<unsigned>(cores > 2 ? cores - 2 : 1, 1, 6));
    const auto floorRun = [&, files, workers] {
        return bench::measure([&](bench::Run& run) {
            std::vector<RelativePath> paths(static_cast<size_t>(files));
            std::vector<Fingerprint> prints(static_cast<size_t>(files));
            std::vector<QString> ids(static_cast<size_t>(files));
            std::atomic<bool> valid{true};
            {
                std::vector<std::jthread> makers;
                for (int w = 0; w < workers; ++w)
                    makers.emplace_back([&, w] {
                        const size_t begin = size_t(files) * size_t(w) / size_t(workers);
                        const size_t end = size_t(files) * size_t(w + 1) / size_t(workers);
                        for (size_t i = begin; i < end; ++i) {
                            const QString& text = pathTexts[i];
                            std::optional<RelativePath> path =
                                RelativePath::make(QString(text.constData(), text.size()));
                            if (!path) {
                                valid = false;
                                continue;
                            }
                            paths[i] = std::move(*path);
                            prints[i] =
                                Fingerprint(sizes[i], QString(digestTexts[i].constData(), digestTexts[i].size()));
                            ids[i] = QString(idTexts[i].constData(), idTexts[i].size());
                        }
                    });
            }
            Listing inventory;
            QHash<RelativePath, QString> itemIDs;
            std::thread second([&] {
                itemIDs.reserve(files);
                for (qsizetype i = 0; i < files; ++i)
                    itemIDs.insert(paths[size_t(i)], std::move(ids[size_t(i)]));
            });
            inventory.reserve(files);
            for (qsizetype i = 0; i < files; ++i)
                inventory.insert(paths[size_t(i)], std::move(prints[size_t(i)]));
            second.join();
            std::vector<RelativePath>().swap(paths);
            std::vector<Fingerprint>().swap(prints);
            std::vector<QString>().swap(ids);
            run.ok = valid && inventory.size() == files && itemIDs.size() == files;
            std::thread release([&] { itemIDs = {}; });
            inventory = {};
            release.join();
        });
    };
    const bench::Summary inventory = bench::compare(
        "remoteInventory() against making, filling and releasing the same two tables", rounds,
        [&] {
            return bench::measure([&](bench::Run& r) {
                r.ok = snapshot.remoteInventory().inventory.size() == count - (count + 49) / 50;
            });
        },
        floorRun);
    std::printf("  remoteInventory(): median %.3f s, the floor %.3f s\n", inventory.projectSeconds,
                inventory.referenceSeconds);
    const bool inventoryMet = inventory.ok && inventory.ratio <= 1.25;
    bench::printTarget(
        "remoteInventory() at most 1.25 times making, filling and releasing its two tables (median ratio)",
        inventoryMet);
    return loadMet && inventoryMet;
}

/// The files of the team transfers, `total` bytes in all: 200 to the
/// gibibyte, so each is about 5 MiB whatever the total.
int teamFilesOf(qint64 total)
{
    return int(std::max<qint64>(1, total * 200 / (qint64(1) << 30)));
}

std::string teamFileName(int index)
{
    return "IMG_" + std::to_string(1000 + index) + ".jpg";
}

bool teamFetchTarget(int rounds, qint64 total)
{
    test::FakeGraph graph;
    const OneDriveClient client = clientOf(graph);
    const int teamFiles = teamFilesOf(total);
    const qint64 size = total / teamFiles;
    std::vector<std::string> ids;
    {
        std::mt19937_64 random(7);
        std::string content(std::size_t(size), '\0');
        for (int index = 0; index < teamFiles; ++index) {
            for (std::size_t i = 0; i + 8 <= content.size(); i += 8) {
                const std::uint64_t value = random();
                std::memcpy(content.data() + i, &value, 8);
            }
            ids.push_back(graph.addFile("Team/01 Roh/Bench/" + teamFileName(index), content));
        }
    }
    QTemporaryDir place(QDir::currentPath() + QStringLiteral("/teamfetch-XXXXXX"));
    std::printf("\nTeam fetch of %d files of %lld KiB into %s\n", teamFiles, (long long)(size >> 10),
                qPrintable(place.path()));
    int round = 0;
    const bench::Summary summary = bench::compare(
        "team fetch", rounds,
        [&] {
            const QString folder = place.filePath(QStringLiteral("quorvel-%1").arg(++round));
            bench::Run run = bench::measure([&](bench::Run& r) {
                const quorvel::TeamFetchResult result =
                    quorvel::fetchTeamFolder(client, QStringLiteral("Team/01 Roh/Bench"), folder);
                r.ok = result.fetched == teamFiles && result.notFetched.isEmpty();
            });
            QDir(folder).removeRecursively();
            return run;
        },
        [&] {
            const std::string folder = place.filePath(QStringLiteral("curl-%1").arg(++round)).toStdString();
            QDir().mkpath(QString::fromStdString(folder));
            std::vector<std::string> args{"curl", "-s", "--fail"};
            for (int index = 0; index < teamFiles; ++index) {
                args.push_back("-o");
                args.push_back(folder + "/" + teamFileName(index));
                args.push_back(graph.transferOrigin() + "/download/" + ids[std::size_t(index)]);
            }
            const bench::Run run = bench::runCommands({{args, {}}});
            QDir(QString::fromStdString(folder)).removeRecursively();
            return run;
        });
    const bool met = summary.ok && summary.ratio <= 1.25;
    bench::printTarget(
        "team fetch at least 0.8 times the throughput of curl downloading one file after another (median)", met);
    return met;
}

bool teamUploadTarget(int rounds, qint64 total)
{
    test::FakeGraph graph;
    const OneDriveClient client = clientOf(graph);
    const int teamFiles = teamFilesOf(total);
    const qint64 size = total / teamFiles;
    QTemporaryDir place(QDir::currentPath() + QStringLiteral("/teamupload-XXXXXX"));
    QStringList files;
    for (int index = 0; index < teamFiles; ++index) {
        const QString file = place.filePath(QString::fromStdString(teamFileName(index)));
        if (!bench::writeRandomFile(file.toStdString(), size, 100 + unsigned(index)))
            return false;
        files.append(file);
    }
    const kelvast::team::ProjectLayout layout(QStringLiteral("Team"));
    std::printf("\nTeam upload of %d files of %lld KiB\n", teamFiles, (long long)(size >> 10));
    int round = 0;
    const bench::Summary summary = bench::compare(
        "team upload", rounds,
        [&] {
            const QString title = QStringLiteral("Runde %1").arg(++round);
            quorvel::TeamUploadResult result;
            bench::Run run = bench::measure([&](bench::Run& r) {
                result = quorvel::uploadTeamFiles(client, layout, title, {}, files);
                r.ok = result.rawAssets.size() == teamFiles && result.problems.isEmpty();
            });
            // The fake drive holds what it received in memory: let it go, untimed.
            graph.remove(layout.rawFolder(result.folderName).toStdString());
            return run;
        },
        [&] {
            std::vector<std::string> args{"curl", "-s"};
            for (const QString& file : std::as_const(files)) {
                // Each transfer's answer goes nowhere, as the first one's would.
                args.push_back("-o");
                args.push_back("/dev/null");
                args.push_back("-T");
                args.push_back(QFile::encodeName(file).toStdString());
                args.push_back(graph.transferOrigin() + "/sink");
            }
            return bench::runCommands({{args, {}}});
        });
    const bool met = summary.ok && summary.ratio <= 1.25;
    bench::printTarget(
        "team upload at least 0.8 times the throughput of curl -T sending one file after another (median)", met);
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const qint64 mib = argc > 1 ? std::max<qint64>(1, std::strtoll(argv[1], nullptr, 10)) : 512;
    const int rounds = bench::rounds();
    const std::string only = argc > 2 && std::string(argv[2]) != "all" ? std::string(argv[2]) : std::string();
    const int folders = argc > 3 ? std::max(1, std::atoi(argv[3])) : 500;
    const int nodes = argc > 4 ? std::max(50, std::atoi(argv[4])) : 250000;
    const auto runs = [&only](const char* part) { return only.empty() || only == part; };
    bool allMet = true;
    if (runs("walk"))
        allMet = walkTarget(rounds, folders) && allMet;
    if (runs("upload"))
        allMet = uploadTarget(rounds, mib << 20) && allMet;
    if (runs("teamfetch"))
        allMet = teamFetchTarget(rounds, mib << 20) && allMet;
    if (runs("teamupload"))
        allMet = teamUploadTarget(rounds, mib << 20) && allMet;
    if (runs("snapshot") || only == "inventory")
        allMet = snapshotTarget(rounds, only != "inventory", nodes) && allMet;
    std::printf("\n%s\n", allMet ? "all targets met" : "some targets missed");
    return 0;
}
