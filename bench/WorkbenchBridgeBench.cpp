// One run of the workbench bridge over a library whose phone left 200
// signed inbox files of 50 changes each, all of them done already (the
// usual run: nothing new to apply).
//   project    WorkbenchBridge::sync with the sheet of the run: the time the
//              GUI thread spends on it (its CPU time from the call until the
//              run has finished: the skip rule, the done maps, the last
//              contact, the planning and the report of unpaired phones)
//   reference  WorkbenchExchange::InboxCursor::plan alone on the same
//              entries and receipt, on the same thread
// Interleaved rounds, medians. Target: at most 1.2 times the reference.
// Beside it, printed without a target: the run's file job on the pool
// (sheet write, inbox and receipt read) against the bare reads of the
// inbox files.
//
// Measured on the shared machine (Release, 5 and 9 rounds): median ratio 1.06
// and 1.14 (about 4 to 5 ms against 4 ms; single rounds 0.65 to 1.8, the
// machine's load). The pool job takes about 60 ms against 1.6 ms of bare
// reads: it decodes and checks the signature of every file, reads and
// checks the sealed receipt and compares the sheet with the file on disk.
// Run from a Release build:  bench_WorkbenchBridge
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/WorkbenchBridge/WorkbenchBridge.h"
#include "core/Json.h"
#include "files/InboxNames.h"
#include "platform/Defaults.h"
#include "tasks/WorkbenchExchangeForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <ctime>

namespace {

using namespace kelvast;
using namespace kelvast::tasks;
using namespace kelvast::tasks::WorkbenchExchange;

constexpr int files = 200;
constexpr int changesPerFile = 50;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class BenchHost : public quorvel::WorkbenchBridge::Host {
public:
    quorvel::AssignmentService& assignments() override { return service; }
    quorvel::BrandService& brands() override { return brandService; }
    const quorvel::EditedStore& edited() override { return editedStore; }
    std::optional<quorvel::UnsplashSnapshot> unsplashSnapshot() override { return std::nullopt; }
    bool sharesTeam() override { return false; }
    bool hasTeam() override { return false; }
    std::optional<PairingKey> workbenchKey() override { return key; }
    std::optional<QDateTime> lastPhone() override { return last; }
    void setLastPhone(const QDateTime& at) override { last = at; }
    std::optional<quorvel::WorkbenchDeviceRequest> untrusted() override { return std::nullopt; }
    void setUntrusted(const quorvel::WorkbenchDeviceRequest&) override {}
    void showToast(const QString&, const QString&) override { ++toasts; }

    quorvel::AssignmentService service;
    quorvel::BrandService brandService;
    quorvel::EditedStore editedStore;
    std::optional<PairingKey> key;
    std::optional<QDateTime> last;
    int toasts = 0;
};

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    const PairingKey key = *PairingKey::fromCode(QStringLiteral("ABCD-EFGH-JKMN-PQRS"));
    const QDateTime start(QDate(2026, 3, 20), QTime(9, 0), QTimeZone::utc());

    // Every change done already: the receipt lists them all.
    Receipt receipt;
    for (int f = 0; f < files; ++f) {
        QList<InboxChange> changes;
        const QUuid assignment = QUuid::createUuid();
        for (int i = 0; i < changesPerFile; ++i) {
            const InboxChange change{
                QUuid::createUuid(), start.addSecs(qint64(f) * 600 + i),
                Change{Change::Status{assignment, AssignmentStatus::inProgress, AssignmentStatus::planned}}};
            receipt.done.insert(json::uuidText(change.id), change.at);
            changes.append(change);
        }
        writeInbox(changes, QStringLiteral("iphone-Studio-%1.json").arg(f, 3, 10, QLatin1Char('0')),
                   QStringLiteral("Studio iPhone"), key, library);
    }
    writeReceipt(receipt, key, library);
    std::printf("Workbench bridge: %d trusted inbox files of %d changes, all done.\n", files, changesPerFile);

    BenchHost host;
    host.key = key;
    quorvel::WorkbenchBridge bridge(host);
    QDateTime now = start.addDays(1);
    bridge.setClock([&now] { return now; });
    const quorvel::WorkbenchBridge::Sheet sheet = bridge.sheet(now);

    const Receipt stored = macReceipt(library, key, {});
    InboxCursor cursor;
    double lastWorker = 0;

    const auto project = [&] {
        bench::Run run;
        now = now.addSecs(61); // past the skip rule
        QEventLoop loop;
        const auto connection =
            QObject::connect(&bridge, &quorvel::WorkbenchBridge::runFinished, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuSeconds();
        const int reads = bridge.inboxReads();
        bridge.sync(sheet, library);
        if (bridge.working())
            loop.exec();
        run.seconds = threadCpuSeconds() - cpu;
        run.cpuSeconds = run.seconds;
        lastWorker = double(wall.nsecsElapsed()) / 1e9 - run.seconds;
        run.figure("pool job s", lastWorker);
        QObject::disconnect(connection);
        run.ok = bridge.inboxReads() == reads + 1 && !bridge.applying() && host.toasts == 0;
        return run;
    };
    // The entries read anew for every round, as every run reads them (untimed).
    const auto reference = [&] {
        bench::Run run;
        const QList<InboxEntry> entries = inboxEntries(library, key);
        const double cpu = threadCpuSeconds();
        const Plan p = cursor.plan(entries, stored, {}, {}, now);
        run.seconds = threadCpuSeconds() - cpu;
        run.cpuSeconds = run.seconds;
        run.ok = p.changes.isEmpty() && p.expired.isEmpty();
        return run;
    };
    const bench::Summary gui =
        bench::compare("GUI thread of one run against the planning alone", bench::rounds(), project, reference);

    // The pool job beside the bare reads of the same files.
    const std::string folder = (library + QLatin1Char('/') + QString::fromLatin1(inboxFolder)).toStdString();
    std::vector<double> reads;
    for (int i = 0; i < bench::rounds(); ++i)
        reads.push_back(
            bench::timeMs([&] { bench::readFolderFiles(folder, ".json", [](const std::string&) { return true; }); }));
    std::printf("pool job of a run: %.1f ms (median), bare reads of the inbox files: %.1f ms (median)\n",
                gui.figure("pool job s") * 1000.0, bench::median(reads));
    bench::printTarget("GUI thread of a run at most 1.2 times the planning alone (median ratio)",
                       gui.ok && gui.ratio <= 1.2);
    platform::Defaults::setStandard(nullptr);
    return 0;
}
