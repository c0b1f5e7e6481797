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
//      and the edited-versions build ended, and then half a quiet second.
//   2. The card: from the rescan that finds the card until its session has
//      compared it with the library, and then half a quiet second.
//
// The large side restarts with a stored library of `files` files (the
// start benchmark's library: adventures of 400, half photos with cached
// capture metadata) and a card of `files` files; the reference with an
// empty library and a card of 10 files. Target: in every session of the
// large side, each longest stall at most one frame (16.7 ms) above the
// reference's median (interleaved rounds, 7 sessions a side).
//
// The window side notes what it measures in memory reserved beforehand and
// prints it only after its event loop has ended: nothing is written on the
// GUI thread while the gaps are measured.
//
//   bench_GuiStalls [files]   (default 100000; QUORVEL_BENCH_ROUNDS, 7;
//   QUORVEL_BENCH_TRACE names each event over 8 ms of the window side, or
//   over that many milliseconds when it is a number above 1, and each gap
//   of more than 16 ms between two beats; QUORVEL_BENCH_WRAPPER="<command>
//   <arguments>" starts the large side's window through that command, a
//   profiler such as `perf record -k mono`)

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
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace bench = kelvast::bench;
using namespace quorvel;

constexpr int heartbeatMs = 5;
constexpr qint64 quietMs = 500;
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

// What the window side notes while it measures: kept in memory that is
// reserved before the measuring starts, and printed only once the event
// loop has ended, so that no write (nor a growing buffer) of the recorder
// lands in a gap it measures. The names are the meta-objects' own class
// names, which live as long as the program.
class StallRecorder {
public:
    enum class Kind { gap, event, mark };
    struct Entry {
        Kind kind = Kind::gap;
        double ms = 0;
        qint64 atMs = 0;
        const char* receiver = nullptr;
        const char* owner = nullptr;
        int eventType = 0;
    };

    StallRecorder() { m_entries.reserve(capacity); }
    /// A gap, with the shared pool's threads at work as it ended (`eventType`'s place).
    void gap(double ms)
    {
        add({Kind::gap, ms, traceClock().elapsed(), nullptr, nullptr,
             QThreadPool::globalInstance()->activeThreadCount()});
    }
    void event(const char* receiver, const char* owner, int type, double ms)
    {
        add({Kind::event, ms, traceClock().elapsed(), receiver, owner, type});
    }
    /// A step of the run, with the monotonic clock's time in `eventType`'s
    /// place (milliseconds), which a profiler's samples can be matched to.
    void mark(const char* what)
    {
        const auto monotonic = std::chrono::steady_clock::now().time_since_epoch();
        add({Kind::mark, double(std::chrono::duration_cast<std::chrono::microseconds>(monotonic).count()) / 1e3,
             traceClock().elapsed(), what, nullptr, 0});
    }
    /// Prints what was noted ("stall: ..." lines); after the measuring.
    void print() const
    {
        for (const Entry& entry : m_entries) {
            switch (entry.kind) {
            case Kind::gap:
                std::printf("stall: gap of %.1f ms between beats, ending at %lld ms (%d of the shared pool's %d "
                            "threads at work)\n",
                            entry.ms, static_cast<long long>(entry.atMs), entry.eventType,
                            QThreadPool::globalInstance()->maxThreadCount());
                break;
            case Kind::event:
                std::printf("stall: %s%s%s, event type %d, %.1f ms, at %lld ms\n", entry.receiver,
                            entry.owner ? " of " : "", entry.owner ? entry.owner : "", entry.eventType, entry.ms,
                            static_cast<long long>(entry.atMs));
                break;
            case Kind::mark:
                std::printf("stall: (%s at %lld ms; monotonic clock %.3f s)\n", entry.receiver,
                            static_cast<long long>(entry.atMs), entry.ms / 1e3);
                break;
            }
        }
        if (m_dropped > 0)
            std::printf("stall: (%lld more not noted)\n", static_cast<long long>(m_dropped));
    }

private:
    static constexpr std::size_t capacity = 1 << 16;
    void add(const Entry& entry)
    {
        if (m_entries.size() < capacity)
            m_entries.push_back(entry);
        else
            ++m_dropped;
    }
    std::vector<Entry> m_entries;
    qint64 m_dropped = 0;
};

