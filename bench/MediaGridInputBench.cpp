// The media grid's keyboard over a large page.
//
// 20,000 recordings (the view benchmark's sample) in a zoomable grid inside
// a scroll area, beside a text field in one 1600 × 1000 window, offscreen.
// Every press is delivered as the window delivers it: shortcut override,
// press, release, through the application's event filters.
//   select all   Ctrl+A with the grid focused and nothing selected: every
//                item selected and the selection published   reference:
//                the set of all ids and the selected items in grid order
//                collected by plain loops
//   digit key    "3" or "4" with one item selected: the item rated (with
//                its undo step and toast) and the selection on to the next
//                item   reference: the same rating and selection change
//                made through the model directly
//   key filter   2,000 presses typed into the text field (a letter, then
//                Backspace) while the grid is shown and its filter on the
//                application is installed   reference: the same presses
//                with the grid hidden, its filter removed
// Targets, as parts of a 16.7 ms frame: select all at most 1 frame, a digit
// key at most 0.2 frame; the presses with the filter at most 1.05 times the
// presses without it.
//
// Run from a Release build:  QT_QPA_PLATFORM=offscreen bench_MediaGridInput
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5; the key filter 15).

#include "BenchSupport.h"
#include "InterfaceFonts.h"
#include "MediaGridSamples.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace detail_mediagridinputbench {

constexpr double kFrameMs = 16.7;
constexpr int kTypedPairs = 1000;

struct Window {
    Window(quorvel::AppModel& model, const QList<quorvel::MediaItem>& items)
    {
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        field = new QLineEdit(&window);
        field->setFixedWidth(200);
        row->addWidget(field);
        auto* scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        grid = new quorvel::MediaGrid(model.mediaGridFaces(), items, true, {}, true, content);
        grid->pictures().setSource([](const QString&, int, QObject*, quorvel::ThumbnailCache::Result done) {
            static const QImage picture = [] {
                QImage image(300, 200, QImage::Format_RGB32);
                image.fill(QColor(90, 120, 140));
                return image;
            }();
            done(picture);
        });
        column->addWidget(grid);
        column->addStretch();
        scroll->setWidget(content);
        row->addWidget(scroll, 1);
        window.resize(1600, 1000);
        window.show();
        window.activateWindow();
        QCoreApplication::processEvents();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QWidget window;
    QLineEdit* field = nullptr;
    quorvel::MediaGrid* grid = nullptr;
};

} // namespace detail_mediagridinputbench

int main(int argc, char** argv)
{
    using namespace detail_mediagridinputbench;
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
    Window shown(model, items);
    quorvel::MediaGrid& grid = *shown.grid;
    const QList<quorvel::MediaItem>& ordered = grid.ordered();
    std::printf("Media grid input: %d items over %d days, window 1600 × 1000, grid %s the keys.\n", bench::kGridItems,
                bench::kGridDays, grid.isWatchingKeys() ? "watching" : "NOT watching");

    // Ctrl+A from an empty selection.
    const bench::Summary selectAll = bench::compare(
        "select all (Ctrl+A, 20,000 items, selection published)", bench::rounds(),
        [&] {
            model.windowState().setGridSelection({});
            grid.setFocus();
            shown.settle();
            return bench::measure([&](bench::Run& run) {
                QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
                run.ok = model.windowState().selectionInfo()
                    && model.windowState().selectionInfo()->selected.size() == ordered.size();
            });
        },
        [&] {
            model.windowState().setGridSelection({});
            shown.settle();
            return bench::measure([&](bench::Run& run) {
                QSet<QString> all;
                all.reserve(ordered.size());
                for (const quorvel::MediaItem& item : ordered)
                    all.insert(item.id());
                QList<quorvel::MediaItem> selected;
                selected.reserve(ordered.size());
                for (const quorvel::MediaItem& item : ordered)
                    if (all.contains(item.id()))
                        selected.append(item);
                const quorvel::SelectionInfo info{selected, ordered, false, false, {}};
                run.ok = info.selected.size() == ordered.size();
            });
        },
        bench::RatioUse::informationOnly);

    // A digit key with one item selected, each round on a new item in the
    // middle of the page and with the other number of stars.
    qsizetype next = ordered.size() / 2;
    int keyRound = 0;
    // Selected as a click selects, so the keys start from that tile.
    const auto selectOne = [&] {
        grid.select(ordered[next], {});
        grid.setFocus();
        shown.settle();
    };
    const bench::Summary digit = bench::compare(
        "digit key (one item rated, selection moved on)", bench::rounds(),
        [&] {
            selectOne();
            const qsizetype at = next;
            next += 2;
            const Qt::Key key = (++keyRound % 2) ? Qt::Key_3 : Qt::Key_4;
            return bench::measure([&](bench::Run& run) {
                QTest::keyClick(&grid, key);
                run.ok = model.windowState().gridSelection() == QSet<QString>{ordered[at + 1].id()};
            });
        },
        [&] {
            selectOne();
            const qsizetype at = next;
            next += 2;
            const qint64 stars = (keyRound % 2) ? 3 : 4;
            return bench::measure([&](bench::Run& run) {
                model.ratingChanges().rate({ordered[at]}, stars);
                model.windowState().setGridSelection({ordered[at + 1].id()});
                run.ok = model.windowState().gridSelection() == QSet<QString>{ordered[at + 1].id()};
            });
        },
        bench::RatioUse::informationOnly);
    model.windowState().setGridSelection({});

    // Presses aimed at the text field, with and without the grid's filter.
    const auto type = [&](bench::Run& run) {
        for (int i = 0; i < kTypedPairs; ++i) {
            QTest::keyClick(shown.field, Qt::Key_A);
            QTest::keyClick(shown.field, Qt::Key_Backspace);
        }
        run.ok = shown.field->text().isEmpty();
    };
    const bench::Summary filter = bench::compare(
        "2,000 presses into the text field (filter installed vs. none)", bench::rounds(15),
        [&] {
            grid.show();
            shown.field->setFocus();
            shown.settle();
            const bool watching = grid.isWatchingKeys();
            bench::Run run = bench::measure(type);
            run.ok = run.ok && watching;
            return run;
        },
        [&] {
            grid.hide();
            shown.field->setFocus();
            shown.settle();
            const bool watching = grid.isWatchingKeys();
            bench::Run run = bench::measure(type);
            run.ok = run.ok && !watching;
            return run;
        });
    grid.show();

    const double selectFrames = selectAll.projectSeconds * 1000 / kFrameMs;
    std::printf("\nselect all: %.3f frames (%.2f ms), floor %.3f frames\n", selectFrames,
                selectAll.projectSeconds * 1000, selectAll.referenceSeconds * 1000 / kFrameMs);
    bench::printTarget("Ctrl+A over 20,000 items with publishing at most 1 frame", selectAll.ok && selectFrames <= 1);
    const double digitFrames = digit.projectSeconds * 1000 / kFrameMs;
    std::printf("digit key: %.3f frames (%.2f ms), floor %.3f frames\n", digitFrames, digit.projectSeconds * 1000,
                digit.referenceSeconds * 1000 / kFrameMs);
    bench::printTarget("a digit key with one selected item at most 0.2 frame", digit.ok && digitFrames <= 0.2);
    std::printf("key filter: %.3f ms per 2,000 presses with, %.3f ms without, ratio %.3f\n",
                filter.projectSeconds * 1000, filter.referenceSeconds * 1000, filter.ratio);
    bench::printTarget("presses into another widget with the filter at most 1.05 times without",
                       filter.ok && filter.ratio <= 1.05);
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
