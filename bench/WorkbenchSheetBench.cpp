// Writing the workbench sheet of 5,000 assignments (about 3 KiB each) into a
// library folder, beside the floor of each case:
//   unchanged: writeSheet of a sheet whose content the file holds (read,
//              compare, skip)            vs  reading the file and parsing it
//              as JSON (nlohmann), nothing decoded;
//   changed:   writeSheet of a sheet whose content differs from the file
//              (read, compare, write)    vs  encoding the sheet and writing
//              the same bytes atomically (temporary file, fsync, rename,
//              fsync of the folder).
// Both run in this process, interleaved; the median ratio decides.
// Run from a Release build:  bench_WorkbenchSheet [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "AssignmentSamples.h"
#include "BenchSupport.h"

#include "tasks/WorkbenchExchangeSheet.h"

#include "files/Posix.h"

#include "core/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace kelvast;
using namespace kelvast::tasks::WorkbenchExchange;

/// The benchmarks' assignment in the middle of its work, without its post
/// pages, crops and half its log, so that 5,000 of them stay under the
/// reader's cap.
tasks::Assignment sheetAssignment(int i)
{
    tasks::Assignment a = bench::makeAssignment(i);
    a.postPages.clear();
    a.briefing.crops.clear();
    a.activity.resize(2);
    return a;
}

Sheet makeSheet(int count)
{
    QList<Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.push_back(Entry(sheetAssignment(i), i % 4 == 0,
                                i % 4 == 0 ? std::optional<QString>(QStringLiteral("Alpenverein")) : std::nullopt,
                                QStringLiteral("Lena")));
    QMap<QString, qint64> versions;
    for (int i = 0; i < count; ++i)
        versions.insert(QStringLiteral("2026/Alpen %1/DSC%2.ARW").arg(i % 40).arg(i), i % 3 + 1);
    Sheet sheet(bench::at(0, 0), QStringLiteral("lena.berg@example.com"), true, entries, {}, {}, versions, {}, {},
                true);
    sheet.pairingCheck = PairingKey::fromCode(QStringLiteral("7K3M9QRTX2WZHJ4P"))->check();
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("Bibliothek"));
    const QString floorFolder = dir.filePath(QStringLiteral("Boden"));
    QDir().mkpath(library);
    QDir().mkpath(floorFolder);
    const QString sheetFile = library + QStringLiteral("/") + QString::fromLatin1(sheetPath);

    Sheet sheet = makeSheet(count);
    writeSheet(sheet, library);
    const qint64 bytes = QFileInfo(sheetFile).size();
    std::printf("Workbench sheet: %d assignments, %.1f MiB in the library folder.\n", count,
                double(bytes) / (1024.0 * 1024.0));
    if (bytes > maxSheetBytes) {
        // A reader refuses such a file, so every write writes it again.
        std::printf("The sheet is larger than the %lld bytes a reader takes: fewer assignments, please.\n",
                    static_cast<long long>(maxSheetBytes));
        return 1;
    }

    // Unchanged content, a minute later: read, compare, skip.
    Sheet unchanged = sheet;
    unchanged.checkedAt = sheet.writtenAt.addSecs(60);
    const bench::Summary skip = bench::compare(
        "unchanged sheet", bench::rounds(),
        [&] { return bench::measure([&](bench::Run& run) { run.ok = !writeSheet(unchanged, library); }); },
        [&] {
            return bench::measure([&](bench::Run& run) {
                QFile file(sheetFile);
                run.ok = file.open(QIODevice::ReadOnly) && json::parse(file.readAll()).is_object();
            });
        });

    // Changed content on every run: two sheets that differ in one count.
    Sheet first = sheet;
    Sheet second = sheet;
    second.versions.insert(QStringLiteral("2026/Alpen 0/DSC0.ARW"), 99);
    int turn = 0;
    const std::string floorFile = QFile::encodeName(floorFolder + QStringLiteral("/werkbank.json")).toStdString();
    const bench::Summary write = bench::compare(
        "changed sheet", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                Sheet& next = ++turn % 2 ? second : first;
                next.writtenAt = bench::at(turn, 0);
                run.ok = writeSheet(next, library);
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const QByteArray encoded = (turn % 2 ? second : first).encode();
                run.ok = posix::replaceAtomically(floorFile, encoded.constData(), size_t(encoded.size())) == 0;
            });
        });

    bench::printTarget("unchanged sheet at most 1.3 times a bare parse (median ratio)", skip.ok && skip.ratio <= 1.3);
    bench::printTarget("changed sheet at most 1.3 times encode and write (median ratio)",
                       write.ok && write.ratio <= 1.3);
    return 0;
}
