#pragma once

// The tab "Wo liegt was" of the organize results: one card per kind of
// content with where it lies today, and the target picture below them.
// Everything comes from one organize strategy; the tab only reads.

#include "library/OrganizeStrategy.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace quorvel {

class StatusPill;

/// One content kind: its header with the state pill, one row per location
/// with a bar proportional to its count, and the note.
class SpreadCard : public QWidget {
    Q_OBJECT
public:
    explicit SpreadCard(kelvast::OrganizeStrategy::Spread spread, QWidget* parent = nullptr);
    const kelvast::OrganizeStrategy::Spread& spread() const { return m_spread; }
    /// The bar scale: the largest count among the locations, 1 when that is below 2.
    static int scale(const kelvast::OrganizeStrategy::Spread& spread);
    /// The width of a location's bar in a row `available` wide.
    static double barWidth(int count, int scale, double available);
    /// The pill shown, null when none.
    StatusPill* pill() const { return m_pill; }
    /// "Keine gefunden.", null when there are locations.
    QLabel* emptyLine() const { return m_empty; }
    /// One row per location, in order.
    const QList<QWidget*>& locationRows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::OrganizeStrategy::Spread m_spread;
    StatusPill* m_pill = nullptr;
    QLabel* m_empty = nullptr;
    QList<QWidget*> m_rows;
};

/// The 5 px bar of a location row: the light track and the blue share.
class SpreadBar : public QWidget {
    Q_OBJECT
public:
    SpreadBar(int count, int scale, QWidget* parent = nullptr);
    /// The blue capsule's width at the current width.
    double filledWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    int m_scale;
};

class SpreadTab : public QWidget {
    Q_OBJECT
public:
    explicit SpreadTab(const kelvast::OrganizeStrategy& strategy, QWidget* parent = nullptr);
    const QList<SpreadCard*>& cards() const { return m_cards; }
    /// The target picture's rows, in order.
    const QList<QWidget*>& targetRows() const { return m_targetRows; }
    /// Whether a divider lies under the target row at `index`.
    bool hasDividerBelow(int index) const { return m_dividers.value(index, false); }

private:
    QList<SpreadCard*> m_cards;
    QList<QWidget*> m_targetRows;
    QList<bool> m_dividers;
};

} // namespace quorvel
