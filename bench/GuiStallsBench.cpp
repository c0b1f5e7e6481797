// The longest stall of the GUI thread in the real window while a large
// library comes up and while a large card is scanned, against the same
// window with an empty library and a small card.
//
// Each side runs in a process of its own (this program, started again with
// "--window"), offscreen, with a fresh home: the application model with the
// real services, the main window built and shown as the program does it,
// and a 5 ms heartbeat timer on the GUI thread whose longest gap is the
// stall. Only the volume monitor is the benchmark's: its scans list the
// card folder as a mounted removable volume once the card is "put in", and
// probe it with the program's own card scan, on the monitor's pool thread
// as usual.
//
//   1. The library: from the end of the window's first frame until the
//      stored library is shown, its first scan applied, its metadata pass
//      and the edited-versions build ended, and then one quiet second.
//   2. The card: from the rescan that finds the card until its session has
//      compared it with the library, and then one quiet second.
//
// The large side restarts with a stored library of `files` files (the
// start benchmark's library: adventures of 400, half photos with cached
// capture metadata) and a card of `files` files; the reference with an
// empty library and a card of 10 files. Target: each longest stall at most
// one frame (16.7 ms) above the reference's (medians of interleaved rounds).
//
//   bench_GuiStalls [files]   (default 100000; QUORVEL_BENCH_ROUNDS, 3;
//   QUORVEL_BENCH_TRACE names each event over 8 ms of the window side, or
//   over that many milliseconds when it is a number above 1, and each gap
//   of more than 16 ms between two beats)

#include "BenchSupport.h"
#include "InterfaceFonts.h"
#include "StoredLibrary.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/AppLook.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "core/AllocatorHeaps.h"
#include "core/RunDetached.h"
#include "ingest/CardScanner.h"
#include "platform/VolumeWatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace bench = kelvast::bench;
using namespace quorvel;

constexpr int heartbeatMs = 5;
constexpr qint64 quietMs = 1000;
constexpr qint64 phaseLimitMs = 120'000;
constexpr double frameMs = 1000.0 / 60.0;

// ---- the window side ------------------------------------------------------------

// The real services; the volume monitor lists the card folder once the card
// is in, probed by the program's card scan.
class StallServices : public AppServices {
public:
    QString card;
    std::atomic<bool> cardIn{false};

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        return std::make_unique<VolumeMonitor>([this](const QStringList& protectedPaths) {
            QList<MountedVolume> volumes;
            if (!cardIn.load())
                return volumes;
            kelvast::platform::VolumeValues values;
            values.mountPoint = card;
            values.name = QStringLiteral("EOS_DIGITAL");
            values.isInternal = false;
            values.isRootFileSystem = false;
            values.isRemovable = true;
            values.isEjectable = true;
            values.uuid = QStringLiteral("3A1F-9C2E");
            const VolumeMonitor::Access access = [](const QString& url, const std::optional<QString>&, const QString&) {
                return kelvast::CardScanner::access(url);
            };
            if (auto volume = VolumeMonitor::makeVolume(values, protectedPaths, access))
                volumes.append(std::move(*volume));
            return volumes;
        });
    }
};

// Notes the first paint of the window; the phases start after it.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    bool painted = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window)
            painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

/// The process's clock for the trace lines.
QElapsedTimer& traceClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

// The longest gap between two heartbeats since the last `restart`.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(heartbeatMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void restart()
    {
        m_longest = 0;
        m_last = m_clock.nsecsElapsed();
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    std::function<void()> onBeat;

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_trace && now - m_last > 16'000'000)
            std::printf("stall: gap of %.1f ms between beats, ending at %lld ms\n", double(now - m_last) / 1e6,
                        static_cast<long long>(traceClock().elapsed()));
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        if (onBeat)
            onBeat();
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_trace = qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE");
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

bool librarySettled(AppModel& model)
{
    const LibraryStore& library = model.library();
    if (!library.folder())
        return true;
    return !library.isLoadingSnapshot() && library.isFresh() && !library.isRefreshing() && !library.metadataProgress()
        && !model.edited().progress();
}

bool cardSettled(AppModel& model)
{
    const QList<CardSession*> sessions = model.cardRoad().cardSessions();
    if (sessions.isEmpty())
        return false;
    const CardSession* session = sessions.first();
    return session->isChecked() && !session->hasRefreshTask() && !session->isImporting();
}

