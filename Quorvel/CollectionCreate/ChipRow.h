#pragma once

// One wrapping row of outlined quick chips that follows a list of chip
// descriptions: chips whose title stays keep their widget (so a change of
// selection moves with the chip's own animation), the rest are made anew.
// A selected chip says so to assistive technologies ("ausgewählt").

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace quorvel {

class FlowLayout;
class QuickChip;

class ChipRow : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        QString title;
        bool selected = false;
        std::function<void()> tap;
    };

    /// A row named `group` for assistive technologies (empty: none).
    explicit ChipRow(const QString& group, QWidget* parent = nullptr);
    void setChips(const QList<Chip>& chips);
    QList<QuickChip*> chips() const { return m_chips; }
    /// The chip with this title, or null.
    QuickChip* chip(const QString& title) const;
    FlowLayout* flow() const { return m_flow; }
    /// Marks a chip's selection for assistive technologies.
    static void describeSelection(QWidget* chip, bool selected);

private:
    FlowLayout* m_flow;
    QList<QuickChip*> m_chips;
    QList<std::function<void()>> m_taps;
};

} // namespace quorvel
