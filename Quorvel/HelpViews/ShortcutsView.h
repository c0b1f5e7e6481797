#pragma once

// The overview of the keyboard shortcuts: a fixed list grouped by where
// the keys work, under the title "Tastenkürzel" and above "Fertig". Only
// the groups scroll; the title and the button stay. The keys column shows
// what this keyboard has: the sequences of the key-command table, written
// as the desktop writes them.

#include "Quorvel/Design/PaintedAccessibility.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace quorvel {

class PrimaryButton;

struct ShortcutRow {
    /// What the keys do.
    QString label;
    /// The keys as the user types them.
    QString keys;

    bool operator==(const ShortcutRow&) const = default;
};

struct ShortcutGroup {
    QString title;
    QList<ShortcutRow> rows;

    bool operator==(const ShortcutGroup&) const = default;
};

/// One row: the label, a flexible gap of at least 16 and the keys in a chip,
/// a hairline along the bottom; read as one element.
class ShortcutRowView : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    explicit ShortcutRowView(ShortcutRow row, QWidget* parent = nullptr);
    const ShortcutRow& row() const { return m_row; }
    /// Where the keys' chip lies.
    QRect chipRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

    static constexpr int chipHeight = 22;
    static constexpr int chipPadding = 8;
    static constexpr int verticalPadding = 5;
    static constexpr int minimumGap = 16;
    static QFont labelFont();
    static QFont keysFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShortcutRow m_row;
};

class ShortcutsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameWidth = 520;
    static constexpr int frameHeight = 600;
    static constexpr int padding = 36;
    static constexpr int spacing = 18;

    ShortcutsView(std::function<void()> onDone, QList<ShortcutGroup> groups, QWidget* parent = nullptr);

    /// The five groups the help sheet shows, in their order.
    static QList<ShortcutGroup> standardGroups();

    const QList<ShortcutGroup>& groups() const { return m_groups; }
    QLabel* title() const { return m_title; }
    QScrollArea* scrollArea() const { return m_scroll; }
    PrimaryButton* doneButton() const { return m_done; }
    QList<ShortcutRowView*> rowViews() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onDone;
    QList<ShortcutGroup> m_groups;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    PrimaryButton* m_done = nullptr;
};

} // namespace quorvel
