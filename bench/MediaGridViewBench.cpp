// The media grid as a view, over a large page.
//
// 20,000 recordings over 400 days (items of library files, 1 in 15 a
// video, a few rated), in a zoomable grid 1600 wide inside a scroll area
// with a 1600 × 1000 viewport, offscreen:
//   layout     making the grid (the day order, the sections and tiles for
//              the width and zoom)   reference: the day order alone
//   paint      one viewport at 6 and at 14 columns (the scroll area's
//              viewport rendered, as a scroll step repaints it), thumbnails
//              already fetched and framed   reference: one bare
//              QPainter::drawImage pass of the same pictures into the same
//              tile rectangles
//   selection  a new selection in the model, which the grid publishes
//              (selected items in grid order, the summary)   reference:
//              the same selected items collected by a plain loop
// Targets, as parts of a 16.7 ms frame: layout at most 2 frames, paint at
// most 0.5 frame, a selection change at most 0.2 frame. The ratios to the
// references are printed; the paint ratio enters the verdict.
//
// Run from a Release build:  QT_QPA_PLATFORM=offscreen bench_MediaGridView
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"
#include "MediaGridSamples.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace detail_mediagridviewbench {

constexpr int kItems = kelvast::bench::kGridItems;
constexpr int kDays = kelvast::bench::kGridDays;
constexpr double kFrameMs = 16.7;

/// The picture the cache would give at `side` (rendered at scale 2, 3:2).
QImage pictureFor(int side)
{
    QImage image(side * 2, side * 4 / 3, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 140));
    return image;
}

struct Page {
    explicit Page(quorvel::AppModel& model, const QList<quorvel::MediaItem>& items)
    {
        scroll.setWidgetResizable(true);
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        grid = new quorvel::MediaGrid(model.mediaGridFaces(), items, true, {}, true, content);
        grid->pictures().setSource([](const QString&, int side, QObject*, quorvel::ThumbnailCache::Result done) {
            static QHash<int, QImage> pictures;
            if (!pictures.contains(side))
                pictures.insert(side, pictureFor(side));
            done(pictures.value(side));
        });
        column->addWidget(grid);
        scroll.setWidget(content);
        scroll.resize(1600, 1000);
        scroll.show();
        QCoreApplication::processEvents();
    }
    QScrollArea scroll;
    quorvel::MediaGrid* grid = nullptr;
};

} // namespace detail_mediagridviewbench

int main(int argc, char** argv)
{
    using namespace detail_mediagridviewbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(QDir(home.path()).filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    quorvel::AppModel model;
    model.setGridZoom(kelvast::GridZoom::standard());
    const QList<quorvel::MediaItem> items = bench::gridItems();
    const std::optional<kelvast::Calendar> calendar = kelvast::Calendar::create(QTimeZone::systemTimeZone());
    std::printf("Media grid view: %d items over %d days, viewport 1600 × 1000.\n", kItems, kDays);

    // Layout: the grid made and laid out for the width.
    const bench::Summary layout = bench::compare(
        "layout (MediaGrid made at 1600 wide)", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                quorvel::MediaGrid grid(model.mediaGridFaces(), items, true, {}, true);
                grid.resize(1600, 1000);
                run.ok = grid.dayList().size() == kDays && grid.heightForWidth(1600) > 1000;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const QList<quorvel::MediaGrid::Day> days = quorvel::MediaGrid::days(items, *calendar, true);
                run.ok = days.size() == kDays;
            });
        },
        bench::RatioUse::informationOnly);

    Page page(model, items);
    quorvel::MediaGrid& grid = *page.grid;
    QImage target(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    std::vector<bench::Summary> paints;
    for (const int step : {2, 5}) {
        model.setGridZoom(kelvast::GridZoom::atStep(step));
        // Into the middle of the page, and every picture fetched once.
        QCoreApplication::processEvents();
        page.scroll.verticalScrollBar()->setValue(page.scroll.verticalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents();
        const QRect shown = quorvel::visiblePart(&grid);
        target.fill(Qt::white);
        {
            QPainter painter(&target);
            page.scroll.viewport()->render(&painter);
        }
        QCoreApplication::processEvents();
        const QList<qsizetype> tiles = grid.visibleTiles(0.0001);
        const int side = grid.thumbnailSide();
        const QImage picture = pictureFor(side);
        const std::string title = "paint at " + std::to_string(grid.columns()) + " columns ("
            + std::to_string(tiles.size()) + " tiles, side " + std::to_string(side) + ")";
        paints.push_back(bench::compare(
            title, bench::rounds(),
            [&] {
                return bench::measure([&](bench::Run& run) {
                    QPainter painter(&target);
                    page.scroll.viewport()->render(&painter);
                    run.ok = grid.pictures().requests() > 0 && !shown.isEmpty();
                });
            },
            [&] {
                return bench::measure([&](bench::Run& run) {
                    QPainter painter(&target);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    painter.translate(0, -shown.top());
                    for (const qsizetype index : tiles)
                        painter.drawImage(grid.tileRect(index), picture);
                    run.ok = !tiles.isEmpty();
                });
            }));
    }

    // A selection change: every 7th item of the middle day range.
    QList<QSet<QString>> selections;
    for (int round = 0; round < 2; ++round) {
        QSet<QString> selection;
        for (qsizetype i = round; i < grid.ordered().size(); i += 7)
            selection.insert(grid.ordered()[i].id());
        selections.append(selection);
    }
    int flip = 0;
    const bench::Summary selection = bench::compare(
        "selection change (about 2,860 of 20,000 items)", bench::rounds(),
        [&] {
            flip ^= 1;
            return bench::measure([&](bench::Run& run) {
                model.windowState().setGridSelection(selections[flip]);
                run.ok =
                    model.windowState().selectionInfo() && model.windowState().selectionInfo()->selected.size() > 2000;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                QList<quorvel::MediaItem> selected;
                for (const quorvel::MediaItem& item : grid.ordered())
                    if (selections[flip].contains(item.id()))
                        selected.append(item);
                quorvel::SelectionInfo info{selected, grid.ordered(), false, false, {}};
                run.ok = info.selected.size() > 2000;
            });
        },
        bench::RatioUse::informationOnly);

    const double layoutFrames = layout.projectSeconds * 1000 / kFrameMs;
    std::printf("\nlayout: %.3f frames (%.2f ms)\n", layoutFrames, layout.projectSeconds * 1000);
    bench::printTarget("layout of 20,000 items at most 2 frames", layout.ok && layoutFrames <= 2);
    bool paintMet = true;
    for (const bench::Summary& paint : paints) {
        const double frames = paint.projectSeconds * 1000 / kFrameMs;
        std::printf("paint: %.3f frames (%.2f ms), floor %.3f frames, ratio %.2f\n", frames,
                    paint.projectSeconds * 1000, paint.referenceSeconds * 1000 / kFrameMs, paint.ratio);
        paintMet = paintMet && paint.ok && frames <= 0.5;
    }
    bench::printTarget("paint of one 1600 x 1000 viewport at 6 and 14 columns at most 0.5 frame", paintMet);
    const double selectionFrames = selection.projectSeconds * 1000 / kFrameMs;
    std::printf("selection change: %.3f frames (%.2f ms)\n", selectionFrames, selection.projectSeconds * 1000);
    bench::printTarget("selection change at most 0.2 frame", selection.ok && selectionFrames <= 0.2);
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
