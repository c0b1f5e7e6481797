// The unplanned exports of a ledger of 50,000 entries against 5,000 posts of
// 10 images each, beside building the set of content hashes the posts use
// (the part of the work every answer needs).
//   project:    ExportLedger::unplanned(assignments);
//   reference:  the QSet of used content hashes alone.
// Run from a Release build:  bench_ExportLedger [entries] [posts]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "tasks/Assignment.h"
#include "tasks/ExportLedger.h"

#include <QSet>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace kelvast;
using namespace kelvast::tasks;

QString hashOf(qint64 i)
{
    return QStringLiteral("%1").arg(quint64(i) * 0x9E3779B97F4A7C15ull, 16, 16, QLatin1Char('0'));
}

ExportRef refOf(qint64 i)
{
    return ExportRef{QStringLiteral("3f2a91c0be47"),
                     *RelativePath::strict(QStringLiteral("Exporte/2026-%1/Bild_%2.jpg").arg(i % 12).arg(i)),
                     hashOf(i)};
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const qint64 entryCount = argc > 1 ? std::atoll(argv[1]) : 50'000;
    const qint64 postCount = argc > 2 ? std::atoll(argv[2]) : 5'000;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'770'000'000, QTimeZone::utc());

    // Entries over 60 adventures (a fifth without), seen a minute apart; the
    // posts use every other entry's content, a tenth of them deleted.
    ExportLedger ledger;
    ledger.postingSince = start.addSecs(3600);
    for (qint64 i = 0; i < entryCount; ++i) {
        ExportLedger::Entry entry;
        entry.ref = refOf(i);
        entry.firstSeen = start.addSecs(60 * ((i * 7919) % entryCount));
        if (i % 5)
            entry.adventureID = QStringLiteral("2026/Reise %1").arg(i % 60);
        entry.pixelWidth = 1080;
        entry.pixelHeight = 1350;
        ledger.entries.push_back(entry);
    }
    for (qint64 i = 0; i < entryCount; i += 97)
        ledger.neverPost.insert(hashOf(i));
    QList<Assignment> posts;
    for (qint64 p = 0; p < postCount; ++p) {
        Assignment a(QUuid::createUuid(), QStringLiteral("Post %1").arg(p), AssignmentFormat::carousel, start);
        if (p % 10 == 0)
            a.deletedAt = start;
        for (qint64 page = 0; page < 10; ++page)
            a.postPages.push_back(PostPage({PostItem{refOf((p * 10 + page) * 2), PostFocus()}}, PostLayoutKind::fill));
        posts.push_back(a);
    }
    std::printf("ExportLedger::unplanned: %lld entries, %lld posts of 10 images, beside the set of used hashes.\n",
                static_cast<long long>(entryCount), static_cast<long long>(postCount));

    const bench::Summary summary = bench::compare(
        "unplanned", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const ExportLedger::EntryView offered = ledger.unplanned(posts);
                run.figure("offered", double(offered.size()));
                run.ok = !offered.isEmpty();
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                QSet<QString> used;
                for (const Assignment& a : posts) {
                    if (a.deletedAt)
                        continue;
                    for (const PostPage& page : a.postPages)
                        for (const PostItem& item : page.items)
                            used.insert(item.ref.contentHash);
                }
                run.ok = !used.isEmpty();
            });
        });
    bench::printTarget("unplanned at most 2 times building the set of used hashes (median ratio)",
                       summary.ratio <= 2.0);
    return 0;
}
