#pragma once

// A page of Markdown shown as a column of simple blocks: headings,
// paragraphs, bullet and numbered items and checklist items, as the page
// reader of assignment pages finds them. The view stores and changes
// nothing: a click on a checklist item only reports the item's line to its
// owner, which rewrites the text and hands the new one back.
//
// The rows are known by the line their block starts on: a new text is read
// again whole, and only the rows whose block changed are made anew, so
// ticking one item of a long checklist rebuilds that one row.

#include "Quorvel/Design/PaintedAccessibility.h"
#include "tasks/MarkdownBlocks.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

/// One checklist item: a flat button over its whole row with the round mark
/// and the item's text. Read by assistive technologies as a button named by
/// the text, with the value "erledigt" or "offen". An assignment's steps
/// show as the same rows.
class MarkdownTaskRow : public QAbstractButton, public PaintedElements {
    Q_OBJECT
public:
    MarkdownTaskRow(const kelvast::tasks::MarkdownBlocks::Line& line, bool clickable, QWidget* parent = nullptr);
    /// A row of its own, not from a page (its line is 0).
    MarkdownTaskRow(bool done, const QString& text, bool clickable, QWidget* parent = nullptr);
    qint64 line() const { return m_line; }
    bool isDone() const { return m_done; }
    QLabel* textLabel() const { return m_text; }
    QString symbolName() const;

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_line = 0;
    bool m_done = false;
    QLabel* m_text = nullptr;
};

class MarkdownBlocksView : public QWidget {
    Q_OBJECT
public:
    /// Called with the line of a checklist item the user clicked.
    using Toggle = std::function<void(qint64 line)>;

    /// Without `onToggle` the checklist items are shown disabled.
    explicit MarkdownBlocksView(const QString& text = {}, Toggle onToggle = {}, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    /// Shows another text; the blocks are read again from it, and a row whose
    /// line holds the same block as before stays as it is.
    void setText(const QString& text);

    /// The widget of each block, in the order of the text; each carries its
    /// block's line in the property "line".
    QList<QWidget*> blockWidgets() const { return m_blocks; }
    QList<MarkdownTaskRow*> taskRows() const;

    /// While on, a double click anywhere on the page, between the blocks and
    /// on a selectable paragraph too, is the page's (`doubleClicked`).
    void setTakesDoubleClicks(bool takes) { m_takesDoubleClicks = takes; }
    bool takesDoubleClicks() const { return m_takesDoubleClicks; }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshBlocks();
    QWidget* makeBlock(const kelvast::tasks::MarkdownBlocks::Line& line);
    void watchDoubleClicks(QWidget* block);

    QString m_text;
    Toggle m_onToggle;
    QVBoxLayout* m_column = nullptr;
    /// The blocks shown, in text order, beside their widgets.
    QList<kelvast::tasks::MarkdownBlocks::Line> m_lines;
    QList<QWidget*> m_blocks;
    bool m_takesDoubleClicks = false;
};

} // namespace quorvel
