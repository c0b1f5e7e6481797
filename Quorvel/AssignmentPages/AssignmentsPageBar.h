#pragma once

// The small controls of the assignments page: the search box and the
// grouping menu it puts into its page bar, and the urgency pills of its
// header row. Each shows a value the page owns and asks for a new one
// through a signal; the page writes it back.

#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentFilter.h"

#include "core/Calendar.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLineEdit;
class QMenu;

namespace quorvel {

class StatusPill;
class ToolbarIconButton;

/// The search box: a magnifying glass, the field ("Suchen", read out as
/// "Aufträge suchen") and, while there is text, the clear button "Suche
/// leeren". 110 wide, 180 while focused or holding text; the width and the
/// blue border follow the focus with the quick spring. Every keystroke is
/// reported at once.
class AssignmentSearchField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int fieldWidth READ fieldWidth WRITE setFieldWidth)
    Q_PROPERTY(double borderShown READ borderShown WRITE setBorderShown)
public:
    static constexpr int narrowWidth = 110;
    static constexpr int wideWidth = 180;
    static constexpr int height = 26;
    static constexpr int padding = 9;

    explicit AssignmentSearchField(QWidget* parent = nullptr);

    QString text() const;
    /// The page's search text; no `textEdited` for it.
    void setText(const QString& text);
    bool isFocused() const;
    /// The width the field is heading for: 180 while focused or with text.
    int targetWidth() const;
    QLineEdit* field() const { return m_field; }
    ToolbarIconButton* clearButton() const { return m_clear; }

    int fieldWidth() const;
    void setFieldWidth(int width);
    double borderShown() const { return m_border; }
    void setBorderShown(double shown);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    /// The user changed the text (typing or clearing).
    void textEdited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QLineEdit* m_field = nullptr;
    ToolbarIconButton* m_clear = nullptr;
    double m_border = 0;
};

/// The grouping menu's button: "Gruppieren" in grey while nothing is
/// grouped, else the grouping's label in ink, after the split square; no
/// menu indicator, the tooltip "Gruppieren". The menu lists the five
/// groupings, the current one with a check mark.
class GroupingMenu : public QAbstractButton {
    Q_OBJECT
public:
    explicit GroupingMenu(kelvast::tasks::AssignmentGrouping grouping, QWidget* parent = nullptr);

    kelvast::tasks::AssignmentGrouping grouping() const { return m_grouping; }
    void setGrouping(kelvast::tasks::AssignmentGrouping grouping);
    /// What the button reads now.
    QString title() const;
    QColor titleColour() const;
    /// The menu, one entry per grouping in menu order; its entries carry
    /// the check mark of the current grouping.
    QMenu* menu() const { return m_menu; }
    /// The grouping of a menu entry.
    static kelvast::tasks::AssignmentGrouping groupingOf(const QAction* action);
    /// Whether the entry shows the check mark.
    static bool isChecked(const QAction* action);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void groupingRequested(kelvast::tasks::AssignmentGrouping grouping);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshMenu();

    kelvast::tasks::AssignmentGrouping m_grouping;
    QMenu* m_menu = nullptr;
    bool m_hovering = false;
};

/// The header row's counts of a board: what is overdue, and what is still
/// due later this week. Information only.
class UrgencyPills : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    struct Counts {
        qint64 overdue = 0;
        qint64 dueThisWeek = 0;
        bool operator==(const Counts&) const = default;
    };
    /// Overdue: not posted and `isOverdue` at `now`. Due this week: on the
    /// board's list of this week (before ready) with the due date at or
    /// after `now`, so that nothing counts twice.
    static Counts counts(const kelvast::tasks::AssignmentBoard& board, const QDateTime& now,
                         const kelvast::Calendar& calendar);
    /// "1.234 überfällig" and "2 diese Woche".
    static QString overdueText(qint64 count);
    static QString dueText(qint64 count);

    /// `now` and `calendar` default to the clock and the computer's calendar.
    explicit UrgencyPills(QWidget* parent = nullptr, Clock now = {},
                          std::optional<kelvast::Calendar> calendar = std::nullopt);

    void setBoard(const kelvast::tasks::AssignmentBoard& board);
    const Counts& shownCounts() const { return m_counts; }
    /// Null while its number is 0.
    StatusPill* overduePill() const { return m_overdue; }
    StatusPill* duePill() const { return m_due; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void recount();

    Clock m_now;
    kelvast::Calendar m_calendar;
    kelvast::tasks::AssignmentBoard m_board;
    Counts m_counts;
    QHBoxLayout* m_row = nullptr;
    StatusPill* m_overdue = nullptr;
    StatusPill* m_due = nullptr;
    /// Time moves on while the page stays open: a count once a minute.
    QTimer m_minute;
};

} // namespace quorvel
