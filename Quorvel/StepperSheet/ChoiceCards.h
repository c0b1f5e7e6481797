#pragma once

// Bodies of guided sheets: large selectable answer cards, the adaptive grid
// that lays them out, and the summary card with its change links.

#include <QAbstractButton>
#include <QLayout>
#include <QList>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace quorvel {

class FocusRing;

/// One answer card. It takes the keyboard focus by Tab and click, and shows
/// the design system's focus ring while it has it. Space chooses the card
/// (as a click does); Return chooses a card not chosen yet, and on the chosen
/// one goes on to the sheet (whose Return moves on); the arrows move the
/// focus to the neighbouring card of the same grid, in reading order for
/// left and right, to the nearest card of the row above or below for up and
/// down, and stop at the first and last card without passing the key on, so
/// an arrow on a card never turns the sheet's step.
class ChoiceCard : public QAbstractButton {
    Q_OBJECT
public:
    /// A card without a preview is never lower than this.
    static constexpr int minimumCardHeight = 118;

    /// `preview` may be null; `symbol` is shown only without a preview.
    ChoiceCard(const QString& title, std::optional<QString> detail, std::optional<QString> symbol, bool isSelected,
               double previewHeight = 0, QWidget* preview = nullptr, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    /// Fill and border for the current state (animation targets).
    QColor fillColour() const;
    QColor borderColour() const;
    /// Opacity of the check mark drawn right now.
    double checkOpacity() const { return m_check; }
    int animationDurationMs() const { return m_animation.duration(); }
    QLabel* titleLabel() const { return m_title; }
    /// The size of the title at the card's `width` as a part of 17: 1 where
    /// it fits, less down to 0.6 where it does not (then cut with "…").
    double titleScale(int width) const;
    /// The least width at which the card shows its title at full size.
    int fullTitleWidth() const;
    QLabel* detailLabel() const { return m_detail; }
    FocusRing* focusRing() const { return m_ring; }
    /// The card an arrow key moves the focus to from `card` (the cards that
    /// share its parent and are shown); none at the edge or for another key.
    static ChoiceCard* neighbour(const ChoiceCard* card, int key);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void animate();
    FocusRing* m_ring;
    int titleRoom(int width) const;
    void applyTitle();
    bool m_selected;
    bool m_hovering = false;
    bool m_hasPreview;
    double m_check;
    QColor m_shownFill;
    QLabel* m_title;
    QLabel* m_detail = nullptr;
    QString m_fullTitle;
    QVariantAnimation m_animation;
};

/// Adaptive columns: as many as fit with each at least `minimum` wide,
/// sharing the width; `spacing` (14 unless given) between columns and rows;
/// cells top-aligned. A column is at least as wide as the widest title of
/// the choice cards it holds needs at full size, where the width allows.
class ChoiceGrid : public QLayout {
public:
    explicit ChoiceGrid(double minimum, QWidget* parent = nullptr, double spacing = 14);
    ~ChoiceGrid() override;
    static int columnsFor(double width, double minimum, double spacing = 14);
    static double columnWidth(double width, int columns, double spacing = 14);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;
    double columnMinimum() const;
    double m_minimum;
    double m_spacing;
    QList<QLayoutItem*> m_items;
};

class SummaryCard : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString label;
        QString value;
        std::optional<int> step;
        bool operator==(const Row&) const = default;
    };

    /// `change` may be empty (no "Ändern" links). With `editableTitle` the
    /// heading is a field whose text goes out through `titleEdited`. The
    /// title, the line and the rows' values wrap, a word longer than the card
    /// anywhere, in at most 3, 4 and 3 lines, the last cut with "…".
    SummaryCard(const QString& title, std::optional<QString> line, std::optional<QString> symbol, QList<Row> rows,
                std::function<void(int)> change = {}, std::optional<QString> editableTitle = std::nullopt,
                QWidget* parent = nullptr);
    QLineEdit* titleField() const { return m_field; }
    /// The rows' widgets in order, and which of them carry a rule on top.
    QList<QWidget*> rowWidgets() const { return m_rows; }
    QList<bool> rowRules() const { return m_rules; }
    void setEditableTitle(const QString& text);

signals:
    void titleEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_field = nullptr;
    QList<QWidget*> m_rows;
    QList<bool> m_rules;
};

} // namespace quorvel
