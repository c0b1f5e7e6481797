// The automation service's "status" tool through the real MCP client on
// 127.0.0.1, against a tool that answers at once through the same server,
// the same dispatch and the same client (the dispatch floor): the no-op
// tool takes the place of "list_collections" in the service's core table,
// so both calls take the same way from the client over the server's worker
// to the GUI thread and back. The model holds a library of 50,000 files and
// 20,000 pending transfers (10,000 copies to the backup folder, 10,000
// uploads to OneDrive); the stores are the real ones, filled the way their
// own tests fill them.
//
//   sequential  200 calls one after another, per round (target ≤ 1.5×)
//   concurrent  64 callers at once, each with its own client, 4 calls each;
//               a 1 ms timer on the GUI thread records the longest gap
//               between its ticks (target: under one 16.7 ms frame, the
//               median round). The same with the no-op tool is printed
//               beside it: what the server and the dispatch cost alone.
//
// The server admits 32 connections at once; a caller whose connection is
// closed for want of room calls again, and the number of such refusals is
// printed. The GUI thread is this program's main thread with its event loop
// (a QCoreApplication: the build machine has no display).
//
// Run from a Release build:  bench_AutomationStatus
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/EditsBridge/URLSessionMCPTransport.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/RelativePath.h"
#include "mcp/MCPClient.h"
#include "mcp/MCPConnectionFile.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

