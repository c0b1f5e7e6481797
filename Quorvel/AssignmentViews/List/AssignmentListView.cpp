/*
 * Shows a board of assignments as a table with section headings, and keeps widgets just for the
 * part near the screen. `refill` turns board and grouping into sections and then into `m_lines`,
 * which hold position and height but no widget yet. `realize` makes the widgets for lines close to
 * the visible part and drops those far away; showing, resizing, scrolling and painting lead to it.
 * A row is assembled by `cellsFor` before its base class is constructed, and passes opening,
 * archiving and deleting on to the models. Data changes go back through `refill`, which replaces
 * the lines instead of updating rows.
 */
#include "Quorvel/AssignmentViews/List/AssignmentListView.h"

#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/AssignmentViews/List/DraftInboxView.h"
#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

#include "core/GermanFormat.h"
#include "core/UsageMode.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentBoard;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentGrouping;
using kelvast::tasks::AssignmentStatus;

namespace detail_assignmentlistview {

QString listJoinDot(const QStringList& parts)
{
    return parts.join(QStringLiteral(" · "));
}

// The scope is looked up by id, since the assignment does not carry it. Without a service or an
// entry the personal scope is taken, which leaves out avatar and team name.
AssignmentScope listScopeOf(const ContentPlanFaces& faces, const QUuid& id)
{
    const std::optional<AssignmentEntry> held = faces.assignments ? faces.assignments->entry(id) : std::nullopt;
    return held ? held->scope : AssignmentScope::solo();
}

/// The preview of a row: the cover at 96, clipped to corners of 4, or the
/// format's symbol on the well.
class ListPreview : public Thumbnail {
public:
    static constexpr int width = 30;
    static constexpr int height = 20;
    static constexpr double side = 96;

    // The base class is initialized before the members, so `value_or` still reads `cover` before
    // it is moved into `m_cover`. An assignment without a cover passes an empty address, and
    // `paintEvent` then draws the symbol.
    ListPreview(std::optional<QString> cover, AssignmentFormat format, QWidget* parent)
        : Thumbnail(cover.value_or(QString()), side, thumbnailLoader(), parent), m_cover(std::move(cover)),
          m_format(format)
    {
        setFixedSize(width, height);
        // The row speaks for its parts as one button, so the picture must not turn up as an
        // element of its own.
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before either branch, so picture and placeholder get the same rounded corners.
        painter.setClipPath(roundedShape(QRectF(rect()), 4));
        if (m_cover) {
            Thumbnail::paint(painter, QRectF(rect()), image(), isMissing(), *m_cover, side);
            return;
        }
        painter.fillRect(rect(), Palette::well());
        Symbols::paintAt(painter, QRectF(rect()).center(), 10, DraftPictures::placeholderSymbol(m_format),
                         Palette::inkFaint());
    }

private:
    std::optional<QString> m_cover;
    AssignmentFormat m_format;
};

/// The row as one button for a screen reader: the title, the summary as
/// value, the hint, and the press action that opens the assignment.
class ListRowAccessible : public QAccessibleWidget {
public:
    explicit ListRowAccessible(AssignmentListRow* row) : QAccessibleWidget(row, QAccessible::Button) {}
    // The cast holds because the constructor accepts nothing but an `AssignmentListRow`.
    AssignmentListRow* row() const { return static_cast<AssignmentListRow*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return row()->assignment().title;
        case QAccessible::Value:
            return row()->summary();
        case QAccessible::Description:
        case QAccessible::Help:
            return QStringLiteral("Öffnet den Auftrag");
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Pressing goes through `activate`; other action names are ignored, as `actionNames` lists
    // this one alone.
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            row()->activate();
    }
};

// Qt asks the installed factories for any kind of object, so everything that is not one of these
// rows gets null and is left to the others.
QAccessibleInterface* listRowFactory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<AssignmentListRow*>(object))
        return new ListRowAccessible(row);
    return nullptr;
}

