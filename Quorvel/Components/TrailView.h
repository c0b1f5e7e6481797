#pragma once

// The step-trail graphic: one mark per step on a line towards the summit,
// the selected step ringed; a click on a mark reports its index.

#include "core/Trail.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class TrailView : public QWidget {
    Q_OBJECT
public:
    enum class Size { small, medium, large };
    TrailView(kelvast::Trail trail, Size size, std::optional<qsizetype> selected = std::nullopt,
              std::function<void(qsizetype)> onSelect = {}, QWidget* parent = nullptr);
    void setTrail(const kelvast::Trail& trail, std::optional<qsizetype> selected);
    /// Centre of mark `index` (the summit is index = number of marks).
    QPointF markCentre(qsizetype index) const;
    QSize sizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double dot() const;
    kelvast::Trail m_trail;
    Size m_size;
    std::optional<qsizetype> m_selected;
    std::function<void(qsizetype)> m_onSelect;
};

} // namespace quorvel
