// The backup report of a card of 250,000 files: building the report from a
// session's results and writing its tab-separated text, against `awk`
// printing the same rows from a prepared tab-separated file. The building
// and the writing of the text are printed apart. About 6 s in all.
//
//   bench_CardReport
//
// Target: within 3 times awk.

#include "BenchSupport.h"

#include "ingest/CardReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <cstdio>

using namespace kelvast;

namespace {

// Makes a fixed, synthetic card session and times turning it into report text. reportInput runs
// twice with equal results: once inside prepareRows, whose report becomes the rows file awk reads,
// and once for the input that the timed rounds reuse. That way both sides handle the same entries,
// and neither making the input nor preparing the file is timed. Each project round builds a new
// report from the shared input and then writes its text, with a clock reading between the two
// steps.
constexpr int kEntries = 250000;

// Every fourth entry is missing from the library (62,500 of 250,000). The other 187,500 get a
// library path, a content check, a check time and a fingerprint, and 62,500 of those are in the
// backup as well.
CardReport::Input reportInput()
{
    CardReport::Input input;
    input.identity.id = QStringLiteral("karte-1");
    input.identity.name = QStringLiteral("EOS_DIGITAL");
    input.now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());
    // The set must be assigned before the loop, which inserts through the arrow. The one for
    // oneDrive stays empty.
    input.backup = QSet<Fingerprint>();
    input.oneDrive = QSet<Fingerprint>();
    input.libraryName = QStringLiteral("Dieser Rechner \u00B7 Bibliothek");
    input.backupName = QStringLiteral("Backup-SSD \u00B7 Fotos");
    input.results.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        // The folder number rises after every 9,999 files while the file number runs on: entry
        // 10000 is DCIM/101CANON/IMG_010000.CR3, and the last folder is 125CANON.
        CardItem item;
        item.path = *RelativePath::make(
            QStringLiteral("DCIM/%1CANON/IMG_%2.CR3").arg(100 + i / 9999).arg(i, 6, 10, QLatin1Char('0')));
        item.kind = MediaKind::photo;
        item.size = 25000000 + i;
        if (i % 4 == 0) {
            input.results.append(ImportCheckResult::missing(item));
            continue;
        }
        // The library copy keeps the whole card path below the trip folder, as in
        // 2026/Reise/DCIM/100CANON/IMG_000001.CR3.
        const RelativePath at = *RelativePath::make(QStringLiteral("2026/Reise/") + item.path.string());
        input.results.append(ImportCheckResult::alreadyThere(item, at));
        input.contents.insert(item.path, CardSafety::ContentCheck::identical);
        input.checkedAt.insert(item.path, input.now);
        // The entry number as 27 hex digits, padded with zeros: 255 ends in ff. Each entry so has
        // a fingerprint of its own.
        const Fingerprint print(item.size, QStringLiteral("%1").arg(i, 27, 16, QLatin1Char('0')));
        // Keyed by the library path, unlike contents and checkedAt, which use the card path.
        input.fingerprints.insert(at, print);
        // Multiples of four have left the loop above, so the even numbers here are 2, 6, 10 and so
        // on.
        if (i % 2 == 0)
            input.backup->insert(print);
    }
    return input;
}

// Returns the path of the rows file, or an empty string when it cannot be opened.
std::string prepareRows(const QString& folder)
{
    const CardReport report = CardReport::make(reportInput());
    const QString path = folder + QStringLiteral("/rows.tsv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray bytes;
    // Absent values become empty columns, so every row keeps its four tabs and awk finds the
    // fields at the same positions.
    for (const CardReport::Row& row : report.rows) {
        bytes += row.cardPath.toUtf8() + '\t' + QByteArray::number(row.size) + '\t'
            + cardreport::label(row.outcome).toUtf8() + '\t' + row.libraryPath.value_or(QString()).toUtf8() + '\t'
            + row.checksum.value_or(QString()).toUtf8() + '\n';
    }
    file.write(bytes);
    // The file object is destroyed on return, which flushes and closes it before awk is started.
    return path.toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const CardReport::Input input = reportInput();
    const std::string rows = prepareRows(folder.path());
    const std::string output = (folder.path() + QStringLiteral("/awk.txt")).toStdString();
    const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));

    const bench::Summary summary = bench::compare(
        "card report of 250,000 entries: built and written as text", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const auto start = std::chrono::steady_clock::now();
                const CardReport report = CardReport::make(input);
                // One reading serves as the end of building and the start of writing, so no time
                // falls between the two figures.
                const auto made = std::chrono::steady_clock::now();
                const QByteArray text = report.textUtf8(zone);
                run.figure("report built s", std::chrono::duration<double>(made - start).count());
                run.figure("text written s",
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());
                run.figure("text MiB", double(text.size()) / (1024.0 * 1024.0));
            });
        },
        [&] {
            // The inner quotes and backslashes are escaped for C++; awk itself sees "\t" between
            // the fields.
            return bench::runCommands(
                {{{"awk", "-F\t", "{print $1 \"\\t\" $2 \"\\t\" $3 \"\\t\" $4 \"\\t\" $5}", rows}, output}});
        });
    bench::printTarget("card report within 3 times awk", summary.ok && summary.ratio <= 3.0);
    return 0;
}
