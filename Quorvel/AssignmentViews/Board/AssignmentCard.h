#pragma once

// One assignment as a small card: title, format line, progress pill, the due
// label, the status changer, the cover and, in a team, the assignee's
// avatar. A double click opens the assignment; a card used without the
// board's focus handling opens on a single click too. The card changes
// nothing itself: the status rows, the context menu and its accessible
// actions start the model's undoable actions and never wait for them, so a
// card that is gone when they finish is never touched.
//
// Everything the card shows is derived from the model when it is built or
// told to `refresh()`; it keeps only its hover state. Fill, edge, shadow and
// focus mark are painted by the card itself (no graphics effect), so a board
// can hold hundreds of them.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include "tasks/Assignment.h"

#include <QDateTime>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <optional>

class QMenu;

namespace quorvel {

class AssignmentReadingsModel;
class ClampedText;
class MemberAvatar;
class StatusPill;

/// The date of an assignment: its due date with a flag (red and semibold
/// when overdue), else its post date with a paper plane; nothing without
/// either. Read by a screen reader as one element.
class DueLabel : public QWidget {
    Q_OBJECT
public:
    explicit DueLabel(const kelvast::tasks::Assignment& assignment,
                      const QDateTime& now = QDateTime::currentDateTimeUtc(), QWidget* parent = nullptr);

    /// What the label shows: absent when it draws nothing.
    struct Look {
        QString symbol;
        QString text;
        QColor colour;
        bool emphasised = false;
        QString accessibleText;
    };
    static std::optional<Look> look(const kelvast::tasks::Assignment& assignment, const QDateTime& now);

    const std::optional<Look>& shown() const { return m_look; }
    /// The date as drawn at the label's width: whole, or cut with "…".
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    std::optional<Look> m_look;
};

/// The cover of a card: the thumbnail clipped to small rounded corners.
class CardCover : public Thumbnail {
    Q_OBJECT
public:
    static constexpr double side = 72;
    static constexpr int frame = 22;
    CardCover(const QString& path, QWidget* parent = nullptr);
    const QString& path() const { return m_path; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
};

/// The symbol of a status in headings: "lightbulb", "calendar",
/// "circle.lefthalf.filled", "eye", "checkmark.circle", "paperplane".
QString assignmentStatusSymbol(kelvast::tasks::AssignmentStatus status);

/// The progress pill of an assignment, or null when it has none.
StatusPill* makeProgressPill(const kelvast::tasks::Assignment& assignment, QWidget* parent = nullptr);

/// The status rows of an assignment: one action per status it may take, in
/// flow order, titled in the words of the usage profile and the format; the
/// current one checked and disabled. Choosing a row starts the model's
/// status action and returns at once.
namespace StatusRows {
void fill(QMenu& menu, const ContentPlanFaces& faces, AssignmentReadingsModel& readings,
          const kelvast::tasks::Assignment& assignment);
}

/// The small status menu of a card: the status rows behind an arrow symbol.
/// It keeps its room at all times; the card says how opaque it is drawn.
class StatusChanger : public QToolButton {
    Q_OBJECT
public:
    StatusChanger(const ContentPlanFaces& faces, AssignmentReadingsModel* readings,
                  const kelvast::tasks::Assignment& assignment, QWidget* parent = nullptr);
    double shownOpacity() const { return m_opacity; }
    void setShownOpacity(double opacity);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ContentPlanFaces m_faces;
    AssignmentReadingsModel* m_readings;
    kelvast::tasks::Assignment m_assignment;
    double m_opacity = 0;
};

/// The card's context menu: "Öffnen", the "Stand" submenu, "Archivieren"
/// and "Löschen" (no confirmation; the action can be undone).
namespace BoardCardMenu {
void fill(QMenu& menu, const ContentPlanFaces& faces, AssignmentReadingsModel& readings,
          const kelvast::tasks::Assignment& assignment);
}

class AssignmentCard : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double hoverAmount READ hoverAmount WRITE setHoverAmount)
    Q_PROPERTY(double focusAmount READ focusAmount WRITE setFocusAmount)
public:
    static constexpr double cornerRadius = 8;
    /// Room around the surface that its shadow may use.
    static constexpr int shadowReach = 3;

    /// `isFocused` absent: used without the board's keyboard focus; true or
    /// false: on a board, holding its focus or not.
    /// `readings` answers what the card reads of the assignments; `faces`
    /// the rest and the changes.
    AssignmentCard(const ContentPlanFaces& faces, AssignmentReadingsModel* readings, const AssignmentEntry& entry,
                   std::optional<bool> isFocused, QWidget* parent = nullptr);

    const kelvast::tasks::Assignment& assignment() const { return m_assignment; }
    std::optional<bool> isFocused() const { return m_focused; }
    void setFocused(std::optional<bool> focused);
    bool isHovering() const { return m_hovering; }
    /// Derives everything shown anew from the model (a status changed by
    /// another path, a new assignee, a new cover).
    void setAssignment(const kelvast::tasks::Assignment& assignment);
    void refresh();

    /// Opens the assignment's page (the window follows the model's request).
    void open();
    /// "Stand: …" for every status the assignment may take but its own.
    QStringList statusActionNames() const;
    /// Starts the status action of the name; false for an unknown name.
    bool performStatusAction(const QString& name);
    /// The summary a screen reader reads after the title.
    QString accessibleSummary(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    QString accessibleHint() const;

    double hoverAmount() const { return m_hoverAmount; }
    void setHoverAmount(double amount);
    double focusAmount() const { return m_focusAmount; }
    void setFocusAmount(double amount);

    StatusChanger* changer() const { return m_changer; }
    ClampedText* titleText() const { return m_title; }
    ClampedText* formatLine() const { return m_format; }
    StatusPill* progressPill() const { return m_pill; }
    DueLabel* dueLabel() const { return m_due; }
    CardCover* cover() const { return m_cover; }
    MemberAvatar* avatar() const { return m_avatar; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// The scope the service holds the assignment in; personal when it holds
    /// none.
    AssignmentScope scope() const;
    void build();
    void setHovering(bool hovering);
    void followChangerOpacity();

    ContentPlanFaces m_faces;
    AssignmentReadingsModel* m_readings;
    kelvast::tasks::Assignment m_assignment;
    std::optional<bool> m_focused;
    bool m_hovering = false;
    bool m_pressed = false;
    double m_hoverAmount = 0;
    double m_focusAmount = 0;

    ClampedText* m_title = nullptr;
    ClampedText* m_format = nullptr;
    QWidget* m_mark = nullptr;
    StatusPill* m_pill = nullptr;
    DueLabel* m_due = nullptr;
    StatusChanger* m_changer = nullptr;
    CardCover* m_cover = nullptr;
    MemberAvatar* m_avatar = nullptr;
};

} // namespace quorvel
