#pragma once

// The post stage of an adventure: a title that says what to post next, the
// adventure's Unsplash line, the coming seven days with their planned posts,
// a notice line and the list of the assignments ready or dated for posting.
// Also the small thumbnail strip of an assignment's material that every row
// of the stage lists shows.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "core/UsageMode.h"
#include "library/TripCatalog.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace quorvel {

class StageAssignmentList;
class TileButton;
class UnsplashTripLine;
class WeekStrip;
struct WeekEntry;

/// Up to six, three or one thumbnails of the items (the first of the three
/// that fits the width it gets, else one), with a chip "+N" for the items
/// left out, at the trailing edge of its width. A tile opens the large
/// viewer on all items at the tile's item.
class PostStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileWidth = 56;
    static constexpr int tileHeight = 42;
    static constexpr int chipSide = 42;
    static constexpr int spacing = 4;
    static constexpr double thumbnailSide = 220;
    /// The variants, in the order they are tried.
    static constexpr int variants[] = {6, 3, 1};

    PostStrip(const AdventureFaces& faces, QList<MediaItem> items, QWidget* parent = nullptr);
    const QList<MediaItem>& items() const { return m_items; }
    /// The width the variant of at most `shown` tiles needs for `count` items.
    static int idealWidth(int shown, qsizetype count);
    /// The number of tiles at most shown in `width` (6, 3 or 1).
    static int variantFor(int width, qsizetype count);
    /// The tiles shown, in order.
    const QList<TileButton*>& tiles() const { return m_tiles; }
    /// "+N" while items are left out; none otherwise.
    QLabel* chip() const { return m_chip; }
    /// Opens the viewer on all items at the first one equal to `item`
    /// (the first item when none is).
    void open(const MediaItem& item);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(int shown);

    AdventureFacesPointer m_model;
    QList<MediaItem> m_items;
    QHBoxLayout* m_row;
    int m_shown = 0;
    QList<TileButton*> m_tiles;
    QLabel* m_chip = nullptr;
};

class PublishStageView : public QWidget {
    Q_OBJECT
public:
    PublishStageView(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent = nullptr);
    const kelvast::Trip& trip() const { return m_trip; }
    /// Shows another adventure, or the same one in its current state.
    void setTrip(kelvast::Trip trip);

    /// The adventure's entries that the stage's last step takes: all but
    /// deliveries where it is posting, every one where it is delivering (a
    /// client mode).
    static QList<AssignmentEntry> postableEntries(const QList<AssignmentEntry>& entries,
                                                  const kelvast::ModeProfile::Words& words);
    /// One week entry per dated entry, in order; opening one asks for the
    /// assignment's page.
    static QList<WeekEntry> weekEntries(SelectionRequestModel* selection, const QList<AssignmentEntry>& entries);

    QLabel* title() const { return m_title; }
    UnsplashTripLine* unsplashLine() const { return m_unsplash; }
    WeekStrip* weekStrip() const { return m_week; }
    /// Hidden while there is no notice.
    QLabel* notice() const { return m_notice; }
    const std::optional<QString>& message() const { return m_message; }
    /// Hidden when the adventure has assignments but none to post.
    StageAssignmentList* list() const { return m_list; }
    /// The clock of the title and the week strip (tests); default the current time.
    void setClock(std::function<QDateTime()> now);

private:
    void refresh();
    void report(const QString& text);

    AdventureFacesPointer m_model;
    kelvast::Trip m_trip;
    std::optional<QString> m_message;
    std::function<QDateTime()> m_now;
    QLabel* m_title = nullptr;
    UnsplashTripLine* m_unsplash = nullptr;
    WeekStrip* m_week = nullptr;
    QLabel* m_notice = nullptr;
    StageAssignmentList* m_list = nullptr;
};

} // namespace quorvel
