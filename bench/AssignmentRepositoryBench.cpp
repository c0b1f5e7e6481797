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

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

/// Every ".json" file of the folder read with plain calls and parsed.
size_t plainLoad(const std::string& folder)
{
    size_t loaded = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<char> buffer(1 << 16);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0 || name[0] == '.')
            continue;
        const int fd = ::open((folder + '/' + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::string bytes;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            bytes.append(buffer.data(), size_t(n));
        ::close(fd);
        if (Json::parse(bytes).contains("id"))
            ++loaded;
    }
    ::closedir(dir);
    return loaded;
}

} // namespace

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
        [&] { return bench::measure([&](bench::Run& run) { run.ok = plainLoad(folder) == size_t(count); }); });
    bench::printTarget("loadAll at most 3 times plain reads and nlohmann parse (median ratio)", load.ratio <= 3.0);
    return 0;
}
