#pragma once

// The status board: one column per status of the flow, side by side, each
// with its header, its groups and its cards. The board owns one card per
// assignment and keeps it across updates, places every card in its column's
// slot in one layout pass, and carries a card that changes status from its
// old place to its new one. It holds the keyboard focus among its cards and
// the record of the card being dragged; cards are dragged as their id in
// plain text, and a drop moves them to the column's status through the
// model's undoable action. The board changes nothing itself: every change
// goes through the model and is never waited for.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/PaintedAccessibility.h"

#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentFilter.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AssignmentReadingsModel;
class AssignmentBoardView;

/// The direction of an arrow key (up, down, left, right); none for any
/// other key. The workspace's keyboard moves read keys through it.
std::optional<kelvast::tasks::BoardDirection> boardArrow(int key);
class AssignmentCard;
class NumberRoll;

/// A text in a dashed rounded box, full width and at least 40 high: what a
/// drop target of the assignment workspace shows while a drag hovers.
class DashedDropLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double shownAmount READ shownAmount WRITE setShownAmount)
public:
    static constexpr double cornerRadius = 8;
    static constexpr double lineWidth = 1.5;
    static constexpr int minimumHeight = 40;

    /// `colour` draws the line and the symbol, `textColour` the text.
    DashedDropLabel(const QString& text, const QColor& colour, const QColor& textColour, const QString& symbol,
                    QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QColor& colour() const { return m_colour; }
    /// The symbol before the text; empty for none.
    const QString& symbol() const { return m_symbol; }
    /// Fades the label in (shown) or out.
    void fade(bool shown);
    double shownAmount() const { return m_shown; }
    void setShownAmount(double amount);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect(const QRectF& area) const;
    QString m_text;
    QColor m_colour;
    QColor m_textColour;
    QString m_symbol;
    double m_shown = 1;
};

/// The label of a target that takes the hovering item: the text in ink,
/// outlined in the accent colour.
class DropTargetLabel : public DashedDropLabel {
    Q_OBJECT
public:
    explicit DropTargetLabel(const QString& text, QWidget* parent = nullptr);
};

/// The warning of a target that refuses the hovering item: the reason after
/// a "nosign" symbol, all in the alert colour; read as "Geht nicht: " and the
/// reason.
class DropRefusalLabel : public DashedDropLabel {
    Q_OBJECT
public:
    explicit DropRefusalLabel(const QString& reason, QWidget* parent = nullptr);
    void setReason(const QString& reason);
};

/// One status column of the board. Its cards belong to the board, which
/// places them in the slots the column works out; the column paints its
/// background, header and group headers and shows the target label.
class AssignmentColumn : public QWidget, public PaintedElements {
    Q_OBJECT
    Q_PROPERTY(double tintAmount READ tintAmount WRITE setTintAmount)
public:
    using DropCheck = kelvast::tasks::AssignmentBoard::DropCheck;

    /// One group of the column's cards, by id in column order; without a
    /// grouping the one untitled group of all of them.
    struct Group {
        QString id;
        QString title;
        QList<QUuid> cards;

        bool operator==(const Group&) const = default;
    };

    static constexpr int padding = 6;
    static constexpr int spacing = 6;
    static constexpr int headerHeight = 28;
    static constexpr int minimumHeight = 160;
    static constexpr double cornerRadius = 12;

    AssignmentColumn(const ContentPlanFaces& faces, AssignmentReadingsModel* readings, AssignmentBoardView* board,
                     QWidget* parent = nullptr);

    /// Takes the column's status, how many cards it holds, its label and its
    /// groups of cards.
    void setColumn(kelvast::tasks::AssignmentStatus status, qsizetype count, const QString& label, QList<Group> groups);
    kelvast::tasks::AssignmentStatus status() const { return m_status; }
    const QString& label() const { return m_label; }
    const QList<Group>& groups() const { return m_groups; }
    /// The titles of the group headers shown, in order.
    QStringList groupHeaders() const;
    /// "Idee, 0 Aufträge".
    QString headerAccessibleName() const;
    /// The count as the header shows it.
    QString countText() const;

    /// Where each card goes at the column's width, in the column's
    /// coordinates, and the column's height. `cardHeight` gives a card's
    /// height at a width.
    struct Slots {
        QHash<QUuid, QRect> cards;
        /// The target label's place; empty while none shows.
        QRect label;
        int height = minimumHeight;
    };
    Slots slotsFor(int width, const std::function<int(const QUuid&, int)>& cardHeight) const;
    /// The rectangle of the card surfaces at the column's width.
    static int cardWidth(int columnWidth);