void installListRowAccessibility()
{
    // The static is initialized on the first call only, so the factory is installed once however
    // many rows are made.
    static const bool installed = [] {
        QAccessible::installFactory(listRowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// Fills the place of a column that has nothing to show, so the cells after it stay under their
// headings. Clicks pass through it to the row.
QWidget* listEmptyCell(QWidget* parent)
{
    auto* cell = new QWidget(parent);
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    return cell;
}

/// A cell holding one widget at the column's alignment.
QWidget* listAlignedCell(QWidget* content, Qt::Alignment alignment, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content->setParent(cell);
    layout->addWidget(content, 0, alignment | Qt::AlignVCenter);
    return cell;
}

} // namespace detail_assignmentlistview

using namespace detail_assignmentlistview;

// ---------------------------------------------------------------------------
// AssignmentStatusMenu

AssignmentStatusMenu::AssignmentStatusMenu(const ContentPlanFaces& faces, const Assignment& assignment, QWidget* parent)
    : QToolButton(parent)
{
    ContentPlanModel* model = faces.plan;
    setObjectName(QStringLiteral("statusMenu"));
    // Without a plan the profile of the solo mode is used, so the label can still be worked out.
    const kelvast::ModeProfile profile =
        kelvast::profile(model ? faces.workingMode->usageMode() : kelvast::UsageMode::solo);
    m_text = kelvast::tasks::label(assignment.status, assignment.format, profile);
    // Ideas and posted assignments are painted in the neutral style, the statuses between them in
    // the status style.
    m_neutral = assignment.status == AssignmentStatus::idea || assignment.status == AssignmentStatus::posted;
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Stand ändern"));
    setAccessibleName(m_text);
    setAccessibleDescription(QStringLiteral("Stand ändern"));
    // Needs `m_text`, which `sizeHint` measures, so it has to come after the label is set.
    setFixedSize(sizeHint());
    auto* menu = new QMenu(this);
    // Filled when it opens, so it offers the statuses as they are then.
    connect(menu, &QMenu::aboutToShow, this, [faces, assignment, menu] {
        // Clearing first keeps the entries from piling up each time the menu opens. The lambda
        // holds its own copies of the faces and the assignment.
        menu->clear();
        if (faces.plan && faces.assignments)
            StatusRows::fill(*menu, faces, *faces.assignments, assignment);
    });
    setMenu(menu);
}

QSize AssignmentStatusMenu::sizeHint() const
{
    return QSize(int(std::ceil(StatusPill::plainWidth(m_text))), 20);
}

void AssignmentStatusMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    StatusPill::paintPlain(painter, QRectF(rect()), m_text,
                           m_neutral ? StatusPill::Style::neutral : StatusPill::Style::status);
}

// ---------------------------------------------------------------------------
// AssignmentListRow

struct AssignmentListRow::Cells {
    QList<std::pair<QWidget*, DataColumn>> cells;
    AssignmentStatusMenu* status = nullptr;
    MemberAvatar* avatar = nullptr;
    // True as soon as the "Wer" column exists, even if its cell is empty. `avatar` is set only for
    // an assignment in a team scope.
    bool personCell = false;
    bool cover = false;
    QString summary;
};

// Builds the cells without a parent, because the row that will take them does not exist yet. It
// also notes the widgets and facts the row keeps for itself. The columns are told apart by their
// ids, so a new column in `columnsFor` needs a branch here, or it falls into the last one and gets
// a status menu.
AssignmentListRow::Cells AssignmentListRow::cellsFor(const ContentPlanFaces& faces, const Assignment& assignment,
                                                     const QList<DataColumn>& columns)
{
    Cells made;
    ContentPlanModel* model = faces.plan;
    const AssignmentScope scope = model ? listScopeOf(faces, assignment.id) : AssignmentScope::solo();
    made.summary = model ? AssignmentListView::summaryFor(assignment, faces) : assignment.formatSummary();
    for (const DataColumn& column : columns) {
        QWidget* cell = nullptr;
        if (column.id == QStringLiteral("Auftrag")) {
            cell = new QWidget;
            auto* line = new QHBoxLayout(cell);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            // A missing plan and a missing cover look the same from here on: both show the
            // placeholder.
            const std::optional<QString> cover = model ? faces.display->coverURL(assignment) : std::nullopt;
            made.cover = cover.has_value();
            line->addWidget(new ListPreview(cover, assignment.format, cell), 0, Qt::AlignVCenter);
            if (assignment.platform)
                line->addWidget(new SmallPlatformMark(*assignment.platform, cell), 0, Qt::AlignVCenter);
            auto* title =
                new ClampedText(assignment.title, Font::text(13, Font::Weight::medium), Palette::ink(), 1, cell);
            title->setObjectName(QStringLiteral("title"));
            line->addWidget(title, 0, Qt::AlignVCenter);
            auto* summary = new ClampedText(made.summary, Font::text(12), Palette::inkFaint(), 1, cell);
            summary->setObjectName(QStringLiteral("summary"));
            // The title keeps its room; the summary gives way first.
            summary->setSizePolicy(QSizePolicy::Ignored, summary->sizePolicy().verticalPolicy());
            line->addWidget(summary, 1, Qt::AlignVCenter);
            if (StatusPill* pill = makeProgressPill(assignment, cell))
                line->addWidget(pill, 0, Qt::AlignVCenter);
            // Applies to the children too, so a click on the picture, title or summary reaches the
            // row. The status cell does not get this, as its button has to receive clicks.
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (column.id == QStringLiteral("Termin")) {
            // The label is given the time at which the cell is built.
            cell = new DueLabel(assignment, QDateTime::currentDateTimeUtc());
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else if (column.id == QStringLiteral("Wer")) {
            made.personCell = true;
            // An assignment outside a team has nobody to show, but the column may be there because
            // of others on the same board.
            if (scope.isTeam() && model) {
                made.avatar = new MemberAvatar(faces.assignments->member(assignment.assignee, scope), 20);
                cell = listAlignedCell(made.avatar, Qt::AlignHCenter, nullptr);
                cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            } else {
                cell = listEmptyCell(nullptr);
            }
        } else {
            made.status = new AssignmentStatusMenu(faces, assignment);
            cell = listAlignedCell(made.status, Qt::AlignRight, nullptr);
        }
        made.cells.append({cell, column});
    }
    return made;
}

// Goes through a second constructor because the base class needs the finished cells, while the
// members need the other results of the same `cellsFor` call.
AssignmentListRow::AssignmentListRow(const ContentPlanFaces& faces, const Assignment& assignment,
                                     const QList<DataColumn>& columns, int index, QWidget* parent)
    : AssignmentListRow(faces, assignment, cellsFor(faces, assignment, columns), index, parent)
{}

AssignmentListRow::AssignmentListRow(const ContentPlanFaces& faces, const Assignment& assignment, Cells cells,
                                     int index, QWidget* parent)
    : DataTableRow(
        index,
        [model = faces.plan, selections = faces.selectionRequests, id = assignment.id] {
            // Requests a selection instead of opening anything directly. The lambda takes copies
            // and not `this`, since it is handed to the base class before the row itself is
            // constructed.
            if (model)
                selections->setRequestedSelection(SidebarSelection::assignment(id));
        },
        cells.cells, parent),
      m_faces(faces), m_assignment(assignment), m_summary(cells.summary), m_status(cells.status),
      m_avatar(cells.avatar), m_personCell(cells.personCell), m_cover(cells.cover)
{
    // Has to come before the query below, which would otherwise make and keep an interface that
    // knows nothing of this row type.
    installListRowAccessibility();
    setObjectName(QStringLiteral("assignmentRow"));
    setFixedHeight(rowHeight);
    // Qt keeps the interface it made while the row was only a plain row.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
    // Qt keeps one interface per object. Removing the plain one makes the next query run the
    // factory again, which by now recognizes the row.
    if (made && !dynamic_cast<ListRowAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// Fills a menu owned by the caller. The connections use the menu as their context, so they end
// with it.
void AssignmentListRow::fillContextMenu(QMenu& menu)
{
    // The entries work with the model's faces alone, so they may outlive the
    // row.
    ContentPlanModel* on = m_faces.plan;
    SelectionRequestModel* selections = m_faces.selectionRequests;
    AssignmentChangesModel* changes = m_faces.assignmentChanges;
    const QUuid id = m_assignment.id;
    QAction* open = menu.addAction(QStringLiteral("Öffnen"));
    connect(open, &QAction::triggered, &menu, [on, selections, id] {
        if (on)
            selections->setRequestedSelection(SidebarSelection::assignment(id));
    });
    menu.addSeparator();
    QAction* archive = menu.addAction(QStringLiteral("Archivieren"));
    connect(archive, &QAction::triggered, &menu, [on, changes, id] {
        if (on)
            changes->archive(id);
    });
    QAction* trash = menu.addAction(QStringLiteral("Löschen"));
    trash->setObjectName(QStringLiteral("destructive"));
    connect(trash, &QAction::triggered, &menu, [on, changes, id] {
        if (on)
            changes->trash(id);
    });
}

void AssignmentListRow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu lives on the stack, which works because `exec` does not return until it has closed.
    QMenu menu(this);
    fillContextMenu(menu);
    menu.exec(event->globalPos());
}

// ---------------------------------------------------------------------------
// AssignmentListHeading

AssignmentListHeading::AssignmentListHeading(const QString& title, qsizetype count,
                                             std::optional<AssignmentStatus> symbol, QWidget* parent)
    : QWidget(parent), m_title(title), m_count(kelvast::GermanFormat::number(count)), m_symbol(symbol)
{
    // The heading paints its texts and has no labels as children, so a screen reader depends on
    // the elements it reports through `accessibleElements`.
    installPaintedAccessibility();
    setObjectName(QStringLiteral("sectionHeading"));
    setFixedHeight(headingHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    adoptPaintedAccessibility(this);
}

// Title and count are two elements over the same area, the full heading. Only the title has the
// heading role, so the number is read separately.
QList<PaintedElement> AssignmentListHeading::accessibleElements() const
{
    PaintedElement title;
    title.name = m_title;
    title.role = QAccessible::Heading;
    title.rect = QRectF(rect());
    PaintedElement count;
    count.name = m_count;
    count.rect = QRectF(rect());
    return {title, count};
}

void AssignmentListHeading::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Palette::withOpacity(Palette::well(), 0.6));
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
    double x = 8;
    // The last pixel row belongs to the hairline, so contents are centred in the height above it.
    const double middle = (height() - 1) / 2.0;
    if (m_symbol) {
        const QColor colour = *m_symbol == AssignmentStatus::posted ? Palette::inkFaint() : Palette::ok();
        Symbols::paintAt(painter, QPointF(x + 7, middle), 10, assignmentStatusSymbol(*m_symbol), colour);
        // The symbol has a slot of 14 and a gap of 6, so the title starts at 28 with a symbol and
        // at 8 without one.
        x += 14 + 6;
    }
    const QFont titleFont = Font::text(12, Font::Weight::semibold);
    const QFontMetricsF titleMetrics(titleFont);
    // The title may take everything up to the right margin of 8 and is shortened beyond that. At a
    // width of 300 with a symbol the room is 300 - 8 - 28 = 264. A title 100 wide puts the count
    // at 28 + 100 + 6 = 134, with 158 left for it. The lower limit of 0 keeps a narrow heading
    // from giving a negative width.
    const double room = std::max(0.0, width() - 8 - x);
    const QString shownTitle = titleMetrics.elidedText(m_title, Qt::ElideRight, room);
    painter.setFont(titleFont);
    painter.setPen(Palette::ink());
    const double titleWidth = titleMetrics.horizontalAdvance(shownTitle);
    painter.drawText(QRectF(x, 0, titleWidth + 1, height() - 1), Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
    x += titleWidth + 6;
    painter.setFont(Font::figures(12));
    painter.setPen(Palette::inkFaint());
    painter.drawText(QRectF(x, 0, std::max(0.0, width() - 8 - x), height() - 1), Qt::AlignLeft | Qt::AlignVCenter,
                     m_count);
}

// ---------------------------------------------------------------------------
// AssignmentListView

AssignmentListView::AssignmentListView(const ContentPlanFaces& faces, AssignmentBoard board,
                                       AssignmentGrouping grouping, QWidget* parent)
    : QWidget(parent), m_model(faces), m_board(std::move(board)), m_grouping(grouping)
{
    setObjectName(QStringLiteral("AssignmentListView"));
    setMaximumWidth(maximumWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // These changes can alter texts, covers and columns while the board itself stays equal, so the
    // comparison in `setBoard` would not notice them.
    if (m_model) {
        // Status words, covers, adventure titles, scopes and people.
        m_model.workingMode()->connectUsageModeChanges(this, [this] { refill(); });
        m_model.library()->connectFolderChanges(this, [this] { refill(); });
        m_model.library()->connectTripsChanges(this, [this] { refill(); });
        m_model.assignments()->connectEntryChanges(this, [this] { refill(); });
    }
    refill();
}

// An equal board keeps the rows already made, and with them the keyboard focus.
void AssignmentListView::setBoard(const AssignmentBoard& board)
{
    if (board == m_board)
        return;
    m_board = board;
    refill();
}

void AssignmentListView::setGrouping(AssignmentGrouping grouping)
{
    if (grouping == m_grouping)
        return;
    m_grouping = grouping;
    refill();
}

// Decides the columns for the whole board. One shared assignment is enough for the "Wer" column,
// and one without an entry counts as shared. Two personal assignments and one from a team give
// four columns; three personal ones, or an empty board, give three.
QList<DataColumn> AssignmentListView::columnsFor(const AssignmentBoard& board, const ContentPlanFaces& faces)
{
    const bool shared = std::any_of(board.assignments().begin(), board.assignments().end(), [&](const Assignment& a) {
        const std::optional<AssignmentEntry> held = faces.assignments ? faces.assignments->entry(a.id) : std::nullopt;
        return !held || held->scope.isTeam();
    });
    QList<DataColumn> columns{
        {QStringLiteral("Auftrag"), QStringLiteral("Auftrag"), std::nullopt, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Termin"), QStringLiteral("Termin"), 96, Qt::AlignLeft | Qt::AlignVCenter}};
    if (shared)
        columns.append({QStringLiteral("Wer"), QStringLiteral("Wer"), 24, Qt::AlignHCenter | Qt::AlignVCenter});
    columns.append({QStringLiteral("Stand"), QStringLiteral("Stand"), 96, Qt::AlignRight | Qt::AlignVCenter});
    return columns;
}

// Without grouping, each column of the board that is not empty becomes a section with its status
// as symbol. Other groupings take their sections from `groups` and have no symbol. The working
// mode and display faces are used unchecked, so callers need a model, as `refill` makes sure of.
QList<AssignmentListView::Section> AssignmentListView::sectionsFor(const AssignmentBoard& board,
                                                                   AssignmentGrouping grouping,
                                                                   const ContentPlanFaces& faces)
{
    QList<Section> sections;
    if (grouping == AssignmentGrouping::none) {
        // The label of a status column depends on the formats on the board, so those of all
        // assignments are collected first, not just those in the column.
        QList<AssignmentFormat> formats;
        formats.reserve(board.assignments().size());
        for (const Assignment& a : board.assignments())
            formats.append(a.format);
        const kelvast::ModeProfile profile = kelvast::profile(faces.workingMode->usageMode());
        for (AssignmentBoard::Column& column : board.columns()) {
            if (column.assignments.isEmpty())
                continue;
            sections.append(Section{kelvast::tasks::toString(column.status),
                                    kelvast::tasks::columnLabel(column.status, formats, profile), column.status,
                                    std::move(column.assignments)});
        }
        return sections;
    }
    // The callbacks supply the titles for adventure ids and the names for people, which the
    // grouping cannot know by itself.
    const QList<kelvast::tasks::AssignmentGroup> groups = kelvast::tasks::groups(
        grouping, board.assignments(), [&](const QString& id) { return faces.display->adventureTitle(id); },
        [&](const std::optional<QString>& address) { return faces.display->personName(address); });
    for (const kelvast::tasks::AssignmentGroup& group : groups)
        sections.append(Section{group.id, group.title, std::nullopt, group.assignments});
    return sections;
}

// Lists the format summary, adventure, client and team project, in this order, leaving out what
// does not apply. An adventure the library does not find appears with its id. The row shows the
// result and also reads it out as its value.
QString AssignmentListView::summaryFor(const Assignment& assignment, const ContentPlanFaces& faces)
{
    QStringList parts{assignment.formatSummary()};
    if (assignment.adventureID) {
        const std::optional<kelvast::Trip> trip =
            faces.library ? faces.library->trip(*assignment.adventureID) : std::nullopt;
        parts.append(trip ? trip->title : *assignment.adventureID);
    }
    if (assignment.client())
        parts.append(*assignment.client());
    const AssignmentScope scope = listScopeOf(faces, assignment.id);
    if (scope.isTeam() && faces.assignments)
        parts.append(faces.assignments->title(scope));
    // Empty parts would leave two dots in a row: "A", an empty part and "B" become "A · B".
    parts.removeAll(QString());
    return listJoinDot(parts);
}

// Read from the sections and not from the widgets, so it includes rows that have not been made
// yet.
QStringList AssignmentListView::rowTitles() const
{
    QStringList titles;
    for (const Section& section : m_sections)
        for (const Assignment& a : section.assignments)
            titles.append(a.title);
    return titles;
}

// Returns only the rows that exist as widgets at the moment. Right after `refill` the list is
// empty until `realize` has run.
QList<AssignmentListRow*> AssignmentListView::rows() const
{
    QList<AssignmentListRow*> made;
    for (const Line& line : m_lines)
        if (auto* row = qobject_cast<AssignmentListRow*>(line.widget.data()))
            made.append(row);
    return made;
}

QList<AssignmentListHeading*> AssignmentListView::headings() const
{
    QList<AssignmentListHeading*> made;
    for (const Line& line : m_lines)
        if (auto* heading = qobject_cast<AssignmentListHeading*>(line.widget.data()))
            made.append(heading);
    return made;
}

// The lines follow each other without gaps, so the bottom of the last one is the full height, made
// or not. An empty board leaves the header alone.
int AssignmentListView::contentHeight() const
{
    const int header = m_header ? m_header->height() : 0;
    return m_lines.isEmpty() ? header : m_lines.last().top + m_lines.last().height;
}

QSize AssignmentListView::sizeHint() const
{
    return QSize(maximumWidth, contentHeight());
}

QSize AssignmentListView::minimumSizeHint() const
{
    return QSize(0, contentHeight());
}

void AssignmentListView::refill()
{
    // The lines made for the old board leave once any menu of theirs has
    // returned.
    for (Line& line : m_lines)
        if (line.widget) {
            line.widget->hide();
            line.widget->deleteLater();
        }
    // Cleared before the sections change, since the lines refer to them by index.
    m_lines.clear();
    if (!m_model) {
        m_sections.clear();
        updateGeometry();
        return;
    }
    QList<DataColumn> columns = columnsFor(m_board, m_model.faces());
    // The header stays as long as the columns are the same, so most changes of the board leave it
    // untouched.
    if (!m_header || columns != m_columns) {
        delete m_header;
        m_header = new DataTableHeader(columns, this);
        m_header->setGeometry(0, 0, width(), m_header->height());
        m_header->setVisible(isVisible() || !testAttribute(Qt::WA_WState_ExplicitShowHide));
    }
    // Stored before any line is made, because `makeLine` passes `m_columns` to the rows.
    m_columns = std::move(columns);
    m_sections = sectionsFor(m_board, m_grouping, m_model.faces());

    int top = m_header->height();
    // Assigns each line its place without making a widget; row -1 marks a heading, and a section
    // without a title gets none. If the header were 30 high, a heading 28 and a row 36, a titled
    // section with two rows would have its lines at 30, 58 and 94, and the total would be 130.
    for (int s = 0; s < m_sections.size(); ++s) {
        if (!m_sections[s].title.isEmpty()) {
            m_lines.append(Line{s, -1, top, AssignmentListHeading::headingHeight, {}});
            top += AssignmentListHeading::headingHeight;
        }
        for (int r = 0; r < m_sections[s].assignments.size(); ++r) {
            m_lines.append(Line{s, r, top, AssignmentListRow::rowHeight, {}});
            top += AssignmentListRow::rowHeight;
        }
    }
    // The list takes its full height although hardly any widgets exist, so a scroll area around it
    // has the right range from the start.
    setFixedHeight(top);
    updateGeometry();
    // Requested explicitly, because a new board of the same height causes no resize event.
    scheduleRealize();
}

QWidget* AssignmentListView::makeLine(const Line& line)
{
    // Valid only for lines of the current `m_sections`. The row index passed on starts again at 0
    // in every section.
    const Section& section = m_sections[line.section];
    if (line.row < 0)
        return new AssignmentListHeading(section.title, section.assignments.size(), section.symbol, this);
    ++m_rowsMade;
    return new AssignmentListRow(m_model.faces(), section.assignments[line.row], m_columns, line.row, this);
}

// Only the width follows the list here, as positions and heights are settled in `refill`. Lines
// without a widget get their geometry when they are made.
void AssignmentListView::relayoutLines()
{
    if (m_header)
        m_header->setGeometry(0, 0, width(), m_header->height());
    for (const Line& line : m_lines)
        if (line.widget)
            line.widget->setGeometry(0, line.top, width(), line.height);
}

void AssignmentListView::realize()
{
    // Reset before the early returns. Otherwise a pass that finds the list hidden would leave the
    // flag set, and `scheduleRealize` would not queue another one.
    m_realizeQueued = false;
    if (!isVisible() || m_lines.isEmpty())
        return;
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty())
        return;
    // Made: the lines on screen and one screen above and below; dropped:
    // those more than two screens away.
    const int screen = std::max(visible.height(), 1);
    // With 1000 to 1599 visible, lines are made from 400 to 2199 and kept from -200 to 2799. The
    // distance between the two ranges keeps a little scrolling back and forth from dropping and
    // remaking the same rows.
    const int makeTop = visible.top() - screen;
    const int makeBottom = visible.bottom() + screen;
    const int keepTop = visible.top() - 2 * screen;
    const int keepBottom = visible.bottom() + 2 * screen;
    // The line holding the keyboard focus stays: hiding it would move the
    // focus on, and a scroll area scrolls back to wherever it lands.
    QWidget* focus = QApplication::focusWidget();
    for (Line& line : m_lines) {
        const int bottom = line.top + line.height;
        const bool focused = focus && line.widget && (line.widget == focus || line.widget->isAncestorOf(focus));
        if (line.widget && !focused && (bottom < keepTop || line.top > keepBottom)) {
            line.widget->hide();
            line.widget->deleteLater();
            // Set to null at once, because the pointer would otherwise keep the hidden widget
            // until its deletion, and the loop below would take the line for made.
            line.widget = nullptr;
        }
    }
    // The binary search relies on the ascending order in which `refill` lays out the lines. It
    // finds the first line whose bottom reaches `makeTop`: at 400, a line from 380 to 416 is
    // included and the one ending at 380 is not.
    const auto first = std::lower_bound(m_lines.begin(), m_lines.end(), makeTop,
                                        [](const Line& line, int y) { return line.top + line.height < y; });
    for (auto line = first; line != m_lines.end() && line->top <= makeBottom; ++line) {
        if (line->widget)
            continue;
        QWidget* made = makeLine(*line);
        made->setGeometry(0, line->top, width(), line->height);
        made->show();
        // Only the first screen comes in staggered; rows made later (scrolled
        // to, or rebuilt for a change) are simply there.
        if (m_firstScreenMade)
            made->setGraphicsEffect(nullptr);
        line->widget = made;
    }
    // `refill` leaves this set, so a later change to the board does not bring the rows in
    // staggered again.
    m_firstScreenMade = true;
}

// Several requests before the event loop runs end in one pass, which then sees the geometry after
// all of them.
void AssignmentListView::scheduleRealize()
{
    if (m_realizeQueued)
        return;
    m_realizeQueued = true;
    QMetaObject::invokeMethod(this, &AssignmentListView::realize, Qt::QueuedConnection);
}

void AssignmentListView::watchScrollAreas()
{
    // Goes all the way up, since scrolling any of the nested areas can change which part of the
    // list is visible.
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(above);
        if (!area)
            continue;
        // The list can be shown many times. Without this check each time would add another set of
        // connections and repeat the work per scroll step.
        const bool known = std::any_of(m_watched.begin(), m_watched.end(),
                                       [&](const QPointer<QAbstractScrollArea>& w) { return w == area; });
        if (known)
            continue;
        m_watched.append(area);
        // The scroll area moves its content first, so the visible part is
        // already the new one here.
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &AssignmentListView::realize);
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &AssignmentListView::realize);
        connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &AssignmentListView::scheduleRealize);
    }
}

void AssignmentListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on showing and not in the constructor, as the list may be placed into its scroll area
    // only later.
    watchScrollAreas();
    scheduleRealize();
}

void AssignmentListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Widgets already made are fitted at once; the queued pass then adds lines that a larger
    // visible part needs.
    relayoutLines();
    scheduleRealize();
}

void AssignmentListView::paintEvent(QPaintEvent* event)
{
    // A part comes into view that has no lines made yet (a scroll container
    // this list does not know of): make them right after this frame.
    const QRect area = event->rect();
    // The same search as in `realize`, limited to the area being repainted. One line without a
    // widget is enough to ask for a pass, which covers the whole surroundings, so the loop stops
    // there.
    const auto first = std::lower_bound(m_lines.begin(), m_lines.end(), area.top(),
                                        [](const Line& line, int y) { return line.top + line.height < y; });
    for (auto line = first; line != m_lines.end() && line->top <= area.bottom(); ++line)
        if (!line->widget) {
            scheduleRealize();
            break;
        }
}

} // namespace quorvel
