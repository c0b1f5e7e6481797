// What the widget program does after the snapshot file changed: read and
// decode the file, compare it with the shown read, build the timeline and
// draw all four widgets anew, beside reading and decoding the same file
// alone (the floor: no reader can do without it). Both run in this
// process, one thread, interleaved; the median ratio decides, and the
// whole redraw must fit in one frame of a 60 Hz screen.
// Run from a Release build:  bench_GlanceWidgets
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "KelvastWidgets/GlanceProvider.h"
#include "KelvastWidgets/GlanceWidgets.h"
#include "KelvastWidgets/Palette.h"
#include "KelvastWidgets/SnapshotFollower.h"
#include "glance/GlanceStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace kelvast;

constexpr int kRepeats = 40; // changes per timed run

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    GlanceText::registerFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/../Quorvel/fonts"));

    QTemporaryDir folder;
    const GlanceStore store{folder.path(), QStringLiteral("glance.json")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    GlanceSnapshot snapshot = sampleSnapshot(now);
    snapshot.copy = GlanceCopy{QStringLiteral("A7IV-2"), QStringLiteral("Bibliothek"), 412, 1284, 41'200'000'000,
                               128'400'000'000, now.addSecs(-20)};
    store.write(snapshot);
    const Calendar calendar = GlanceProvider::currentCalendar();

    std::vector<std::unique_ptr<GlanceWidgetFrame>> frames;
    for (const GlanceWidgetInfo& info : GlanceWidgets::all())
        frames.push_back(std::make_unique<GlanceWidgetFrame>(info.kind, info.families.last(), calendar));
    const GlanceSnapshot::Read shown = GlanceSnapshot::Read::loaded(GlanceSnapshot(now.addSecs(-600)));

    const auto redraw = [&] {
        const GlanceSnapshot::Read read = store.read();
        if (read == shown || SnapshotFollower::isQuietChange(shown, read))
            return false;
        const GlanceTimeline timeline = GlanceProvider::timeline(read, now, calendar);
        bool drawn = true;
        for (const auto& frame : frames) {
            frame->setEntry(timeline.entries.first());
            drawn = drawn && !frame->render().isNull();
        }
        return drawn && timeline.entries.size() > 1;
    };
    if (!redraw()) {
        std::printf("the snapshot does not draw\n");
        return 1;
    }
    std::printf("Widget redraw after a change: the sample snapshot with a running copy (%lld bytes),\n"
                "four widgets in their largest families, %d changes per run, beside reading and decoding alone.\n",
                static_cast<long long>(snapshot.encoded().size()), kRepeats);

    const bench::Summary summary = bench::compare(
        "read, decode, timeline and four widgets drawn", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                int drawn = 0;
                for (int i = 0; i < kRepeats; ++i)
                    drawn += redraw() ? 1 : 0;
                run.ok = drawn == kRepeats;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                int loaded = 0;
                for (int i = 0; i < kRepeats; ++i)
                    loaded += store.read().kind == GlanceSnapshot::Read::Kind::loaded ? 1 : 0;
                run.ok = loaded == kRepeats;
            });
        });
    const double perChangeMs = summary.projectSeconds * 1000.0 / kRepeats;
    std::printf("one change: %.3f ms redrawn, %.3f ms read and decoded alone\n", perChangeMs,
                summary.referenceSeconds * 1000.0 / kRepeats);
    bench::printTarget("redraw after a change at most 3 times reading and decoding alone (median ratio)",
                       summary.ratio <= 3.0);
    bench::printTarget("redraw after a change within one 16.7 ms frame", perChangeMs <= 16.7);
    return 0;
}