namespace {

using namespace kelvast;
using quorvel::AutomationService;

constexpr int kFiles = 50000;
constexpr int kBackupCopies = 10000;
constexpr int kUploads = 10000;
constexpr int kTrips = 250;
constexpr int kSequentialCalls = 200;
constexpr int kCallers = 64;
constexpr int kCallsPerCaller = 4;
constexpr double kFrameMs = 1000.0 / 60.0;

const QString kStatus = QStringLiteral("status");
const QString kNoOp = QStringLiteral("list_collections");

class BenchLibrary : public quorvel::LibraryStore {
public:
    void open(const QString& folder, QList<LibraryFile> files, QList<Trip> trips)
    {
        setFolder(folder);
        setFiles(std::move(files));
        setTrips(std::move(trips));
        setState(State::ready);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchOneDrive : public OneDriveService {
public:
    BenchOneDrive()
    {
        m_state = State::connected;
        m_chosenFolder = QStringLiteral("Kamera");
    }
};

class BenchProtection : public quorvel::Protection {
public:
    using Protection::Protection;
    using Protection::setBackupFolder;
    using Protection::setCloudPlan;
    using Protection::setPlan;
};

/// The model surface over the real stores.
class BenchModel : public QObject, public quorvel::AutomationModel {
public:
    BenchModel() : m_protection(m_library, m_oneDrive) {}
    quorvel::LibraryStore& library() override { return m_library; }
    quorvel::AssignmentService& assignments() override { return m_assignments; }
    quorvel::BrandService& brands() override { return m_brands; }
    quorvel::ExportWatchStore& exportWatch() override { return m_exports; }
    quorvel::Protection& protection() override { return m_protection; }
    OneDriveService& oneDrive() override { return m_oneDrive; }
    quorvel::TeamService& team() override { return m_team; }
    QStringList cardNames() const override { return {}; }
    // The status reading has no window to draw to.
    void askForAttention() override {}
    void showTodayInFront() override {}

    BenchLibrary& store() { return m_library; }
    BenchProtection& protector() { return m_protection; }

private:
    BenchLibrary m_library;
    quorvel::AssignmentService m_assignments;
    quorvel::BrandService m_brands;
    quorvel::ExportWatchStore m_exports;
    BenchOneDrive m_oneDrive;
    BenchProtection m_protection;
    quorvel::TeamService m_team{m_oneDrive};
};

RelativePath pathOf(int i)
{
    return *RelativePath::make(QStringLiteral("%1/Reise %2/IMG_%3.JPG").arg(2000 + i % 25).arg(i % kTrips).arg(i));
}

qint64 sizeOf(int i)
{
    return 1000000 + qint64(i % 5000) * 1000;
}

/// The transfers of files `first` … `first + count - 1`, from the library.
ListingPlan planOf(int first, int count)
{
    SyncPlan plan;
    plan.transfers.reserve(count);
    for (int i = first; i < first + count; ++i) {
        Transfer transfer;
        transfer.from = Side::local;
        transfer.source = pathOf(i);
        transfer.destination = transfer.source;
        transfer.fingerprint = Fingerprint(sizeOf(i), QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')));
        plan.transfers.append(transfer);
    }
    return ListingPlan::of(plan);
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::unique_ptr<MCPClient> clientOf(const MCPConnectionFile& connection)
{
    auto transport = std::make_shared<quorvel::URLSessionMCPTransport>(std::make_shared<URLSessionHTTPClient>());
    return std::make_unique<MCPClient>(connection.endpoint(), connection.token, std::move(transport),
                                       QStringLiteral("Benchmark"), QStringLiteral("1.0"));
}

/// Runs `work` on a thread of its own while the GUI thread serves its events.
template <typename Work> void offGuiThread(Work work)
{
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}

bool answered(const MCPToolResult& result)
{
    return !result.isError && !result.content.isEmpty();
}

bench::Run sequential(MCPClient& client, const QString& tool)
{
    return bench::measure([&](bench::Run& run) {
        offGuiThread([&] {
            try {
                for (int i = 0; i < kSequentialCalls && run.ok; ++i)
                    run.ok = answered(client.callTool(tool, {}));
            } catch (...) {
                run.ok = false;
            }
        });
    });
}

struct Burst {
    double seconds = 0;
    double longestStallMs = 0;
    int refusals = 0;
    bool ok = true;
};

/// `kCallers` callers at once, each with its own client; the longest gap
/// between the ticks of a 1 ms timer on the GUI thread meanwhile.
Burst burst(const std::vector<std::unique_ptr<MCPClient>>& clients, const QString& tool)
{
    Burst result;
    std::atomic<int> refusals{0};
    std::atomic<bool> failed{false};
    QElapsedTimer clock;
    double lastTick = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        result.longestStallMs = std::max(result.longestStallMs, now - lastTick);
        lastTick = now;
    });
    // The timer runs a moment before the callers start, so its first gap is
    // an ordinary one.
    QEventLoop settle;
    QTimer::singleShot(20, &settle, &QEventLoop::quit);
    clock.start();
    ticker.start();
    settle.exec();
    result.longestStallMs = 0;

    const auto start = std::chrono::steady_clock::now();
    offGuiThread([&] {
        std::atomic<int> ready{0};
        std::vector<std::thread> callers;
        callers.reserve(clients.size());
        for (const std::unique_ptr<MCPClient>& client : clients) {
            callers.emplace_back([&, caller = client.get()] {
                ready.fetch_add(1);
                while (ready.load() < int(clients.size()))
                    std::this_thread::yield();
                for (int call = 0; call < kCallsPerCaller; ++call) {
                    for (int attempt = 0;; ++attempt) {
                        try {
                            if (!answered(caller->callTool(tool, {})))
                                failed = true;
                            break;
                        } catch (...) {
                            // The server had no room for this connection:
                            // a moment later, as a client would.
                            refusals.fetch_add(1);
                            if (attempt >= 2000) {
                                failed = true;
                                break;
                            }
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        }
                    }
                }
            });
        }
        for (std::thread& caller : callers)
            caller.join();
    });
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The gap the end fell into counts too.
    const double now = double(clock.nsecsElapsed()) / 1e6;
    result.longestStallMs = std::max(result.longestStallMs, now - lastTick);
    ticker.stop();
    result.refusals = refusals.load();
    result.ok = !failed.load();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    defaults.setBool(QStringLiteral("automationEnabled"), true);
    defaults.setInteger(QStringLiteral("automationPort"), freePort());

    // The library, and a backup folder on this disk that holds a file (an
    // empty one would count as the mount point of an unplugged disk).
    const QString libraryFolder = home.filePath(QStringLiteral("Bibliothek"));
    const QString backupFolder = home.filePath(QStringLiteral("Backup"));
    QDir().mkpath(libraryFolder);
    QDir().mkpath(backupFolder);
    {
        QFile marker(backupFolder + QStringLiteral("/2024/IMG_1.JPG"));
        QDir().mkpath(backupFolder + QStringLiteral("/2024"));
        marker.open(QIODevice::WriteOnly);
        marker.write("x");
    }
    QList<LibraryFile> files;
    files.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i)
        files.append(LibraryFile{pathOf(i), sizeOf(i), {}});
    QList<Trip> trips;
    for (int i = 0; i < kTrips; ++i) {
        Trip trip;
        trip.folder = QStringLiteral("%1/Reise %2").arg(2000 + i % 25).arg(i);
        trips.append(trip);
    }

    BenchModel model;
    model.store().open(libraryFolder, std::move(files), std::move(trips));
    QCoreApplication::processEvents();
    // The backup folder as the user chose it: with the identity of its disk
    // recorded (a folder on the system disk that nobody chose would count as
    // the mount point of an unplugged disk, and its copies as not pending).
    if (const std::optional<QString> disk = model.protector().volumeUUID(backupFolder))
        defaults.setString(quorvel::Protection::backupVolumeKey, *disk);
    model.protector().setBackupFolder(backupFolder);
    model.protector().setPlan(planOf(0, kBackupCopies));
    model.protector().setCloudPlan(planOf(kBackupCopies, kUploads));
    QCoreApplication::processEvents();

    AutomationService::Environment environment;
    environment.supportFolder = home.filePath(QStringLiteral("support"));
    environment.holdsInstanceLock = [] { return true; };
    // A fixed clock: the contact is noted once, as within any minute.
    const QDateTime fixed = QDateTime::currentDateTimeUtc();
    environment.now = [fixed] { return fixed; };
    environment.defaults = &defaults;
    environment.version = QStringLiteral("0");
    AutomationService service(environment);
    service.setTool(
        kNoOp,
        AutomationService::textTool([](AutomationService&, quorvel::AutomationModel&,
                                       const AutomationService::CallContext&) { return QStringLiteral("ok"); }));
    service.attach(&model);
    QElapsedTimer waited;
    waited.start();
    while (!service.isRunning() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!service.isRunning()) {
        std::printf("the automation server did not start\n");
        return 1;
    }
    const MCPConnectionFile connection = MCPConnectionFile::load(service.connectionFilePath());

    std::unique_ptr<MCPClient> client = clientOf(connection);
    MCPToolResult status;
    MCPToolResult noOp;
    offGuiThread([&] {
        try {
            status = client->callTool(kStatus, {});
            noOp = client->callTool(kNoOp, {});
        } catch (...) {
        }
    });
    const auto* text =
        status.content.isEmpty() ? nullptr : std::get_if<MCPContent::Text>(&status.content.first().value);
    const QString statusText = text ? text->text : QString();
    if (!answered(status) || !statusText.contains(QStringLiteral("50.000 Dateien in 250 Abenteuern"))
        || !statusText.contains(QStringLiteral("„Jetzt sichern“ würde 20.000 Dateien kopieren")) || !answered(noOp)) {
        std::printf("the status answer is not the expected one:\n%s\n", qPrintable(statusText));
        return 1;
    }
    std::printf("status through the MCP client on 127.0.0.1, %d library files, %d pending transfers:\n%s\n\n", kFiles,
                kBackupCopies + kUploads, qPrintable(statusText));

    const int rounds = bench::rounds();
    const bench::Summary calls = bench::compare(
        "200 status calls against 200 no-op calls", rounds, [&] { return sequential(*client, kStatus); },
        [&] { return sequential(*client, kNoOp); });
    std::printf("  per call: status %.0f µs, no-op %.0f µs\n", calls.projectSeconds * 1e6 / kSequentialCalls,
                calls.referenceSeconds * 1e6 / kSequentialCalls);
    bench::printTarget("a status call at most 1.5 times a no-op call (median ratio)", calls.ratio <= 1.5);

    // The GUI thread's own time for one status text, for the record.
    std::vector<double> ownMs;
    for (int i = 0; i < 50; ++i)
        ownMs.push_back(bench::timeMs([&] { (void)service.status(model); }));
    std::vector<double> pendingMs;
    std::vector<double> availableMs;
    for (int i = 0; i < 50; ++i) {
        pendingMs.push_back(bench::timeMs([&] { (void)model.protection().pendingCount(); }));
        availableMs.push_back(bench::timeMs([&] { (void)model.protection().isBackupAvailable(); }));
    }
    std::printf("  building the status text on the GUI thread: %.2f ms (median of 50); of it the pending "
                "transfers %.2f ms, the backup's availability %.2f ms\n",
                bench::median(ownMs), bench::median(pendingMs), bench::median(availableMs));

    std::vector<std::unique_ptr<MCPClient>> clients;
    for (int i = 0; i < kCallers; ++i)
        clients.push_back(clientOf(connection));
    offGuiThread([&] {
        for (const std::unique_ptr<MCPClient>& each : clients)
            each->initialize();
    });

    std::printf("\n%d callers at once, %d calls each, a 1 ms timer on the GUI thread\n", kCallers, kCallsPerCaller);
    std::vector<double> statusStalls;
    std::vector<double> noOpStalls;
    bool burstsOk = true;
    for (int round = 0; round < rounds; ++round) {
        Burst first;
        Burst second;
        // Even rounds status first, odd rounds the no-op first.
        if (round % 2 == 0) {
            first = burst(clients, kStatus);
            second = burst(clients, kNoOp);
        } else {
            second = burst(clients, kNoOp);
            first = burst(clients, kStatus);
        }
        burstsOk = burstsOk && first.ok && second.ok;
        statusStalls.push_back(first.longestStallMs);
        noOpStalls.push_back(second.longestStallMs);
        std::printf("  round %d: status %.3f s, longest stall %.2f ms, %d refused; no-op %.3f s, longest stall "
                    "%.2f ms, %d refused%s\n",
                    round + 1, first.seconds, first.longestStallMs, first.refusals, second.seconds,
                    second.longestStallMs, second.refusals, first.ok && second.ok ? "" : " (calls failed)");
    }
    const double statusStall = bench::median(statusStalls);
    std::printf("  longest GUI-thread stall: status median %.2f ms (largest %.2f ms), no-op median %.2f ms "
                "(largest %.2f ms)\n",
                statusStall, *std::max_element(statusStalls.begin(), statusStalls.end()), bench::median(noOpStalls),
                *std::max_element(noOpStalls.begin(), noOpStalls.end()));
    bench::printTarget("the longest GUI-thread stall under 64 concurrent status calls below one 16.7 ms frame "
                       "(median round)",
                       burstsOk && statusStall < kFrameMs);
    service.stopServer();
    return 0;
}
