// The organize survey on generated drives, in turns with a reference
// through the shared harness, warm (everything in the caches) and cold (the
// kernel's caches dropped before each side, where this process may:
// /proc/sys/vm/drop_caches needs root):
//
// - the walk: a drive of 50,000 files in 5,000 folders (plain names, no
//   camera maker read) beside `find <dir> -printf '%s %T@ %p\n'`. Target:
//   at most 2 × find;
// - the duplicate phase: a drive of 2,000 duplicate candidates (1,000
//   pairs of 1 MB files) beside a plain loop that reads the same 2 × 64 KiB
//   of each file with pread and digests them with SHA-256, as the
//   fingerprint does, on the survey's number of fingerprinting threads.
//   Target: at most 1.5 × the loop.
//
// Usage: bench_OrganizeSurvey [folder] [files] [candidates]
//        (default: the temporary folder, 50000, 2000: about a minute on
//        the shared machine; 100000 and 5000, the earlier default, took
//        nearly three minutes there)

#include "library/OrganizeScanner.h"

#include "BenchSupport.h"
#include "core/Digest.h"
#include "core/ParallelEach.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvast;

namespace {

namespace bench = kelvast::bench;

constexpr int kFilesPerFolder = 10;
constexpr long long kSample = 65536;

// `files` small files, ten to a folder, in trips below years.
bool writeDrive(const std::string& root, int files)
{
    const char* extensions[] = {".ARW", ".JPG", ".MP4", ".XMP", ".txt"};
    for (int folder = 0; folder * kFilesPerFolder < files; ++folder) {
        const std::string year = root + "/" + std::to_string(2010 + folder % 15);
        const std::string path = year + "/Reise " + std::to_string(folder);
        ::mkdir(root.c_str(), 0755);
        ::mkdir(year.c_str(), 0755);
        if (::mkdir(path.c_str(), 0755) != 0)
            return false;
        const int dirfd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirfd < 0)
            return false;
        for (int i = 0; i < kFilesPerFolder && folder * kFilesPerFolder + i < files; ++i) {
            const int n = folder * kFilesPerFolder + i;
            const std::string name = "DSC" + std::to_string(n) + extensions[n % 5];
            const int fd = ::openat(dirfd, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0 || ::ftruncate(fd, 1000 + n % 997) != 0) {
                ::close(dirfd);
                return false;
            }
            ::close(fd);
        }
        ::close(dirfd);
    }
    return true;
}

// Pairs of 1 MB files (the same name and size in "A" and "B"), with real
// data only where a fingerprint reads: the first and the last 64 KiB.
bool writeCandidates(const std::string& root, int candidates, std::vector<std::pair<std::string, long long>>& files)
{
    std::vector<char> block(static_cast<std::size_t>(kSample));
    for (const char* side : {"A", "B"}) {
        const std::string folder = root + "/" + side;
        ::mkdir(root.c_str(), 0755);
        if (::mkdir(folder.c_str(), 0755) != 0)
            return false;
        for (int i = 0; i < candidates / 2; ++i) {
            const long long size = 1'000'000 + i;
            const std::string path = folder + "/clip" + std::to_string(i) + ".mov";
            for (std::size_t b = 0; b < block.size(); ++b)
                block[b] = char((b * 31 + std::size_t(i) * 7) & 0xff);
            const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd < 0)
                return false;
            const bool ok = ::ftruncate(fd, size) == 0 && ::pwrite(fd, block.data(), block.size(), 0) == kSample
                && ::pwrite(fd, block.data(), block.size(), size - kSample) == kSample;
            ::close(fd);
            if (!ok)
                return false;
            files.emplace_back(path, size);
        }
    }
    return true;
}

bench::Run survey(const QString& root, bool cold, double expectedGroups)
{
    if (cold)
        bench::dropKernelCaches();
    return bench::measure([&](bench::Run& run) {
        const OrganizeScanner::Survey result = OrganizeScanner::survey(
            {{root, QStringLiteral("Platte"), OrganizePlace::Kind::drive, std::nullopt, std::nullopt}}, {},
            std::nullopt, {});
        qint64 files = 0;
        for (const OrganizeFolder& folder : result.places.value(0).folders)
            files += folder.totalFiles();
        run.figure("files", double(files));
        run.figure("groups", double(result.duplicates.size()));
        run.ok = expectedGroups < 0 || double(result.duplicates.size()) == expectedGroups;
    });
}

