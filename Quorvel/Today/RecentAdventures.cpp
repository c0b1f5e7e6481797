/*
 * Lists the first three trips of the arranged library on the today page, each with its cover,
 * period, next stage and trail. RecentAdventures::shown() gathers them into lists that belong
 * together by index, and the constructor makes one row from each index. The widgets work on copies
 * and do not watch the library, so a change needs new ones. A click on a row passes a request to
 * the selection model, and the context menu sends a new kind to the arranging model. takeTrips()
 * can move the held trips out afterwards and leaves each row enough to keep working.
 */
#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/ElidingLabel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/LibraryStore/TripArrangingModel.h"
#include "Quorvel/OrganizeStores/SidebarListsModel.h"
#include "Quorvel/Surfaces/DataTable.h"
#include "Quorvel/Today/TodayView.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/UsageMode.h"
#include "workflow/StageSummary.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace detail_recentadventures {

// Looks the profile up anew at each call, so a caller gets the rules of the mode that is set at
// that moment.
kelvast::ModeProfile profileOf(const WorkingModeModel& mode)
{
    return kelvast::ModeProfile::forMode(mode.usageMode());
}

} // namespace detail_recentadventures

using namespace detail_recentadventures;

// The trip is moved into m_trip before the body runs, so the body must read m_trip and not the
// parameter.
RecentAdventureRow::RecentAdventureRow(const TodayFaces& faces, kelvast::Trip trip, const kelvast::Trail& trail,
                                       const std::optional<QString>& cover, int index, QWidget* parent)
    : QWidget(parent), m_model(faces), m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("RecentAdventureRow"));
    m_cover = todayCover(cover, 80, this);
    // A long name ends with "…" where the row ends.
    QLabel* title = new ElidingLabel(m_trip.title, Font::text(13, Font::Weight::semibold), Palette::ink(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setMinimumWidth(40);
    // With the Ignored policy the layout disregards the width the name would like, so a long one
    // cannot push the other columns away. The minimum of 40 still holds.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The period column is narrow: a longer range ends in "…" and shows
    // whole in its tool tip.
    const QString period = m_trip.periodText().value_or(m_trip.countsText());
    m_period = makeLabel(period, Font::figures(12), Palette::inkMuted(), this);
    m_period->setObjectName(QStringLiteral("period"));
    m_period->setFixedWidth(140);
    // Measured with the label's own font against the column's 140, so the three uses of that width
    // have to change together. When the text is cut, the accessible name keeps the full period.
    const QString shown = QFontMetrics(m_period->font()).elidedText(period, Qt::ElideRight, 140);
    if (shown != period) {
        m_period->setText(shown);
        m_period->setToolTip(period);
        m_period->setAccessibleName(period);
    }
    // The index of the next mark, empty when there is none. The stage column then shows the
    // trail's summit text in place of a mark's title.
    const std::optional<qsizetype> next = trail.next();
    m_stage = makeLabel(next ? trail.marks[*next].title : trail.summit, Font::text(12), Palette::inkFaint(), this);
    m_stage->setObjectName(QStringLiteral("stage"));
    m_stage->setFixedWidth(80);
    m_stage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_trail = new TrailView(trail, TrailView::Size::small, std::nullopt, {}, this);

    // The widths 140 and 80 repeat the fixed widths set on the labels above. Title and trail name
    // no width of their own.
    const QList<std::pair<QWidget*, DataColumn>> cells{
        {m_cover, DataColumn{QStringLiteral("cover"), {}, 30.0, Qt::AlignLeft | Qt::AlignVCenter}},
        {title, DataColumn{QStringLiteral("title"), {}, std::nullopt, Qt::AlignLeft | Qt::AlignVCenter}},
        {m_period, DataColumn{QStringLiteral("period"), {}, 140.0, Qt::AlignLeft | Qt::AlignVCenter}},
        {m_stage, DataColumn{QStringLiteral("stage"), {}, 80.0, Qt::AlignRight | Qt::AlignVCenter}},
        {m_trail, DataColumn{QStringLiteral("trail"), {}, std::nullopt, Qt::AlignRight | Qt::AlignVCenter}},
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The handler may capture `this` because the table row is a child of this widget and is
    // destroyed with it.
    layout->addWidget(new DataTableRow(
        index, [this] { open(); }, cells, this));
    setAccessibleName(m_trip.title);
    setAccessibleDescription(trail.accessibilitySummary());
}

// Moves the full trip out and leaves a small one with folder, title, year and kind, so open()
// still finds its folder. The small trip is filled first, while m_trip is intact. A second call
// returns just the small one.
kelvast::Trip RecentAdventureRow::takeTrip()
{
    kelvast::Trip kept;
    kept.folder = m_trip.folder;
    kept.title = m_trip.title;
    kept.year = m_trip.year;
    kept.kind = m_trip.kind;
    return std::exchange(m_trip, std::move(kept));
}

// Only places a request: the trip is named by its folder, and without a selection model the click
// has no effect.
void RecentAdventureRow::open()
{
    if (SelectionRequestModel* selection = m_model.selection())
        selection->setRequestedSelection(SidebarSelection::trip(m_trip.folder));
}

void RecentAdventureRow::contextMenuEvent(QContextMenuEvent* event)
{
    // The arrangement menu of the adventure: its kind.
    LibraryReadingsModel* library = m_model.library();
    if (!library)
        return;
    // A popup rather than exec(): a card or library change rebuilds the page
    // and deletes this row while the menu is open; the menu, its child, goes
    // with it instead of returning into a row that is no longer there.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("adventureMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* kinds = menu->addMenu(QStringLiteral("Art"));
    // Applied afresh each time the menu opens, so the tick shows the kind the arrangement gives
    // now, not the one the row was built with.
    const kelvast::ArrangedLibrary arranged = library->arrangement().apply(library->trips());
    const kelvast::TripKind current = arranged.kind(m_trip);
    for (const kelvast::TripKind kind :
         {kelvast::TripKind::adventure, kelvast::TripKind::shoot, kelvast::TripKind::collection}) {
        QAction* action = kinds->addAction(kelvast::label(kind));
        action->setCheckable(true);
        action->setChecked(kind == current);
        // The arranging model is asked for when an entry is chosen, not when the menu opens; if
        // there is none by then, nothing happens.
        connect(action, &QAction::triggered, this, [this, kind] {
            if (TripArrangingModel* arranging = m_model.arranging())
                arranging->setKind(kind, m_trip);
        });
    }
    menu->popup(event->globalPos());
    event->accept();
}

// Without a today model both the mode and the trips are left empty. The widget then returns before
// making a layout, header or rows, just as it does for an empty library.
RecentAdventures::RecentAdventures(const TodayFaces& faces, const Shown& shown, QWidget* parent)
    : QWidget(parent), m_mode(faces.today ? faces.workingMode : nullptr),
      m_trips(faces.today ? shown.trips : QList<kelvast::Trip>{})
{
    setObjectName(QStringLiteral("RecentAdventures"));
    setMaximumWidth(960);
    if (m_trips.isEmpty())
        return;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionHeader(shown.title, std::nullopt, nullptr, this));
    auto* rows = new QWidget(this);
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->addWidget(todayHairline(rows));
    // value() returns a default when the index lies past the end, so a shorter list of trails or
    // covers gives an empty trail or no cover instead of an invalid access.
    for (qsizetype i = 0; i < m_trips.size(); ++i)
        list->addWidget(
            new RecentAdventureRow(faces, m_trips[i], shown.trails.value(i), shown.covers.value(i), int(i), rows));
    column->addWidget(rows);
}

kelvast::Trail RecentAdventures::trailOf(const SidebarListsModel& lists, const WorkingModeModel& mode,
                                         const kelvast::Trip& trip)
{
    return lists.stageSummary(trip).trail(lists.singleCopyCount(trip), profileOf(mode));
}

std::optional<QString> RecentAdventures::coverOf(const LibraryReadingsModel& library,
                                                 const kelvast::ArrangedLibrary& arranged, const kelvast::Trip& trip)
{
    // The arranged library's cover inside the library folder, else the placeholder.
    const std::optional<kelvast::LibraryFile> cover = arranged.cover(trip);
    const std::optional<QString> folder = library.folder();
    if (!cover || !folder)
        return std::nullopt;
    // Joins the two as text, without checking that the file exists: the folder "/Bilder" and the
    // path "a/b.jpg" give "/Bilder/a/b.jpg".
    return QDir(*folder).filePath(cover->path.string());
}

// Applies the arrangement once and uses the result for the trips and all covers. Trails and covers
// are appended in the same pass, which keeps index i of the three lists on the same trip. Nothing
// is sorted here: the order is that of the arranged library, and fewer than three trips are simply
// all taken.
RecentAdventures::Shown RecentAdventures::shown(const SidebarListsModel& lists, const WorkingModeModel& mode,
                                                const LibraryReadingsModel& library)
{
    Shown shown;
    const kelvast::ArrangedLibrary arranged = library.arrangement().apply(library.trips());
    shown.title = profileOf(mode).shows(kelvast::ModeProfile::Area::clients) ? QStringLiteral("Zuletzt bearbeitet")
                                                                             : QStringLiteral("Zuletzt unterwegs");
    shown.trips = arranged.all.mid(0, 3);
    for (const kelvast::Trip& trip : std::as_const(shown.trips)) {
        shown.trails.append(trailOf(lists, mode, trip));
        shown.covers.append(coverOf(library, arranged, trip));
    }
    return shown;
}

// Returns the list's own copies followed by those of the rows, so three shown trips give six
// entries; do not read the result as a list of distinct trips. Afterwards the list here is empty
// while the rows stay in place.
QList<kelvast::Trip> RecentAdventures::takeTrips()
{
    QList<kelvast::Trip> taken = std::exchange(m_trips, {});
    for (RecentAdventureRow* row : rows())
        taken.append(row->takeTrip());
    return taken;
}

// Makes the same choice as shown(), so the two must be changed together. Without a mode it falls
// back to "Zuletzt unterwegs".
QString RecentAdventures::title() const
{
    if (m_mode && profileOf(*m_mode).shows(kelvast::ModeProfile::Area::clients))
        return QStringLiteral("Zuletzt bearbeitet");
    return QStringLiteral("Zuletzt unterwegs");
}

// The rows sit one level down, inside a plain container widget; findChildren() searches through
// all levels and so still finds them.
QList<RecentAdventureRow*> RecentAdventures::rows() const
{
    return findChildren<RecentAdventureRow*>();
}

} // namespace quorvel