StallRecorder& recorder()
{
    static StallRecorder shared;
    return shared;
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
            recorder().gap(double(now - m_last) / 1e6);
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
        // says little on its own. Taken before the event is handled, which
        // may delete the receiver.
        const char* receiverClass = receiver->metaObject()->className();
        const char* ownerClass = receiver->parent() ? receiver->parent()->metaObject()->className() : nullptr;
        const bool handled = QApplication::notify(receiver, event);
        const qint64 took = clock.nsecsElapsed();
        if (took > m_traceNs)
            recorder().event(receiverClass, ownerClass, type, double(took) / 1e6);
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
    recorder();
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
    double cardMs = 0;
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
                recorder().mark("the library phase begins");
                inPhase.start();
                heartbeat.restart();
            }
            return;
        case Phase::library:
            if (settledFor(librarySettled(model))) {
                libraryStall = heartbeat.longestMs();
                libraryMs = double(inPhase.elapsed());
                phase = Phase::card;
                recorder().mark("the card phase begins");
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
                recorder().mark("the card phase ends");
                cardMs = double(inPhase.elapsed());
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
    // The measuring is over: only now is anything written.
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE"))
        recorder().print();
    if (result == 0 && code == 0)
        std::printf("stall library: %.3f\nstall card: %.3f\nlibrary phase: %.0f\ncard phase: %.0f\n", libraryStall,
                    cardStall, libraryMs, cardMs);
    std::fflush(stdout);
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

bench::Run startWindow(const QString& program, const bench::StoredLibrary& library, const QString& card, Stalls& stalls,
                       bool profiled)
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
    // A profiler for the large side only (QUORVEL_BENCH_WRAPPER).
    if (profiled)
        for (const QByteArray& word : qgetenv("QUORVEL_BENCH_WRAPPER").simplified().split(' '))
            if (!word.isEmpty())
                args.push_back(word.toStdString());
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
        bench::rounds(7), [&] { return startWindow(program, large, largeCard, largeStalls, true); },
        [&] { return startWindow(program, empty, smallCard, emptyStalls, false); });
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
    // Each session of the large side on its own: a stall that comes in some
    // sessions only is a stall all the same.
    const auto sessionsOver = [](const std::vector<double>& large, double reference) {
        return std::count_if(large.begin(), large.end(), [&](double stall) { return stall - reference > frameMs; });
    };
    const auto libraryOver = sessionsOver(largeStalls.library, libraryEmpty);
    const auto cardOver = sessionsOver(largeStalls.card, cardEmpty);
    std::printf("  sessions more than a frame above the reference's median: library %lld of %zu, card %lld of %zu\n",
                static_cast<long long>(libraryOver), largeStalls.library.size(), static_cast<long long>(cardOver),
                largeStalls.card.size());
    bench::printTarget("the longest stall while a library of 100,000 files comes up at most one frame (16.7 ms) "
                       "above the empty library's (median), in every session",
                       summary.ok && libraryOver == 0 && !largeStalls.library.empty());
    bench::printTarget("the longest stall while a card of 100,000 files is scanned at most one frame (16.7 ms) "
                       "above the small card's (median), in every session",
                       summary.ok && cardOver == 0 && !largeStalls.card.empty());
    // The libraries and cards (over 200,000 files) go with one unlink each;
    // QTemporaryDir's removal looks at every entry first and took half a
    // minute here.
    std::error_code ignored;
    std::filesystem::remove_all(work.path().toStdString(), ignored);
    return summary.ok ? 0 : 1;
}
