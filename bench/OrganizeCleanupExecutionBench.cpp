// The cleanup's file operations beside the bare work they have to do:
//
//   bench_OrganizeCleanupExecution [work folder] [--full]
//
// 1. A verified copy of camera originals into a new folder: by default one
//    card of a day's shoot, 40 raw photos of 25 MB and one video clip of
//    256 MiB (1.25 GiB, 3 rounds, within 2 minutes here); --full: a
//    photographer's whole season of 2,000 × 25 MB and 1 × 4 GiB (1 round):
//      project:   OrganizeCleanup::copyOriginals (SHA-256 of the source as
//                 it is read, the copy flushed, read back from the disk and
//                 compared, its name no-replace and flushed);
//      reference: `cp -p` of the folder, `sync`, the copies' cached pages
//                 dropped and `sha256sum` of every copy read back.
//    Before each side the source's cached pages are dropped and the
//    previous copies removed (not timed). Target: within 1.3 times.
// 2. 10,000 single-file moves (OrganizeCleanup::move, one step each)
//    against a bare renameat2(RENAME_NOREPLACE) loop. Target: within 2 times.
// The copy runs in batches (200 of the 25 MB files at a time, the 4 GiB file
// alone): each batch's sources are written (not timed), copied by both sides
// in alternating order, then removed, and the times are summed over the
// batches. Both sides copy every file of the set, so the figures are those of
// the whole set, while the work folder needs room for only one batch twice
// (about 10 GiB; default: the system's temporary folder). Everything created
// is removed at the end.

#include "files/VolumeCheck.h"
#include "library/OrganizeCleanupExecution.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

namespace bench = kelvast::bench;
using kelvast::OrganizeCleanup::Action;

constexpr std::int64_t kMiB = 1024 * 1024;

struct CopySetup {
    QString place;
    QString drive;
};

bench::Run copyProject(const CopySetup& setup)
{
    QDir(setup.drive + QStringLiteral("/Ziel")).removeRecursively();
    ::sync();
    bench::dropCachedPages(setup.place.toStdString());
    Action action;
    action.kind = Action::Kind::copy;
    action.place = setup.place;
    action.path = QStringLiteral("Karte");
    action.target = QStringLiteral("Ziel");
    action.targetPlace = setup.drive;
    // As the planner records it: the copy writes only to the volume planned on.
    action.targetVolume = kelvast::VolumeCheck::identityOf(setup.drive);
    return bench::measure([&](bench::Run& run) {
        const kelvast::OrganizeCleanup::CopyResult result = kelvast::OrganizeCleanup::copyOriginals(action);
        run.ok = !result.error && !result.problem;
        if (!run.ok)
            std::fprintf(stderr, "copy failed: %s\n",
                         qPrintable(result.error.value_or(result.problem.value_or(QString()))));
    });
}

