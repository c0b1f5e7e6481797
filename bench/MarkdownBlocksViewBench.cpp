// Ticking one item of a 2,000-line checklist page in the rendered page.
//   update     MarkdownBlocksView::setText with the page after one tick (a
//              different line each pass), the rows it lets go deleted: the
//              whole text is read again and only the ticked row is made anew
//   reference  MarkdownBlocks::parse of the same text alone
// Target: at most 20 times the reference (median ratio). Also printed: the
// update as a share of a 16.7 ms frame, and the same update with the
// column's layout worked out, beside the same reference, for information.
//
// Run from a Release build:  bench_MarkdownBlocksView [passes]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (9).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/Components/MarkdownBlocksView.h"
#include "tasks/MarkdownBlocks.h"

#include <QApplication>
#include <QLayout>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace detail_markdownblocksviewbench {

constexpr int kLines = 2000;
constexpr double kFrameMs = 1000.0 / 60.0;

QString checklist()
{
    QStringList lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines << QStringLiteral("- [%1] Einstellung %2 am Grat, mit Stativ und Filter")
                     .arg(i % 3 == 0 ? QStringLiteral("x") : QStringLiteral(" "))
                     .arg(i + 1);
    return lines.join(QLatin1Char('\n'));
}

} // namespace detail_markdownblocksviewbench

int main(int argc, char** argv)
{
    using namespace detail_markdownblocksviewbench;
    namespace bench = kelvast::bench;
    using kelvast::tasks::MarkdownBlocks::parse;
    using kelvast::tasks::MarkdownBlocks::toggleTask;
    bench::startToolRunner();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;

    // Each pass ticks another line of the page as it then stands.
    const QString page = checklist();
    QStringList texts{page};
    for (int i = 1; i <= passes; ++i)
        texts << toggleTask(texts.last(), qint64((i * 37) % kLines));

    quorvel::MarkdownBlocksView view(page, [](qint64) {});
    view.resize(640, 480);
    view.show();
    QCoreApplication::processEvents();
    std::printf("Checklist page: %d lines, %lld rows shown, %d ticks per run, offscreen at 640 wide.\n", kLines,
                static_cast<long long>(view.blockWidgets().size()), passes);

    int at = 0;
    const auto next = [&] {
        at = at % passes + 1;
        return texts[at];
    };
    const auto reference = [&] {
        return bench::measure([&](bench::Run& run) {
            qsizetype blocks = 0;
            for (int i = 1; i <= passes; ++i)
                blocks += parse(texts[i]).size();
            run.ok = blocks == qsizetype(kLines) * passes;
        });
    };
    const auto update = [&](bool layout) {
        return bench::measure([&](bench::Run& run) {
            QWidget* kept = view.blockWidgets().value(kLines / 2);
            for (int i = 0; i < passes; ++i) {
                view.setText(next());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (layout)
                    view.layout()->activate();
            }
            run.ok = view.blockWidgets().size() == kLines && view.text() == texts[at];
            // The rows of lines nobody ticked are the same widgets.
            run.ok = run.ok && view.blockWidgets().value(kLines / 2) == kept;
        });
    };
    // Passes 1 … n, then the page back as it started, so each run ticks the
    // same lines.
    const auto reset = [&] {
        view.setText(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view.layout()->activate();
        at = 0;
    };

    reset();
    const bench::Summary plain = bench::compare(
        "update after one tick against parse alone", bench::rounds(9),
        [&] {
            reset();
            return update(false);
        },
        reference);
    reset();
    const bench::Summary laidOut = bench::compare(
        "update and layout after one tick against parse alone (information)", bench::rounds(9),
        [&] {
            reset();
            return update(true);
        },
        reference, bench::RatioUse::informationOnly);

    const double updateMs = plain.projectSeconds * 1000 / passes;
    const double laidOutMs = laidOut.projectSeconds * 1000 / passes;
    std::printf("one update: %.3f ms, %.1f %% of a 16.7 ms frame; with the layout: %.3f ms, %.1f %% of a frame\n",
                updateMs, 100 * updateMs / kFrameMs, laidOutMs, 100 * laidOutMs / kFrameMs);
    bench::printTarget("update at most 20 times parse alone (median ratio)", plain.ratio <= 20.0);
    return 0;
}
