#pragma once

// One wrapping row of outlined quick chips that follows a list of chip
// descriptions: chips whose title stays keep their widget (so a change of
// selection moves with the chip's own animation), the rest are made anew.
// A selected chip says so to assistive technologies ("ausgewählt").
//
// A long row (one chip per adventure) makes its chip widgets only as far as
// it is seen, a view's height ahead, and keeps the room of the others: the
// row is as tall as all its chips, a scroll shows them where they always
// were, and the keyboard walks on into chips made as focus reaches them.
// Asking for the chips (or one of them) makes them; with an assistive
// technology listening, every chip is made at once.

#include <QHash>
#include <QList>
#include <QSize>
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
    /// A row of at most this many chips makes all of them at once.
    static constexpr qsizetype madeAtOnce = 48;

    /// A row named `group` for assistive technologies (empty: none).
    explicit ChipRow(const QString& group, QWidget* parent = nullptr);
    void setChips(const QList<Chip>& chips);
    /// Every chip of the row, in order (those not made yet are made).
    QList<QuickChip*> chips() const;
    /// The chip with this title (made if it was not yet), or null.
    QuickChip* chip(const QString& title) const;
    /// How many chips the row holds, and how many of them are made.
    qsizetype chipCount() const { return m_wanted.size(); }
    qsizetype madeCount() const { return m_chips.size(); }
    /// The chips made so far, in order (the row's first ones).
    const QList<QuickChip*>& madeChips() const { return m_chips; }
    FlowLayout* flow() const;
    /// Marks a chip's selection for assistive technologies.
    static void describeSelection(QWidget* chip, bool selected);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Flow;
    /// Makes the chips up to `count` (at most all of them); `inOrder`: each
    /// right after the one before in the keyboard's order (a chip made
    /// later than the page's other parts).
    void makeUpTo(qsizetype count, bool inOrder = true);
    /// How many chips the part of the row in view needs.
    qsizetype neededCount() const;
    /// After the event that moved, sized, showed or painted the row: the
    /// chips its view needs are made.
    void followView();
    QSize sizeOf(const QString& title);

    Flow* m_flow;
    QList<QuickChip*> m_chips;
    QList<Chip> m_wanted;
    /// The measured size of each title (titles stay from tap to tap).
    QHash<QString, QSize> m_sizes;
    bool m_following = false;
};

} // namespace quorvel
