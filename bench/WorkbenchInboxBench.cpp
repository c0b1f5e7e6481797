// Reading the phone's workbench inbox on a run: 200 signed inbox files of
// about 100 KiB each (page texts, checklist ticks, status moves) in a
// library's ".kelvast/werkbank-inbox", planned against a receipt of 10,000
// done ids.
//   project    WorkbenchExchange::inboxEntries (listing, the safe reader's
//              checks, decoding, signature check, QuickXorHash of each file)
//              followed by WorkbenchExchange::plan
//   reference  the same files decoded as plainly as can be, on as many
//              threads as the inbox reads on: each file read (open, read,
//              close), parsed into a document with the same JSON reader,
//              its payload and signature decoded from Base64, the same
//              HMAC-SHA256 checked under the exchange key, and the payload
//              parsed into a document with the same reader
//   floor      the same files read with a plain loop and the HMAC-SHA256 of
//              each file's bytes (printed, no target: it decodes nothing)
// All run in this process, interleaved; the median ratio decides.
// Target: at most 1.5 times the reference.
//
// Measured on the shared 15-core machine under a load of 13 to 14 (Release),
// the binaries before and after run in turn: median wall ratio 4.6 to 5.1
// (0.11 to 0.14 s against 0.025 s: MISSED), before 27 to 29; CPU ratio 24 to
// 26 after, 27 to 29 before.
// The files are read on a few threads (one per core, at most eight), the
// file and its change list from nlohmann-json's events; its lexer alone,
// running over the 100 KiB Base64 text and then over the decoded change
// list, costs about twenty times the reference's CPU, and the page texts of
// the result (17 MB of UTF-16) fault in fresh memory on every run (see
// docs/performance.md). The plan runs alone after the reading (about 20 ms).
// Run from a Release build:  bench_WorkbenchInbox
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "core/ParallelEach.h"
#include "files/InboxNames.h"
#include "tasks/WorkbenchExchangeForm.h"
#include "tasks/WorkbenchInbox.h"
#include "tasks/WorkbenchReceipt.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <atomic>
#include <cstdio>

namespace {

using namespace kelvast;

/// Changes per file: about 100 KiB of inbox file.
constexpr int changesPerFile = 84;
using namespace kelvast::tasks;
using namespace kelvast::tasks::WorkbenchExchange;

QString pageText(int seed)
{
    QString text = QStringLiteral("# Drehplan %1\n\n").arg(seed);
    while (text.size() < 1500)
        text +=
            QStringLiteral("- [ ] Totale im Gegenlicht, danach Nahaufnahme der Hände (%1) — „früh“\n").arg(text.size());
    return text;
}

QList<InboxChange> fileChanges(int file, const QDateTime& start)
{
    QList<InboxChange> changes;
    const QUuid assignment = QUuid::createUuid();
    const QUuid page = QUuid::createUuid();
    for (int i = 0; i < changesPerFile; ++i) {
        const QDateTime at = start.addSecs(qint64(file) * 600 + i);
        switch (i % 3) {
        case 0:
            changes.push_back({QUuid::createUuid(), at,
                               Change{Change::Page{assignment, page, PageKind::notes, QStringLiteral("Drehplan"),
                                                   pageText(file * 100 + i), checksum(pageText(i))}}});
            break;
        case 1:
            changes.push_back({QUuid::createUuid(), at,
                               Change{Change::Task{assignment, page, i, QStringLiteral("Totale im Gegenlicht"), true,
                                                   checksum(pageText(i))}}});
            break;
        default:
            changes.push_back(
                {QUuid::createUuid(), at,
                 Change{Change::Status{assignment, AssignmentStatus::inProgress, AssignmentStatus::planned}}});
        }
    }
    return changes;
}

} // namespace

int main()
{
    bench::startToolRunner();
    QTemporaryDir home;
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    const PairingKey key = *PairingKey::fromCode(QStringLiteral("ABCD-EFGH-JKMN-PQRS"));

    constexpr int files = 200;
    const QDateTime now(QDate(2026, 3, 20), QTime(9, 0), QTimeZone::utc());
    const QDateTime start = now.addDays(-10);
    qint64 bytes = 0;
    for (int f = 0; f < files; ++f) {
        const QString name = QStringLiteral("iphone-Studio-%1.json").arg(f, 3, 10, QLatin1Char('0'));
        writeInbox(fileChanges(f, start), name, QStringLiteral("Studio iPhone"), key, library);
        bytes +=
            QFileInfo(library + QLatin1Char('/') + QString::fromLatin1(inboxFolder) + QLatin1Char('/') + name).size();
    }
    Receipt receipt;
    for (int i = 0; i < 10'000; ++i)
        receipt.done.insert(json::uuidText(QUuid::createUuid()), now.addSecs(-i));
    std::printf("Workbench inbox: %d files, %.1f KiB each on average; receipt of %lld done ids.\n", files,
                double(bytes) / files / 1024.0, qlonglong(receipt.done.size()));

    const std::string folder = (library + QLatin1Char('/') + QString::fromLatin1(inboxFolder)).toStdString();
    const QString inbox = library + QLatin1Char('/') + QString::fromLatin1(inboxFolder);
    const auto project = [&] {
        return bench::measure([&](bench::Run& r) {
            const QList<InboxEntry> entries = inboxEntries(library, key);
            const Plan p = plan(entries, receipt, {}, now, true);
            r.ok = entries.size() == files && entries.front().trusted && p.changes.size() == files * changesPerFile;
        });
    };
    // As many threads as the inbox reads on (it gives each at least 16 files).
    const auto decodeReference = [&] {
        return bench::measure([&](bench::Run& r) {
            const QStringList names = QDir(inbox).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
            std::atomic<qsizetype> trusted{0};
            const qsizetype count = names.size();
            parallelEach(count, parallelThreads(count, InboxNames::maxReaders, 16), 4, [&](qsizetype i) {
                QFile file(inbox + QLatin1Char('/') + names.at(i));
                if (!file.open(QIODevice::ReadOnly))
                    return;
                const QByteArray bytes = file.readAll();
                try {
                    const Json document = form::parse(bytes);
                    const QByteArray payload = form::decodeBytes(document.at("payload"));
                    const QByteArray signature = form::decodeBytes(document.at("signature"));
                    if (!key.isValidPayloadSignature(signature, payload))
                        return;
                    const Json changes = form::parse(payload);
                    if (changes.is_array() && changes.size() == changesPerFile)
                        trusted.fetch_add(1);
                } catch (const std::exception&) {
                }
            });
            r.ok = trusted.load() == files;
        });
    };
    const bench::Summary decoded =
        bench::compare("inboxEntries and plan against decoding the same files and checking their HMACs",
                       bench::rounds(), project, decodeReference);
    const bench::Summary summary = bench::compare(
        "inboxEntries and plan against reading the files and their HMACs (floor, no target)", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const QList<InboxEntry> entries = inboxEntries(library, key);
                const Plan p = plan(entries, receipt, {}, now, true);
                r.ok = entries.size() == files && entries.front().trusted && p.changes.size() == files * changesPerFile;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                const std::size_t read = bench::readFolderFiles(folder, ".json", [&](const std::string& b) {
                    return key.payloadSignature(QByteArray::fromRawData(b.data(), qsizetype(b.size()))).size() == 32;
                });
                r.ok = read == std::size_t(files);
            });
        },
        bench::RatioUse::informationOnly);
    bench::printTarget("inboxEntries and plan at most 1.5 times decoding and checking the same files (median ratio)",
                       decoded.ok && decoded.ratio <= 1.5);
    return decoded.ok && summary.ok ? 0 : 1;
}
