// The start of the real program, measured as separate processes in turns
// through the shared harness, from the start of the process until the first
// frame of its window is drawn: the program with QUORVEL_QUIT_AFTER_START
// (the start check of docs/building.md, which goes through main() whole:
// the single-instance channel, the lock, the fonts, the portal) prints the
// monotonic time at which its window's first frame ended, and quits; the
// reference does the same. Each start is also timed until the process has
// ended ("to the window and out", printed for information: the way out
// joins the thread pool, so work that no longer holds up the window still
// counts there). Offscreen, each start with fresh settings, data, cache and
// runtime folders:
//
//   1. the program with an empty home beside the smallest Qt Widgets
//      program that shows a window and beside that program with the
//      libraries the program maps at start preloaded (LD_PRELOAD of what
//      `ldd` lists: the dynamic loader's share, which no work of the
//      program's own can take away), in interleaved rounds, the order
//      turning; both programs note the steps of their start ("start part:
//      <nanoseconds> <name>"), and the medians of each step are printed
//      (the program's steps in main(), the model, the windows, the first
//      paint). Offscreen, and on X11 as well when DISPLAY is set (e.g. run
//      under `xvfb-run -a`): the display, XAUTHORITY and the session bus
//      address are then handed to both sides;
//   2. the program restarted with a library of 100,000 files (stored as its
//      last scan left it: settings, snapshot, cached metadata; the files
//      lie in a real folder, which the start scans as usual) beside the
//      same program with an empty library, to the first frame;
//   3. the same two, each until its library is shown as well
//      (QUORVEL_QUIT_AFTER_START=library): the peak resident memory of
//      each, and what the large library costs above the empty one;
//   4. the program with an empty home beside the smallest Qt window again,
//      while a thread of the benchmark writes 3 GB (QUORVEL_BENCH_WRITE_MIB)
//      in 1 MiB blocks into a file on the same disk as the homes, as a
//      camera import or a copy beside the start would: the slowest start
//      to the first frame must stay within a second.
//
//   bench_Startup [files] [frame|memory|settled]   (default 100000; `frame`
//   runs the first part alone; `memory` runs the third part alone, the
//   memory of the library shown; `settled` runs the settled part below
//   alone)
//
// QUORVEL_BENCH_BEFORE=<program> (an earlier build) adds to the first part
// rounds of three starts to the first frame, the program, that one and the
// smallest window, the order turned by one each round, and prints the
// medians of the rounds' ratios: a change to the start measured against
// the state before it side by side.
//
// The settled part starts the program with the large and with the empty
// library, QUORVEL_QUIT_AFTER_START=settled:<seconds>, in rounds (3 unless
// QUORVEL_BENCH_ROUNDS says otherwise), the libraries of one round side by
// side at the same time (started in an order turned by one each round):
// each keeps running until 30 s after its first frame (90 s beyond 300,000
// files; QUORVEL_BENCH_SETTLE_S for another span), when the stores that
// follow the library have built, and prints its resident size then (held,
// VmRSS) and its peak (VmHWM); the benchmark reads each one's resident size
// every 250 ms and tells from when on it stayed within 5 % (10 MiB at
// least) of what it held at the end (when it settled). Targets: 100,000
// files held at most 150 MiB and peaking at most 250 MiB above the empty
// library; with more files, a library of 100,000 runs in the same rounds,
// for the target that the larger library holds at most 3 times what that
// one holds above the empty library 30 s after its first frame; from
// 500,000 files, that it settles within 60 s. QUORVEL_BENCH_BEFORE=<program>
// adds that program (an earlier build) with the large library to each
// round, so a change is measured against the state before it side by side.
// QUORVEL_BENCH_WRAPPER="<command> <arguments>" starts every settled run
// through that command (a profiler such as heaptrack).
// QUORVEL_BENCH_VARIANTS="<NAME=VALUE ...>;<NAME=VALUE ...>" adds, for each
// list of settings, the same libraries started with that environment
// (allocator settings such as MALLOC_ARENA_MAX=2) to each round; each
// variant's figures are taken above its own empty library.

#include "BenchSupport.h"
#include "StoredLibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace bench = kelvast::bench;
using bench::StoredLibrary;

// The times of one side's starts, in the order of the rounds, to the
// window and out (the harness times the first frame).
struct Outs {
    std::vector<double> seconds;
};

// The first frame's time on the monotonic clock from the program's output
// ("first frame: <nanoseconds>"), or 0 when it printed none.
std::int64_t firstFrameIn(const QString& output)
{
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix("first frame: ");
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix)) {
            bool ok = false;
            const qint64 ns = line.mid(prefix.size()).trimmed().toLongLong(&ok);
            return ok ? ns : 0;
        }
    return 0;
}

