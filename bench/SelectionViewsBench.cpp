// The floating selection bar and the reject suggestions over large inputs.
//
// 1. The bar's values for 50,000 selected recordings (1 in 15 a video, all
//    with the same rating, so the common rating reads every one):
//      project    FloatingSelectionBar::values (paths, photos, videos) and
//                 RatingButtons::commonRating over the model's ratings
//      reference  one pass that reads the effective rating of each item
//                 and collects what the bar needs as well: the rating keys,
//                 the photos and the videos apart
//    Targets: at most 2 times the reference and within one 16.7 ms frame.
// 2. The first paint of the reject suggestions' grid with 2,000 tiles, in a
//    page scroll area with a 1200 × 900 viewport (thumbnails answered at
//    once): the grid made, filled, laid out and the viewport rendered.
//      project    RejectSuggestionList with its RejectTile delegate
//      reference  the same steps for a QListView over 2,000 rows in the
//                 same icon layout whose delegate draws what a tile shows
//                 the plainest way: the same picture scaled into a rounded
//                 box and the same two captions, elided
//    Target: at most 2 times the reference.
//
// Run from a Release build:  QT_QPA_PLATFORM=offscreen bench_SelectionViews
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AdventurePage/RejectStackSection.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/MediaGrid/FloatingSelectionBar.h"
#include "Quorvel/Ratings/Ratings.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <memory>

namespace detail_selectionviewsbench {

constexpr int kSelected = 50000;
constexpr int kSuggestions = 2000;
constexpr double kFrameMs = 16.7;

QList<quorvel::MediaItem> selectedItems(const QString& library)
{
    const quorvel::MediaItem::Folder folder(library);
    const QDateTime first(QDate(2024, 3, 1), QTime(8, 0), QTimeZone::utc());
    QList<quorvel::MediaItem> items;
    items.reserve(kSelected);
    for (int i = 0; i < kSelected; ++i)
        items.append(quorvel::MediaItem(folder, QStringLiteral("2024/Tour %1/IMG_%2.JPG").arg(i / 250).arg(i),
                                        i % 15 == 0, first.addSecs(qint64(i) * 60)));
    return items;
}

QImage tilePicture()
{
    QImage image(440, 294, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 140));
    return image;
}

