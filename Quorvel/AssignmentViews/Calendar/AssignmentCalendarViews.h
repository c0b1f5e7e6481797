#pragma once

// The calendar mode of the assignments page: fourteen days from the Monday
// of a chosen week in two rows of seven, each day with one chip per due date
// ("fertig bis") and post date ("geht online") on it. The arrow keys walk the
// chips (and the weeks), Ctrl with Left or Right moves a due date by a day,
// Return opens the assignment, a drop of assignment ids onto a day sets their
// due dates to 18:00 of it, and a click opens the chip's date in a popover
// (`EventEditor`). The week navigator of the page bar shows the range.
//
// Nothing is stored here: the page owns the week offset (the views ask for a
// new one through `weekOffsetRequested` and are told it back), every change
// goes through the model's undoable `changeAssignment`, and the calendar
// shows the board it is given. "Now" and the calendar (its time zone) come
// from the caller; Monday is the first weekday whatever the caller's
// calendar says.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentFilter.h"

#include "core/Calendar.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class DropTargetLabel;
class ElidingLabel;
class LinkButton;
class Popover;
class QuickDatePicker;
class SecondaryButton;
class Thumbnail;
class ToolbarIconButton;
class FocusRing;

namespace CalendarWeek {

using Clock = std::function<QDateTime()>;

/// The caller's calendar with Monday as its first weekday.
kelvast::Calendar mondayCalendar(const kelvast::Calendar& calendar);
/// The start of the week that holds `now`, plus 7 × `weekOffset` days (the
/// week start itself when that day cannot be formed; the start of today when
/// the week has no start).
QDateTime firstShownDay(const QDateTime& now, int weekOffset, const kelvast::Calendar& calendar);
/// The first shown day plus 13 days (the first day when that cannot be formed).
QDateTime lastShownDay(const QDateTime& first, const kelvast::Calendar& calendar);

/// The text that names one chip: the assignment's id (upper case, hyphens,
/// no braces), "|", then "due" or "post".
QString eventKey(const kelvast::tasks::AgendaDay::Event& event);
/// The assignment a key names: its first non-empty piece before a "|" as a
/// UUID; none for a key without one.
std::optional<QUuid> assignmentID(const QString& key);

/// The days shown and, per day, the keys of its chips in the order shown.
struct Agenda {
    QList<kelvast::tasks::AgendaDay> days;
    QList<QStringList> keyColumns;
};
/// The fourteen days from `first` (the board's agenda) and their keys.
Agenda agenda(const kelvast::tasks::AssignmentBoard& board, const QDateTime& first, const kelvast::Calendar& calendar);

/// Where a drop onto a day puts the due date: 18:00 of the day (the next
/// valid time in a gap, the first of a repeated hour), else the day's start.
QDateTime dropMoment(const QDateTime& day, const kelvast::Calendar& calendar);

/// The ids of the lines of a dropped text that read as UUIDs, in order,
/// repeats kept.
QList<QUuid> droppedIDs(const QString& text);

} // namespace CalendarWeek

/// One date of an assignment on a day: its icon, for a post date its time,
/// the title and (when it fits) the assignment's picture. Clicking it asks
/// its day to select it and open its editor; dragging it carries the id.
class CalendarChip : public QWidget {
    Q_OBJECT
public:
    /// How the chip is laid out at its width: the first that fits.
    enum class Layout { pictureAndTitle, fullTitle, cutTitle };
    static constexpr int inset = 5;
    static constexpr int spacing = 5;
    static constexpr int minimumHeight = 26;
    static constexpr int pictureSide = 20;
    static constexpr double cornerRadius = 8;

    /// `zone`: where the post time is read (the calendar's zone).
    CalendarChip(const ContentPlanFaces& faces, kelvast::tasks::AgendaDay::Event event, bool overdue,
                 const QTimeZone& zone, QWidget* parent = nullptr);

    const kelvast::tasks::AgendaDay::Event& event() const { return m_event; }
    const QString& key() const { return m_key; }
    /// Takes a newer state of the same chip.
    void setEvent(const kelvast::tasks::AgendaDay::Event& event, bool overdue);
    bool isOverdue() const { return m_overdue; }
    bool isPosted() const;
    void setFocusShown(bool shown);
    bool isFocusShown() const;
    const FocusRing* focusRing() const { return m_ring; }

