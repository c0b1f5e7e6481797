// The card scan of a generated card of 120,000 files beside
// `find <dir> -printf '%p %s %T@\n'` on the same tree, warm (everything in
// the caches) and cold (the kernel's caches dropped before each side, where
// this process may: /proc/sys/vm/drop_caches needs root). Both run in turns
// through the shared harness; the scan should stay within 1.5 times find's
// time. Then the import check of 10,000 card files against a library of
// 500,000 files (well under a second).
#include "ingest/CardScanner.h"
#include "ingest/ImportCheck.h"
#include "ingest/ImportPlanner.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// DCIM, 250 camera folders and 120,000 files; `bench_CardScan 250000`
// makes the card as large as the scan takes (folders count apart), which
// runs about twice as long.
constexpr int kFolders = 250;
// Not constant, because main may replace it with the first argument. That has to happen before the
// first call of cardRoot, which builds the tree from it.
int kFiles = 120000;

// The first call builds the tree and later calls return the same path, so every scan and every
// find sees the same files. main deletes the tree at the end.
const std::string& cardRoot()
{
    static const std::string root = [] {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/cardscanbench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made)
            std::abort();
        const std::string dir(made);
        const std::string dcim = dir + "/DCIM";
        ::mkdir(dcim.c_str(), 0755);
        const char* extensions[] = {".ARW", ".JPG", ".XMP", ".MP4"};
        int written = 0;
        for (int f = 0; f < kFolders; ++f) {
            char folder[64];
            std::snprintf(folder, sizeof folder, "/%03dMSDCF", 100 + f);
            const std::string path = dcim + folder;
            ::mkdir(path.c_str(), 0755);
            const int dirfd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
            // The first folders take the remainder, so the shares add up to kFiles: 120,000 files
            // give 480 each, while 120,003 would give the first three folders 481.
            const int share = kFiles / kFolders + (f < kFiles % kFolders ? 1 : 0);
            // i restarts in each folder, but written counts across the whole card and keeps the
            // names unique.
            for (int i = 0; i < share; ++i, ++written) {
                char name[64];
                // Four files in a row share a stem: 0 to 3 become DSC00000 with .ARW, .JPG, .XMP
                // and .MP4, and 4 starts DSC00001.
                std::snprintf(name, sizeof name, "DSC%05d%s", written / 4, extensions[written % 4]);
                const int fd = ::openat(dirfd, name, O_CREAT | O_WRONLY, 0644);
                if (fd >= 0) {
                    // Sets a size from 1000 to 1096 bytes without writing any contents, which
                    // keeps a large card quick to make.
                    if (::ftruncate(fd, 1000 + written % 97) != 0)
                        std::abort();
                    ::close(fd);
                }
            }
            ::close(dirfd);
        }
        return dir;
    }();
    return root;
}

namespace bench = kelvast::bench;

// The caches are dropped and the path is converted before measure starts, so neither counts as
// scan time.
bench::Run scanCard(bool cold)
{
    if (cold)
        bench::dropKernelCaches();
    const QString root = QString::fromStdString(cardRoot());
    return bench::measure([&](bench::Run& run) {
        const auto card = kelvast::CardScanner::scan(root);
        // A failed scan shows as -1 items, which tells it apart from an empty card with 0.
        const double items = card ? double(card->items.size()) : -1;
        run.ok = card.has_value();
        run.figure("items", items);
    });
}

bench::Run findCard(bool cold)
{
    if (cold)
        bench::dropKernelCaches();
    return bench::runCommands({{{"find", cardRoot(), "-printf", "%p %s %T@\n"}, "/dev/null"}});
}

void compareScans(int rounds)
{
    // Read before the first scan, so that the peak minus this base is what scanning added.
    const long base = bench::residentKiB();
    const bench::Summary warm = bench::compare(
        "card scan, " + std::to_string(kFiles) + " files, warm", rounds, [] { return scanCard(false); },
        [] { return findCard(false); });
    // A peak 24,000 KiB above the base would be 24,000 * 1024 / 120,000 = 204.8 bytes per item.
    std::printf("  memory: %.0f bytes per card item above the process's base of %.1f MiB\n",
                double(warm.projectPeakKiB - base) * 1024.0 / double(kFiles), double(base) / 1024.0);
    bench::printTarget("warm card scan within 1.5 times find", warm.ok && warm.ratio <= 1.5);
    // This call is the test for permission as well: when it fails, the cold comparison is left out
    // and the warm result stands.
    if (!bench::dropKernelCaches()) {
        std::printf("\ncold card scan skipped: the kernel's caches cannot be dropped here (needs root); "
                    "posix_fadvise reaches only file contents, not the folders and inodes a scan reads\n");
        return;
    }
    const bench::Summary cold = bench::compare(
        "card scan, " + std::to_string(kFiles) + " files, cold (caches dropped before each side)", rounds,
        [] { return scanCard(true); }, [] { return findCard(true); });
    bench::printTarget("cold card scan within 1.5 times find", cold.ok && cold.ratio <= 1.5);
}

