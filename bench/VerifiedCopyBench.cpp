// Verified copy against the plain physical work it has to do:
// `cp` + `sync` + a cold re-read of the copies, on the same files.
//
//   bench_VerifiedCopy [work folder] [--small-only|--large-only]
//
// Cases: one 2 GiB file, and 2,000 files of 1 MiB copied by the batch copier
// (two at a time, as every caller runs it). Before each timed pass the
// sources' cached pages are dropped, so both sides read the source from the
// disk; two rounds are run in turns and the best time of each side counts.
// Needs about 9 GiB free in the work folder (default: the system's
// temporary folder); everything created is removed at the end.

#include "files/BatchCopier.h"
#include "files/Posix.h"
#include "files/VerifiedCopier.h"
#include "files/VolumeCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kMiB = 1024 * 1024;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void fillPattern(std::vector<char>& block, std::uint64_t seed)
{
    std::uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
    for (std::size_t i = 0; i + 8 <= block.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(block.data() + i, &state, 8);
    }
}

bool writeFile(const QString& path, std::int64_t size, std::uint64_t seed)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> block(std::size_t(std::min<std::int64_t>(size, 8 * kMiB)));
    std::int64_t done = 0;
    while (done < size) {
        fillPattern(block, seed + std::uint64_t(done));
        const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(block.size()), size - done));
        if (kelvast::posix::writeAll(fd, block.data(), n) < 0) {
            ::close(fd);
            return false;
        }
        done += std::int64_t(n);
    }
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    return true;
}

// Drops the cached pages of every file below `folder` (after a sync they
// are clean, so this empties the cache of them).
void dropCaches(const QString& folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& info : entries) {
        if (info.isDir()) {
            dropCaches(info.filePath());
            continue;
        }
        const int fd = ::open(QFile::encodeName(info.filePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Reads every file below `folder` cold: drop its pages, read it whole.
std::int64_t coldRead(const QString& folder)
{
    std::int64_t total = 0;
    std::vector<char> buffer(std::size_t(8 * kMiB));
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        if (info.isDir()) {
            total += coldRead(info.filePath());
            continue;
        }
        const int fd = ::open(QFile::encodeName(info.filePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        for (;;) {
            const ssize_t n = kelvast::posix::readFull(fd, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            total += n;
            if (std::size_t(n) < buffer.size())
                break;
        }
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return total;
}

int runProgram(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Figures {
    double verified = 0;
    double reference = 0;
};

void print(const char* label, std::int64_t bytes, const Figures& f)
{
    const double mib = double(bytes) / double(kMiB);
    std::printf("%-22s verified copy %8.2f s (%7.1f MiB/s)   cp+sync+cold re-read %8.2f s (%7.1f MiB/s)   ratio %.2f %s\n",
                label, f.verified, mib / f.verified, f.reference, mib / f.reference, f.verified / f.reference,
                f.verified / f.reference <= 1.3 ? "(target <= 1.3 met)" : "(target <= 1.3 MISSED)");
    std::fflush(stdout);
}

double verifiedPass(const QString& sources, const QString& out, const QStringList& names)
{
    dropCaches(sources);
    ::sync();
    // The work folder is the chosen folder, as a library would be.
    const QString root = QFileInfo(out).absolutePath();
    const kelvast::ChosenFolder target{root, kelvast::VolumeCheck::identityOf(root).value_or(QString())};
    QList<kelvast::CopyJob> jobs;
    for (const QString& name : names) {
        const QString from = sources + QLatin1Char('/') + name;
        jobs.append(kelvast::CopyJob{from, out + QLatin1Char('/') + name, QFileInfo(from).size(), std::nullopt, target});
    }
    const auto start = Clock::now();
    const kelvast::BatchCopyReport report = kelvast::BatchCopier::run(jobs, 2, nullptr, nullptr);
    const double seconds = secondsSince(start);
    if (!report.failed.isEmpty()) {
        std::fprintf(stderr, "verified copy failed: %s\n", qPrintable(report.failed.first().reason));
        return -1;
    }
    return seconds;
}

// The physical work alone: cp, sync, then read every copy from the disk.
double referencePass(const QString& sources, const QString& out, const QStringList& names)
{
    dropCaches(sources);
    ::sync();
    const auto start = Clock::now();
    QDir().mkpath(out);
    std::vector<std::string> cp{"cp", "--"};
    for (const QString& name : names)
        cp.push_back(QFile::encodeName(sources + QLatin1Char('/') + name).toStdString());
    cp.push_back(QFile::encodeName(out).toStdString() + "/");
    if (runProgram(cp) != 0) {
        std::fprintf(stderr, "cp failed\n");
        return -1;
    }
    ::sync();
    coldRead(out);
    return secondsSince(start);
}

// Two rounds, the two sides taking turns; the best time of each side counts
// (the disk is shared with other work, which only ever adds time).
Figures measure(const QString& sources, const QString& work, const QStringList& names)
{
    Figures figures{1e30, 1e30};
    const QString out = work + QStringLiteral("/out");
    for (int round = 0; round < 2; ++round) {
        const double v = verifiedPass(sources, out, names);
        QDir(out).removeRecursively();
        const double r = referencePass(sources, out, names);
        QDir(out).removeRecursively();
        if (v < 0 || r < 0)
            return {};
        std::printf("  round %d: verified copy %.2f s, reference %.2f s\n", round + 1, v, r);
        std::fflush(stdout);
        figures.verified = std::min(figures.verified, v);
        figures.reference = std::min(figures.reference, r);
    }
    ::sync();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QString base = QDir::tempPath();
    bool small = true;
    bool large = true;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--small-only"))
            large = false;
        else if (a == QStringLiteral("--large-only"))
            small = false;
        else
            base = a;
    }

    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(base).constData(), &fs) != 0) {
        std::fprintf(stderr, "cannot measure free space in %s\n", qPrintable(base));
        return 1;
    }
    const std::int64_t freeBytes = std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
    const std::int64_t needed = (large ? 2 * 2048 * kMiB : 0) + (small ? 2 * 2000 * kMiB : 0) + 1024 * kMiB;
    std::printf("work folder %s: %.1f GiB free, %.1f GiB needed\n", qPrintable(base),
                double(freeBytes) / double(1024 * kMiB), double(needed) / double(1024 * kMiB));
    if (freeBytes < needed) {
        std::fprintf(stderr, "not enough free space\n");
        return 1;
    }

    QTemporaryDir work(base + QStringLiteral("/verified-copy-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    const QString sources = work.path() + QStringLiteral("/sources");
    QDir().mkpath(sources);

    if (large) {
        std::printf("writing 1 x 2 GiB source ...\n");
        std::fflush(stdout);
        if (!writeFile(sources + QStringLiteral("/big.mov"), 2048 * kMiB, 1))
            return 1;
        print("1 x 2 GiB", 2048 * kMiB, measure(sources, work.path(), {QStringLiteral("big.mov")}));
        QFile::remove(sources + QStringLiteral("/big.mov"));
    }
    if (small) {
        std::printf("writing 2,000 x 1 MiB sources ...\n");
        std::fflush(stdout);
        QStringList names;
        for (int i = 0; i < 2000; ++i) {
            const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            if (!writeFile(sources + QLatin1Char('/') + name, kMiB, std::uint64_t(i) + 7))
                return 1;
            names << name;
        }
        print("2,000 x 1 MiB", 2000 * kMiB, measure(sources, work.path(), names));
    }
    return 0;
}
