// Loading 2,000 assignment files of about 4 KiB from a local store through
// the assignment repository, beside the floor: the same files read with
// plain open/read calls and parsed with nlohmann-json.
//   loadAll:  listing, path checks, reads, tags, decoding and sorting
//   floor:    readdir, open, read, close and Json::parse of each file
// Both run in this process, interleaved; the median ratio decides.
// Run from a Release build:  bench_AssignmentRepository [files]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "AssignmentSamples.h"

#include "tasks/AssignmentRepository.h"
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
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir dir;
    const auto store = std::make_shared<LocalMetadataStore>(dir.path());
    const AssignmentRepository repository = AssignmentRepository::solo(store);
    qsizetype total = 0;
    for (int i = 0; i < count; ++i) {
        const Assignment a = bench::makeAssignment(i);
        total += a.encode().size();
        repository.create(a);
    }
    std::printf("Assignment repository: loadAll of %d files of %.1f KiB on average in a local store,\n"
                "beside plain read() calls and nlohmann parse of the same files.\n",
                count, double(total) / count / 1024.0);

    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const bench::Summary load = bench::compare(
        "loadAll", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const auto snapshot = repository.loadAll();
                run.ok = snapshot.assignments.size() == count && snapshot.problems.isEmpty();
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                run.ok =
                    bench::readFolderFiles(folder, ".json",
                                           [](const std::string& bytes) { return Json::parse(bytes).contains("id"); })
                    == size_t(count);
            });
        });
    bench::printTarget("loadAll at most 3 times plain reads and nlohmann parse (median ratio)", load.ratio <= 3.0);
    return 0;
}
