// The program's way out while a card is being secured, against the way out
// of the same program with nothing running:
//
//   securing   a card import with two copies in flight whose writes never
//              end (each write of a partial waits an hour): the way out
//              waits its bound for them, gives them up and ends the process
//   reference  the same model over the same checked card, nothing running
//
// Each side is a process of its own (the way out ends it). The time runs
// from the call of the way out, on the monotonic clock both processes
// share, until this process sees the other one end. Target: the quit with
// copies in flight ends the process within two seconds.
//
//   bench_Quit [--files N]      (default 6 card files of 256 KiB)

#include "BenchSupport.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/KelvastApp/KelvastApp.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "files/Posix.h"
#include "files/VolumeCheck.h"
#include "ingest/CardScanner.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace quorvel;

namespace detail_quitbench {

/// A volume monitor that reports the one card it was given, as a scan
/// would, and watches no mount table.
class OneCardMonitor : public VolumeMonitor {
public:
    explicit OneCardMonitor(MountedVolume card) : VolumeMonitor(Scan{}), m_card(std::move(card)) {}
    void rescan() override
    {
        QMetaObject::invokeMethod(
            this, [this] { emit scanApplied({m_card}); }, Qt::QueuedConnection);
    }

private:
    MountedVolume m_card;
};

class CardServices : public AppServices {
public:
    explicit CardServices(MountedVolume card) : m_card(std::move(card)) {}
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<OneCardMonitor>(m_card); }

private:
    MountedVolume m_card;
};

bool waitUntil(const std::function<bool()>& condition, int ms = 120000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

int partials(const QString& library)
{
    int found = 0;
    QDirIterator it(library, {QStringLiteral("*.brevlin-partial")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++found;
    }
    return found;
}

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The measured process: up to the card checked, the import started where
/// asked, then the program's own way out. Prints "quit-at <ns>" just
/// before it.
int child(int argc, char** argv, bool securing, const QString& folder, int files)
{
    QCoreApplication app(argc, argv);
    kelvast::platform::Defaults defaults(folder + QStringLiteral("/home/defaults.json"));
    kelvast::platform::Defaults::setStandard(&defaults);
    const QString cardRoot = folder + QStringLiteral("/EOS_DIGITAL");
    const QString library = folder + QStringLiteral("/Bibliothek");
    QDir().mkpath(library);
    defaults.setString(LibraryStore::folderKey(), library);
    defaults.setString(LibraryStore::volumeKey(), kelvast::VolumeCheck::identityOf(library).value_or(QString()));
    const MountedVolume card{cardRoot,       QStringLiteral("EOS_DIGITAL"),        QStringLiteral("3366-4A1B"),
                             false,          kelvast::CardScanner::scan(cardRoot), qint64(1) << 30,
                             qint64(1) << 29};
    if (!card.card || int(card.card->items.size()) != files) {
        std::fprintf(stderr, "the card does not hold its %d files\n", files);
        return 3;
    }
    CardServices services(card);
    auto model = std::make_unique<AppModel>(&services);
    const auto session = [&]() -> CardSession* {
        const QList<CardSession*> sessions = model->cardRoad().cardSessions();
        return sessions.isEmpty() ? nullptr : sessions.first();
    };
    if (!waitUntil([&] { return session() && session()->isChecked(); })) {
        std::fprintf(stderr, "the card was not checked\n");
        return 3;
    }
    const kelvast::posix::faults::Scope faults;
    if (securing) {
        kelvast::posix::faults::add(kelvast::posix::faults::delay(kelvast::posix::faults::Call::write, 3'600'000)
                                        .always()
                                        .onPath("brevlin-partial"));
        model->cardRoad().secureCard(*session());
        if (!waitUntil([&] { return partials(library) >= 2; })) {
            std::fprintf(stderr, "no two copies in flight\n");
            return 3;
        }
    } else if (!QThreadPool::globalInstance()->waitForDone(60000)) {
        // Nothing running: the start's own reading has ended too.
        std::fprintf(stderr, "the start's work did not end\n");
        return 3;
    }
    std::printf("quit-at %lld\n", static_cast<long long>(nowNs()));
    std::fflush(stdout);
    // The way out runs after the event loop, with the model still there,
    // as in the program.
    return KelvastApp::leave(0, KelvastApp::quitWaitMs);
}

/// One measured quit: from the child's "quit-at" to its end.
kelvast::bench::Run quit(const QString& program, bool securing, const QString& work, int files)
{
    kelvast::bench::Run run;
    const QString folder = work + (securing ? QStringLiteral("/securing") : QStringLiteral("/idle"));
    QDir(folder + QStringLiteral("/Bibliothek")).removeRecursively();
    QDir(folder + QStringLiteral("/home")).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/home"));
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/home/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/home/cache"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/home/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }());
    process.start(program,
                  {QStringLiteral("--child"), securing ? QStringLiteral("securing") : QStringLiteral("idle"), folder,
                   QString::number(files)});
    std::int64_t quitAt = 0;
    QByteArray output;
    while (quitAt == 0 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
        const qsizetype at = output.indexOf("quit-at ");
        const qsizetype end = at < 0 ? -1 : output.indexOf('\n', at);
        if (end > 0)
            quitAt = output.mid(at + 8, end - at - 8).toLongLong();
    }
    if (!process.waitForFinished(600'000))
        process.kill();
    const std::int64_t ended = nowNs();
    run.ok = quitAt != 0 && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!run.ok)
        std::fprintf(stderr, "%s quit failed (exit %d): %s\n", securing ? "securing" : "idle", process.exitCode(),
                     process.readAllStandardError().constData());
    run.seconds = double(ended - quitAt) / 1e9;
    if (securing)
        run.figure("partials left", partials(folder + QStringLiteral("/Bibliothek")));
    return run;
}

} // namespace detail_quitbench

int main(int argc, char** argv)
{
    using namespace detail_quitbench;
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, std::strcmp(argv[2], "securing") == 0, QString::fromLocal8Bit(argv[3]),
                     std::atoi(argv[4]));
    int files = 6;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::max(2, std::atoi(argv[++i]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid())
        return 2;
    // One card for both sides; each makes its own library.
    for (const QString& side : {QStringLiteral("securing"), QStringLiteral("idle")}) {
        for (int n = 1; n <= files; ++n) {
            const QString path = work.filePath(
                side + QStringLiteral("/EOS_DIGITAL/DCIM/100CANON/MVI_%1.MP4").arg(n, 4, 10, QLatin1Char('0')));
            if (!kelvast::bench::writeFile(path.toStdString(), 256 * 1024, std::uint64_t(n)))
                return 2;
        }
    }
    const QString program = QCoreApplication::applicationFilePath();
    std::printf("The way out: two copies in flight that never end, against nothing running; %d card files\n", files);
    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "quit with two copies in flight / quit with nothing running", kelvast::bench::rounds(5),
        [&] { return quit(program, true, work.path(), files); },
        [&] { return quit(program, false, work.path(), files); }, kelvast::bench::RatioUse::informationOnly);
    std::printf("the way out waits %d ms for the files in flight; quit with copies in flight %.3f s, "
                "with nothing running %.3f s\n",
                KelvastApp::quitWaitMs, summary.projectSeconds, summary.referenceSeconds);
    kelvast::bench::printTarget("the quit with two copies in flight ends the process within 2 s",
                                summary.ok && summary.projectSeconds <= 2.0);
    return summary.ok ? 0 : 1;
}
