// Plans the union of two listings of 1,000,000 entries each at 0 %, 50 % and
// 99 % overlap and prints time and peak memory beside the floor for the same
// decision: `sort` + `join` over "size digest" lines of both sides (GNU
// coreutils, C locale, one thread). Run from a Release build.

#include "sync/UnionPlanner.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace kelvast;

struct Entry {
    QString path;
    Fingerprint fingerprint;
};

QString hexDigest(std::mt19937_64& random)
{
    static const char digits[] = "0123456789abcdef";
    char text[40];
    for (int i = 0; i < 40; i += 16) {
        std::uint64_t v = random();
        for (int j = 0; j < 16 && i + j < 40; ++j, v >>= 4)
            text[i + j] = digits[v & 15];
    }
    return QString::fromLatin1(text, 40);
}

// A library-like path: year, trip, day folder, camera file name; one in a
// hundred names has an accent.
QString entryPath(const char* side, qint64 i)
{
    const QString trip = (i % 100 == 7) ? QStringLiteral("Caf\u00e9 %1").arg(i / 5000) : QStringLiteral("Reise %1").arg(i / 5000);
    return QStringLiteral("%1/%2/%3/Tag %4/DSC%5.ARW")
        .arg(2000 + i % 27)
        .arg(QLatin1String(side))
        .arg(trip)
        .arg(i / 500 % 10)
        .arg(i, 7, 10, QLatin1Char('0'));
}

qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeak()
{
    // Writing 5 resets the peak resident size (VmHWM) of this process.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

struct ToolRun {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    bool ok = true;
};

double cpuSeconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return cpuSeconds(usage);
}

// Runs one tool with an argument list (no shell); stdout into `output` when given.
ToolRun runTool(const std::vector<std::string>& args, const std::string& output = {})
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    ToolRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        run.ok = false;
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.cpuSeconds = cpuSeconds(usage);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

void writeLines(const QString& file, const Listing& listing)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    QByteArray buffer;
    for (auto it = listing.cbegin(); it != listing.cend(); ++it) {
        buffer += QByteArray::number(it.value().size);
        buffer += ' ';
        buffer += it.value().digest.toLatin1();
        buffer += '\n';
        if (buffer.size() > (1 << 20)) {
            out.write(buffer);
            buffer.clear();
        }
    }
    out.write(buffer);
}

} // namespace

int main(int argc, char** argv)
{
    qint64 count = 1000000;
    if (argc > 1)
        count = QByteArray(argv[1]).toLongLong();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    std::printf("%-8s %8s %8s %9s %10s %12s %12s %14s %7s %9s\n", "overlap", "plan s", "cpu s", "plan MiB",
                "transfers", "sort+join s", "cpu s", "sort+join MiB", "ratio", "cpu ratio");
    QList<int> overlaps = {0, 50, 99};
    if (argc > 2)
        overlaps = {QByteArray(argv[2]).toInt()};
    for (const int overlapPercent : overlaps) {
        std::mt19937_64 random(42 + overlapPercent);
        Listing local;
        Listing remote;
        local.reserve(count);
        remote.reserve(count);
        const qint64 shared = count * overlapPercent / 100;
        for (qint64 i = 0; i < count; ++i) {
            const Fingerprint mine(qint64(1000 + random() % 50000000), hexDigest(random));
            local.insert(*RelativePath::make(entryPath("Fotos", i)), mine);
            if (i < shared)
                remote.insert(*RelativePath::make(entryPath("Fotos", i)), mine);
            else
                remote.insert(*RelativePath::make(entryPath("Videos", i)),
                              Fingerprint(qint64(1000 + random() % 50000000), hexDigest(random)));
        }

        malloc_trim(0);
        const qint64 before = statusKiB("VmRSS:");
        resetPeak();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        const SyncPlan plan = UnionPlanner::plan(local, remote);
        const double planCpu = threadCpuSeconds() - cpuStart;
        const double planSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const qint64 peak = statusKiB("VmHWM:");

        const QString a = dir.filePath(QStringLiteral("local.txt"));
        const QString b = dir.filePath(QStringLiteral("remote.txt"));
        writeLines(a, local);
        writeLines(b, remote);
        const std::string as = (a + QStringLiteral(".sorted")).toStdString();
        const std::string bs = (b + QStringLiteral(".sorted")).toStdString();
        const ToolRun sortA = runTool({"sort", "--parallel=1", "-o", as, a.toStdString()});
        const ToolRun sortB = runTool({"sort", "--parallel=1", "-o", bs, b.toStdString()});
        const ToolRun join = runTool({"join", "-t", "\t", "-v", "1", "-v", "2", as, bs},
                                     dir.filePath(QStringLiteral("unpaired.txt")).toStdString());
        if (!sortA.ok || !sortB.ok || !join.ok) {
            std::fprintf(stderr, "sort or join failed\n");
            return 1;
        }
        const double floorSeconds = sortA.seconds + sortB.seconds + join.seconds;
        const double floorCpu = sortA.cpuSeconds + sortB.cpuSeconds + join.cpuSeconds;
        const long floorPeak = std::max({sortA.peakKiB, sortB.peakKiB, join.peakKiB});

        std::printf("%6d %% %8.3f %8.3f %9.1f %10lld %12.3f %12.3f %14.1f %7.2f %9.2f\n", overlapPercent, planSeconds,
                    planCpu, double(peak - before) / 1024.0, (long long)plan.transfers.size(), floorSeconds, floorCpu,
                    double(floorPeak) / 1024.0, planSeconds / floorSeconds, planCpu / floorCpu);
        std::fflush(stdout);
    }
    std::printf("plan MiB: peak resident memory while planning, above the two listings; "
                "sort+join MiB: the largest peak of the three tools. cpu: user + system time.\n");
    return 0;
}
