#include "Quorvel/MediaGrid/MediaGrid.h"

#include "Quorvel/Design/Motion.h"
#include "Quorvel/WindowState/GridWindowModel.h"
#include "core/DistantDates.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace quorvel {

SelectionInfo MediaGridActions::selectionInfo(QList<MediaItem> selected, QList<MediaItem> all) const
{
    SelectionInfo info;
    info.selected = std::move(selected);
    info.all = std::move(all);
    info.canSetCover = bool(setCover);
    info.canRemoveFromFolder = bool(removeFromFolder);
    info.removeTitle = removeTitle;
    return info;
}

namespace detail_mediagridactions {

/// A dated item by the instant of its capture date and its place in the
/// page's list.
struct DatedItem {
    qint64 msecs;
    qsizetype index;
};

} // namespace detail_mediagridactions

QList<MediaGrid::Day> MediaGrid::days(const QList<MediaItem>& items, const kelvast::Calendar& calendar,
                                      bool newestFirst)
{
    using detail_mediagridactions::DatedItem;
    // Sorting by the instant orders the days as well: the start of the day
    // never falls as the instant rises, so each day is one run of the sorted
    // items, and only the first item of a run asks the calendar.
    QList<MediaItem> undated;
    std::vector<DatedItem> dated;
    dated.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::optional<QDateTime> date = items[i].date();
        if (date && date->isValid())
            dated.push_back({date->toMSecsSinceEpoch(), i});
        else
            undated.append(items[i]);
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const DatedItem& a, const DatedItem& b) { return a.msecs < b.msecs; });

    QList<Day> days;
    if (!undated.isEmpty())
        days.append({kelvast::distantPast(), std::move(undated)});
    qint64 dayEnd = 0;
    bool dayOpen = false;
    for (auto item = dated.cbegin(); item != dated.cend(); ++item) {
        if (!dayOpen || item->msecs >= dayEnd) {
            const QDateTime date = *items[item->index].date();
            Day day;
            if (const std::optional<kelvast::DateInterval> interval = calendar.dayInterval(date)) {
                day.id = interval->start;
                dayEnd = interval->end.toMSecsSinceEpoch();
            } else {
                // A date the calendar cannot place keeps a day of its own
                // instant.
                day.id = date.toUTC();
                dayEnd = item->msecs + 1;
            }
            days.append(std::move(day));
            dayOpen = true;
        }
        days.last().items.append(items[item->index]);
    }

    if (newestFirst) {
        std::reverse(days.begin(), days.end());
        for (Day& day : days)
            std::reverse(day.items.begin(), day.items.end());
    }
    return days;
}

void MediaGrid::publishSelection(GridWindowModel& window, const MediaGridActions& actions,
                                 const QList<MediaItem>& shown)
{
    // The page's actions go to the model on every publish, with a selection
    // or without, so the model always holds those of the grid shown last.
    window.setSelectionActions(actions.setCover, actions.removeFromFolder);
    const QSet<QString>& selection = window.gridSelection();
    if (selection.isEmpty()) {
        window.setSelectionInfo(std::nullopt);
        return;
    }
    QList<MediaItem> selected;
    for (const MediaItem& item : shown)
        if (selection.contains(item.id()))
            selected.append(item);
    window.setSelectionInfo(actions.selectionInfo(std::move(selected), shown));
}

void MediaGrid::bringIntoView(QAbstractItemView& view, const QModelIndex& index, std::optional<QString>& request)
{
    request.reset();
    if (!index.isValid() || index.model() != view.model())
        return;
    // Where the view's own least scroll would take each bar, reached by the
    // animation instead of at once.
    QScrollBar* bars[] = {view.horizontalScrollBar(), view.verticalScrollBar()};
    int before[2] = {bars[0]->value(), bars[1]->value()};
    {
        const QSignalBlocker blockHorizontal(bars[0]);
        const QSignalBlocker blockVertical(bars[1]);
        view.scrollTo(index, QAbstractItemView::EnsureVisible);
    }
    int after[2] = {bars[0]->value(), bars[1]->value()};
    for (int bar = 0; bar < 2; ++bar) {
        if (after[bar] == before[bar])
            continue;
        {
            const QSignalBlocker block(bars[bar]);
            bars[bar]->setValue(before[bar]);
        }
        motionAnimation(bars[bar], "value", after[bar], Motion::quick);
    }
}

} // namespace quorvel