// With QUORVEL_BENCH_TRACE set, every event that holds the GUI thread for
// more than 8 ms is named (its receiver's class and the event's type):
// where a stall comes from. The measuring side prints these lines.
class TracingApplication : public QApplication {
public:
    TracingApplication(int& argc, char** argv)
        : QApplication(argc, argv), m_trace(qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE"))
    {
        // A number above 1 is the threshold in milliseconds instead of 8.
        const int threshold = qEnvironmentVariableIntValue("QUORVEL_BENCH_TRACE");
        if (threshold > 1)
            m_traceNs = qint64(threshold) * 1'000'000;
    }
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_trace)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const int type = event->type();
        // Named with its owner too: a watcher of pool work or of the model
        // says little on its own.
        QByteArray receiverClass(receiver->metaObject()->className());
        if (receiver->parent())
            receiverClass += QByteArray(" of ") + receiver->parent()->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        if (clock.nsecsElapsed() > m_traceNs)
            std::printf("stall: %s, event type %d, %.1f ms, at %lld ms\n", receiverClass.constData(), type,
                        double(clock.nsecsElapsed()) / 1e6, static_cast<long long>(traceClock().elapsed()));
        return handled;
    }

private:
    bool m_trace;
    qint64 m_traceNs = 8'000'000;
};

int runWindow(int& argc, char** argv, const QString& card)
{
    TracingApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    traceClock();
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Brevlin"));
    if (SupportFile::instanceLockState() != LockState::held) {
        std::fprintf(stderr, "the window side does not hold the lock\n");
        return 1;
    }
    AppLook::apply(app);
    // The shared pool as the program sets it up.
    kelvast::reserveSharedPool();

    StallServices services;
    services.card = card;
    AppModel model(&services);
    MainWindow window(&model);
    MainWindow::fitToScreen(&window);
    FirstPaint paint(&window);
    window.show();

    enum class Phase { window, library, card, done };
    Phase phase = Phase::window;
    QElapsedTimer inPhase;
    QElapsedTimer quiet;
    bool settled = false;
    double libraryStall = 0;
    double cardStall = 0;
    double libraryMs = 0;
    int result = 0;
    Heartbeat heartbeat;
    const auto settledFor = [&](bool now) {
        if (now && !settled)
            quiet.start();
        settled = now;
        return settled && quiet.elapsed() >= quietMs;
    };
    heartbeat.onBeat = [&] {
        switch (phase) {
        case Phase::window:
            if (paint.painted) {
                phase = Phase::library;
                if (qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE"))
                    std::printf("stall: (the library phase begins at %lld ms)\n",
                                static_cast<long long>(traceClock().elapsed()));
                inPhase.start();
                heartbeat.restart();
            }
            return;
        case Phase::library:
            if (settledFor(librarySettled(model))) {
                libraryStall = heartbeat.longestMs();
                libraryMs = double(inPhase.elapsed());
                phase = Phase::card;
                if (qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE"))
                    std::printf("stall: (the card phase begins at %lld ms)\n",
                                static_cast<long long>(traceClock().elapsed()));
                settled = false;
                inPhase.start();
                heartbeat.restart();
                services.cardIn = true;
                model.monitor().rescan();
            }
            break;
        case Phase::card:
            if (settledFor(cardSettled(model))) {
                cardStall = heartbeat.longestMs();
                if (qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE"))
                    std::printf("stall: (the card phase ends at %lld ms)\n",
                                static_cast<long long>(traceClock().elapsed()));
                std::printf("stall library: %.3f\nstall card: %.3f\nlibrary phase: %.0f\ncard phase: %lld\n",
                            libraryStall, cardStall, libraryMs, static_cast<long long>(inPhase.elapsed()));
                std::fflush(stdout);
                phase = Phase::done;
                QCoreApplication::exit(0);
            }
            break;
        case Phase::done:
            return;
        }
        if (inPhase.elapsed() > phaseLimitMs) {
            std::fprintf(stderr, "the %s did not settle\n", phase == Phase::library ? "library" : "card");
            result = 3;
            phase = Phase::done;
            QCoreApplication::exit(3);
        }
    };
    const int code = app.exec();
    QThreadPool::globalInstance()->waitForDone();
    return result != 0 ? result : code;
}

// ---- the measuring side --------------------------------------------------------

// A camera card of `count` photos in folders of 1,000, as a camera writes them.
bool makeCard(const QString& root, int count)
{
    const QByteArray bytes(64, 'c');
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QStringLiteral("/DCIM/%1MSDCF").arg(100 + i / 1000);
        if (i % 1000 == 0 && !QDir().mkpath(folder))
            return false;
        const QByteArray native =
            QFile::encodeName(folder + QStringLiteral("/DSC%1.ARW").arg(i % 100000, 5, 10, QLatin1Char('0')));
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        ::close(fd);
        if (!written)
            return false;
    }
    return QFileInfo(root + QStringLiteral("/DCIM")).isDir();
}

struct Stalls {
    std::vector<double> library;
    std::vector<double> card;
};

// A value printed by the window side ("<name>: <value>"), or -1.
double valueIn(const QByteArray& output, const QByteArray& name)
{
    const QByteArray prefix = name + ": ";
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith(prefix)) {
            bool ok = false;
            const double value = line.mid(prefix.size()).trimmed().toDouble(&ok);
            return ok ? value : -1;
        }
    return -1;
}

bench::Run startWindow(const QString& program, const bench::StoredLibrary& library, const QString& card, Stalls& stalls)
{
    QTemporaryDir home;
    std::vector<std::string> args{"env", "QT_QPA_PLATFORM=offscreen", "HOME=" + home.path().toStdString()};
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE"))
        args.push_back("QUORVEL_BENCH_TRACE=" + qEnvironmentVariable("QUORVEL_BENCH_TRACE").toStdString());
    QString config;
    QString data;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        args.push_back(std::string(name) + "=" + folder.toStdString());
        if (std::strcmp(name, "XDG_CONFIG_HOME") == 0)
            config = folder;
        else if (std::strcmp(name, "XDG_DATA_HOME") == 0)
            data = folder;
    }
    bench::Run run;
    if (!bench::storeLibrary(library, config, data)) {
        run.ok = false;
        return run;
    }
    args.push_back(program.toStdString());
    args.push_back("--window");
    args.push_back(card.toStdString());
    const QString output = home.path() + QStringLiteral("/output.txt");
    run = bench::runCommands({{args, output.toStdString()}});
    QFile file(output);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const double libraryStall = valueIn(text, "stall library");
    const double cardStall = valueIn(text, "stall card");
    if (!run.ok || libraryStall < 0 || cardStall < 0) {
        std::fprintf(stderr, "the window side printed no stalls\n%s", text.constData());
        run.ok = false;
        return run;
    }
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith("stall: "))
            std::printf("  %s\n", line.constData());
    stalls.library.push_back(libraryStall);
    stalls.card.push_back(cardStall);
    run.figure("library stall ms", libraryStall);
    run.figure("card stall ms", cardStall);
    run.figure("library phase ms", valueIn(text, "library phase"));
    run.figure("card phase ms", valueIn(text, "card phase"));
    // The longer of the two stalls is the run's measure.
    run.seconds = std::max(libraryStall, cardStall) / 1000.0;
    return run;
}

