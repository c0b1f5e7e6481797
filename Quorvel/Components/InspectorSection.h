#pragma once
// The inspector's building blocks, also used by the panels of the post
// editor and the reel hand-off: a titled card for each section and the
// label/value line inside it.

#include "Quorvel/Design/PaintedAccessibility.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class SurfaceFrame;

/// A title (11 semibold, grey, read as a heading) above a paper card with
/// 12 of padding and corner radius 12 that holds the content at full width,
/// its parts stacked 8 apart.
class InspectorSection : public QWidget {
    Q_OBJECT
public:
    InspectorSection(const QString& title, QWidget* content, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    SurfaceFrame* card() const { return m_card; }
    /// Adds a part below the content.
    void addContent(QWidget* content);

private:
    QLabel* m_title;
    SurfaceFrame* m_card;
    QVBoxLayout* m_content;
};

/// One label/value line: the label on the left (12, grey), the value on the
/// right (12 medium, right-aligned, wrapping, selectable and copyable; alert
/// red when `alert`). Read as one element: the label with the value.
class InfoRow : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    InfoRow(const QString& label, const QString& value, bool alert = false, QWidget* parent = nullptr);
    QLabel* labelLabel() const { return m_label; }
    QLabel* valueLabel() const { return m_value; }
    bool isAlert() const { return m_alert; }

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleValue() const override;

private:
    QLabel* m_label;
    QLabel* m_value;
    bool m_alert;
};

} // namespace quorvel