struct CheckData {
    QList<kelvast::CardItem> items;
    QList<kelvast::LibraryFile> library;
};

// Built once and shared by the three benchmarks below. Each fetches it before its loop, so the
// building is not timed.
const CheckData& checkData()
{
    static const CheckData data = [] {
        CheckData d;
        d.library.reserve(500000);
        for (int i = 0; i < 500000; ++i) {
            // File 500 becomes 2020/Reise 100/fotos/100MSDCF/DSC000500.ARW.
            const QString path = QStringLiteral("%1/Reise %2/fotos/%3MSDCF/DSC%4.ARW")
                                     .arg(2015 + i % 11)
                                     .arg(i % 400)
                                     .arg(100 + i % 50)
                                     .arg(i, 6, 10, QLatin1Char('0'));
            // Sizes repeat every 5,000 files, so each size belongs to 100 library files and a size
            // alone does not single one out.
            d.library.push_back({*kelvast::RelativePath::make(path), 20000000 + i % 5000, std::nullopt});
        }
        for (int i = 0; i < 10000; ++i) {
            kelvast::CardItem item;
            // Every third card file is in the library already, every fifth clashes.
            const int number = i % 3 == 0 ? i * 50 : 600000 + i;
            // Card file 3 gets number 150 and so the name and size of library file 150. The
            // highest such number is 9999 * 50 = 499,950, still inside the library; the others
            // start above 600,000, where no library name exists.
            item.path = *kelvast::RelativePath::make(
                QStringLiteral("DCIM/100MSDCF/DSC%1.ARW").arg(number, 6, 10, QLatin1Char('0')));
            item.kind = kelvast::MediaKind::photo;
            // The whole path with its extension, so each card file forms its own group.
            item.group = item.path.string().toLower();
            // The extra byte makes a known name differ in size: card file 15 has number 750 and
            // 20,000,751 bytes, against 20,000,750 in the library.
            item.size = 20000000 + (number % 5000) + (i % 5 == 0 ? 1 : 0);
            d.items.push_back(item);
        }
        return d;
    }();
    return data;
}

void BM_ImportCheck(benchmark::State& state)
{
    const CheckData& d = checkData();
    for (auto _ : state) {
        auto results = kelvast::ImportCheck::check(d.items, d.library, {});
        // Keeps the compiler from dropping a result nobody reads.
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_ImportCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CandidatesForEveryCardFile(benchmark::State& state)
{
    const CheckData& d = checkData();
    for (auto _ : state) {
        // Made anew inside the loop, so the time covers building the index as well as the 10,000
        // lookups.
        const kelvast::ImportCheck::SizeIndex index(d.library);
        qsizetype found = 0;
        for (const auto& item : d.items)
            found += index.candidates(item).size();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_CandidatesForEveryCardFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportPlan(benchmark::State& state)
{
    const CheckData& d = checkData();
    // Checked once outside the loop, so that only the planning is timed.
    const auto results = kelvast::ImportCheck::check(d.items, d.library, {});
    const auto trip = *kelvast::RelativePath::make(QStringLiteral("2026/Alpen"));
    for (auto _ : state) {
        auto plan = kelvast::ImportPlanner::plan(results, trip, {}, d.library, {});
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_ImportPlan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text, so an option such as --benchmark_filter is not taken for a file count
    // and reaches benchmark::Initialize.
    if (argc > 1 && std::atoi(argv[1]) > 0) {
        kFiles = std::atoi(argv[1]);
        // Shifts the number out of the arguments; it lands in the place of the program name, which
        // is not parsed as an option.
        --argc;
        ++argv;
    }
    // Builds the card now, after kFiles is settled and before the memory base and the first round
    // are taken.
    cardRoot();
    compareScans(bench::rounds());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code, remove_all reports a failure there instead of throwing, so a failed
    // cleanup does not change the exit code.
    std::error_code ignored;
    if (!cardRoot().empty())
        std::filesystem::remove_all(cardRoot(), ignored);
    return 0;
}
