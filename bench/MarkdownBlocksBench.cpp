// Reading a 1 MiB Markdown page into blocks and summarising it, beside
// splitting the same text into lines (the floor of any line reader).
//   parse:    MarkdownBlocks::parse    vs  QString::split at line feeds;
//   summary:  MarkdownBlocks::summary  vs  the same split.
// Both run in this process, interleaved; the median ratio decides.
// Run from a Release build:  bench_MarkdownBlocks [repeats]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "tasks/MarkdownBlocks.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

/// About `bytes` of UTF-16 text in the mix of a long shot list with notes.
QString makePage(qsizetype bytes)
{
    const QString lines[] = {
        QStringLiteral("## Drehtag am Gipfel"),
        QStringLiteral("Früh los, bevor die Sonne über den Grat kommt, und die Stirnlampe nicht vergessen."),
        QStringLiteral("weiter im selben Absatz mit ein paar Wörtern mehr"),
        QString(),
        QStringLiteral("- [ ] Establishing Shot vom Gipfelkreuz"),
        QStringLiteral("- [x] Nahaufnahme der Hände am Seil"),
        QStringLiteral("  * [ ] B-Roll: Wolken im Zeitraffer"),
        QStringLiteral("- Drohne nur bis 120 m"),
        QStringLiteral("12. Letzter Schnitt vor dem Abstieg"),
        QStringLiteral("3.4 ist keine Nummer"),
        QString(),
    };
    QString page;
    page.reserve(bytes / 2 + 256);
    for (qsizetype i = 0; page.size() * 2 < bytes; ++i) {
        page += lines[i % qsizetype(std::size(lines))];
        page += u'\n';
    }
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 20;
    const QString page = makePage(1 << 20);
    const qsizetype lineCount = page.count(u'\n') + 1;
    std::printf("Markdown page: %lld lines, %.2f MiB as UTF-16, %d passes per run,\n"
                "beside splitting the same text into lines.\n",
                static_cast<long long>(lineCount), double(page.size()) * 2 / (1 << 20), repeats);

    const auto split = [&] {
        return bench::measure([&](bench::Run& run) {
            qsizetype lines = 0;
            for (int i = 0; i < repeats; ++i)
                lines += page.split(u'\n').size();
            run.ok = lines == lineCount * repeats;
        });
    };
    const bench::Summary parse = bench::compare(
        "parse", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype blocks = 0;
                for (int i = 0; i < repeats; ++i)
                    blocks += MarkdownBlocks::parse(page).size();
                run.ok = blocks > 0;
                run.figure("blocks per pass", double(blocks) / repeats);
            });
        },
        split);
    const bench::Summary summary = bench::compare(
        "summary", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype length = 0;
                for (int i = 0; i < repeats; ++i)
                    length += MarkdownBlocks::summary(page).size();
                run.ok = length > 0;
            });
        },
        split);
    bench::printTarget("parse at most 3 times the line split (median ratio)", parse.ratio <= 3.0);
    bench::printTarget("summary at most 3 times the line split (median ratio)", summary.ratio <= 3.0);
    return 0;
}
