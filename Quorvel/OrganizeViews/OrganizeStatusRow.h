#pragma once

// One labelled state line of the organize screens: a label column of fixed
// width, the value with an optional smaller detail under it (shortened in
// the middle when too long), and at the trailing end a mark that says
// whether this point is in order. Rows stack without gaps; every row but
// the last of its group draws a hairline along its bottom edge. Read by
// assistive technologies as one element that ends in "in Ordnung" or
// "offen".

#include "Quorvel/Design/PaintedAccessibility.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class MiddleElidedText;
class SymbolGlyph;

class OrganizeStatusRow : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    OrganizeStatusRow(const QString& title, const QString& value, bool ok, const std::optional<QString>& detail,
                      bool isLast, double titleWidth, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& value() const { return m_value; }
    bool ok() const { return m_ok; }
    const std::optional<QString>& detail() const { return m_detail; }
    bool isLast() const { return m_isLast; }

    /// "in Ordnung" or "offen".
    static QString markLabel(bool ok);
    /// "checkmark.circle.fill" or "circle.dashed".
    static QString markSymbol(bool ok);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* valueLabel() const { return m_valueLabel; }
    /// Absent without a detail.
    MiddleElidedText* detailText() const { return m_detailText; }
    SymbolGlyph* mark() const { return m_mark; }

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    /// The value, the detail and the mark's label, in that order.
    QString accessibleValue() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_value;
    bool m_ok;
    std::optional<QString> m_detail;
    bool m_isLast;
    QLabel* m_titleLabel;
    QLabel* m_valueLabel;
    MiddleElidedText* m_detailText = nullptr;
    SymbolGlyph* m_mark;
};

} // namespace quorvel
