/*
 * Implements the search box, the grouping button and the urgency counts of the assignments page.
 * User input leaves the first two as signals, while their setters take a value back without
 * emitting one, so the page can answer a signal with a setter and start no loop. In the search box
 * follow() derives the clear button, the width and the border from focus and text. The grouping
 * button keeps the state of its menu entries in dynamic properties that refreshMenu() rewrites.
 * The pills count their own copy of the board when it is set, when they are shown and every minute
 * while visible.
 */
#include "Quorvel/AssignmentPages/AssignmentsPageBar.h"

#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "core/GermanFormat.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

using kelvast::tasks::AssignmentGrouping;

namespace detail_assignmentspagebar {

/// The symbols of the search box: 11 pt glyphs in the faint grey.
class SearchGlyph : public QWidget {
public:
    explicit SearchGlyph(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(14, 14);
        // Clicks go through to the search box beneath instead of ending at the glyph.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paintAt(painter, QRectF(rect()).center(), 11, QStringLiteral("magnifyingglass"), Palette::inkFaint());
    }
};

// Each menu action carries its state under these two names: the grouping as an int, set once in
// the constructor, and the flag for the current entry, rewritten by refreshMenu().
const char* groupingProperty = "assignmentGrouping";
const char* checkedProperty = "assignmentGroupingChecked";

} // namespace detail_assignmentspagebar

using namespace detail_assignmentspagebar;

// --- Search box --------------------------------------------------------------

AssignmentSearchField::AssignmentSearchField(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AssignmentSearchField"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(6);
    row->addWidget(new SearchGlyph(this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("searchText"));
    m_field->setPlaceholderText(QStringLiteral("Suchen"));
    m_field->setAccessibleName(QStringLiteral("Aufträge suchen"));
    m_field->setFrame(false);
    m_field->setFont(Font::text(12));
    // The native focus ring is off because paintEvent() draws the box's own border.
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    // The width is fixed, not left to the layout, because follow() animates it through the
    // fieldWidth property.
    m_field->setFixedWidth(narrowWidth);
    // Focus events reach the line edit and not this widget, so they have to be caught by a filter.
    m_field->installEventFilter(this);
    row->addWidget(m_field);
    m_clear = new ToolbarIconButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Suche leeren"), 16, this);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setTint(Palette::inkFaint());
    // A click must not take the focus from the field, or the box would start to shrink while the
    // user is still searching.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setVisible(false);
    row->addWidget(m_clear);
    // QLineEdit reports textEdited for user input only, so a text written by setText() is not
    // echoed to the page.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        follow();
        emit textEdited(text);
    });
    // clear() counts as a programmatic change and raises no textEdited, so the update and the
    // signal are done by hand.
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_field->clear();
        follow();
        emit textEdited(QString());
    });
}

QString AssignmentSearchField::text() const
{
    return m_field->text();
}

void AssignmentSearchField::setText(const QString& text)
{
    // Writing the same text again would move the cursor to the end and drop the undo history,
    // which would disturb typing in the middle when the page writes back what it was just told.
    if (m_field->text() == text)
        return;
    m_field->setText(text);
    follow();
}

bool AssignmentSearchField::isFocused() const
{
    return m_field->hasFocus();
}

int AssignmentSearchField::targetWidth() const
{
    return isFocused() || !m_field->text().isEmpty() ? wideWidth : narrowWidth;
}

int AssignmentSearchField::fieldWidth() const
{
    return m_field->width();
}

void AssignmentSearchField::setFieldWidth(int width)
{
    m_field->setFixedWidth(width);
    // sizeHint() contains the field's width, so the surrounding layout has to ask for it again.
    updateGeometry();
}

// Runs from 0, no border, to 1, full border; paintEvent() scales the line's opacity with it.
void AssignmentSearchField::setBorderShown(double shown)
{
    m_border = shown;
    update();
}

QSize AssignmentSearchField::sizeHint() const
{
    // Repeats the constructor's margins, glyph size and spacing, so both must change together.
    // Empty and narrow: 18 + 14 + 6 + 110 = 148; wide with text, the clear button and its gap add
    // 22: 18 + 14 + 6 + 180 + 22 = 240.
    int width = 2 * padding + 14 + 6 + m_field->width();
    if (!m_field->text().isEmpty())
        width += 6 + 16;
    return QSize(width, height);
}