// `program` started through env(1) with a fresh home of its own; with
// `library`, that home holds the stored library. `quit` is the value of
// QUORVEL_QUIT_AFTER_START. The run's time is the time to the end of the
// window's first frame; the time to the end of the process goes into `outs`.
// The sizes a settled program printed ("settled: held <KiB> KiB, peak <KiB> KiB").
struct Settled {
    long heldKiB = -1;
    long peakKiB = -1;
};

Settled settledIn(const QString& output)
{
    Settled settled;
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return settled;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("settled: "))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 7 && words[1] == "held" && words[4] == "peak") {
            settled.heldKiB = words[2].toLong();
            settled.peakKiB = words[5].toLong();
        }
    }
    return settled;
}

// The steps of the start a program printed ("start part: <nanoseconds>
// <name>"), in order, on the monotonic clock.
struct Part {
    std::string name;
    std::int64_t at = 0;
};

std::vector<Part> partsIn(const QString& output)
{
    std::vector<Part> parts;
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return parts;
    const QByteArray prefix("start part: ");
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        const QByteArray rest = line.mid(prefix.size()).trimmed();
        const qsizetype blank = rest.indexOf(' ');
        bool ok = false;
        const qint64 at = rest.left(blank).toLongLong(&ok);
        if (ok && blank > 0)
            parts.push_back({rest.mid(blank + 1).toStdString(), at});
    }
    return parts;
}

bench::Run start(const QString& program, Outs& outs, const StoredLibrary* library = nullptr, const char* quit = "1",
                 Settled* settled = nullptr, const std::vector<std::string>& wrapper = {},
                 std::vector<Part>* parts = nullptr)
{
    QTemporaryDir home;
    std::vector<std::string> args{"env", "QT_QPA_PLATFORM=offscreen", std::string("QUORVEL_QUIT_AFTER_START=") + quit,
                                  "HOME=" + home.path().toStdString()};
    QString config;
    QString data;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        args.push_back(std::string(name) + "=" + folder.toStdString());
        if (std::string(name) == "XDG_CONFIG_HOME")
            config = folder;
        else if (std::string(name) == "XDG_DATA_HOME")
            data = folder;
    }
    if (library && !bench::storeLibrary(*library, config, data)) {
        bench::Run failed;
        failed.ok = false;
        return failed;
    }
    args.insert(args.end(), wrapper.begin(), wrapper.end());
    args.push_back(program.toStdString());
    const QString output = home.path() + QStringLiteral("/output.txt");
    bench::Run run = bench::runCommands({{args, output.toStdString()}});
    outs.seconds.push_back(run.seconds);
    if (settled)
        *settled = settledIn(output);
    if (parts)
        *parts = partsIn(output);
    const std::int64_t frame = firstFrameIn(output);
    if (!run.ok || frame <= run.startedNs) {
        if (run.ok)
            std::fprintf(stderr, "%s printed no first frame\n", qPrintable(program));
        run.ok = false;
        return run;
    }
    run.seconds = double(frame - run.startedNs) / 1e9;
    return run;
}

// The medians of both sides' times to the window and out, and of their
// rounds' ratios, for information.
void printOuts(const Outs& project, const Outs& reference)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(project.seconds.size(), reference.seconds.size()); ++i)
        if (reference.seconds[i] > 0)
            ratios.push_back(project.seconds[i] / reference.seconds[i]);
    std::printf("  to the window and out (for information): project %.3f s, reference %.3f s, ratio %.2f\n",
                bench::median(project.seconds), bench::median(reference.seconds), bench::median(ratios));
}

// The program, an earlier build of it and the smallest window started to
// their first frames in `rounds` interleaved rounds, the order turned by one
// each round; prints each round and the medians of the rounds' ratios.
void firstFrameBeside(const QString& program, const QString& before, const QString& reference, int rounds)
{
    const QString programs[3] = {program, before, reference};
    std::vector<double> nowToReference;
    std::vector<double> beforeToReference;
    std::vector<double> nowToBefore;
    std::vector<double> seconds[3];
    Outs ignored;
    std::printf("\n== start to the first frame: quorvel now, before (%s) and the smallest Qt window "
                "(%d rounds, the order turning)\n",
                qPrintable(before), rounds);
    for (int round = 0; round < rounds; ++round) {
        double taken[3] = {0, 0, 0};
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            const int which = (i + round) % 3;
            const bench::Run run = start(programs[which], ignored);
            ok = ok && run.ok;
            taken[which] = run.seconds;
        }
        std::printf("round %d: now %.3f s, before %.3f s, smallest window %.3f s%s\n", round + 1, taken[0], taken[1],
                    taken[2], ok ? "" : "  FAILED");
        std::fflush(stdout);
        if (!ok || taken[1] <= 0 || taken[2] <= 0)
            continue;
        for (int i = 0; i < 3; ++i)
            seconds[i].push_back(taken[i]);
        nowToReference.push_back(taken[0] / taken[2]);
        beforeToReference.push_back(taken[1] / taken[2]);
        nowToBefore.push_back(taken[0] / taken[1]);
    }
    std::printf("  medians: now %.3f s, before %.3f s, smallest window %.3f s; ratios to the smallest window: now "
                "%.2f, before %.2f; now / before %.2f\n",
                bench::median(seconds[0]), bench::median(seconds[1]), bench::median(seconds[2]),
                bench::median(nowToReference), bench::median(beforeToReference), bench::median(nowToBefore));
    std::fflush(stdout);
}