    /// The picture's file; none when the assignment has none.
    const std::optional<QString>& pictureFile() const { return m_picture; }
    /// The layout at a width (the first of the three that fits).
    Layout layoutFor(int width) const;
    Layout currentLayout() const { return layoutFor(width()); }
    /// The post time shown ("14:30"); empty on a due chip.
    QString timeText() const;
    /// The title as drawn at the current width.
    QString shownTitle() const;
    /// The colour of the icon and the title.
    QColor markColour() const;
    /// The fill of the chip.
    QColor fillColour() const;
    /// "<Titel> · fertig bis" or "<Titel> · geht online".
    QString tip() const;
    /// The accessible name: the kind, the time and the title in one.
    QString accessibleText() const;
    /// Opens the assignment's page (Return, the accessible default action).
    void open();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refit();
    QString symbol() const;
    int fixedWidth(bool withPicture) const;
    ContentPlanFaces m_faces;
    kelvast::tasks::AgendaDay::Event m_event;
    QString m_key;
    bool m_overdue;
    QTimeZone m_zone;
    std::optional<QString> m_picture;
    Thumbnail* m_thumbnail = nullptr;
    FocusRing* m_ring = nullptr;
    std::optional<QPoint> m_pressedAt;
};

/// The popover of a chip: the assignment's title, which date it is, a quick
/// date picker for exactly that date and "Öffnen".
class EventEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int pickerWidth = 380;
    static constexpr int dueHour = 18;

    EventEditor(const ContentPlanFaces& faces, kelvast::tasks::AgendaDay::Event event, std::function<void()> close,
                QWidget* parent = nullptr);
    const kelvast::tasks::AgendaDay::Event& event() const { return m_event; }
    /// The hour a day picked without a time gets: 18 for a due date, the home
    /// hour (6 to 23, else 19) for a post date.
    int hour() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* captionLabel() const { return m_caption; }
    QuickDatePicker* picker() const { return m_picker; }
    SecondaryButton* openButton() const { return m_open; }

    /// What a pick in the picker does: stores exactly that date (none clears
    /// it) as "Termin ändern", then closes at once.
    void pick(const std::optional<QDateTime>& date);
    /// "Öffnen": closes, then shows the assignment's page.
    void openAssignment();

private:
    ContentPlanFacesPointer m_model;
    kelvast::tasks::AgendaDay::Event m_event;
    std::function<void()> m_close;
    QLabel* m_title = nullptr;
    QLabel* m_caption = nullptr;
    QuickDatePicker* m_picker = nullptr;
    SecondaryButton* m_open = nullptr;
};

/// The header of a day: the short weekday and the day of the month, today's
/// on an accent circle. One accessible element ("Heute, Mi. 5." or "Mi. 5.").
class CalendarDayHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int numberSide = 22;
    CalendarDayHeader(QWidget* parent = nullptr);
    void setDay(const QDateTime& day, bool today, const QTimeZone& zone);
    const QString& weekdayText() const { return m_weekday; }
    const QString& numberText() const { return m_number; }
    bool isToday() const { return m_today; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_weekday;
    QString m_number;
    bool m_today = false;
};

class AssignmentCalendarView;

/// One day of the calendar: its header, its chips and, while a drag with
/// assignment ids hovers, the drop label. It keeps its chips by key across
/// updates and at most one open editor.
class CalendarDayCell : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double tintAmount READ tintAmount WRITE setTintAmount)
public:
    static constexpr int padding = 6;
    static constexpr int spacing = 4;
    static constexpr int minimumHeight = 96;
    static constexpr double cornerRadius = 12;

    CalendarDayCell(const ContentPlanFaces& faces, AssignmentCalendarView* calendar, QWidget* parent = nullptr);

    /// Shows the day; `focused` is the calendar's key while it holds the focus.
    void setDay(const kelvast::tasks::AgendaDay& day, const std::optional<QString>& focused, bool today,
                const QDateTime& now, const kelvast::Calendar& calendar);
    const kelvast::tasks::AgendaDay& day() const { return m_day; }
    CalendarDayHeader* header() const { return m_header; }
    /// The chips in the order shown.
    const QList<CalendarChip*>& chips() const { return m_chips; }
    CalendarChip* chip(const QString& key) const;

    // --- The editor -----------------------------------------------------------

    /// Selects the chip in the calendar and opens its editor (one per cell).
    void chipClicked(const QString& key);
    const std::optional<QString>& editing() const { return m_editing; }
    Popover* popover() const;
    EventEditor* editor() const { return m_editor; }

    // --- Dropping ------------------------------------------------------------

    bool isTargeted() const { return m_targeted; }
    DropTargetLabel* dropLabel() const { return m_dropLabel; }
    /// "Hierher: Di., 4. Nov."
    QString dropText() const;
    /// Sets the due date of each id in the text to the day's drop moment,
    /// one after the other; false (and nothing done) when no line is an id.
    bool drop(const QString& text);
    QColor fillColour() const;
    double tintAmount() const { return m_tint; }
    void setTintAmount(double amount);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargeted(bool targeted);
    void closeEditor();
    ContentPlanFaces m_faces;
    QPointer<AssignmentCalendarView> m_calendar;
    kelvast::tasks::AgendaDay m_day;
    std::optional<kelvast::Calendar> m_dayCalendar;
    QVBoxLayout* m_column = nullptr;
    CalendarDayHeader* m_header = nullptr;
    QList<CalendarChip*> m_chips;
    DropTargetLabel* m_dropLabel = nullptr;
    bool m_targeted = false;
    double m_tint = 0;
    std::optional<QString> m_editing;
    QPointer<Popover> m_popover;
    QPointer<EventEditor> m_editor;
};