// Has to be called after every change of text or focus, since nothing here listens to the field's
// textChanged.
void AssignmentSearchField::follow()
{
    m_clear->setVisible(!m_field->text().isEmpty());
    // The strings must match the Q_PROPERTY names in the class.
    motionAnimation(this, "fieldWidth", targetWidth(), Motion::quick);
    motionAnimation(this, "borderShown", isFocused() ? 1.0 : 0.0, Motion::quick);
    updateGeometry();
}

bool AssignmentSearchField::eventFilter(QObject* watched, QEvent* event)
{
    // Qt switches the focus widget before it sends these events, so follow() already reads the new
    // state. The event is passed on, not consumed.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        follow();
    return QWidget::eventFilter(watched, event);
}

void AssignmentSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(area, 6, 6);
    painter.fillPath(shape, Palette::well());
    if (m_border > 0) {
        // The line lies inside the edge.
        QPen pen(Palette::withOpacity(Palette::accent(), 0.5 * m_border), 1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide straddles its path, so the inset of 0.5 places it from 0 to 1 inside the
        // edge. The radius shrinks by the same half, 6 to 5.5, to run parallel to the filled
        // corner.
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    }
}

// --- Grouping menu -------------------------------------------------------------

GroupingMenu::GroupingMenu(AssignmentGrouping grouping, QWidget* parent) : QAbstractButton(parent), m_grouping(grouping)
{
    setObjectName(QStringLiteral("GroupingMenu"));
    setToolTip(QStringLiteral("Gruppieren"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_menu = new BrandMenu(this);
    for (const AssignmentGrouping each : kelvast::tasks::allAssignmentGroupings) {
        QAction* action = m_menu->addAction(label(each));
        action->setProperty(groupingProperty, int(each));
        // Choosing an entry changes nothing here; the check mark and the title move when
        // setGrouping() is called.
        connect(action, &QAction::triggered, this, [this, each] { emit groupingRequested(each); });
    }
    refreshMenu();
    connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, height() + 2))); });
}

void GroupingMenu::setGrouping(AssignmentGrouping grouping)
{
    if (m_grouping == grouping)
        return;
    m_grouping = grouping;
    refreshMenu();
    setAccessibleName(title());
    // The title's width enters sizeHint().
    updateGeometry();
    update();
}

QString GroupingMenu::title() const
{
    // Without a grouping the button names its purpose, while the menu entry for it still reads
    // label(none).
    return m_grouping == AssignmentGrouping::none ? QStringLiteral("Gruppieren") : label(m_grouping);
}

QColor GroupingMenu::titleColour() const
{
    return m_grouping == AssignmentGrouping::none ? Palette::inkMuted() : Palette::ink();
}

AssignmentGrouping GroupingMenu::groupingOf(const QAction* action)
{
    // An action without the property would read as 0, so pass only entries of this menu.
    return AssignmentGrouping(action->property(groupingProperty).toInt());
}

bool GroupingMenu::isChecked(const QAction* action)
{
    return action->property(checkedProperty).toBool();
}

void GroupingMenu::refreshMenu()
{
    // The check mark is an icon, not the action's own checked state, so isChecked() relies on the
    // property set beside it.
    for (QAction* action : m_menu->actions()) {
        const bool current = groupingOf(action) == m_grouping;
        action->setProperty(checkedProperty, current);
        action->setIcon(current ? Symbols::icon(QStringLiteral("checkmark"), Palette::ink(), 14) : QIcon());
    }
    setAccessibleName(title());
}

QSize GroupingMenu::sizeHint() const
{
    const QFontMetrics metrics(Font::text(12, Font::Weight::medium));
    // Uses the same offsets as paintEvent(): the text starts at 8 + 14 + 5 = 27 and 8 follow it,
    // so a title 60 wide gives 95.
    return QSize(8 + 14 + 5 + metrics.horizontalAdvance(title()) + 8, 26);
}

