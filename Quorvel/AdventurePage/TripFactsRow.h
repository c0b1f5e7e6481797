#pragma once

// The facts row under an adventure's title: its period with the number of
// days, its photos, its videos and its devices, each item a muted symbol
// and a secondary text, present only when it has something to say. The row
// reads as one element to a screen reader; a changing count rolls.

#include "Quorvel/Brand/PaintedAccessibility.h"
#include "core/Calendar.h"
#include "library/TripCatalog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class NumberRoll;

/// One item of the facts row.
struct TripFact {
    QString symbol;
    QString text;
    /// The hover help; empty when none.
    QString help;
    /// The count a change of which rolls; none for the period.
    std::optional<int> number;
    bool operator==(const TripFact&) const = default;
};

class TripFactsRow : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    explicit TripFactsRow(kelvast::Trip trip, QWidget* parent = nullptr);
    /// Shows another state of the adventure (counts that change roll).
    void setTrip(const kelvast::Trip& trip);
    const kelvast::Trip& trip() const { return m_trip; }

    /// The items for an adventure in `calendar`, in their order.
    static QList<TripFact> facts(const kelvast::Trip& trip, const kelvast::Calendar& calendar);
    /// A file's device name: its camera, else its maker's label, else none.
    static std::optional<QString> deviceName(const kelvast::Trip& trip, const kelvast::RelativePath& path);
    const QList<TripFact>& items() const { return m_items; }
    /// Where item `index` is drawn.
    QRectF itemRect(qsizetype index) const;
    /// The help of the item under `point`; empty elsewhere.
    QString helpAt(const QPointF& point) const;
    /// The texts of every item, read as one.
    QString accessibleText() const;
    /// The roll of item `index`'s text.
    const NumberRoll* roll(qsizetype index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

    static constexpr double spacing = 18;
    static constexpr double innerSpacing = 6;
    static constexpr double symbolSize = 12;
    static constexpr double textSize = 13;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QFont fontOf(const TripFact& fact) const;
    double textWidth(const TripFact& fact) const;
    double rowHeight() const;

    kelvast::Trip m_trip;
    QList<TripFact> m_items;
    /// One roll per kind of item (by symbol), so a count keeps rolling
    /// across rebuilds.
    QHash<QString, NumberRoll*> m_rolls;
};

} // namespace quorvel
