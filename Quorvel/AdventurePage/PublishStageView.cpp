/*
 * Builds the page that says what to post next for one adventure, and the thumbnail row used in its
 * lists. The view creates its widgets once and then feeds them through refresh(), which runs at
 * the end of the constructor, after a new trip or clock, and when the assignment or usage mode
 * models report a change. Each run reads the trip's assignments anew, filters them by mode and
 * derives title, week strip and list from that one set, so the three agree. The thumbnail row
 * works the other way round: its items stay fixed, and a change of width rebuilds its tiles.
 */
#include "Quorvel/AdventurePage/PublishStageView.h"

#include "Quorvel/AdventurePage/StageAssignmentList.h"
#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Components/WeekStrip.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TileButtonStyle.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "Quorvel/UnsplashViews/UnsplashLines.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "core/GermanFormat.h"
#include "tasks/MyWork.h"
#include "workflow/PostTime.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace quorvel {

namespace detail_PublishStageView {

// Shared by the tile button, the picture's mask and the chip, so that their corners match.
constexpr double tileRadius = 4;

QLabel* stageTitle(QWidget* parent)
{
    QLabel* title = makeLabel({}, kerned(Font::text(20, Font::Weight::semibold), -0.3), Palette::ink(), parent);
    title->setObjectName(QStringLiteral("stageTitle"));
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    return title;
}

} // namespace detail_PublishStageView

// ---- the strip ------------------------------------------------------------------------

PostStrip::PostStrip(const AdventureFaces& faces, QList<MediaItem> items, QWidget* parent)
    : QWidget(parent), m_model(faces), m_items(std::move(items)), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("postStrip"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(spacing);
    // The width decides the variant, so the tiles never hold the strip open.
    m_row->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This width is just the one a new widget starts with; resizeEvent() builds again when the
    // real width asks for another variant.
    build(variantFor(width(), m_items.size()));
}

// Tiles with gaps between them, plus a gap and the chip when items are left over. Ten items at six
// shown: 6 * 56 + 5 * 4 = 356, plus 4 + 42 for the chip gives 402. Three items at six shown need 3
// * 56 + 2 * 4 = 176 and no chip.
int PostStrip::idealWidth(int shown, qsizetype count)
{
    const int tiles = int(std::min<qsizetype>(shown, count));
    int width = tiles * tileWidth + std::max(tiles - 1, 0) * spacing;
    if (count > shown)
        width += (tiles > 0 ? spacing : 0) + chipSide;
    return width;
}

// Relies on the variants running from largest to smallest, since the first fit wins. Ten items in
// a width of 300: six tiles need 402, three need 222, so the answer is 3.
int PostStrip::variantFor(int width, qsizetype count)
{
    for (int shown : variants)
        if (idealWidth(shown, count) <= width)
            return shown;
    // Nothing fits, so the smallest variant is taken even though it overflows the width.
    return variants[std::size(variants) - 1];
}

QSize PostStrip::sizeHint() const
{
    // The strip asks only for its smallest variant; the width it gets
    // beyond that decides how many tiles it shows.
    if (m_items.isEmpty())
        return {0, 0};
    // For ten items this is 56 + 4 + 42 = 102 wide. It must not depend on m_shown, or the size
    // asked for would change with the size received.
    return {idealWidth(variants[std::size(variants) - 1], m_items.size()), tileHeight};
}

void PostStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int shown = variantFor(width(), m_items.size());
    // Most width changes keep the variant; rebuilding just on a switch spares the thumbnails from
    // being created again at each step of a resize.
    if (shown != m_shown)
        build(shown);
}