// The libraries the program maps at its start (`ldd`): what the dynamic
// loader finds, relocates and initialises before main().
std::vector<std::string> startLibrariesOf(const QString& program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    std::vector<std::string> libraries;
    if (!ldd.waitForFinished(30000))
        return libraries;
    for (const QByteArray& line : ldd.readAllStandardOutput().split('\n')) {
        const qsizetype arrow = line.indexOf("=> /");
        if (arrow < 0)
            continue;
        const QByteArray path = line.mid(arrow + 3).split(' ').value(0).trimmed();
        if (!path.isEmpty())
            libraries.push_back(path.toStdString());
    }
    return libraries;
}

// The time of each step of the starts, from the step before (the first from
// the process's start), by the step's name in the order of the first start.
class PartTimes {
public:
    void add(const std::vector<Part>& parts, std::int64_t startedNs)
    {
        std::int64_t before = startedNs;
        std::string previous = "the process's start";
        for (const Part& part : parts) {
            const std::string name = part.name == "main" ? "before main(): the loader, the libraries' initialisers"
                                                         : previous + " to " + part.name;
            auto found =
                std::find_if(m_parts.begin(), m_parts.end(), [&](const auto& entry) { return entry.first == name; });
            if (found == m_parts.end()) {
                m_parts.push_back({name, {}});
                found = m_parts.end() - 1;
            }
            found->second.push_back(double(part.at - before) / 1e6);
            before = part.at;
            previous = part.name;
        }
    }
    void print(const char* who) const
    {
        std::printf("  %s, step by step (medians, ms):\n", who);
        for (const auto& [name, times] : m_parts)
            std::printf("    %7.2f  %s\n", bench::median(times), name.c_str());
    }
    double medianOf(const std::string& name) const
    {
        for (const auto& [key, times] : m_parts)
            if (key == name)
                return bench::median(times);
        return 0;
    }

private:
    std::vector<std::pair<std::string, std::vector<double>>> m_parts;
};

struct FrameFigures {
    bool ok = false;
    bool measured = false;
    double ratio = 0;
    double loaderRatio = 0;
    double programSeconds = 0;
    double referenceSeconds = 0;
};