bench::Run copyReference(const CopySetup& setup)
{
    const std::string target = (setup.drive + QStringLiteral("/Ziel")).toStdString();
    QDir(QString::fromStdString(target)).removeRecursively();
    ::sync();
    bench::dropCachedPages(setup.place.toStdString());
    const auto start = std::chrono::steady_clock::now();
    bench::Run run = bench::runCommands({
        {{"cp", "-rp", (setup.place + QStringLiteral("/Karte")).toStdString(), target}, {}},
        {{"sync"}, {}},
    });
    if (run.ok) {
        bench::dropCachedPages(target);
        std::vector<std::string> args{"sha256sum"};
        for (const std::string& file : bench::filesBelow(target))
            args.push_back(file);
        const bench::Run hashed = bench::runCommands({{args, "/dev/null"}});
        run.cpuSeconds += hashed.cpuSeconds;
        run.peakKiB = std::max(run.peakKiB, hashed.peakKiB);
        run.ok = hashed.ok;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

struct MoveSetup {
    QString place;
    int count = 10'000;
};

// Every file back in "A" (not timed).
void resetMoves(const MoveSetup& setup)
{
    for (int i = 0; i < setup.count; ++i) {
        const QByteArray name = QByteArray::number(i) + ".jpg";
        const QByteArray from = QFile::encodeName(setup.place) + "/B/" + name;
        const QByteArray to = QFile::encodeName(setup.place) + "/A/" + name;
        ::rename(from.constData(), to.constData());
    }
}

bench::Run moveProject(const MoveSetup& setup)
{
    resetMoves(setup);
    std::vector<Action> actions;
    actions.reserve(std::size_t(setup.count));
    for (int i = 0; i < setup.count; ++i) {
        Action action;
        action.kind = Action::Kind::move;
        action.place = setup.place;
        action.path = QStringLiteral("A/%1.jpg").arg(i);
        action.target = QStringLiteral("B/%1.jpg").arg(i);
        actions.push_back(action);
    }
    const kelvast::OrganizeCleanup::TrashOperation noTrash = [](const QString& path) { return path; };
    return bench::measure([&](bench::Run& run) {
        for (const Action& action : actions)
            if (kelvast::OrganizeCleanup::move(action, noTrash).error)
                run.ok = false;
    });
}

bench::Run moveReference(const MoveSetup& setup)
{
    resetMoves(setup);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < setup.count; ++i) {
        const std::string name = std::to_string(i) + ".jpg";
        pairs.emplace_back(setup.place.toStdString() + "/A/" + name, setup.place.toStdString() + "/B/" + name);
    }
    return bench::measure([&](bench::Run& run) {
        for (const auto& [from, to] : pairs)
            if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
                run.ok = false;
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    QString base = QDir::tempPath();
    bool small = true;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--full"))
            small = false;
        else if (a != QStringLiteral("--small"))
            base = a;
    }
    const int files = small ? 40 : 2000;
    const int batchFiles = small ? 20 : 200;
    const std::int64_t fileBytes = 25'000'000;
    const std::int64_t bigBytes = small ? 256 * kMiB : 4096 * kMiB;
    const int rounds = bench::rounds(small ? 3 : 1);

    QTemporaryDir work(base + QStringLiteral("/cleanup-execution-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    CopySetup copy;
    copy.place = work.path() + QStringLiteral("/Bibliothek");
    copy.drive = work.path() + QStringLiteral("/Platte");
    const std::int64_t totalBytes = files * fileBytes + bigBytes;
    const std::int64_t largestBatch = std::max<std::int64_t>(batchFiles * fileBytes, bigBytes);
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(base).constData(), &fs) != 0)
        return 1;
    const std::int64_t freeBytes = std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
    std::printf("work folder %s: %.1f GiB free, %.1f GiB needed\n", qPrintable(base),
                double(freeBytes) / double(1024 * kMiB), double(2 * largestBatch + 1024 * kMiB) / double(1024 * kMiB));
    if (freeBytes < 2 * largestBatch + 1024 * kMiB) {
        std::fprintf(stderr, "not enough free space\n");
        return 1;
    }
    QDir().mkpath(copy.drive);

    // The batches: file ranges of the 25 MB files, then the big file alone.
    struct Batch {
        int first = 0;
        int count = 0;
        bool big = false;
    };
    std::vector<Batch> batches;
    for (int first = 0; first < files; first += batchFiles)
        batches.push_back({first, std::min(batchFiles, files - first), false});
    batches.push_back({0, 0, true});
    const std::string card = (copy.place + QStringLiteral("/Karte/")).toStdString();
    auto writeBatch = [&](const Batch& batch) {
        QDir(copy.place).removeRecursively();
        if (batch.big)
            return bench::writeFile(card + "C0001.MP4", bigBytes, 424242);
        for (int i = batch.first; i < batch.first + batch.count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "DSC%05d.ARW", i);
            if (!bench::writeFile(card + name, fileBytes, std::uint64_t(i) + 1))
                return false;
        }
        return true;
    };

    std::printf("\n== verified copy of %d camera files, %.2f GiB, cold source, in %zu batches (%d rounds)\n", files + 1,
                double(totalBytes) / double(1024 * kMiB), batches.size(), rounds);
    std::printf("%-5s | %9s %8s | %9s %8s | %6s\n", "round", "project s", "cpu s", "refer. s", "cpu s", "ratio");
    std::vector<double> ratios;
    bool copiedOk = true;
    for (int round = 0; round < rounds; ++round) {
        bench::Run project;
        bench::Run reference;
        for (std::size_t b = 0; b < batches.size(); ++b) {
            if (!writeBatch(batches[b]))
                return 1;
            auto add = [](bench::Run& sum, const bench::Run& run) {
                sum.seconds += run.seconds;
                sum.cpuSeconds += run.cpuSeconds;
                sum.ok = sum.ok && run.ok;
            };
            // The side that goes first alternates from batch to batch.
            if ((b + std::size_t(round)) % 2 == 0) {
                add(project, copyProject(copy));
                add(reference, copyReference(copy));
            } else {
                add(reference, copyReference(copy));
                add(project, copyProject(copy));
            }
        }
        const double ratio = reference.seconds > 0 ? project.seconds / reference.seconds : 0;
        std::printf("%-5d | %9.3f %8.3f | %9.3f %8.3f | %6.2f%s\n", round + 1, project.seconds, project.cpuSeconds,
                    reference.seconds, reference.cpuSeconds, ratio, project.ok && reference.ok ? "" : "  FAILED");
        std::fflush(stdout);
        ratios.push_back(ratio);
        copiedOk = copiedOk && project.ok && reference.ok;
    }
    std::sort(ratios.begin(), ratios.end());
    const double copyRatio = ratios[ratios.size() / 2];
    std::printf("median ratio %.2f\n", copyRatio);
    bench::recordRatio(copyRatio);
    bench::printTarget("verified copy within 1.3 times cp + sync + cold re-read", copiedOk && copyRatio <= 1.3);
    QDir(copy.drive).removeRecursively();
    QDir(copy.place).removeRecursively();
    ::sync();

    MoveSetup moves;
    moves.place = work.path() + QStringLiteral("/Umzug");
    QDir().mkpath(moves.place + QStringLiteral("/A"));
    QDir().mkpath(moves.place + QStringLiteral("/B"));
    for (int i = 0; i < moves.count; ++i) {
        QFile file(moves.place + QStringLiteral("/A/%1.jpg").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }
    const bench::Summary moved = bench::compare(
        "10,000 single-file moves", bench::rounds(), [&] { return moveProject(moves); },
        [&] { return moveReference(moves); });
    bench::printTarget("moves within 2 times a bare renameat2 loop", moved.ok && moved.ratio <= 2.0);
    return copiedOk && moved.ok ? 0 : 1;
}
