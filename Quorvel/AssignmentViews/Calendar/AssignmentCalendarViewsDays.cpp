// The days of the week calendar: a day's cell with its header, its chips and
// its drop target, and the editor a chip opens.

#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarViews.h"

#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "core/GermanFormat.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::Calendar;
using kelvast::tasks::AgendaDay;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentStatus;

namespace detail_calendardays {

// Turns the agenda events handed to `CalendarDayCell::setDay` into chips and sends what the user
// does with them back to the model. `setDay` matches events to existing chips by key, so a chip's
// widget outlives updates, and it has to run again before a changed date shows. A click goes from
// the chip's `clicked` signal to `chipClicked`, which puts an `EventEditor` into a `Popover`; a
// drag carries the assignment's id as text, and the cell it lands on hands that text to `drop`.
// Both paths end in `changeAssignment`, and neither alters the copy of the event that a widget
// holds.
constexpr int chipIconWidth = 12;

QFont chipIconFont()
{
    return Font::text(10, Font::Weight::semibold);
}
QFont chipTimeFont()
{
    return Font::text(11);
}
QFont chipTitleFont()
{
    return Font::text(11, Font::Weight::semibold);
}

/// The picture of a chip: the thumbnail at side 80 in a 20 × 20 rounded
/// frame; not read by screen readers.
class ChipPicture : public Thumbnail {
public:
    ChipPicture(const QString& path, QWidget* parent) : Thumbnail(path, 80, thumbnailLoader(), parent), m_path(path)
    {
        setFixedSize(CalendarChip::pictureSide, CalendarChip::pictureSide);
        // Presses on the picture must reach the chip below it, which tells a click from a drag;
        // without this the picture would be a dead spot on the chip.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(this);
    }
    const QString& path() const { return m_path; }
    // `CalendarChip::setEvent` calls this on each update, mostly with the path already shown, so
    // an equal path returns before the source is set again.
    void setPath(const QString& path)
    {
        if (path == m_path)
            return;
        m_path = path;
        setSource(path, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip has to be set before the thumbnail paints, since it is what rounds the corners
        // of the picture.
        painter.setClipPath(roundedShape(QRectF(rect()), 4));
        Thumbnail::paint(painter, QRectF(rect()), image(), isMissing(), m_path, 80);
    }

private:
    QString m_path;
};

/// The chip as one button: its kind, time and title; pressing it opens the
/// assignment.
class ChipAccessible : public QAccessibleWidget {
public:
    explicit ChipAccessible(CalendarChip* chip) : QAccessibleWidget(chip, QAccessible::Button) {}
    CalendarChip* chip() const { return static_cast<CalendarChip*>(widget()); }
    // The chip is a leaf for assistive tools: the child overrides keep its picture and focus ring
    // out of the tree, and the name alone carries the content.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        // The name is computed on each request, so it follows the event the chip holds now; other
        // kinds of text, such as the description, stay with the base class.
        if (kind == QAccessible::Name)
            return chip()->accessibleText();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionName(const QString& name) const override
    {
        return name == pressAction() ? QStringLiteral("Öffnen") : name;
    }
    // The accessible press goes straight to the assignment's page through `open`, while a mouse
    // click opens the popover. An action by any other name is ignored.
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            chip()->open();
    }
};

QAccessibleInterface* calendarFactory(const QString&, QObject* object)
{
    if (auto* chip = qobject_cast<CalendarChip*>(object))
        return new ChipAccessible(chip);
    // Null tells Qt that this factory does not know the object, so the other factories get their
    // turn.
    return nullptr;
}

void installCalendarAccessibility()
{
    // The static's initialiser runs at the first call and not again, so each chip's constructor
    // can call this without registering the factory once per chip.
    static const bool installed = [] {
        QAccessible::installFactory(calendarFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

/// Sets the due date of each assignment to `moment` with its log line, one
/// after the other, each once the one before it is done (whatever it came
/// to); continues on the model, so a cell that is gone meanwhile does not
/// matter.
void setDueInTurn(ContentPlanFacesPointer model, QList<QUuid> ids, QDateTime moment, QString line, QDateTime at)
{
    // Ends the recursion. Ids A, B, C are handled as A with [B, C] left, then B with [C], then C
    // with an empty list, and the call after that returns here. It also stops when the model is
    // gone, leaving the remaining ids unchanged.
    if (!model || ids.isEmpty())
        return;
    // `ids` is this call's own copy, so taking the first shortens what is passed on and not the
    // caller's list. An id that occurs twice is changed twice and gets two log lines.
    const QUuid first = ids.takeFirst();
    // The date and the log line are written in one change, so the two belong to the same "Termin
    // ändern" step. `moment` and `at` are captured once, which gives all assignments of a drop the
    // same due date and the same log time.
    model.assignmentChanges()
        ->changeAssignment(first, QStringLiteral("Termin ändern"),
                           [moment, line, at](Assignment& a, const QString& me) {
                               a.due = moment;
                               a.log(line, me, at);
                           })
        .then(model.object(),
              [model, ids, moment, line, at](QFuture<bool>) { setDueInTurn(model, ids, moment, line, at); });
}

} // namespace detail_calendardays

using namespace detail_calendardays;

// ---------------------------------------------------------------------------
// CalendarChip

CalendarChip::CalendarChip(const ContentPlanFaces& faces, AgendaDay::Event event, bool overdue, const QTimeZone& zone,
                           QWidget* parent)
    : QWidget(parent), m_faces(faces), m_event(std::move(event)), m_key(CalendarWeek::eventKey(m_event)),
      m_overdue(overdue), m_zone(zone)
{
    // Must come before the interface is queried at the end of this constructor; otherwise Qt would
    // build a plain widget interface for the chip.
    installCalendarAccessibility();
    setObjectName(QStringLiteral("calendarChip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_ring = new FocusRing(this, cornerRadius);
    // The first fill takes the same path as later updates, so picture, tooltip, accessible name
    // and layout are set in one place.
    setEvent(m_event, overdue);
    // Qt caches one interface per object. If one of another class was already made for this
    // widget, it is dropped here, and the next query goes through the factory and gets a
    // `ChipAccessible`.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
    if (made && !dynamic_cast<ChipAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// Replaces the event but not `m_key`, which was derived in the constructor. The caller must
// therefore pass an event with the same key, as `CalendarDayCell::setDay` does by looking the chip
// up by that key first.
void CalendarChip::setEvent(const AgendaDay::Event& event, bool overdue)
{
    m_event = event;
    m_overdue = overdue;
    // `plan` stands guard for the other faces as well: `display` is touched only when it is set,
    // and without it the chip simply has no picture.
    m_picture = m_faces.plan ? m_faces.display->coverURL(event.assignment) : std::nullopt;
    if (m_picture) {
        // `m_thumbnail` exists exactly while `m_picture` holds a path. It is created nowhere else
        // and always as a `ChipPicture`, which is what makes the downcast below valid.
        if (!m_thumbnail)
            m_thumbnail = new ChipPicture(*m_picture, this);
        else
            static_cast<ChipPicture*>(m_thumbnail)->setPath(*m_picture);
    } else {
        delete m_thumbnail;
        m_thumbnail = nullptr;
    }
    setToolTip(tip());
    setAccessibleName(accessibleText());
    updateGeometry();
    // Needed even when the size stays the same: a new title, time or picture can change which
    // layout fits, and a picture just created stays hidden until `refit` shows it.
    refit();
    update();
}

bool CalendarChip::isPosted() const
{
    return m_event.assignment.status == AssignmentStatus::posted;
}

void CalendarChip::setFocusShown(bool shown)
{
    m_ring->setFocused(shown);
}

bool CalendarChip::isFocusShown() const
{
    return m_ring->isFocused();
}

QString CalendarChip::symbol() const
{
    return m_event.kind == AgendaDay::Event::Kind::post ? QStringLiteral("paperplane") : QStringLiteral("flag");
}

// An empty text means "no time" to `paintEvent` and `accessibleText`, which then leave out the
// time and its gap.
QString CalendarChip::timeText() const
{
    if (m_event.kind != AgendaDay::Event::Kind::post)
        return QString();
    return GermanDate::time(m_event.date, m_zone);
}

// The width the chip needs with its title uncut. A due chip whose title is 100 wide needs 5 + 12 +
// 5 + 100 + 5 = 127, and 5 + 20 more with a picture, so 152. A post chip adds the width of its
// time and another 5. `paintEvent` advances by the same steps, so a change to one has to be made
// in the other.
int CalendarChip::fixedWidth(bool withPicture) const
{
    int width = inset + chipIconWidth + spacing;
    if (m_event.kind == AgendaDay::Event::Kind::post)
        width += QFontMetrics(chipTimeFont()).horizontalAdvance(timeText()) + spacing;
    width += QFontMetrics(chipTitleFont()).horizontalAdvance(m_event.assignment.title);
    if (withPicture)
        width += spacing + pictureSide;
    return width + inset;
}

// With the numbers above, a chip that has a picture shows it from 152 on, only the whole title
// from 127 to 151, and a cut title below 127. The picture is thus given up before any letter of
// the title.
CalendarChip::Layout CalendarChip::layoutFor(int width) const
{
    if (m_picture && width >= fixedWidth(true))
        return Layout::pictureAndTitle;
    if (width >= fixedWidth(false))
        return Layout::fullTitle;
    return Layout::cutTitle;
}

QString CalendarChip::shownTitle() const
{
    const int full = fixedWidth(false);
    if (width() >= full)
        return m_event.assignment.title;
    // Everything except the title is `full` less the title's own width, 127 - 100 = 27 in the
    // example, so a chip 90 wide leaves 63 for the title. The lower bound of 0 covers chips
    // narrower than icon, time and insets together.
    const int room =
        std::max(0, width() - (full - QFontMetrics(chipTitleFont()).horizontalAdvance(m_event.assignment.title)));
    return QFontMetrics(chipTitleFont()).elidedText(m_event.assignment.title, Qt::ElideRight, room);
}

QColor CalendarChip::markColour() const
{
    return m_overdue ? Palette::alert() : Palette::ink();
}

QColor CalendarChip::fillColour() const
{
    return isPosted() ? Palette::rule() : Palette::paper();
}

QString CalendarChip::tip() const
{
    return m_event.assignment.title + QStringLiteral(" · ")
        + (m_event.kind == AgendaDay::Event::Kind::due ? QStringLiteral("fertig bis") : QStringLiteral("geht online"));
}

QString CalendarChip::accessibleText() const
{
    QStringList parts{m_event.kind == AgendaDay::Event::Kind::due ? QStringLiteral("fertig bis")
                                                                  : QStringLiteral("geht online")};
    if (const QString time = timeText(); !time.isEmpty())
        parts << time;
    parts << m_event.assignment.title;
    return parts.join(QStringLiteral(", "));
}

// Asks for the page through the selection requests; the chip itself shows nothing and does not
// close an open popover.
void CalendarChip::open()
{
    if (m_faces.plan)
        m_faces.selectionRequests->setRequestedSelection(SidebarSelection::assignment(m_event.assignment.id));
}

QSize CalendarChip::sizeHint() const
{
    // The height grows with the font but does not fall below 26, which leaves 3 above and below
    // the 20 high picture.
    const int height = std::max(minimumHeight, QFontMetrics(chipTitleFont()).height() + 10);
    return {fixedWidth(m_picture.has_value()), height};
}

// Far less than the size hint asks for, so a narrow column can squeeze the chip; `shownTitle` then
// elides the title.
QSize CalendarChip::minimumSizeHint() const
{
    return {inset * 2 + chipIconWidth, sizeHint().height()};
}

void CalendarChip::refit()
{
    if (!m_thumbnail)
        return;
    const bool shows = currentLayout() == Layout::pictureAndTitle;
    m_thumbnail->setVisible(shows);
    // At the least width that allows a picture, 152 in the example, it starts at 152 - 5 - 20 =
    // 127 while the title ends at 122, so the two keep their gap of 5 without the title being
    // shortened.
    if (shows)
        m_thumbnail->move(width() - inset - pictureSide, (height() - pictureSide) / 2);
}

void CalendarChip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refit();
}

void CalendarChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedShape(QRectF(rect()), cornerRadius), fillColour());
    const QColor mark = markColour();
    double x = inset;
    const double middle = height() / 2.0;
    Symbols::paintAt(painter, QPointF(x + chipIconWidth / 2.0, middle), chipIconFont().pixelSize(), symbol(), mark);
    x += chipIconWidth + spacing;
    if (const QString time = timeText(); !time.isEmpty()) {
        painter.setFont(chipTimeFont());
        painter.setPen(Palette::inkMuted());
        const int width = QFontMetrics(chipTimeFont()).horizontalAdvance(time);
        // The rectangle is one pixel wider than the measured text, but `x` moves on by the
        // measured width alone, so the title starts where `fixedWidth` counts it.
        painter.drawText(QRectF(x, 0, width + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, time);
        x += width + spacing;
    }
    painter.setFont(chipTitleFont());
    painter.setPen(mark);
    // The rectangle's width is held at 0 or more, because in a very narrow chip `x` can already
    // lie past the right inset.
    painter.drawText(QRectF(x, 0, std::max(0.0, width() - inset - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shownTitle());
}

void CalendarChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Only remembers where the press began. Whether it becomes a click or a drag is decided by the
    // move and release handlers, and accepting the event keeps it from the cell.
    m_pressedAt = event->position().toPoint();
    event->accept();
}

void CalendarChip::mouseMoveEvent(QMouseEvent* event)
{
    // Qt's drag distance separates the two gestures: a press that wanders by less stays a possible
    // click.
    if (!m_pressedAt || !event->buttons().testFlag(Qt::LeftButton)
        || (event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Cleared before the drag starts, so that neither a further move begins a second drag nor a
    // release counts as a click.
    m_pressedAt.reset();
    // The drag belongs to the calendar: this chip may go while it runs (its
    // assignment moved to another day).
    QObject* owner = this;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<AssignmentCalendarView*>(up)) {
            owner = up;
            break;
        }
    // The mime data passes to the drag with `setMimeData`. The text has to be one that
    // `CalendarWeek::droppedIDs` reads, since a cell judges a drag by that alone.
    auto* data = new QMimeData;
    data->setText(AssignmentBoardView::dragText(m_event.assignment.id));
    auto* drag = new QDrag(owner);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->setHotSpot(event->position().toPoint());
    // `exec` returns only when the drag has ended, and events are handled meanwhile, so updates
    // can reach this chip while it runs. For that reason no member is used after it.
    drag->exec(Qt::CopyAction);
}

void CalendarChip::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the press and the release on this chip, both with the left button. Releasing
    // outside its bounds takes the click back.
    const bool clicked =
        m_pressedAt && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressedAt.reset();
    if (!clicked) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // `this->` is required, since the local `clicked` hides the signal of the same name.
    emit this->clicked(m_key);
}

// ---------------------------------------------------------------------------
// EventEditor

EventEditor::EventEditor(const ContentPlanFaces& faces, AgendaDay::Event event, std::function<void()> close,
                         QWidget* parent)
    : QWidget(parent), m_model(faces), m_event(std::move(event)), m_close(std::move(close))
{
    setObjectName(QStringLiteral("EventEditor"));
    const bool due = m_event.kind == AgendaDay::Event::Kind::due;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    m_title = makeLabel(m_event.assignment.title, Font::text(17, Font::Weight::semibold), Palette::ink(), this);
    // Plain text keeps a title that contains something like markup from being rendered as rich
    // text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_caption = makeLabel(due ? QStringLiteral("Fertig bis") : QStringLiteral("Online"),
                          Font::text(12, Font::Weight::semibold), Palette::inkMuted(), this);
    column->addWidget(m_caption);
    // The picker starts from the date of the chip's kind, so an assignment with both dates shows
    // the due date on its "due" chip and `postAt` on its "post" chip.
    const std::optional<QDateTime> start = due ? m_event.assignment.due : m_event.assignment.postAt;
    m_picker = new QuickDatePicker(
        start, hour(), true, !due, {}, [this](std::optional<QDateTime> date) { pick(date); }, this);
    m_picker->setFixedWidth(pickerWidth);
    column->addWidget(m_picker);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_open = new SecondaryButton(QStringLiteral("Öffnen"), this);
    row->addWidget(m_open);
    column->addLayout(row);
    connect(m_open, &QAbstractButton::clicked, this, &EventEditor::openAssignment);
}

int EventEditor::hour() const
{
    return m_event.kind == AgendaDay::Event::Kind::due ? dueHour : WorkflowStore::homeHour();
}

void EventEditor::pick(const std::optional<QDateTime>& date)
{
    const bool due = m_event.kind == AgendaDay::Event::Kind::due;
    // With the model gone nothing is stored, but the popover still closes. The lambda captures
    // `due` and `date` by value and not the editor, so it stays valid after the editor is gone. It
    // sets one field only: picking no date on a due chip empties `due` and leaves `postAt` as it
    // was.
    if (m_model)
        m_model.assignmentChanges()->changeAssignment(m_event.assignment.id, QStringLiteral("Termin ändern"),
                                                      [due, date](Assignment& a, const QString&) {
                                                          if (due)
                                                              a.due = date;
                                                          else
                                                              a.postAt = date;
                                                      });
    // Closed at once; the chip moves when the change is published.
    const std::function<void()> close = m_close;
    // The call goes through the local copy, so the callable stays alive even if closing destroys
    // the editor and `m_close` with it.
    if (close)
        close();
}

void EventEditor::openAssignment()
{
    // Model, id and callback are copied first, because closing may destroy the editor; after
    // `close()` no member is read.
    const ContentPlanFacesPointer model = m_model;
    const QUuid id = m_event.assignment.id;
    const std::function<void()> close = m_close;
    if (close)
        close();
    if (model)
        model.selectionRequests()->setRequestedSelection(SidebarSelection::assignment(id));
}

// ---------------------------------------------------------------------------
// CalendarDayHeader

CalendarDayHeader::CalendarDayHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("calendarDayHeader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CalendarDayHeader::setDay(const QDateTime& day, bool today, const QTimeZone& zone)
{
    // Both texts are formed in the calendar's zone. In another zone the same instant, being the
    // start of a day, could fall on the day before.
    m_weekday = kelvast::GermanFormat::dateWithSkeleton(day, QStringLiteral("EEE"), zone);
    m_number = kelvast::GermanFormat::dateWithSkeleton(day, QStringLiteral("d"), zone);
    m_today = today;
    const QString spoken = kelvast::GermanFormat::weekdayDay(day, zone);
    setAccessibleName(today ? QStringLiteral("Heute, ") + spoken : spoken);
    updateGeometry();
    update();
}

QSize CalendarDayHeader::sizeHint() const
{
    const int weekday = QFontMetrics(Font::text(11, Font::Weight::semibold)).horizontalAdvance(m_weekday);
    // A weekday 16 wide gives 16 + 5 + 22 = 43. `paintEvent` places the number after the same gap
    // of 5.
    return {weekday + 5 + numberSide, numberSide};
}

// A width of 0 lets the column become narrower than the header without the header holding it open.
QSize CalendarDayHeader::minimumSizeHint() const
{
    return {0, numberSide};
}

void CalendarDayHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont weekdayFont = Font::text(11, Font::Weight::semibold);
    const int weekdayWidth = QFontMetrics(weekdayFont).horizontalAdvance(m_weekday);
    painter.setFont(weekdayFont);
    painter.setPen(Palette::inkMuted());
    painter.drawText(QRectF(0, 0, weekdayWidth + 1, numberSide), Qt::AlignLeft | Qt::AlignVCenter, m_weekday);
    const QRectF number(weekdayWidth + 5, 0, numberSide, numberSide);
    if (m_today) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(number);
    }
    painter.setFont(Font::figures(12, Font::Weight::semibold));
    // The pen was switched off for the circle, so it must be set again here or today's number
    // would not be drawn. On the accent circle the number takes the paper colour.
    painter.setPen(m_today ? Palette::paper() : Palette::ink());
    painter.drawText(number, Qt::AlignCenter, m_number);
}

// ---------------------------------------------------------------------------
// CalendarDayCell

CalendarDayCell::CalendarDayCell(const ContentPlanFaces& faces, AssignmentCalendarView* calendar, QWidget* parent)
    : QWidget(parent), m_faces(faces), m_calendar(calendar)
{
    setObjectName(QStringLiteral("calendarDayCell"));
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setMinimumHeight(minimumHeight);
    // The order in this layout matters to `setDay`: the header has index 0, the chips are inserted
    // from 1, and the drop label and the stretch follow. The stretch takes the spare height, so
    // the content stays at the top.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(spacing);
    m_header = new CalendarDayHeader(this);
    m_column->addWidget(m_header);
    m_dropLabel = new DropTargetLabel(QString(), this);
    m_dropLabel->hide();
    m_column->addWidget(m_dropLabel);
    m_column->addStretch(1);
}

void CalendarDayCell::setDay(const AgendaDay& day, const std::optional<QString>& focused, bool today,
                             const QDateTime& now, const Calendar& calendar)
{
    // The day and its calendar are stored first because `dropText` reads both a few lines below.
    m_day = day;
    m_dayCalendar = calendar;
    m_header->setDay(day.date, today, calendar.timeZone());
    m_dropLabel->setText(dropText());

    // The chips of the day, in agenda order; a chip that stays keeps its
    // widget (and its open editor).
    QHash<QString, CalendarChip*> old;
    // Chips are taken out of `old` as their events turn up, so what is left at the end are the
    // chips whose date is no longer on this day.
    for (CalendarChip* chip : m_chips)
        old.insert(chip->key(), chip);
    QList<CalendarChip*> chips;
    for (const AgendaDay::Event& event : day.events) {
        const QString key = CalendarWeek::eventKey(event);
        const bool overdue = event.assignment.isOverdue(now);
        CalendarChip* chip = old.take(key);
        if (chip) {
            chip->setEvent(event, overdue);
        } else {
            chip = new CalendarChip(m_faces, event, overdue, calendar.timeZone(), this);
            connect(chip, &CalendarChip::clicked, this, &CalendarDayCell::chipClicked);
        }
        // `focused` is empty while the grid lacks the keyboard focus, which takes the ring off
        // each chip without a separate call.
        chip->setFocusShown(focused && *focused == key);
        chips.append(chip);
    }
    // An editor closes only when its own chip is leaving, for example after a pick that moved the
    // date to another day. It has to happen before the chip goes, since the popover was built on
    // that chip.
    if (m_editing && old.contains(*m_editing))
        closeEditor();
    for (CalendarChip* gone : std::as_const(old)) {
        // A drag of this chip may still run; it belongs to the calendar.
        gone->hide();
        gone->deleteLater();
    }
    // Taking the staying chips out and inserting them again from index 1 puts them in agenda order
    // whatever it was before; for a new chip the removal does nothing. Chips on their way out may
    // still sit in the layout behind them, but hidden widgets take no room.
    for (CalendarChip* chip : chips)
        m_column->removeWidget(chip);
    for (int i = 0; i < chips.size(); ++i) {
        m_column->insertWidget(1 + i, chips[i]);
        // A child added to a cell already on screen stays hidden until it is shown.
        chips[i]->show();
    }
    m_chips = chips;
}

CalendarChip* CalendarDayCell::chip(const QString& key) const
{
    for (CalendarChip* each : m_chips)
        if (each->key() == key)
            return each;
    return nullptr;
}

void CalendarDayCell::chipClicked(const QString& key)
{
    // The chip is looked up by key, and a key that is no longer on this day ends the call before
    // anything is selected or closed.
    CalendarChip* clicked = chip(key);
    if (!clicked)
        return;
    if (m_calendar)
        m_calendar->select(key);
    // Runs before the new state is stored, since it resets `m_editing` and `m_editor`. Clicking
    // the chip whose editor is open therefore closes it and opens a fresh one.
    closeEditor();
    m_editing = key;
    auto* popover = new Popover(clicked);
    m_popover = popover;
    // The editor's callback holds a guarded pointer, so a call after the popover has been
    // destroyed does nothing.
    const QPointer<Popover> shown = popover;
    auto* editor = new EventEditor(m_faces, clicked->event(), [shown] {
        if (shown)
            shown->finish();
    });
    // Gives the picker the calendar's own "now" and calendar, so its idea of today matches the
    // grid's. The captured `QPointer` falls back to the system clock should the calendar be gone.
    if (m_calendar)
        editor->picker()->setClock(
            [calendar = m_calendar] { return calendar ? calendar->now() : QDateTime::currentDateTimeUtc(); },
            m_dayCalendar);
    m_editor = editor;
    popover->contentLayout()->addWidget(editor);
    connect(popover, &Popover::closed, this, [this, popover] {
        // Clears the state when this popover is still the current one or the guarded pointer has
        // already gone null. A popover that closes after another took its place leaves the newer
        // editor's state alone.
        if (m_popover == popover || !m_popover) {
            m_editing.reset();
            m_editor = nullptr;
        }
    });
    popover->present();
}

Popover* CalendarDayCell::popover() const
{
    return m_popover;
}

void CalendarDayCell::closeEditor()
{
    // The pointer is cleared and the signals are cut before `finish`, so the `closed` handler does
    // not run in the middle of this and the state is reset once, below.
    if (m_popover) {
        Popover* open = m_popover;
        m_popover = nullptr;
        disconnect(open, nullptr, this, nullptr);
        open->finish();
    }
    m_editor = nullptr;
    m_editing.reset();
}

QString CalendarDayCell::dropText() const
{
    // The system zone serves only until the first `setDay` has stored a calendar.
    const QTimeZone zone = m_dayCalendar ? m_dayCalendar->timeZone() : QTimeZone::systemTimeZone();
    return QStringLiteral("Hierher: ") + GermanDate::weekdayDayMonth(m_day.date, zone);
}

bool CalendarDayCell::drop(const QString& text)
{
    // The highlight goes first, so it disappears for a refused text too.
    setTargeted(false);
    const QList<QUuid> ids = CalendarWeek::droppedIDs(text);
    if (ids.isEmpty() || !m_faces.plan)
        return false;
    const Calendar calendar = m_dayCalendar.value_or(Calendar::system());
    // For a cell of 4 November the moment is normally 18:00 of that day. The log line is formed
    // from this moment in the calendar's zone, so it names the day that is stored.
    const QDateTime moment = CalendarWeek::dropMoment(m_day.date, calendar);
    const QString line = QStringLiteral("Termin: ") + GermanDate::weekdayDayMonth(moment, calendar.timeZone());
    const QDateTime at = m_calendar ? m_calendar->now() : QDateTime::currentDateTimeUtc();
    // Starts the first change and returns; true means that the drop was accepted, not that the
    // changes have succeeded.
    setDueInTurn(ContentPlanFacesPointer(m_faces), ids, moment, line, at);
    return true;
}

QColor CalendarDayCell::fillColour() const
{
    return Palette::blend(Palette::well(), Palette::accentTint(), m_tint);
}

void CalendarDayCell::setTintAmount(double amount)
{
    if (amount == m_tint)
        return;
    m_tint = amount;
    update();
}

void CalendarDayCell::setTargeted(bool targeted)
{
    // Without this check a repeated call with the same value would restart the label's fade and
    // the tint animation.
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    // The label fades in; it goes with the hover.
    if (targeted) {
        // Set to 0 before the label is shown, so it does not appear at full strength for a moment
        // before fading in.
        m_dropLabel->setShownAmount(0);
        m_dropLabel->show();
        m_dropLabel->fade(true);
    } else {
        m_dropLabel->hide();
    }
    // The string must match the `Q_PROPERTY` name in the class, since the animation finds
    // `setTintAmount` through it.
    motionAnimation(this, "tintAmount", targeted ? 1.0 : 0.0, Motion::quick);
}

QSize CalendarDayCell::minimumSizeHint() const
{
    const QSize base = QWidget::minimumSizeHint();
    // The width ignores the content, so seven columns can share a narrow page, while the height
    // follows the chips: a base of 150 stays 150, and a base of 60 becomes 96.
    return {10, std::max(base.height(), int(minimumHeight))};
}

void CalendarDayCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedShape(QRectF(rect()), cornerRadius), fillColour());
}

void CalendarDayCell::dragEnterEvent(QDragEnterEvent* event)
{
    // The text is parsed here once; `dragMoveEvent` relies on `m_targeted` instead of reading the
    // data again for each move. A text without any id leaves the cell untinted and refuses the
    // drag.
    const bool takes = event->mimeData() && event->mimeData()->hasText()
        && !CalendarWeek::droppedIDs(event->mimeData()->text()).isEmpty();
    setTargeted(takes);
    if (takes)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CalendarDayCell::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_targeted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CalendarDayCell::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    event->accept();
}

void CalendarDayCell::dropEvent(QDropEvent* event)
{
    // `drop` is reached only for data with text, so the reset below is what ends the highlight in
    // the other case; after `drop` it changes nothing.
    const bool taken = event->mimeData() && event->mimeData()->hasText() && drop(event->mimeData()->text());
    setTargeted(false);
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace quorvel
