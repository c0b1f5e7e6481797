// The take-over of the earlier version's data folder at the size of a
// well-used one (1,234 rating files of a few hundred bytes in 13 folders,
// as the first-start sheet's test once copied), beside the plain work it has
// to do, both on the calling thread:
//
//   project:   DataTakeover::run into a new data folder (each file copied,
//              flushed, proved by byte count and SHA-256 of source and
//              copy, the folders flushed, the report written, the copy
//              moved into place);
//   reference: each file read and written to a new folder with plain
//              open/read/write calls and flushed (fsync), then every
//              folder flushed, as `cp` followed by a flush of each file
//              would.
// Before each side the previous copy is removed and synced away (not
// timed). The sides run in turns through the shared harness, the order
// alternating. Target: at most 1.5 × the reference's time: the proof reads
// what was just written, from the cache, and the flushes are the same.
//
// Usage: bench_DataTakeover [work folder] [files]   (default: the temporary folder, 1234)

#include "files/DataTakeover.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace bench = kelvast::bench;

bool writeSmallFile(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && ok;
}

bool flushFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

/// Copies one file with plain calls and flushes the copy.
bool copyAndFlush(const std::string& from, const std::string& to)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (::write(out, buffer, size_t(n)) != n) {
            ok = false;
            break;
        }
    }
    ok = ::fsync(out) == 0 && ok;
    ::close(in);
    return ::close(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1234;

    QTemporaryDir work(base + QStringLiteral("/data-takeover-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    // The earlier data folder must be named "Brevlin" and hold its ratings.
    const std::string source = QFile::encodeName(work.filePath(QStringLiteral("alt/Brevlin"))).toStdString();
    const std::string ratings = source + "/ratings";
    if (!QDir().mkpath(QString::fromStdString(ratings)))
        return 1;
    std::vector<std::string> folders;
    std::vector<std::string> relatives;
    for (int i = 0; i < count; ++i) {
        const std::string folder = "ratings/" + std::to_string(i / 100);
        if (folders.empty() || folders.back() != folder) {
            folders.push_back(folder);
            if (::mkdir((source + '/' + folder).c_str(), 0755) != 0)
                return 1;
        }
        const std::string relative = folder + '/' + std::to_string(i) + ".json";
        // A rating file as the earlier version wrote it: a few hundred bytes.
        std::string text = "{\"rating\": " + std::to_string(i % 6) + ", \"flag\": \"none\", \"note\": \"";
        text.append(std::size_t(200 + i % 200), char('a' + i % 26));
        text += "\"}\n";
        if (!writeSmallFile(source + '/' + relative, text))
            return 1;
        relatives.push_back(relative);
    }
    std::printf("%d files in %zu folders below %s\n", count, folders.size(), source.c_str());
    std::fflush(stdout);

    const std::string projectTarget = QFile::encodeName(work.filePath(QStringLiteral("neu/Brevlin"))).toStdString();
    const std::string referenceTarget = QFile::encodeName(work.filePath(QStringLiteral("kopie"))).toStdString();
    const auto clear = [](const std::string& folder) {
        QDir(QString::fromStdString(folder)).removeRecursively();
        ::sync();
    };

    const bench::Summary summary = bench::compare(
        "DataTakeover::run vs copy and fsync of each file", bench::rounds(),
        [&] {
            clear(projectTarget);
            return bench::measure([&](bench::Run& run) {
                try {
                    const kelvast::DataTakeover::Report report = kelvast::DataTakeover::run(
                        QString::fromStdString(source), QString::fromStdString(projectTarget),
                        QDateTime::currentDateTimeUtc());
                    run.ok = report.files == count;
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "take-over failed: %s\n", error.what());
                    run.ok = false;
                }
            });
        },
        [&] {
            clear(referenceTarget);
            return bench::measure([&](bench::Run& run) {
                run.ok = ::mkdir(referenceTarget.c_str(), 0755) == 0
                    && ::mkdir((referenceTarget + "/ratings").c_str(), 0755) == 0;
                for (const std::string& folder : folders)
                    run.ok = run.ok && ::mkdir((referenceTarget + '/' + folder).c_str(), 0755) == 0;
                for (const std::string& relative : relatives)
                    run.ok = run.ok && copyAndFlush(source + '/' + relative, referenceTarget + '/' + relative);
                for (const std::string& folder : folders)
                    run.ok = run.ok && flushFolder(referenceTarget + '/' + folder);
                run.ok = run.ok && flushFolder(referenceTarget + "/ratings") && flushFolder(referenceTarget);
            });
        });
    clear(projectTarget);
    clear(referenceTarget);
    char text[200];
    std::snprintf(text, sizeof text, "take-over of %d files: %.3f s <= 1.5 x copy and fsync %.3f s", count,
                  summary.projectSeconds, summary.referenceSeconds);
    const bool met = summary.ok && summary.ratio <= 1.5;
    bench::printTarget(text, met);
    return met ? 0 : 2;
}