void PostStrip::build(int shown)
{
    m_shown = shown;
    emptyLayout(m_row, HeldWidgets::deleted);
    // Both members point at widgets of the previous build, so they are reset together with the
    // layout and before the early return for an empty strip.
    m_tiles.clear();
    m_chip = nullptr;
    if (m_items.isEmpty())
        return;
    // The leading stretch takes the spare width and pushes tiles and chip to the trailing edge.
    m_row->addStretch(1);
    const qsizetype count = std::min<qsizetype>(shown, m_items.size());
    for (qsizetype index = 0; index < count; ++index) {
        const MediaItem item = m_items[index];
        auto* tile = new TileButton(detail_PublishStageView::tileRadius, this);
        tile->setObjectName(QStringLiteral("postStripTile"));
        tile->setShowsFocusRing(false);
        tile->setFixedSize(tileWidth, tileHeight);
        tile->setToolTip(item.name());
        tile->setAccessibleName(item.name());
        tile->setAccessibleDescription(QStringLiteral("Öffnet die Großansicht"));
        tile->contentLayout()->setContentsMargins(0, 0, 0, 0);
        auto* picture = new Thumbnail(item.url(), thumbnailSide, thumbnailLoader(), tile);
        picture->setFixedSize(tileWidth, tileHeight);
        // The picture covers the whole button; without this it would take the clicks meant for the
        // tile. The badge below needs the same.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(0, 0, tileWidth, tileHeight), detail_PublishStageView::tileRadius,
                               detail_PublishStageView::tileRadius);
        // A widget mask also cuts child widgets, so the badge placed on the picture is clipped to
        // the same rounded corners.
        picture->setMask(QRegion(corners.toFillPolygon().toPolygon()));
        tile->contentLayout()->addWidget(picture);
        if (item.isVideo()) {
            auto* badge = new PlayBadge(PlayBadge::Size::small, picture);
            badge->setObjectName(QStringLiteral("postStripPlay"));
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            const QSize side = badge->sizeHint();
            badge->setGeometry(3, tileHeight - 3 - side.height(), side.width(), side.height());
        }
        // The item is captured by value, because the loop's copy is gone by the time of the click.
        connect(tile, &TileButton::clicked, this, [this, item] { open(item); });
        m_row->addWidget(tile, 0, Qt::AlignVCenter);
        m_tiles << tile;
    }
    if (m_items.size() > count) {
        m_chip = makeLabel(QLatin1Char('+') + kelvast::GermanFormat::number(m_items.size() - count),
                           Font::text(12, Font::Weight::semibold), Palette::inkMuted(), this);
        m_chip->setObjectName(QStringLiteral("postStripMore"));
        m_chip->setAlignment(Qt::AlignCenter);
        m_chip->setFixedSize(chipSide, chipSide);
        m_chip->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; color: %3;")
                                  .arg(Palette::css(Palette::well()))
                                  .arg(int(detail_PublishStageView::tileRadius))
                                  .arg(Palette::css(Palette::inkMuted())));
        m_row->addWidget(m_chip, 0, Qt::AlignVCenter);
    }
}

// Needs a window model that is still alive and at least one item; otherwise the click has no
// effect. With equal items in the strip, the viewer starts at the first of them, whichever tile
// was clicked.
void PostStrip::open(const MediaItem& item)
{
    AdventureWindowModel* window = m_model.window();
    if (!window || m_items.isEmpty())
        return;
    const qsizetype found = m_items.indexOf(item);
    window->setViewer(ViewerState{m_items, found >= 0 ? found : 0});
}

// ---- the page -------------------------------------------------------------------------

