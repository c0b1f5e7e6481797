#pragma once

// What a page lets the user do with the recordings of its grid beyond
// rating, the day groups of the grid and their order, and the scroll that
// brings a recording into view. The collection, folder, project and
// adventure pages, the grid and the floating selection bar share these.

#include "Quorvel/Services/InterfaceTypes.h"
#include "core/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QAbstractItemView;
class QModelIndex;

namespace quorvel {

class AppModel;

/// A page's actions for the recordings of its grid. An empty action is an
/// absent one: the grid and the selection bar then offer nothing for it.
struct MediaGridActions {
    /// Makes the recording the cover of what the page shows.
    std::function<void(const MediaItem&)> setCover;
    /// Removes the recordings, as references, from the collection or project
    /// the page shows.
    std::function<void(const QList<MediaItem>&)> removeFromFolder;
    /// The page's own text for the remove action.
    QString removeTitle;

    /// The selection summary the grid publishes: the two flags tell whether
    /// the actions are present (whatever `removeTitle` says).
    SelectionInfo selectionInfo(QList<MediaItem> selected, QList<MediaItem> all) const;
};

/// The day-grouped media grid. Its view comes with the grid itself; what is
/// here are the groups and their order, the publishing of the selection and
/// the scroll into view, which the view calls.
class MediaGrid {
public:
    /// One day group of the grid.
    struct Day {
        /// The start of the calendar day of the recordings' capture dates;
        /// the most distant past for the recordings without a date.
        QDateTime id;
        /// The day's recordings, in day order.
        QList<MediaItem> items;

        bool operator==(const Day&) const = default;
    };

    /// Groups `items` into days by the start of the day of their capture
    /// date in `calendar` (its time zone decides where a day begins); all
    /// undated items form one day of the most distant past. Days ascend, and
    /// within a day items ascend by date with undated ones first; both sorts
    /// are stable, so equal dates keep the order given. `newestFirst`
    /// reverses both orders after sorting.
    static QList<Day> days(const QList<MediaItem>& items, const kelvast::Calendar& calendar,
                           bool newestFirst = false);

    /// Publishes the grid's selection to the model: with a selection in
    /// `AppModel::gridSelection`, the summary over `shown` (the grid's items
    /// in display order) and the page's two actions; without one, no summary.
    static void publishSelection(AppModel& model, const MediaGridActions& actions, const QList<MediaItem>& shown);

    /// Brings the tile at `index` into view with the least scrolling that
    /// shows it whole, animated with the quick spring (the reduced motion
    /// curve under reduce motion), then forgets the request. Nothing scrolls
    /// when the tile is already visible or the index is not the view's.
    static void bringIntoView(QAbstractItemView& view, const QModelIndex& index, std::optional<QString>& request);
};

} // namespace quorvel