// The program, the smallest window and the smallest window with the
// program's start libraries preloaded (the loader's share of the start),
// started to their first frames on `platform` in `rounds` interleaved
// rounds, the order turned by one each round; prints each round, the
// medians and each side's start step by step.
FrameFigures firstFrameOn(const QString& program, const QString& reference, const std::string& platform,
                          const std::vector<std::string>& environment, int rounds)
{
    std::string preload;
    const std::vector<std::string> libraries = startLibrariesOf(program);
    for (const std::string& library : libraries)
        preload += (preload.empty() ? "" : ":") + library;
    std::vector<std::string> plain = environment;
    plain.insert(plain.begin(), "QT_QPA_PLATFORM=" + platform);
    std::vector<std::string> loaded = plain;
    loaded.push_back("LD_PRELOAD=" + preload);
    std::printf("\n== start to the first frame of the window (%s, fresh folders): quorvel, the smallest Qt window, "
                "and the smallest Qt window with the %zu libraries the program maps at start (%d rounds, the order "
                "turning)\n",
                platform.c_str(), libraries.size(), rounds);
    std::vector<double> seconds[3];
    std::vector<double> ratios;
    std::vector<double> loaderRatios;
    PartTimes parts[2];
    Outs ignored;
    FrameFigures figures;
    figures.measured = true;
    figures.ok = true;
    for (int round = 0; round < rounds; ++round) {
        double taken[3] = {0, 0, 0};
        bool ok = true;
        std::vector<Part> printed[3];
        std::int64_t startedNs[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const int which = (i + round) % 3;
            const bench::Run run = start(which == 0 ? program : reference, ignored, nullptr, "1", nullptr,
                                         which == 2 ? loaded : plain, &printed[which]);
            ok = ok && run.ok;
            taken[which] = run.seconds;
            startedNs[which] = run.startedNs;
        }
        std::printf("round %d: quorvel %.1f ms, smallest window %.1f ms, with the program's libraries %.1f ms%s\n",
                    round + 1, taken[0] * 1e3, taken[1] * 1e3, taken[2] * 1e3, ok ? "" : "  FAILED");
        std::fflush(stdout);
        if (!ok || taken[1] <= 0) {
            figures.ok = false;
            continue;
        }
        for (int i = 0; i < 3; ++i)
            seconds[i].push_back(taken[i]);
        ratios.push_back(taken[0] / taken[1]);
        loaderRatios.push_back(taken[2] / taken[1]);
        parts[0].add(printed[0], startedNs[0]);
        parts[1].add(printed[1], startedNs[1]);
    }
    figures.ok = figures.ok && !ratios.empty();
    figures.ratio = bench::median(ratios);
    figures.loaderRatio = bench::median(loaderRatios);
    figures.programSeconds = bench::median(seconds[0]);
    figures.referenceSeconds = bench::median(seconds[1]);
    std::printf("  medians: quorvel %.1f ms, smallest window %.1f ms, with the program's libraries %.1f ms; "
                "ratios to the smallest window (medians of the rounds): quorvel %.2f, the libraries alone (the "
                "loader's share) %.2f\n",
                bench::median(seconds[0]) * 1e3, bench::median(seconds[1]) * 1e3, bench::median(seconds[2]) * 1e3,
                figures.ratio, figures.loaderRatio);
    parts[0].print("quorvel");
    parts[1].print("the smallest window");
    const double own = figures.programSeconds - bench::median(seconds[2]);
    std::printf("  the program's own work to its first frame, beyond its libraries: %.1f ms (%.2f of the smallest "
                "window's start)\n",
                own * 1e3, figures.referenceSeconds > 0 ? own / figures.referenceSeconds : 0.0);
    std::fflush(stdout);
    return figures;
}

// Writes into `file` in 1 MiB blocks, `mib` MiB at a time (then the file
// is started over), until stopped; the file is removed at the end.
class DiskWriter {
public:
    DiskWriter(std::string file, long long mib) : m_file(std::move(file)), m_mib(mib)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~DiskWriter()
    {
        m_stop = true;
        m_thread.join();
        ::unlink(m_file.c_str());
    }
    double writtenMiB() const { return double(m_written.load()) / 1048576.0; }

private:
    void run()
    {
        std::vector<char> block(std::size_t(1) << 20, '\0');
        while (!m_stop) {
            const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0)
                return;
            for (long long i = 0; i < m_mib && !m_stop; ++i) {
                const ssize_t n = ::write(fd, block.data(), block.size());
                if (n <= 0)
                    break;
                m_written += n;
            }
            ::close(fd);
        }
    }

    const std::string m_file;
    const long long m_mib;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_written{0};
    std::thread m_thread;
};

// One side of the settled part: a program and its library, with the sizes
// of its rounds in MiB and when each settled.
struct SettledSide {
    std::string name;
    QString program;
    const StoredLibrary* library = nullptr;
    std::vector<double> heldMiB = {};
    std::vector<double> peakMiB = {};
    std::vector<double> settledAfterS = {};
    // The variant's settings (NAME=VALUE words for env), empty for the
    // program as it is; `variant` names them in the figures.
    std::vector<std::string> environment = {};
    std::string variant = {};
};

// A resident size of a running program, read from /proc.
struct Sample {
    std::int64_t ns = 0; // monotonic clock
    long kiB = 0;
};

// The resident size of process `pid` now, or -1 once it is gone.
long residentOf(pid_t pid)
{
    const std::string file = "/proc/" + std::to_string(pid) + "/status";
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            value = std::strtol(line + 6, nullptr, 10);
            break;
        }
    std::fclose(f);
    return value;
}