bench::Run find(const std::string& root, bool cold)
{
    if (cold)
        bench::dropKernelCaches();
    return bench::runCommands({{{"find", root, "-printf", "%s %T@ %p\n"}, "/dev/null"}});
}

// What the duplicate phase must do at least: read the same two samples of
// each candidate and digest them (SHA-256, as the fingerprint), on as many
// threads as the survey's fingerprinting uses.
bench::Run preadLoop(const std::vector<std::pair<std::string, long long>>& files, bool cold)
{
    if (cold)
        bench::dropKernelCaches();
    return bench::measure([&](bench::Run& run) {
        const qsizetype count = qsizetype(files.size());
        std::atomic<long long> sum = 0;
        std::atomic<bool> ok = true;
        parallelEach(count, count < 64 ? 1 : parallelThreads(count, 8, 1), 1, [&](qsizetype i) {
            thread_local std::vector<char> buffer(static_cast<std::size_t>(kSample));
            const auto& [path, size] = files[std::size_t(i)];
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                ok = false;
                return;
            }
            Digest digest(Digest::Algorithm::sha256);
            const auto sample = [&](off_t offset) {
                const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
                if (n > 0) {
                    digest.update(buffer.data(), std::size_t(n));
                    sum += n;
                }
            };
            sample(0);
            if (size > 2 * kSample)
                sample(off_t(size - kSample));
            ::close(fd);
            sum += digest.finalize().size();
        });
        run.ok = ok;
        run.figure("bytes", double(sum));
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const int files = argc > 2 ? std::max(10, std::atoi(argv[2])) : 50'000;
    const int candidates = argc > 3 ? std::max(2, std::atoi(argv[3])) : 2'000;
    const int rounds = bench::rounds();

    QTemporaryDir dir(base + QStringLiteral("/organize-survey-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const std::string drive = QFile::encodeName(dir.filePath(QStringLiteral("Platte"))).toStdString();
    std::printf("Writing %d files in %d folders below %s\n", files, (files + kFilesPerFolder - 1) / kFilesPerFolder,
                drive.c_str());
    if (!writeDrive(drive, files))
        return 1;
    const QString driveRoot = QString::fromStdString(drive);
    const bool mayDrop = bench::dropKernelCaches();
    survey(driveRoot, false, -1); // the warm rounds start warm

    const bench::Summary warmWalk = bench::compare(
        "survey walk, warm", rounds, [&] { return survey(driveRoot, false, -1); }, [&] { return find(drive, false); });
    bench::printTarget("warm survey walk within 2 times find", warmWalk.ok && warmWalk.ratio <= 2.0);
    if (mayDrop) {
        const bench::Summary coldWalk = bench::compare(
            "survey walk, cold (caches dropped before each side)", rounds, [&] { return survey(driveRoot, true, -1); },
            [&] { return find(drive, true); });
        bench::printTarget("cold survey walk within 2 times find", coldWalk.ok && coldWalk.ratio <= 2.0);
    } else {
        std::printf("\ncold runs skipped: the kernel's caches cannot be dropped here (needs root)\n");
    }

    const std::string pairs = QFile::encodeName(dir.filePath(QStringLiteral("Paare"))).toStdString();
    std::vector<std::pair<std::string, long long>> written;
    std::printf("\nWriting %d duplicate candidates below %s\n", candidates, pairs.c_str());
    if (!writeCandidates(pairs, candidates, written))
        return 1;
    const QString pairsRoot = QString::fromStdString(pairs);
    const double groups = double(candidates / 2);
    preadLoop(written, false);
    const bench::Summary warmPhase = bench::compare(
        "duplicate phase, warm", rounds, [&] { return survey(pairsRoot, false, groups); },
        [&] { return preadLoop(written, false); });
    bench::printTarget("warm duplicate phase within 1.5 times the pread and digest loop",
                       warmPhase.ok && warmPhase.ratio <= 1.5);
    if (mayDrop) {
        const bench::Summary coldPhase = bench::compare(
            "duplicate phase, cold (caches dropped before each side)", rounds,
            [&] { return survey(pairsRoot, true, groups); }, [&] { return preadLoop(written, true); });
        bench::printTarget("cold duplicate phase within 1.5 times the pread and digest loop",
                           coldPhase.ok && coldPhase.ratio <= 1.5);
    }
    return 0;
}
