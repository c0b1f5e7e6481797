#pragma once

// The tab "Anleitung" of the organize results: the chosen layout template's
// numbered steps in one card.

#include "library/OrganizeTemplate.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace quorvel {

class GuideSection : public QWidget {
    Q_OBJECT
public:
    explicit GuideSection(const kelvast::OrganizeTemplate& layout, QWidget* parent = nullptr);
    QLabel* heading() const { return m_heading; }
    /// Per step its number label, in order.
    const QList<QLabel*>& numbers() const { return m_numbers; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_heading = nullptr;
    QList<QLabel*> m_numbers;
};

} // namespace quorvel