PublishStageView::PublishStageView(const AdventureFaces& faces, kelvast::Trip trip, QWidget* parent)
    : QWidget(parent), m_model(faces), m_trip(std::move(trip))
{
    AdventureModel* model = faces.adventure;
    using namespace detail_PublishStageView;
    setObjectName(QStringLiteral("publishStageView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_title = stageTitle(this);
    column->addWidget(m_title);
    m_unsplash = new UnsplashTripLine(model ? faces.unsplash : nullptr, m_trip, this);
    column->addWidget(m_unsplash, 0, Qt::AlignLeft);
    m_week = new WeekStrip({}, this);
    column->addWidget(m_week);
    m_notice = makeLabel({}, Font::text(13), Palette::inkMuted(), this);
    m_notice->setObjectName(QStringLiteral("stageNotice"));
    m_notice->setWordWrap(true);
    m_notice->hide();
    column->addWidget(m_notice);
    // The callback holds a guarded pointer, so a report that arrives after the page was destroyed
    // is dropped.
    m_list = new StageAssignmentList(
        faces, m_trip, {},
        [self = QPointer<PublishStageView>(this)](const QString& text) {
            if (self)
                self->report(text);
        },
        this);
    column->addWidget(m_list);
    if (model) {
        if (AssignmentReadingsModel* assignments = faces.assignments)
            assignments->connectEntryChanges(this, [this] { refresh(); });
        if (WorkingModeModel* mode = faces.workingMode)
            mode->connectUsageModeChanges(this, [this] { refresh(); });
    }
    // Comes last because refresh() writes to the title, the week strip and the list without
    // checking them for null.
    refresh();
}

void PublishStageView::setTrip(kelvast::Trip trip)
{
    // The folder identifies the adventure. A notice belongs to the adventure it was raised for, so
    // it goes when the folder changes and stays when the same trip is merely handed over again.
    if (trip.folder != m_trip.folder) {
        m_message.reset();
        m_notice->hide();
    }
    m_trip = std::move(trip);
    m_unsplash->setTrip(m_trip);
    refresh();
}

void PublishStageView::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    m_week->setClock(m_now);
    refresh();
}

QList<AssignmentEntry> PublishStageView::postableEntries(const QList<AssignmentEntry>& entries,
                                                         const kelvast::ModeProfile::Words& words)
{
    // In a client mode the handover is the last step, so deliveries belong in the list and nothing
    // is filtered out.
    if (words.client)
        return entries;
    QList<AssignmentEntry> postable;
    for (const AssignmentEntry& entry : entries)
        if (entry.assignment.format != kelvast::tasks::AssignmentFormat::delivery)
            postable << entry;
    return postable;
}

QList<WeekEntry> PublishStageView::weekEntries(SelectionRequestModel* selection, const QList<AssignmentEntry>& entries)
{
    using Status = kelvast::tasks::AssignmentStatus;
    QList<WeekEntry> week;
    for (const AssignmentEntry& entry : entries) {
        const kelvast::tasks::Assignment& assignment = entry.assignment;
        if (!assignment.postAt)
            continue;
        WeekEntry made;
        made.id = assignment.id.toString(QUuid::WithoutBraces).toUpper();
        made.title = assignment.title;
        made.date = *assignment.postAt;
        // Posted entries count as done, those ready to post as open, and every other status as a
        // draft, even when a date is set.
        made.style = assignment.status == Status::posted ? WeekEntry::Style::done
            : assignment.status == Status::readyToPost   ? WeekEntry::Style::open
                                                         : WeekEntry::Style::draft;
        made.help = QStringLiteral("Auftrag „") + assignment.title + QStringLiteral("“");
        // The strip may keep this callback longer than the selection model lives, hence the
        // guarded pointer and the id copied by value.
        made.open = [selection = SelectionRequestPointer(selection), id = assignment.id] {
            if (selection)
                selection->setRequestedSelection(SidebarSelection::assignment(id));
        };
        week << made;
    }
    return week;
}

void PublishStageView::refresh()
{
    // Without a working mode model the page uses the wording of the solo mode.
    const kelvast::ModeProfile::Words words =
        kelvast::ModeProfile::forMode(m_model.workingMode() ? m_model.workingMode()->usageMode()
                                                            : kelvast::UsageMode::solo)
            .words;
    const QList<AssignmentEntry> entries =
        m_model ? postableEntries(m_model->tripAssignments(m_trip.folder), words) : QList<AssignmentEntry>();
    QList<kelvast::tasks::Assignment> assignments;
    for (const AssignmentEntry& entry : entries)
        assignments << entry.assignment;
    // The choice is made on bare assignments, then mapped back to the entries, which the list
    // needs.
    const QList<AssignmentEntry> publish =
        orderedEntries(kelvast::tasks::StageAssignments::publish(assignments, words), entries);
    const QTimeZone home = WorkflowStore::homeTimeZone();
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTimeUtc();
    m_title->setText(kelvast::tasks::StageAssignments::publishTitle(
        assignments, now, [home](const QDateTime& date) { return kelvast::postTimeText(date, home); }, words));
    m_week->setEntries(weekEntries(m_model.selection(), entries));
    m_list->setEntries(m_trip, publish);
    // The test uses the filtered entries. None at all: the list shows. Three entries with none to
    // publish: it hides. A trip holding just deliveries counts as empty while posting, so there
    // the list shows too.
    m_list->setVisible(entries.isEmpty() || !publish.isEmpty());
}

// The notice stays until another report replaces it or setTrip() brings a different folder;
// refresh() leaves it alone.
void PublishStageView::report(const QString& text)
{
    m_message = text;
    m_notice->setText(text);
    m_notice->show();
}

} // namespace quorvel
