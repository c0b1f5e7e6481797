// Loading 5,000 draft files of about 2 KiB from a local store through the
// folder repository, beside the floor: the same files read with plain
// open/read calls (no parsing, as the target is stated).
//   loadAll:  listing, path checks, reads, tags, decoding
//   floor:    readdir, open, read and close of each file
// Both run in this process, interleaved; the median ratio decides.
// Run from a Release build:  bench_DraftRepository [files]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "DraftSamples.h"

#include "tasks/ContentDraft.h"
#include "tasks/FolderRepository.h"
#include "tasks/LocalMetadataStore.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace kelvast;
using namespace kelvast::tasks;

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir dir;
    const auto store = std::make_shared<LocalMetadataStore>(dir.path());
    const auto repository = FolderRepository<ContentDraft>::solo(store);
    qsizetype total = 0;
    for (int i = 0; i < count; ++i) {
        const ContentDraft draft = bench::sampleDraft(i);
        total += draft.encode().size();
        repository.create(draft);
    }
    std::printf("Draft repository: loadAll of %d files of %.1f KiB on average in a local store,\n"
                "beside plain read() calls of the same files.\n",
                count, double(total) / count / 1024.0);

    const std::string folder =
        QFile::encodeName(dir.path() + QLatin1Char('/') + ContentDraft::storeFolder()).toStdString();
    const bench::Summary load = bench::compare(
        "loadAll", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const auto snapshot = repository.loadAll();
                run.ok = snapshot.values.size() == count && snapshot.problems.isEmpty();
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                run.ok =
                    bench::readFolderFiles(folder, ".json", [](const std::string& bytes) { return !bytes.empty(); })
                    == size_t(count);
            });
        });
    bench::printTarget("loadAll at most 4 times plain read() calls (median ratio)", load.ok && load.ratio <= 4.0);
    return 0;
}
