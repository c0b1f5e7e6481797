// A card session's two long jobs against the plain work they have to do:
//
//   import        the session imports a generated card into an empty library
//                 (verified copies, two at a time, proof and fingerprint
//                 cache recorded); reference: `cp -r` of the card's DCIM
//                 folder, `sync`, then a cold re-read of the copies.
//   content check the session checks card files already in the library
//                 byte for byte; reference: `cmp` of the same pairs.
//
// Before every run of either side the cached pages of the files it reads
// are dropped, so both read from the disk.
//
//   bench_CardSession [work folder] [--files N] [--mib N] [--large N]
//                     [--large-mib N] [--pairs N] [--pair-mib N]
//                     [--import-only|--check-only]
//
// Defaults (about a minute): a card of 80 files of 25 MiB and 1 of 512 MiB
// (2.5 GiB; the copies need as much again), and 500 pairs of 2 MiB. The
// larger card measured before: --files 400 --large 2 --large-mib 2048
// --pairs 1000 (about 14 GiB, and as much again for the copies).
// Everything created is removed at the end.

#include "BenchSupport.h"

#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "core/RelativePath.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace kelvast;
using quorvel::CardSession;
using quorvel::LibraryStore;
using quorvel::MountedVolume;

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

/// A library the benchmark puts into the ready state; it never scans.
class BenchLibrary : public LibraryStore {
public:
    void ready(const QString& folder, const QList<LibraryFile>& files)
    {
        setFolder(folder);
        setFiles(files);
        setGeneration(generation() + 1);
        setState(State::ready);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

/// Reads every file below `folder` from the disk.
std::int64_t readCold(const std::string& folder)
{
    std::int64_t total = 0;
    std::vector<char> buffer(std::size_t(8 * kMiB));
    for (const std::string& file : bench::filesBelow(folder)) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ssize_t n = 0;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
            total += n;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return total;
}

bool runUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(6 * 3600 * 1000);
    // The event loop sleeps until an event comes, the timer's at the
    // latest. (processEvents with a time limit leaves out
    // WaitForMoreEvents and returns at once when nothing is pending: this
    // thread would spin a core beside the session's workers.)
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

CardItem cardItem(const QString& path, qint64 size, int index)
{
    CardItem item;
    item.path = *RelativePath::make(path);
    item.kind = path.endsWith(QStringLiteral(".MP4")) ? MediaKind::video : MediaKind::photo;
    item.group = QFileInfo(path).completeBaseName().toLower();
    item.size = size;
    item.captured = QDateTime(QDate(2026, 3, 10), QTime(8, 0), QTimeZone::utc()).addSecs(index);
    return item;
}

MountedVolume volumeOf(const QString& root, const QList<CardItem>& items)
{
    CameraCard card;
    card.items = items;
    return MountedVolume{
        root, QStringLiteral("EOS_DIGITAL"), QStringLiteral("3A1F-0C22"), false, card, std::nullopt, std::nullopt};
}

std::int64_t option(int argc, char** argv, const char* name, std::int64_t fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoll(argv[i + 1]);
    return fallback;
}

bool flag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const std::int64_t files = option(argc, argv, "--files", 80);
    const std::int64_t fileMiB = option(argc, argv, "--mib", 25);
    const std::int64_t large = option(argc, argv, "--large", 1);
    const std::int64_t largeMiB = option(argc, argv, "--large-mib", 512);
    const std::int64_t pairs = option(argc, argv, "--pairs", 500);
    const std::int64_t pairMiB = option(argc, argv, "--pair-mib", 2);
    const bool importOnly = flag(argc, argv, "--import-only");
    const bool checkOnly = flag(argc, argv, "--check-only");
    const QString base = argc > 1 && argv[1][0] != '-' ? QFile::decodeName(argv[1]) : QDir::tempPath();

    QTemporaryDir work(base + QStringLiteral("/quorvel-card-bench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(base));
        return 1;
    }
    bench::useHome(work.path().toStdString());
    QCoreApplication app(argc, argv);
    platform::Defaults defaults(work.path() + QStringLiteral("/defaults.json"));
    platform::Defaults::setStandard(&defaults);
    const int rounds = bench::rounds(3);
    bool allMet = true;

    if (!checkOnly) {
        const QString card = work.path() + QStringLiteral("/EOS_DIGITAL");
        const QString library = work.path() + QStringLiteral("/Bibliothek");
        const QString copies = work.path() + QStringLiteral("/cp");
        // The library's disk as choosing the folder records it: the import
        // refuses a library folder whose disk it does not know.
        QDir().mkpath(library);
        defaults.setString(LibraryStore::volumeKey(), kelvast::VolumeCheck::identityOf(library).value_or(QString()));
        QList<CardItem> items;
        for (std::int64_t n = 0; n < files + large; ++n) {
            const bool video = n >= files;
            const QString path = video ? QStringLiteral("DCIM/100CANON/MVI_%1.MP4").arg(n, 4, 10, QLatin1Char('0'))
                                       : QStringLiteral("DCIM/100CANON/IMG_%1.CR3").arg(n, 4, 10, QLatin1Char('0'));
            const std::int64_t size = (video ? largeMiB : fileMiB) * kMiB;
            if (!bench::writeFile(QFile::encodeName(card + QLatin1Char('/') + path).toStdString(), size,
                                  std::uint64_t(n))) {
                std::fprintf(stderr, "cannot write the card\n");
                return 1;
            }
            items.append(cardItem(path, size, int(n)));
        }
        qint64 cardBytes = 0;
        for (const CardItem& item : items)
            cardBytes += item.size;
        std::printf("import: %lld files of %lld MiB and %lld of %lld MiB (%.2f GiB)\n", static_cast<long long>(files),
                    static_cast<long long>(fileMiB), static_cast<long long>(large), static_cast<long long>(largeMiB),
                    double(cardBytes) / double(1024 * kMiB));
        const auto clean = [&] {
            QDir(library).removeRecursively();
            QDir(copies).removeRecursively();
            QDir().mkpath(library);
            ::sync();
            bench::dropCachedPages(card.toStdString());
        };
        const bench::Summary summary = bench::compare(
            "card import", rounds,
            [&] {
                clean();
                BenchLibrary store;
                store.ready(library, {});
                CardSession session(volumeOf(card, items), volumeOf(card, items).card.value(), store);
                runUntil([&] { return session.isChecked(); });
                return bench::measure([&](bench::Run& run) {
                    session.startImport();
                    runUntil([&] { return !session.isImporting(); });
                    run.ok = session.lastImport() && session.lastImport()->copied.size() == items.size()
                        && !session.copyFailed();
                });
            },
            [&] {
                clean();
                const auto start = std::chrono::steady_clock::now();
                bench::Run run =
                    bench::runCommands({{{"cp", "-r", QFile::encodeName(card + QStringLiteral("/DCIM")).toStdString(),
                                          QFile::encodeName(copies).toStdString()},
                                         {}},
                                        {{"sync"}, {}}});
                run.ok = run.ok && readCold(QFile::encodeName(copies).toStdString()) == cardBytes;
                run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                return run;
            });
        const bool met = summary.ok && summary.ratio <= 1.3;
        bench::printTarget("import at most 1.3 times cp -r + sync + cold re-read (median ratio)", met);
        allMet = allMet && met;
        QDir(card).removeRecursively();
        QDir(library).removeRecursively();
        QDir(copies).removeRecursively();
    }

    if (!importOnly) {
        const QString card = work.path() + QStringLiteral("/CHECK_CARD");
        const QString library = work.path() + QStringLiteral("/CheckLibrary");
        QList<CardItem> items;
        QList<LibraryFile> listed;
        std::vector<bench::Command> cmps;
        for (std::int64_t n = 0; n < pairs; ++n) {
            const QString name = QStringLiteral("IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0'));
            const QString onCard = card + QStringLiteral("/DCIM/100CANON/") + name;
            const QString inLibrary = library + QStringLiteral("/2026/Alpen/") + name;
            const std::int64_t size = pairMiB * kMiB;
            if (!bench::writeFile(QFile::encodeName(onCard).toStdString(), size, std::uint64_t(n))
                || !bench::writeFile(QFile::encodeName(inLibrary).toStdString(), size, std::uint64_t(n))) {
                std::fprintf(stderr, "cannot write the pairs\n");
                return 1;
            }
            items.append(cardItem(QStringLiteral("DCIM/100CANON/") + name, size, int(n)));
            listed.append(LibraryFile{*RelativePath::make(QStringLiteral("2026/Alpen/") + name), size, std::nullopt});
            cmps.push_back(
                {{"cmp", "-s", QFile::encodeName(onCard).toStdString(), QFile::encodeName(inLibrary).toStdString()},
                 {}});
        }
        std::printf("content check: %lld pairs of %lld MiB\n", static_cast<long long>(pairs),
                    static_cast<long long>(pairMiB));
        const auto cold = [&] {
            bench::dropCachedPages(card.toStdString());
            bench::dropCachedPages(library.toStdString());
        };
        BenchLibrary store;
        store.ready(library, listed);
        const bench::Summary summary = bench::compare(
            "content check", rounds,
            [&] {
                CardSession session(volumeOf(card, items), volumeOf(card, items).card.value(), store);
                runUntil([&] { return session.isChecked(); });
                cold();
                return bench::measure([&](bench::Run& run) {
                    session.verify();
                    runUntil([&] { return !session.verifyProgress(); });
                    qint64 identical = 0;
                    for (const auto check : session.contentChecks())
                        identical += check == CardSession::Verification::identical ? 1 : 0;
                    run.ok = identical == pairs;
                });
            },
            [&] {
                cold();
                return bench::runCommands(cmps);
            });
        const bool met = summary.ok && summary.ratio <= 1.2;
        bench::printTarget("content check at most 1.2 times cmp of the same pairs (median ratio)", met);
        allMet = allMet && met;
    }
    return allMet ? 0 : 2;
}
