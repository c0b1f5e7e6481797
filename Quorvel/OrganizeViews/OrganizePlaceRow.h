#pragma once

// One line of the place table of the organize screens: this computer, a
// connected drive or an extra folder that the read-only check includes or
// leaves out. The whole line is the switch: a click anywhere on it calls
// `toggle`; the owner decides what that does and hands the new state back
// with `setOn`. Cells: the check box (its symbol replaced with a short
// animation), the place's symbol and title (at least 180 wide) and the
// detail at the trailing end, cut with "…" where the row leaves it too
// little.

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Surfaces/DataTable.h"

#include <QColor>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel {

class ClampedText;
class SymbolGlyph;

/// The check box of a place row: "checkmark.square.fill" in blue when on,
/// "square" in grey when off; a change scales the old symbol out and the new
/// one in, within its fixed 16-wide frame.
class PlaceCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit PlaceCheckBox(bool on, QWidget* parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    static QString symbol(bool on);
    static QColor colour(bool on);
    bool isReplacing() const { return m_replace.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on;
    double m_progress = 1;
    QVariantAnimation m_replace;
};

class OrganizePlaceRow : public DataTableRow, public PaintedElements {
    Q_OBJECT
public:
    /// The place cell is never narrower than this.
    static constexpr int placeMinimumWidth = 180;

    OrganizePlaceRow(int index, const QString& title, const QString& detail, const QString& symbol, bool isOn,
                     std::function<void()> toggle, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    bool isOn() const { return m_check->isOn(); }
    /// Shows the new state (the owner calls this after its toggle).
    void setOn(bool on);
    /// "gewählt" or "nicht gewählt".
    static QString stateText(bool on);

    PlaceCheckBox* checkBox() const { return m_check; }
    QWidget* placeCell() const { return m_place; }
    SymbolGlyph* placeSymbol() const { return m_symbol; }
    ClampedText* titleText() const { return m_titleText; }
    QLabel* detailLabel() const { return m_detail; }

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValue() const override { return stateText(isOn()); }
    bool isAccessiblySelected() const override { return isOn(); }

private:
    struct Cells {
        PlaceCheckBox* check;
        QWidget* place;
        SymbolGlyph* symbol;
        ClampedText* title;
        QLabel* detail;
    };
    static Cells makeCells(const QString& title, const QString& detail, const QString& symbol, bool isOn);
    OrganizePlaceRow(Cells cells, int index, const QString& title, std::function<void()> toggle, QWidget* parent);

    QString m_title;
    PlaceCheckBox* m_check;
    QWidget* m_place;
    SymbolGlyph* m_symbol;
    ClampedText* m_titleText;
    QLabel* m_detail;
};

} // namespace quorvel
