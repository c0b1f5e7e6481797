// The further cloud targets' two passes over a folder target: a check
// against a target folder of 100,000 files, then a copy of the 2,000
// library files it lacks. Beside the passes' times it prints the longest
// stretch of GUI-thread work while they ran (the event loop's longest
// stall), since the passes run on the GUI thread with their listing,
// planning and uploads off it.

#include "BenchSupport.h"
#include "EventLoopStall.h"
#include "KelvastCloud/CloudTargetsService.h"
#include "core/QuickXorHash.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>

using namespace kelvast;

namespace {

// The setup fills 100 folders at the target and one folder, Neu, in the library, and enters both
// in a single inventory, so comparing that inventory with the target leaves just Neu's files to
// upload. One service then runs the check and after it the copy, and the verdict needs both to
// finish with counts equal to `missingFiles`. The number must stay a multiple of 1,000, since the
// folder loop divides by 1,000 and would drop a remainder.
constexpr int targetFiles = 100000;
constexpr int missingFiles = 2000;

/// Writes the file (its folder must exist) and enters it in `listing`.
bool write(const QString& root, const QString& relative, const QByteArray& bytes, Listing* listing)
{
    QFile file(root + u'/' + relative);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // The fingerprint comes from the bytes in memory, so nothing is read back. The path is
    // dereferenced unchecked, so `relative` must be one that `RelativePath::make` accepts. With a
    // null `listing` the file is only written.
    if (listing)
        listing->insert(*RelativePath::make(relative),
                        Fingerprint(bytes.size(), QuickXorHash::hash(bytes.constData(), std::size_t(bytes.size()))));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    // Declared before everything that keeps files in it, so the folder is removed after those
    // objects are gone.
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));

    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    const QString target = home.filePath(QStringLiteral("Ziel"));
    Listing inventory;
    std::printf("Writing %d files at the target and %d more in the library...\n", targetFiles, missingFiles);
    for (int folder = 0; folder < targetFiles / 1000; ++folder) {
        const QString name = QStringLiteral("Reise %1").arg(folder, 3, 10, QLatin1Char('0'));
        QDir().mkpath(library + u'/' + name);
        QDir().mkpath(target + QStringLiteral("/Sicherung/") + name);
        for (int i = 0; i < 1000; ++i) {
            const QString relative = name + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            // No two files share their content: folder 12 and file 34 give 12034 four times over,
            // 20 bytes.
            const QByteArray bytes = QByteArray::number(folder * 1000 + i).repeated(4);
            // The library's own copy is not read by the check of a folder target.
            if (!write(target + QStringLiteral("/Sicherung"), relative, bytes, &inventory)) {
                std::printf("cannot write the target\n");
                return 1;
            }
        }
    }
    QDir().mkpath(library + QStringLiteral("/Neu"));
    for (int i = 0; i < missingFiles; ++i) {
        // Only the number is repeated, not the prefix: file 7 gets 4 + 64 = 68 bytes. The prefix
        // keeps these contents distinct from all those at the target.
        const QByteArray bytes = QByteArray("neu-") + QByteArray::number(i).repeated(64);
        if (!write(library, QStringLiteral("Neu/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), bytes, &inventory)) {
            std::printf("cannot write the library\n");
            return 1;
        }
    }

    CloudTargetsService::Setup setup;
    setup.supportFolder = home.filePath(QStringLiteral("support"));
    setup.cachesFolder = home.filePath(QStringLiteral("caches"));
    // The setup holds a pointer, so `defaults` has to outlive the service; it is declared earlier
    // and therefore destroyed later.
    setup.defaults = &defaults;
    CloudTargetsService targets(setup);
    // The folder name Sicherung must match the subfolder the target files were written to, because
    // the inventory's paths are relative to that subfolder.
    const CloudConnection connection(QStringLiteral("cloud-bench"), CloudProvider::folder, Realm::personal, {}, {},
                                     QStringLiteral("Sicherung"), target, QStringLiteral("Ziel"));
    targets.save(connection);

    bool checked = false;
    QElapsedTimer clock;
    clock.start();
    const double checkStall = bench::runUntilDone(
        [&](std::function<void()> done) { targets.runCheck(inventory, library, std::move(done)); }, checked);
    const double checkSeconds = double(clock.nsecsElapsed()) / 1e9;
    const auto status = targets.statuses().value(connection.id);
    // -1 marks a missing plan, which differs from an empty one and fails the comparison with
    // `missingFiles` below.
    const qsizetype planned = status.plan ? status.plan->transfers.size() : -1;
    std::printf("check of %d target files: %.2f s, %lld uploads planned, longest GUI-thread stretch %.1f ms\n",
                targetFiles, checkSeconds, (long long)planned, checkStall * 1e3);

    bool copied = false;
    // Restarted here so that reading the status and printing do not count towards the copy.
    clock.restart();
    const double copyStall = bench::runUntilDone(
        [&](std::function<void()> done) {
            targets.runSecuring({library, std::nullopt, {}}, {}, {}, std::move(done));
        },
        copied);
    const double copySeconds = double(clock.nsecsElapsed()) / 1e9;
    const auto after = targets.statuses().value(connection.id);
    const qsizetype done = after.lastReport ? after.lastReport->done.size() : -1;
    std::printf("copy of %d files: %.2f s, %lld done, longest GUI-thread stretch %.1f ms\n", missingFiles, copySeconds,
                (long long)done, copyStall * 1e3);
    // Work still on the global pool ends before the service, the defaults and the temporary folder
    // are destroyed.
    QThreadPool::globalInstance()->waitForDone();

    const bool ran = checked && copied && planned == missingFiles && done == missingFiles;
    // The worse of the two stalls counts, in seconds: 0.03 and 0.06 give 0.06, which misses the
    // 0.05 limit.
    const double stall = std::max(checkStall, copyStall);
    std::printf("both passes: %.2f s, longest GUI-thread stretch %.1f ms\n", checkSeconds + copySeconds, stall * 1e3);
    bench::printTarget("check and copy ran through", ran);
    bench::printTarget("no GUI-thread stretch over 50 ms during the passes", stall < 0.05);
    std::printf("\n%s\n", ran && stall < 0.05 ? "all targets met" : "some targets missed");
    // A missed target shows only in the printed lines; the exit code is 1 just when the setup
    // cannot write its files.
    return 0;
}