    // --- Dropping ------------------------------------------------------------

    bool isTargeted() const { return m_targeted; }
    /// The check of the card the board records as dragged: allowed without
    /// one, refused when the service no longer has it, else the check of its
    /// own scope's board.
    DropCheck currentCheck() const;
    /// A drag with text came in or moved over the column: true when the
    /// current check allows it.
    bool dragOver();
    void dragLeft();
    /// Reads each line of the text as an assignment id; the drop is taken
    /// only when at least one reads and every one that reads is known and
    /// allowed, and then moves them in order, one after the other.
    bool drop(const QString& text);
    /// The ids of the lines that read as ids, in order.
    static QList<QUuid> droppedIds(const QString& text);
    /// The label shown while hovering: null when none shows.
    DashedDropLabel* shownLabel() const;
    DropTargetLabel* targetLabel() const { return m_targetLabel; }
    DropRefusalLabel* refusalLabel() const { return m_refusalLabel; }
    /// Drops the cached check (the board or the dragged card changed).
    void recheck();
    /// Puts the shown target label where the layout placed it.
    void placeLabel(const QRect& where);

    /// The background as it is painted now.
    QColor fillColour() const;
    double tintAmount() const { return m_tint; }
    void setTintAmount(double amount);
    const NumberRoll& countRoll() const { return *m_count; }

    // PaintedElements: the header and the group headers.
    QList<PaintedElement> accessibleElements() const override;
    void pressAccessibleElement(qsizetype) override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setTargeted(bool targeted);
    void showLabel();
    static int groupHeaderHeight();
    QRectF headerRect() const;

    ContentPlanFaces m_faces;
    AssignmentReadingsModel* m_readings;
    AssignmentBoardView* m_board;
    kelvast::tasks::AssignmentStatus m_status = kelvast::tasks::AssignmentStatus::idea;
    qsizetype m_cardCount = 0;
    QString m_label;
    QList<Group> m_groups;
    /// Where each group header stands, in column coordinates.
    mutable QList<QRect> m_groupHeaderRects;
    bool m_targeted = false;
    mutable std::optional<DropCheck> m_check;
    double m_tint = 0;
    NumberRoll* m_count;
    DropTargetLabel* m_targetLabel;
    DropRefusalLabel* m_refusalLabel;
};

class AssignmentBoardView : public QWidget {
    Q_OBJECT
public:
    using Grid = QList<QList<QUuid>>;
    static constexpr int columnSpacing = 8;
    /// The width of a dragged card's picture.
    static constexpr int dragCardWidth = 220;

    /// One column of a board value: its status and where its assignments
    /// stand in the board's list (`AssignmentBoard::assignments()`), in board
    /// order. The columns refer to the board's one list instead of holding
    /// copies of the assignments.
    struct ColumnRows {
        kelvast::tasks::AssignmentStatus status = kelvast::tasks::AssignmentStatus::idea;
        QList<qsizetype> rows;

        bool operator==(const ColumnRows&) const = default;
    };
    /// What the board shows of a board value: its columns, the id grid, each
    /// column's label (over the formats of the whole board) and groups.
    struct Derived {
        QList<ColumnRows> columns;
        Grid grid;
        QStringList labels;
        QList<QList<AssignmentColumn::Group>> groups;
    };
    /// The derivation the board makes on every update; the names come from
    /// the model's adventure and person labels (the ids themselves without
    /// them). Its rows refer to `board`'s list.
    static Derived derive(const kelvast::tasks::AssignmentBoard& board, kelvast::tasks::AssignmentGrouping grouping,
                          const ContentPlanFaces& faces);

    /// `readings` answers what the cards and columns read of the
    /// assignments; `faces` take the changes.
    AssignmentBoardView(const ContentPlanFaces& faces, AssignmentReadingsModel* readings,
                        kelvast::tasks::AssignmentBoard board, kelvast::tasks::AssignmentGrouping grouping,
                        QWidget* parent = nullptr);
    ~AssignmentBoardView() override;

    const ContentPlanFaces& faces() const { return m_faces; }
    AssignmentReadingsModel* readings() const { return m_readings; }
    const kelvast::tasks::AssignmentBoard& board() const { return m_board; }
    /// Shows another board; cards, focus and drag record stay.
    void setBoard(const kelvast::tasks::AssignmentBoard& board);
    kelvast::tasks::AssignmentGrouping grouping() const { return m_grouping; }
    void setGrouping(kelvast::tasks::AssignmentGrouping grouping);
    /// Reads the labels and cards anew (usage mode, library or people
    /// changed) without a new board.
    void refresh();
    /// Places columns and cards at once (a column's parts changed).
    void layOut();

