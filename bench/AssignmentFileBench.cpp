// Reading and writing 2,000 assignment files of about 4 KiB each, beside
// nlohmann's own parse and dump of the same bytes.
//   decode:  Assignment::decode of each file's bytes  vs  Json::parse;
//   encode:  Assignment::encode of each record         vs  dump(2) of the parsed value.
// Both run in this process, interleaved; the median ratio decides.
// Run from a Release build:  bench_AssignmentFile [files]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "AssignmentSamples.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kelvast;
using namespace kelvast::tasks;
using bench::makeAssignment;

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::vector<Assignment> records;
    std::vector<QByteArray> files;
    qsizetype total = 0;
    for (int i = 0; i < count; ++i) {
        records.push_back(makeAssignment(i));
        files.push_back(records.back().encode());
        total += files.back().size();
        if (Assignment::decode(files.back()) != records.back()) {
            std::printf("record %d does not read back\n", i);
            return 1;
        }
    }
    std::printf("Assignment files: %d files of %.1f KiB on average,\n"
                "beside nlohmann parse / dump of the same bytes.\n",
                count, double(total) / count / 1024.0);

    const bench::Summary decode = bench::compare(
        "decode", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype steps = 0;
                for (const QByteArray& file : files)
                    steps += Assignment::decode(file).steps.size();
                run.ok = steps > 0;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                size_t steps = 0;
                for (const QByteArray& file : files)
                    steps += Json::parse(file.constBegin(), file.constEnd())["steps"].size();
                run.ok = steps > 0;
            });
        });
    std::vector<Json> parsed;
    for (const QByteArray& file : files)
        parsed.push_back(Json::parse(file.constBegin(), file.constEnd()));
    const bench::Summary encode = bench::compare(
        "encode", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype written = 0;
                for (const Assignment& record : records)
                    written += record.encode().size();
                run.ok = written == total;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                size_t written = 0;
                for (const Json& value : parsed)
                    written += value.dump(2).size();
                run.ok = written > 0;
            });
        });
    bench::printTarget("decode at most 2 times nlohmann's parse (median ratio)", decode.ratio <= 2.0);
    bench::printTarget("encode at most 2 times nlohmann's dump (median ratio)", encode.ratio <= 2.0);
    return 0;
}