std::int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One settled start: the program in a fresh home of its own (with the
// library when given), started by this process itself so that the starts
// of a round run at the same time, and its resident size read every 250 ms
// until it has ended. The program prints its own sizes (its high-water mark
// is that of its own image, whoever started it).
class SettledStart {
public:
    bool prepare(const QString& program, const StoredLibrary* library, const std::string& quit,
                 const std::vector<std::string>& prefix)
    {
        m_args = {"env", "QT_QPA_PLATFORM=offscreen", "QUORVEL_QUIT_AFTER_START=" + quit,
                  "HOME=" + m_home.path().toStdString()};
        QString config;
        QString data;
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = m_home.path() + QLatin1Char('/') + QString::fromLatin1(name);
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            m_args.push_back(std::string(name) + "=" + folder.toStdString());
            if (std::strcmp(name, "XDG_CONFIG_HOME") == 0)
                config = folder;
            else if (std::strcmp(name, "XDG_DATA_HOME") == 0)
                data = folder;
        }
        m_args.insert(m_args.end(), prefix.begin(), prefix.end());
        m_args.push_back(program.toStdString());
        m_output = m_home.path().toStdString() + "/output.txt";
        return m_home.isValid() && (!library || bench::storeLibrary(*library, config, data));
    }

    // Starts the program, then samples it until it has ended; true when it
    // ended well.
    bool run()
    {
        std::vector<char*> argv;
        for (std::string& a : m_args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string locale = "LC_ALL=C";
        std::string path = "PATH=/usr/bin:/bin";
        char* envp[] = {locale.data(), path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            return false;
        int status = 0;
        for (;;) {
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid || (ended < 0 && errno != EINTR))
                break;
            const long kiB = residentOf(pid);
            if (kiB > 0)
                m_samples.push_back(Sample{monotonicNs(), kiB});
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    Settled sizes() const { return settledIn(QString::fromStdString(m_output)); }
    std::int64_t firstFrameNs() const { return firstFrameIn(QString::fromStdString(m_output)); }

    // Seconds after the first frame from which on the resident size stayed
    // within 5 % (10 MiB at least) of `heldKiB`, what the program held at
    // `spanS`; -1 without a first frame or samples.
    double settledAfter(long heldKiB, double spanS) const
    {
        const std::int64_t frame = firstFrameNs();
        if (frame <= 0 || m_samples.empty())
            return -1;
        const long tolerance = std::max(heldKiB / 20, 10L * 1024);
        double settled = 0;
        for (const Sample& sample : m_samples) {
            const double at = double(sample.ns - frame) / 1e9;
            if (at > spanS)
                break;
            if (std::abs(sample.kiB - heldKiB) > tolerance)
                settled = std::max(0.0, at);
        }
        return settled;
    }

private:
    QTemporaryDir m_home;
    std::vector<std::string> m_args;
    std::string m_output;
    std::vector<Sample> m_samples;
};

// Runs the sides in `rounds` rounds, the sides of a round at the same time
// (started in an order turned by one each round); false when a run printed
// no settled sizes.
bool runSettled(std::vector<SettledSide>& sides, int rounds, const std::string& quit, double spanS,
                const std::vector<std::string>& wrapper)
{
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<SettledStart>> starts;
        std::vector<SettledSide*> order;
        bool prepared = true;
        for (std::size_t i = 0; i < sides.size(); ++i) {
            SettledSide& side = sides[(i + std::size_t(round)) % sides.size()];
            std::vector<std::string> prefix = side.environment;
            prefix.insert(prefix.end(), wrapper.begin(), wrapper.end());
            starts.push_back(std::make_unique<SettledStart>());
            prepared = starts.back()->prepare(side.program, side.library, quit, prefix) && prepared;
            order.push_back(&side);
        }
        std::vector<char> ended(starts.size(), 0);
        {
            std::vector<std::jthread> running;
            for (std::size_t i = 0; prepared && i < starts.size(); ++i)
                running.emplace_back([&, i] { ended[i] = starts[i]->run(); });
        }
        for (std::size_t i = 0; i < starts.size(); ++i) {
            SettledSide& side = *order[i];
            const Settled settled = starts[i]->sizes();
            if (!ended[i] || settled.heldKiB <= 0) {
                std::printf("round %d, %s: FAILED\n", round + 1, side.name.c_str());
                ok = false;
                continue;
            }
            side.heldMiB.push_back(double(settled.heldKiB) / 1024.0);
            side.peakMiB.push_back(double(settled.peakKiB) / 1024.0);
            side.settledAfterS.push_back(starts[i]->settledAfter(settled.heldKiB, spanS));
            std::printf("round %d, %s: held %.1f MiB, peak %.1f MiB, settled %.1f s after its first frame\n", round + 1,
                        side.name.c_str(), side.heldMiB.back(), side.peakMiB.back(), side.settledAfterS.back());
        }
        std::fflush(stdout);
    }
    return ok;
}

// The targets of one library in the settled part and their verdict line,
// "verdict: <name>: met, …" or "…: MISSED, …", as the other benchmarks print
// theirs (nothing without a target).
class SettledVerdict {
public:
    explicit SettledVerdict(std::string name) : m_name(std::move(name)) {}

    void target(const std::string& text, bool met)
    {
        std::printf("target: %s: %s\n", text.c_str(), met ? "met" : "MISSED");
        if (met)
            ++m_met;
        else if (m_missed++ == 0)
            m_firstMissed = text;
    }

    void print() const
    {
        if (m_missed > 0)
            std::printf("verdict: %s: MISSED, %d of %d targets missed (first: %s)\n", m_name.c_str(), m_missed,
                        m_met + m_missed, m_firstMissed.c_str());
        else if (m_met > 0)
            std::printf("verdict: %s: met, %d targets\n", m_name.c_str(), m_met);
        std::fflush(stdout);
    }

private:
    std::string m_name;
    int m_met = 0;
    int m_missed = 0;
    std::string m_firstMissed;
};

// The settled part: the large library, the one of 100,000 files (with more
// than that) and the empty library started side by side in each round; the
// figures and targets. Answers the exit status.
int settledMemory(const QString& program, const QString& work, const StoredLibrary& large, const StoredLibrary& empty,
                  qsizetype count)
{
    // Beyond 300,000 files a run lasts 90 s, so that a library still growing
    // at 60 s shows.
    const QByteArray given = qgetenv("QUORVEL_BENCH_SETTLE_S");
    const int spanS = given.isEmpty() ? (count > 300'000 ? 90 : 30) : std::max(1, given.toInt());
    const std::string quit = "settled:" + std::to_string(spanS);
    std::vector<std::string> wrapper;
    for (const QByteArray& word : qgetenv("QUORVEL_BENCH_WRAPPER").simplified().split(' '))
        if (!word.isEmpty())
            wrapper.push_back(word.toStdString());
    StoredLibrary hundred;
    if (count > 100'000 && !bench::makeLibrary(hundred, work + QStringLiteral("/hundred"), 100'000)) {
        std::fprintf(stderr, "cannot make the library of 100,000 files\n");
        return 1;
    }
    std::vector<SettledSide> sides;
    sides.push_back({std::to_string(count) + " files", program, &large});
    if (count > 100'000)
        sides.push_back({"100000 files", program, &hundred});
    sides.push_back({"empty", program, &empty});
    const QString before = qEnvironmentVariable("QUORVEL_BENCH_BEFORE");
    if (!before.isEmpty())
        sides.push_back({"before, " + std::to_string(count) + " files", before, &large});
    const std::size_t plainSides = sides.size();
    for (const QByteArray& settings : qgetenv("QUORVEL_BENCH_VARIANTS").split(';')) {
        std::vector<std::string> environment;
        for (const QByteArray& word : settings.simplified().split(' '))
            if (word.contains('='))
                environment.push_back(word.toStdString());
        if (environment.empty())
            continue;
        const std::string variant = settings.simplified().toStdString();
        sides.push_back(
            {std::to_string(count) + " files, " + variant, program, &large, {}, {}, {}, environment, variant});
        if (count > 100'000)
            sides.push_back({"100000 files, " + variant, program, &hundred, {}, {}, {}, environment, variant});
        sides.push_back({"empty, " + variant, program, &empty, {}, {}, {}, environment, variant});
    }
    const int rounds = bench::rounds(3);
    std::printf("\nsettled: %d s after the first frame, %d rounds, the libraries of a round side by side\n", spanS,
                rounds);
    std::fflush(stdout);
    const bool ok = runSettled(sides, rounds, quit, double(spanS), wrapper);
    const auto emptyOf = [&](const SettledSide& side) -> const SettledSide& {
        for (const SettledSide& other : sides)
            if (other.variant == side.variant && other.library == &empty)
                return other;
        return side;
    };
    // A side's figure above the empty library started the same way.
    const auto heldAbove = [&](const SettledSide& side) {
        return bench::median(side.heldMiB) - bench::median(emptyOf(side).heldMiB);
    };
    const auto peakAbove = [&](const SettledSide& side) {
        return bench::median(side.peakMiB) - bench::median(emptyOf(side).peakMiB);
    };
    std::printf("medians (held, peak, when it settled; held and peak above the empty library):\n");
    for (const SettledSide& side : sides)
        std::printf("  %s: held %.1f MiB, peak %.1f MiB, settled %.1f s after its first frame; %.1f MiB held above "
                    "(%.0f bytes per library file), peak %.1f MiB above\n",
                    side.name.c_str(), bench::median(side.heldMiB), bench::median(side.peakMiB),
                    bench::median(side.settledAfterS), heldAbove(side),
                    side.library->count > 0 ? heldAbove(side) * 1048576.0 / double(side.library->count) : 0.0,
                    peakAbove(side));
    if (count > 100'000)
        for (std::size_t i = 0; i < sides.size(); ++i)
            if (sides[i].library == &large && (i == 0 || i >= plainSides))
                std::printf("  %s%s files held above the empty library against 100,000 files: %.2f\n",
                            sides[i].variant.empty() ? "" : (sides[i].variant + ": ").c_str(),
                            std::to_string(count).c_str(),
                            heldAbove(sides[i + 1]) > 0 ? heldAbove(sides[i]) / heldAbove(sides[i + 1]) : 0.0);
    if (!before.isEmpty() && heldAbove(sides[plainSides - 1]) > 0)
        std::printf("  held above the empty library, now against before: %.2f; peak above it: %.2f\n",
                    heldAbove(sides.front()) / heldAbove(sides[plainSides - 1]),
                    peakAbove(sides[plainSides - 1]) > 0 ? peakAbove(sides.front()) / peakAbove(sides[plainSides - 1])
                                                         : 0.0);
    const SettledSide& hundredSide = sides[count > 100'000 ? 1 : 0];
    // A verdict line for each library measured against the empty one, named
    // by its size, so that one run checks both sizes.
    SettledVerdict hundredVerdict("bench_Startup settled, 100000 files");
    SettledVerdict largeVerdict("bench_Startup settled, " + std::to_string(count) + " files");
    if (count >= 100'000 && spanS == 30)
        hundredVerdict.target("the library of 100,000 files settled holding at most 150 MiB above the empty library",
                              ok && heldAbove(hundredSide) <= 150.0);
    if (count >= 100'000)
        hundredVerdict.target("the library of 100,000 files peaking at most 250 MiB above the empty library",
                              ok && peakAbove(hundredSide) <= 250.0);
    if (count > 100'000 && spanS == 30)
        largeVerdict.target("the library of " + std::to_string(count)
                                + " files holding at most 3 times what 100,000 hold above the empty one, 30 s after "
                                  "the first frame",
                            ok && heldAbove(sides.front()) <= 3.0 * heldAbove(hundredSide));
    if (count >= 500'000 && spanS > 60)
        largeVerdict.target("the library of " + std::to_string(count) + " files settled within 60 s of the first frame",
                            ok && bench::median(sides.front().settledAfterS) >= 0
                                && bench::median(sides.front().settledAfterS) <= 60.0);
    hundredVerdict.print();
    if (count > 100'000)
        largeVerdict.print();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const qsizetype count = argc > 1 ? qsizetype(std::atoll(argv[1])) : 100'000;
    const bool settledPart = argc > 2 && std::string(argv[2]) == "settled";
    const bool memoryOnly = settledPart || (argc > 2 && std::string(argv[2]) == "memory");
    const bool frameOnly = argc > 2 && std::string(argv[2]) == "frame";
    const QString here = QCoreApplication::applicationDirPath();
    const QString program = QFileInfo(here + QStringLiteral("/../Quorvel/quorvel")).absoluteFilePath();
    const QString reference = here + QStringLiteral("/startup_reference");
    for (const QString& file : {program, reference})
        if (!QFileInfo(file).isExecutable()) {
            std::fprintf(stderr, "%s is not built\n", qPrintable(file));
            return 1;
        }
    FrameFigures offscreen;
    FrameFigures x11;
    // Each start to its first frame as one whole, step by step, and beside
    // the loader's share; on X11 as well where a display is given (Xvfb
    // will do), which both sides then use.
    const auto frameTargets = [&] {
        bench::recordRatio(offscreen.ratio);
        bench::printTarget("start to the first frame at most 2.5 times the smallest Qt window's, offscreen (median "
                           "ratio)",
                           offscreen.ok && offscreen.ratio <= 2.5);
        if (x11.measured) {
            bench::recordRatio(x11.ratio);
            bench::printTarget("start to the first frame at most 2.5 times the smallest Qt window's, on X11 (median "
                               "ratio)",
                               x11.ok && x11.ratio <= 2.5);
        }
    };
    if (!memoryOnly) {
        offscreen = firstFrameOn(program, reference, "offscreen", {}, bench::rounds(9));
        const QByteArray display = qgetenv("DISPLAY");
        if (!display.isEmpty()) {
            std::vector<std::string> environment{"DISPLAY=" + display.toStdString()};
            for (const char* name : {"XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"})
                if (qEnvironmentVariableIsSet(name))
                    environment.push_back(std::string(name) + "=" + qgetenv(name).toStdString());
            x11 = firstFrameOn(program, reference, "xcb", environment, bench::rounds(9));
        }
        const QString before = qEnvironmentVariable("QUORVEL_BENCH_BEFORE");
        if (!before.isEmpty())
            firstFrameBeside(program, before, reference, bench::rounds(7));
        if (frameOnly) {
            frameTargets();
            return offscreen.ok && (!x11.measured || x11.ok) ? 0 : 1;
        }
    }

    QTemporaryDir work;
    StoredLibrary large;
    StoredLibrary empty;
    std::printf("making a library of %lld files ...\n", static_cast<long long>(count));
    std::fflush(stdout);
    if (!work.isValid() || !bench::makeLibrary(large, work.path() + QStringLiteral("/large"), count)
        || !bench::makeLibrary(empty, work.path() + QStringLiteral("/empty"), 0)) {
        std::fprintf(stderr, "cannot make the libraries\n");
        return 1;
    }
    std::printf("  snapshot %.1f MiB\n", double(large.snapshot.size()) / 1048576.0);
    if (settledPart)
        return settledMemory(program, work.path(), large, empty, count);
    Outs largeOuts;
    Outs emptyOuts;
    bench::Summary window;
    if (!memoryOnly) {
        window = bench::compare(
            "restart to the first frame of the window: a library of " + std::to_string(count)
                + " files vs an empty library",
            bench::rounds(7), [&] { return start(program, largeOuts, &large); },
            [&] { return start(program, emptyOuts, &empty); });
        printOuts(largeOuts, emptyOuts);
    }
    Outs ignored;
    const bench::Summary shown = bench::compare(
        "restart until the library is shown too: " + std::to_string(count) + " files vs an empty library",
        bench::rounds(5), [&] { return start(program, ignored, &large, "library"); },
        [&] { return start(program, ignored, &empty, "library"); }, bench::RatioUse::informationOnly);
    const double aboveMiB = double(shown.projectPeakKiB - shown.referencePeakKiB) / 1024.0;
    if (!memoryOnly)
        std::printf("  the large library's first frame: %.3f s against %.3f s, ratio %.2f\n", window.projectSeconds,
                    window.referenceSeconds, window.ratio);
    std::printf("  peak resident with the library shown: %.0f MiB against %.0f MiB, ratio %.2f, %.0f MiB above, "
                "%.0f bytes per library file\n",
                double(shown.projectPeakKiB) / 1024.0, double(shown.referencePeakKiB) / 1024.0,
                shown.referencePeakKiB > 0 ? double(shown.projectPeakKiB) / double(shown.referencePeakKiB) : 0.0,
                aboveMiB, count > 0 ? aboveMiB * 1048576.0 / double(count) : 0.0);
    if (memoryOnly && !settledPart) {
        bench::printTarget("the library of 100,000 files shown with at most 150 MiB above the empty library",
                           shown.ok && aboveMiB <= 150.0);
        return shown.ok ? 0 : 1;
    }
    // A start beside a large write on the same disk: the program must not
    // wait for the disk before its first frame.
    const long long writeMiB = [] {
        const QByteArray value = qgetenv("QUORVEL_BENCH_WRITE_MIB");
        return value.isEmpty() ? 3000LL : std::max(1LL, value.toLongLong());
    }();
    std::vector<double> underWrite;
    Outs loadedOuts;
    Outs loadedReferenceOuts;
    bench::Summary loaded;
    double writtenMiB = 0;
    {
        DiskWriter writer(work.path().toStdString() + "/concurrent-write.bin", writeMiB);
        loaded = bench::compare(
            "start to the first frame beside a write of " + std::to_string(writeMiB)
                + " MiB on the same disk: quorvel vs the smallest Qt window",
            bench::rounds(5),
            [&] {
                bench::Run run = start(program, loadedOuts);
                if (run.ok)
                    underWrite.push_back(run.seconds);
                return run;
            },
            [&] { return start(reference, loadedReferenceOuts); }, bench::RatioUse::informationOnly);
        writtenMiB = writer.writtenMiB();
    }
    const double slowest = underWrite.empty() ? 0.0 : *std::max_element(underWrite.begin(), underWrite.end());
    std::printf("  beside the write (%.0f MiB written meanwhile): the slowest start %.3f s, the median %.3f s "
                "against the smallest Qt window's %.3f s\n",
                writtenMiB, slowest, loaded.projectSeconds, loaded.referenceSeconds);

    frameTargets();
    bench::printTarget("the first frame with a library of 100,000 files at most 1.2 times the empty library's",
                       window.ok && window.ratio <= 1.2);
    bench::printTarget("the library of 100,000 files shown with at most 150 MiB above the empty library",
                       shown.ok && aboveMiB <= 150.0);
    bench::printTarget("no start to the first frame longer than 1 s beside a write of 3 GB on the same disk",
                       loaded.ok && !underWrite.empty() && slowest <= 1.0);
    return offscreen.ok && (!x11.measured || x11.ok) && window.ok && shown.ok && loaded.ok ? 0 : 1;
}
