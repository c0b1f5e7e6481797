#pragma once

// Accessibility of widgets that paint their parts themselves (trail
// stations, stepper steps): the widget lists its parts as elements, and a
// screen reader sees each as a child with its label, role, selected and
// enabled state and, when it can be pressed, the press action. A widget
// takes part by deriving from `PaintedElements`; the interface factory is
// installed once by `installPaintedAccessibility()`.

#include <QAccessible>
#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

namespace quorvel {

struct PaintedElement {
    QString name;
    /// Help text (the tooltip), empty when none.
    QString help;
    QAccessible::Role role = QAccessible::StaticText;
    /// Where the element lies, in the widget's coordinates.
    QRectF rect;
    bool selected = false;
    bool enabled = true;
    /// Offers the press action (a button).
    bool pressable = false;

    bool operator==(const PaintedElement&) const = default;
};

class PaintedElements {
public:
    virtual ~PaintedElements() = default;
    /// The painted parts, in reading order.
    virtual QList<PaintedElement> accessibleElements() const = 0;
    /// The press action of element `index` (only called for an enabled,
    /// pressable element).
    virtual void pressAccessibleElement(qsizetype index) = 0;
    /// The role of the widget itself; a grouping of its elements unless it
    /// reads as one element.
    virtual QAccessible::Role accessibleRole() const { return QAccessible::Grouping; }
    /// The value of the widget itself (read with its accessible name).
    virtual QString accessibleValue() const { return {}; }
    /// Whether the widget itself carries the selected state (a chosen row).
    virtual bool isAccessiblySelected() const { return false; }
    /// Offers the increase and decrease actions (an adjustable value).
    virtual bool isAccessiblyAdjustable() const { return false; }
    /// The increase (+1) or decrease (-1) action of an adjustable widget.
    virtual void adjustAccessibleValue(int step) { (void)step; }
};

/// Installs the interface factory for every widget that derives from
/// `PaintedElements` (once per process; later calls do nothing).
void installPaintedAccessibility();

/// For a widget whose base class names itself in its own constructor: the
/// interface Qt made then (while the widget was only its base) is dropped,
/// so the next reader gets the painted-elements one. Call it at the end of
/// the widget's constructor.
void adoptPaintedAccessibility(QWidget* widget);

/// Keeps a decorative widget (a drawing, page dots) and its children away
/// from assistive technologies: its interface reports it invisible and
/// without children.
void hideFromAccessibility(QWidget* widget);
/// Whether `hideFromAccessibility` was called for the widget.
bool isHiddenFromAccessibility(const QWidget* widget);

/// Tells assistive technologies that the elements of `widget` changed.
void paintedElementsChanged(QWidget* widget);

} // namespace quorvel