    /// Per column, the ids of its cards in column order.
    const Grid& idGrid() const { return m_grid; }
    const QList<AssignmentColumn*>& columns() const { return m_columns; }
    AssignmentColumn* columnAt(const QPoint& position) const;

    /// The card that has the keyboard focus, kept while the board lacks it.
    const std::optional<QUuid>& focused() const { return m_focused; }
    /// The focused card while the board has the keyboard focus, else none.
    std::optional<QUuid> shownFocus() const;
    /// Focuses the card and gives the board the keyboard focus.
    void select(const QUuid& id);

    /// The card being dragged, as the columns read it.
    const std::optional<QUuid>& dragging() const { return m_dragging; }
    void setDragging(const std::optional<QUuid>& id);

    /// The card of an assignment on the board; null for none.
    AssignmentCard* card(const QUuid& id) const;
    /// The cards, column by column, in column order.
    QList<AssignmentCard*> cards() const;
    /// How many cards this board has made since it was built.
    int cardsMade() const { return m_cardsMade; }
    /// The motion that carries cards to their new places.
    const QVariantAnimation& motion() const { return m_motion; }
    /// Where a card stands once the motion has ended.
    QRect cardTarget(const QUuid& id) const { return m_targets.value(id); }

    /// The picture of a dragged card: the card without focus, 220 wide, over
    /// its shadow, at the device pixel ratio.
    static QPixmap dragPixmap(const ContentPlanFaces& faces, AssignmentReadingsModel* readings,
                              const AssignmentEntry& entry, double devicePixelRatio);
    /// The text a dragged card travels as: its id, upper case, 36 characters.
    static QString dragText(const QUuid& id);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void focusedChanged();
    void draggingChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Shown anew (its page opened, the page switched to the board), the
    /// board takes the keyboard focus, so the keys act on its first card at
    /// once; a field being typed into keeps it.
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// What a key press does; none when it is passed on.
    enum class KeyAction { move, changeStatus, open, archive };
    struct KeyPlan {
        KeyAction action = KeyAction::move;
        kelvast::tasks::BoardDirection direction = kelvast::tasks::BoardDirection::down;
        QUuid card;
        std::optional<QUuid> target;
        kelvast::tasks::AssignmentStatus status = kelvast::tasks::AssignmentStatus::idea;
    };
    std::optional<KeyPlan> planKey(int key, Qt::KeyboardModifiers modifiers) const;
    void carryOut(const KeyPlan& plan);

    void rebuild();
    void syncColumns();
    void syncCards();
    /// Places columns and cards; moved cards travel when `animate`.
    void relayout(bool animate);
    void stepMotion(double progress);
    void setFocusedCard(const std::optional<QUuid>& id);
    /// Gives the first card the focus when none of the grid has it, while
    /// the board holds the keyboard focus.
    void repairFocus();
    void showFocusMarks();
    AssignmentCard* cardUnder(const QPoint& position) const;
    void startDrag(const QUuid& id);
    void routeDrag(QDropEvent* event, bool entering);
    void leaveTarget();

    ContentPlanFaces m_faces;
    AssignmentReadingsModel* m_readings;
    kelvast::tasks::AssignmentBoard m_board;
    kelvast::tasks::AssignmentGrouping m_grouping;
    Derived m_derived;
    /// Shortcuts into `m_derived`, which is always derived from `m_board`.
    const QList<ColumnRows>& m_columnData = m_derived.columns;
    const Grid& m_grid = m_derived.grid;
    QList<AssignmentColumn*> m_columns;
    QHash<QUuid, AssignmentCard*> m_cards;
    int m_cardsMade = 0;
    std::optional<QUuid> m_focused;
    std::optional<QUuid> m_dragging;
    QPointer<AssignmentColumn> m_target;
    /// A press on a card that may become a drag.
    std::optional<QUuid> m_pressedCard;
    QPoint m_pressPosition;
    /// Where each card goes, in board coordinates.
    QHash<QUuid, QRect> m_targets;
    struct Travel {
        QRect from;
        QRect to;
    };
    QHash<QUuid, Travel> m_travels;
    QVariantAnimation m_motion;
    int m_laidOutWidth = -1;
    /// While the board takes a new state, columns do not ask for a layout.
    bool m_rebuilding = false;
    int m_height = AssignmentColumn::minimumHeight;
};

} // namespace quorvel
