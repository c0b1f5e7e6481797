#pragma once

// The score of the past checks as a line: a dashed reference at 100, the
// line through every score, a dot on each and a larger green one on the
// newest. Painted in whatever space it is given.

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

namespace quorvel {

class OrganizeTrendLine : public QWidget {
    Q_OBJECT
public:
    /// Scores from 0 to 100, oldest first.
    explicit OrganizeTrendLine(QList<int> points, QWidget* parent = nullptr);

    const QList<int>& points() const { return m_points; }
    /// Where each point is drawn in a space of `size`: x = i × w / (n − 1)
    /// (0 for a single point), y = 6 + (1 − score / 100) × (h − 12).
    static QList<QPointF> positions(const QList<int>& points, const QSizeF& size);

    QSize sizeHint() const override { return {320, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<int> m_points;
};

} // namespace quorvel