void printRounds(const char* what, const std::vector<double>& project, const std::vector<double>& reference)
{
    std::printf("  %s, longest stall per round (ms): large", what);
    for (double value : project)
        std::printf(" %.1f", value);
    std::printf("; empty");
    for (double value : reference)
        std::printf(" %.1f", value);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    // The window side's allocator as the program's.
    kelvast::limitAllocatorHeaps();
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv, QString::fromLocal8Bit(argv[2]));

    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const qsizetype count = argc > 1 ? qsizetype(std::atoll(argv[1])) : 100'000;
    const QString program = QCoreApplication::applicationFilePath();

    QTemporaryDir work;
    bench::StoredLibrary large;
    bench::StoredLibrary empty;
    const QString largeCard = work.path() + QStringLiteral("/large-card");
    const QString smallCard = work.path() + QStringLiteral("/small-card");
    std::printf("making a library of %lld files and a card of as many ...\n", static_cast<long long>(count));
    std::fflush(stdout);
    if (!work.isValid() || !bench::makeLibrary(large, work.path() + QStringLiteral("/large"), count)
        || !bench::makeLibrary(empty, work.path() + QStringLiteral("/empty"), 0) || !makeCard(largeCard, int(count))
        || !makeCard(smallCard, 10)) {
        std::fprintf(stderr, "cannot make the libraries and cards\n");
        return 1;
    }

    Stalls largeStalls;
    Stalls emptyStalls;
    const bench::Summary summary = bench::compare(
        "longest GUI-thread stall in the window (5 ms heartbeat, offscreen): a library and a card of "
            + std::to_string(count) + " files vs an empty library and a card of 10",
        bench::rounds(3), [&] { return startWindow(program, large, largeCard, largeStalls); },
        [&] { return startWindow(program, empty, smallCard, emptyStalls); });
    printRounds("library coming up", largeStalls.library, emptyStalls.library);
    printRounds("card scanned", largeStalls.card, emptyStalls.card);
    const double libraryLarge = bench::median(largeStalls.library);
    const double libraryEmpty = bench::median(emptyStalls.library);
    const double cardLarge = bench::median(largeStalls.card);
    const double cardEmpty = bench::median(emptyStalls.card);
    std::printf("  library coming up: longest stall %.1f ms against %.1f ms with the empty library, %.1f ms above\n",
                libraryLarge, libraryEmpty, libraryLarge - libraryEmpty);
    std::printf("  card scanned: longest stall %.1f ms against %.1f ms with the small card, %.1f ms above\n", cardLarge,
                cardEmpty, cardLarge - cardEmpty);
    bench::printTarget("the longest stall while a library of 100,000 files comes up at most one frame (16.7 ms) "
                       "above the empty library's (medians)",
                       summary.ok && libraryLarge - libraryEmpty <= frameMs);
    bench::printTarget("the longest stall while a card of 100,000 files is scanned at most one frame (16.7 ms) "
                       "above the small card's (medians)",
                       summary.ok && cardLarge - cardEmpty <= frameMs);
    return summary.ok ? 0 : 1;
}