/// The floor's tiles: what a suggestion tile shows, drawn the plainest
/// way: the same picture scaled to fill a rounded box and the two captions
/// (the reasons, then the file name shortened in the middle) in the same
/// sizes, from texts made beforehand.
class FlatTile : public QStyledItemDelegate {
public:
    FlatTile(QSize cell, QImage picture, QStringList labels, QStringList names)
        : m_cell(cell), m_picture(std::move(picture)), m_labels(std::move(labels)), m_names(std::move(names))
    {
        m_labelFont.setPixelSize(12);
        m_labelFont.setWeight(QFont::DemiBold);
        m_nameFont.setPixelSize(12);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(option.rect.x(), option.rect.y(), option.rect.width() - 12, (option.rect.width() - 12) / 1.5);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 8, 8);
        painter->save();
        painter->setClipPath(rounded, Qt::IntersectClip);
        // The picture is asked for at a tile's first paint, which shows the
        // well, and is there from the next one on, as the grid's pictures.
        if (m_asked.contains(index.row())) {
            QSizeF fill = m_picture.size();
            fill.scale(box.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(), fill);
            target.moveCenter(box.center());
            painter->drawImage(target, m_picture);
        } else {
            m_asked.insert(index.row());
            painter->fillRect(box, QColor(236, 234, 230));
        }
        painter->restore();
        const QRectF caption(box.left(), box.bottom() + 6, box.width(), 18);
        const QString& label = m_labels.at(index.row());
        const QFontMetricsF labelMetrics(m_labelFont);
        const double labelWidth = std::min(labelMetrics.horizontalAdvance(label), caption.width());
        painter->setFont(m_labelFont);
        painter->setPen(QColor(30, 30, 30));
        painter->drawText(QRectF(caption.left(), caption.top(), labelWidth + 1, caption.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          labelMetrics.elidedText(label, Qt::ElideRight, caption.width()));
        const double nameLeft = caption.left() + labelWidth + 6;
        const double nameWidth = caption.right() - nameLeft;
        if (nameWidth > 8) {
            painter->setFont(m_nameFont);
            painter->setPen(QColor(110, 110, 110));
            painter->drawText(
                QRectF(nameLeft, caption.top(), nameWidth, caption.height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetricsF(m_nameFont).elidedText(m_names.at(index.row()), Qt::ElideMiddle, nameWidth));
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_cell; }

private:
    QSize m_cell;
    QImage m_picture;
    QStringList m_labels;
    QStringList m_names;
    QFont m_labelFont;
    QFont m_nameFont;
    mutable QSet<int> m_asked;
};

/// A page scroll area around `grid`, shown at 1200 × 900.
std::unique_ptr<QScrollArea> page(QWidget* grid)
{
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(grid);
    scroll->resize(1200, 900);
    scroll->show();
    return scroll;
}

} // namespace detail_selectionviewsbench

int main(int argc, char** argv)
{
    using namespace detail_selectionviewsbench;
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
    std::printf("Selection views: the bar over %d selected items, the reject grid with %d tiles.\n", kSelected,
                kSuggestions);

    // 1. The bar's values.
    const QList<quorvel::MediaItem> items = selectedItems(QDir(home.path()).filePath(QStringLiteral("Bibliothek")));
    quorvel::SelectionInfo info{items, items, false, false, {}};
    QStringList keys;
    keys.reserve(items.size());
    for (const quorvel::MediaItem& item : items)
        keys.append(*item.ratingKey());
    model.ratings().setAll(qint64(3), keys);
    const quorvel::Ratings& ratings = model.ratings();
    const bench::Summary values = bench::compare(
        "bar values for 50,000 selected items", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                QElapsedTimer clock;
                clock.start();
                const quorvel::FloatingSelectionBar::Values shown = quorvel::FloatingSelectionBar::values(info);
                run.figure("values ms", double(clock.nsecsElapsed()) / 1e6);
                clock.restart();
                const std::optional<qint64> common =
                    quorvel::RatingButtons::commonRating(info.selected, model.ratings());
                run.figure("common rating ms", double(clock.nsecsElapsed()) / 1e6);
                run.ok = shown.paths.size() == kSelected && shown.photos.size() + shown.videos.size() == kSelected
                    && common == 3;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                // What the bar must have, in one pass: the rating keys for
                // its actions, the photos and the videos apart, the rating.
                QStringList paths;
                QList<quorvel::MediaItem> photos;
                QList<quorvel::MediaItem> videos;
                paths.reserve(info.selected.size());
                photos.reserve(info.selected.size());
                videos.reserve(info.selected.size() / 10);
                qint64 rated = 0;
                for (const quorvel::MediaItem& item : info.selected) {
                    (item.isVideo() ? videos : photos).append(item);
                    if (std::optional<QString> key = item.ratingKey()) {
                        if (const std::optional<kelvast::RatingMerge::Effective> effective = ratings.effective(*key))
                            rated += effective->value == 3;
                        paths.append(std::move(*key));
                    }
                }
                run.ok = rated == kSelected && paths.size() == kSelected && photos.size() + videos.size() == kSelected;
            });
        });

    // 2. The first paint of the reject grid.
    QList<kelvast::RejectSuggestion> suggestions;
    suggestions.reserve(kSuggestions);
    for (int i = 0; i < kSuggestions; ++i)
        suggestions.append(
            kelvast::RejectSuggestion{QStringLiteral("2024/Tour %1/IMG_%2.JPG").arg(i / 100).arg(i),
                                      {kelvast::allRejectReasons[size_t(i) % kelvast::allRejectReasons.size()]}});
    const QImage picture = tilePicture();
    // The captions the tiles show, read once for the floor's tiles.
    QStringList labels;
    QStringList names;
    {
        quorvel::RejectSuggestionList made({});
        made.suggestions().setSuggestions(suggestions, home.path());
        for (int row = 0; row < made.suggestions().rowCount(); ++row) {
            const QModelIndex index = made.suggestions().index(row, 0);
            labels.append(index.data(quorvel::RejectTile::labelRole).toString());
            names.append(index.data(Qt::DisplayRole).toString());
        }
    }
    QImage target(1200, 900, QImage::Format_ARGB32_Premultiplied);
    QSize projectCell;
    const bench::Summary paint = bench::compare(
        "first paint of the reject grid (2,000 tiles)", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                QElapsedTimer clock;
                clock.start();
                auto* list = new quorvel::RejectSuggestionList({});
                list->pictures().setSource(
                    [&picture](const QString&, int, QObject*, quorvel::ThumbnailCache::Result done) { done(picture); });
                list->suggestions().setSuggestions(suggestions, home.path());
                run.figure("made and filled ms", double(clock.nsecsElapsed()) / 1e6);
                clock.restart();
                const std::unique_ptr<QScrollArea> scroll = page(list);
                QCoreApplication::processEvents();
                run.figure("shown and laid out ms", double(clock.nsecsElapsed()) / 1e6);
                clock.restart();
                target.fill(Qt::white);
                QPainter painter(&target);
                scroll->viewport()->render(&painter);
                run.figure("rendered ms", double(clock.nsecsElapsed()) / 1e6);
                projectCell = list->cellSize();
                run.ok = list->suggestions().rowCount() == kSuggestions && list->columns() > 1;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const QSize cell = projectCell.isValid() ? projectCell : QSize(182, 160);
                auto* list = new QListView;
                QStringList rows;
                rows.reserve(kSuggestions);
                for (const kelvast::RejectSuggestion& suggestion : std::as_const(suggestions))
                    rows.append(suggestion.path);
                auto* rowModel = new QStringListModel(rows, list);
                list->setModel(rowModel);
                list->setItemDelegate(new FlatTile(cell, picture, labels, names));
                list->setViewMode(QListView::IconMode);
                list->setFlow(QListView::LeftToRight);
                list->setWrapping(true);
                list->setResizeMode(QListView::Adjust);
                list->setMovement(QListView::Static);
                list->setUniformItemSizes(true);
                list->setGridSize(cell);
                list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                list->setMinimumHeight(cell.height() * (kSuggestions / std::max(1, 1200 / cell.width()) + 1));
                const std::unique_ptr<QScrollArea> scroll = page(list);
                QCoreApplication::processEvents();
                target.fill(Qt::white);
                QPainter painter(&target);
                scroll->viewport()->render(&painter);
                run.ok = rowModel->rowCount() == kSuggestions;
            });
        });

    const double valuesFrames = values.projectSeconds * 1000 / kFrameMs;
    std::printf("\nbar values: %.3f frames (%.2f ms), floor %.2f ms, ratio %.2f\n", valuesFrames,
                values.projectSeconds * 1000, values.referenceSeconds * 1000, values.ratio);
    bench::printTarget("the bar's values for 50,000 items at most 2 times one ratings pass and within one frame",
                       values.ok && values.ratio <= 2 && valuesFrames <= 1);
    std::printf("reject grid first paint: %.2f ms, floor %.2f ms, ratio %.2f\n", paint.projectSeconds * 1000,
                paint.referenceSeconds * 1000, paint.ratio);
    bench::printTarget("the first paint of 2,000 suggestions at most 2 times the flat list's",
                       paint.ok && paint.ratio <= 2);
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