void GroupingMenu::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GroupingMenu::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GroupingMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    if (m_hovering || isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(area, 6, 6);
        painter.fillPath(shape, Palette::withOpacity(Palette::ink(), isDown() ? 0.08 : 0.04));
    }
    const QColor colour = titleColour();
    // The glyph is placed by its centre: 7 is half of its slot of 14.
    Symbols::paintAt(painter, QPointF(8 + 7, area.center().y()), 11, QStringLiteral("square.split.1x2"), colour);
    painter.setFont(Font::text(12, Font::Weight::medium));
    painter.setPen(colour);
    painter.drawText(area.adjusted(8 + 14 + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title());
}

// --- Urgency pills ---------------------------------------------------------------

UrgencyPills::Counts UrgencyPills::counts(const kelvast::tasks::AssignmentBoard& board, const QDateTime& now,
                                          const kelvast::Calendar& calendar)
{
    Counts counted;
    for (const kelvast::tasks::Assignment& assignment : board.assignments())
        if (assignment.status != kelvast::tasks::AssignmentStatus::posted && assignment.isOverdue(now))
            ++counted.overdue;
    // The due date is checked against now as well: on Wednesday an entry due on Tuesday is skipped
    // here, one due exactly at now counts, and one without a due date does not.
    for (const kelvast::tasks::Assignment& assignment : board.dueThisWeek(now, calendar))
        if (assignment.due && *assignment.due >= now)
            ++counted.dueThisWeek;
    return counted;
}

QString UrgencyPills::overdueText(qint64 count)
{
    return kelvast::GermanFormat::number(count) + QStringLiteral(" überfällig");
}

QString UrgencyPills::dueText(qint64 count)
{
    return kelvast::GermanFormat::number(count) + QStringLiteral(" diese Woche");
}

UrgencyPills::UrgencyPills(QWidget* parent, Clock now, std::optional<kelvast::Calendar> calendar)
    : QWidget(parent), m_now(std::move(now)), m_calendar(calendar ? *calendar : kelvast::Calendar::system())
{
    setObjectName(QStringLiteral("UrgencyPills"));
    // Must come before recount() below, because calling an empty std::function throws.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the interval is set here; showEvent() starts the timer and hideEvent() stops it.
    m_minute.setInterval(60 * 1000);
    connect(&m_minute, &QTimer::timeout, this, &UrgencyPills::recount);
    recount();
}

void UrgencyPills::setBoard(const kelvast::tasks::AssignmentBoard& board)
{
    m_board = board;
    recount();
}

void UrgencyPills::showEvent(QShowEvent* event)
{
    // The timer stood still while hidden, so the numbers may be out of date.
    recount();
    m_minute.start();
    QWidget::showEvent(event);
}

void UrgencyPills::hideEvent(QHideEvent* event)
{
    m_minute.stop();
    QWidget::hideEvent(event);
}

void UrgencyPills::recount()
{
    const Counts now = counts(m_board, m_now(), m_calendar);
    // Besides equal numbers, a pill must exist exactly where its number is above 0; then a minute
    // that changes nothing causes no new layout.
    if (now == m_counts && (m_overdue != nullptr) == (now.overdue > 0) && (m_due != nullptr) == (now.dueThisWeek > 0))
        return;
    m_counts = now;
    // Takes the pill by reference so that the member itself is set or nulled. Going from 2 to 3
    // changes the text, 0 to 1 creates the pill, and 1 to 0 deletes it, which also takes it out of
    // the row.
    const auto place = [this](StatusPill*& pill, qint64 count, const QString& text, StatusPill::Style style,
                              const QString& symbol, int index) {
        if (count <= 0) {
            delete pill;
            pill = nullptr;
            return;
        }
        if (pill) {
            pill->setText(text);
            return;
        }
        pill = new StatusPill(text, style, symbol, false, this);
        m_row->insertWidget(index, pill);
    };
    place(m_overdue, now.overdue, overdueText(now.overdue), StatusPill::Style::alert,
          QStringLiteral("exclamationmark.circle.fill"), 0);
    // Must follow the overdue call, since the index depends on whether that pill exists now: 1
    // behind it, 0 without it.
    place(m_due, now.dueThisWeek, dueText(now.dueThisWeek), StatusPill::Style::neutral, QStringLiteral("calendar"),
          m_overdue ? 1 : 0);
    if (m_overdue)
        m_overdue->setObjectName(QStringLiteral("overdue"));
    if (m_due)
        m_due->setObjectName(QStringLiteral("dueThisWeek"));
    updateGeometry();
}

} // namespace quorvel