class AssignmentCalendarView : public QWidget {
    Q_OBJECT
public:
    using Clock = CalendarWeek::Clock;
    static constexpr int days = 14;
    static constexpr int gap = 6;

    AssignmentCalendarView(const ContentPlanFaces& faces, kelvast::tasks::AssignmentBoard board, int weekOffset,
                           QWidget* parent = nullptr, Clock now = {},
                           std::optional<kelvast::Calendar> calendar = std::nullopt);

    const kelvast::tasks::AssignmentBoard& board() const { return m_board; }
    void setBoard(const kelvast::tasks::AssignmentBoard& board);
    int weekOffset() const { return m_weekOffset; }
    /// The owner's offset, told back after `weekOffsetRequested`.
    void setWeekOffset(int offset);
    /// Reads the agenda anew (the clock moved on, covers changed).
    void refresh();

    const kelvast::Calendar& calendar() const { return m_calendar; }
    QDateTime now() const { return m_now(); }
    QDateTime firstDay() const { return m_first; }
    const QList<kelvast::tasks::AgendaDay>& agenda() const { return m_agenda.days; }
    const QList<QStringList>& keyColumns() const { return m_agenda.keyColumns; }
    const QList<CalendarDayCell*>& cells() const { return m_cells; }
    CalendarChip* chip(const QString& key) const;
    QLabel* dueLegend() const { return m_dueLegend; }
    QLabel* postLegend() const { return m_postLegend; }

    /// The key of the chip with the keyboard focus (kept while the grid
    /// lacks the focus).
    const std::optional<QString>& focused() const { return m_focused; }
    /// Whether the grid holds the keyboard focus.
    bool calendarFocused() const { return m_calendarFocused; }
    /// Focuses the chip and gives the grid the keyboard focus.
    void select(const QString& key);

signals:
    void weekOffsetRequested(int offset);
    void focusedChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// Carries out the key when it is the calendar's; false to pass it on.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool act);
    bool moveDue(int step, bool act);
    void rebuild();
    void showFocus();
    void keepFocus();
    void setFocused(const std::optional<QString>& key);

    ContentPlanFacesPointer m_model;
    kelvast::tasks::AssignmentBoard m_board;
    int m_weekOffset;
    Clock m_now;
    kelvast::Calendar m_calendar;
    QDateTime m_first;
    CalendarWeek::Agenda m_agenda;
    std::optional<QString> m_focused;
    bool m_calendarFocused = false;
    QGridLayout* m_grid = nullptr;
    QList<CalendarDayCell*> m_cells;
    QLabel* m_dueLegend = nullptr;
    QLabel* m_postLegend = nullptr;
};

/// The week control of the page bar: a week back, a week on, the range of
/// the fourteen days and, away from this week, "Heute". In a bar too narrow
/// for all its items the range ends with "…".
class CalendarNavigator : public QWidget {
    Q_OBJECT
public:
    using Clock = CalendarWeek::Clock;
    CalendarNavigator(int weekOffset, QWidget* parent = nullptr, Clock now = {},
                      std::optional<kelvast::Calendar> calendar = std::nullopt);
    int weekOffset() const { return m_weekOffset; }
    void setWeekOffset(int offset);
    ToolbarIconButton* earlierButton() const { return m_earlier; }
    ToolbarIconButton* laterButton() const { return m_later; }
    /// "Heute"; hidden while the offset is 0.
    LinkButton* todayButton() const { return m_today; }
    /// "3. Nov. bis 16. Nov."
    QString rangeText() const;
    ElidingLabel* rangeLabel() const { return m_range; }

signals:
    void weekOffsetRequested(int offset);

private:
    void refill();
    int m_weekOffset;
    Clock m_now;
    kelvast::Calendar m_calendar;
    ToolbarIconButton* m_earlier = nullptr;
    ToolbarIconButton* m_later = nullptr;
    ElidingLabel* m_range = nullptr;
    LinkButton* m_today = nullptr;
};

} // namespace quorvel
