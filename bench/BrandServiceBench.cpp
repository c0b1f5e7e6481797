// A reload of the brand service over a library with 5,000 drafts of about
// 2 KiB, beside the floor: loadAll of the same drafts folder through the
// folder repository alone. The reload reads, decodes and sorts on the pool;
// the GUI thread only puts the lists in place, and its CPU time per reload is
// printed as "GUI thread ms".
// Run from a Release build:  bench_BrandService [drafts]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "DraftSamples.h"

#include "Quorvel/BrandService/BrandService.h"

#include "tasks/ContentDraft.h"
#include "tasks/FolderRepository.h"
#include "tasks/LocalMetadataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;

    const QString library = home.path() + QStringLiteral("/Bibliothek");
    QDir().mkpath(library);
    const auto store = std::make_shared<LocalMetadataStore>(quorvel::BrandService::brandRootFor(library));
    const auto drafts = FolderRepository<ContentDraft>::solo(store);
    for (int i = 0; i < count; ++i)
        drafts.create(bench::sampleDraft(i));
    std::printf("Brand service: a reload over %d drafts of about 2 KiB,\n"
                "beside loadAll of the same drafts folder alone.\n",
                count);

    const bench::Summary summary = bench::compare(
        "reload", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                // A fresh service each round, so the lists are really put in place.
                quorvel::BrandService service;
                const double cpuBefore = threadCpuMs();
                service.useLibrary(library); // starts the reload
                // Asleep in the event loop until the reload's events come
                // (with a time limit, processEvents would return at once
                // and this thread spin beside the reload).
                QTimer wake;
                wake.start(5);
                while (service.drafts().size() != count)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                run.figure("GUI thread ms", threadCpuMs() - cpuBefore);
                run.ok = service.drafts().size() == count && service.problems().isEmpty();
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const auto snapshot = drafts.loadAll();
                run.ok = snapshot.values.size() == count && snapshot.problems.isEmpty();
            });
        });
    bench::printTarget("reload at most 1.2 times loadAll of the drafts alone (median ratio)",
                       summary.ok && summary.ratio <= 1.2);
    return 0;
}
