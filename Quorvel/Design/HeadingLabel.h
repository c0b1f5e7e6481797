#pragma once

// A grey semibold label that assistive technology reads as a heading.

#include "Quorvel/Design/PaintedAccessibility.h"

#include <QLabel>

namespace quorvel {

class HeadingLabel : public QLabel, public PaintedElements {
public:
    HeadingLabel(const QString& text, int pointSize, QWidget* parent = nullptr);
    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
};

} // namespace quorvel
