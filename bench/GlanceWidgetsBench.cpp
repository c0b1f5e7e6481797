// What the widget program does after the snapshot file changed: read and
// decode the file, compare it with the shown read, build the timeline and
// draw all four widgets anew. The reference does the same reading and
// decoding and draws the same four pictures, but from their drawing
// commands recorded once (a QPicture of each view played back into a
// picture of its size, then put into the frame's rounded corners): the
// floor of drawing those texts and shapes at all, without the laying out
// and fitting of the texts, the symbols' parsing and the timeline. Reading
// and decoding alone is printed too (it is a small part of both). Both run
// in this process, one thread, interleaved; the median ratio decides, and
// the whole redraw must fit in one frame of a 60 Hz screen.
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
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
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
    snapshot.copy =
        GlanceCopy{QStringLiteral("A7IV-2"), QStringLiteral("Bibliothek"), 412, 1284, 41'200'000'000, 128'400'000'000,
                   now.addSecs(-20)};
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
    // The drawing commands of the four views, recorded once.
    std::vector<QPicture> recorded;
    std::vector<QSize> sizes;
    {
        const GlanceTimeline timeline = GlanceProvider::timeline(store.read(), now, calendar);
        for (const GlanceWidgetInfo& info : GlanceWidgets::all()) {
            const std::unique_ptr<GlanceTile> tile =
                GlanceWidgets::content(info.kind, timeline.entries.first(), info.families.last(), calendar);
            tile->resize(familySize(info.families.last()));
            QPicture picture;
            tile->QWidget::render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            recorded.push_back(picture);
            sizes.push_back(tile->size());
        }
    }
    const auto replay = [&] {
        const GlanceSnapshot::Read read = store.read();
        if (read.kind != GlanceSnapshot::Read::Kind::loaded || read == shown)
            return false;
        bool drawn = true;
        for (size_t i = 0; i < recorded.size(); ++i) {
            const QSize size = sizes[i];
            const QImage tile = paintPicture(size, [&](QPainter& painter) { recorded[i].play(&painter); });
            const QImage framed = paintPicture(size, [&](QPainter& painter) {
                painter.setRenderHint(QPainter::Antialiasing);
                QPainterPath rounded;
                rounded.addRoundedRect(QRectF(QPointF(), size), GlanceWidgetFrame::cornerRadius,
                                       GlanceWidgetFrame::cornerRadius);
                painter.setClipPath(rounded);
                painter.drawImage(QPointF(), tile);
            });
            drawn = drawn && !framed.isNull();
        }
        return drawn;
    };
    if (!replay()) {
        std::printf("the recorded drawing does not play\n");
        return 1;
    }
    std::printf("Widget redraw after a change: the sample snapshot with a running copy (%lld bytes),\n"
                "four widgets in their largest families, %d changes per run, beside reading, decoding and\n"
                "playing back the same drawing recorded once.\n",
                static_cast<long long>(snapshot.encoded().size()), kRepeats);

    const bench::Summary summary = bench::compare(
        "read, decode, timeline and four widgets drawn, beside the drawing played back", bench::rounds(),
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
                int drawn = 0;
                for (int i = 0; i < kRepeats; ++i)
                    drawn += replay() ? 1 : 0;
                run.ok = drawn == kRepeats;
            });
        });
    const bench::Summary reading = bench::compare(
        "read and decode alone (for information)", bench::rounds(),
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
        },
        bench::RatioUse::informationOnly);
    const double perChangeMs = summary.projectSeconds * 1000.0 / kRepeats;
    std::printf("one change: %.3f ms redrawn, %.3f ms read, decoded and played back, %.3f ms read and decoded "
                "alone\n",
                perChangeMs, summary.referenceSeconds * 1000.0 / kRepeats,
                reading.referenceSeconds * 1000.0 / kRepeats);
    bench::printTarget("redraw after a change at most 3 times reading, decoding and playing back the same drawing "
                       "(median ratio)",
                       summary.ok && summary.ratio <= 3.0);
    bench::printTarget("redraw after a change within one 16.7 ms frame", perChangeMs <= 16.7);
    return 0;
}
