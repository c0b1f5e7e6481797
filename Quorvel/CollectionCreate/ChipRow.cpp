#include "Quorvel/CollectionCreate/ChipRow.h"

#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/QuickChip.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>

#include <algorithm>
#include <optional>

namespace quorvel {

/// The row's flow: the made chips and, after them, the room of the chips
/// not made yet, so the row measures as it will be with all of them.
class ChipRow::Flow : public FlowLayout {
public:
    using FlowLayout::FlowLayout;
    /// The sizes of the chips not made yet.
    QList<QSize> reserved;

    /// The ideal sizes of the shown items, then those of `reserved`.
    QList<QSize> sizes() const
    {
        QList<QSize> all;
        all.reserve(count() + reserved.size());
        for (int i = 0; i < count(); ++i)
            if (QLayoutItem* item = itemAt(i); !item->isEmpty())
                all.append(item->sizeHint());
        all.append(reserved);
        return all;
    }
    int heightForWidth(int width) const override
    {
        return fit(width < 0 ? std::nullopt : std::optional<int>(width)).height();
    }
    QSize sizeHint() const override { return fit(std::nullopt); }

private:
    QSize fit(std::optional<int> width) const
    {
        const QMargins m = contentsMargins();
        const int horizontal = m.left() + m.right();
        const std::optional<int> inner = width ? std::optional<int>(std::max(0, *width - horizontal)) : std::nullopt;
        const QSize fits = FlowLayout::sizeThatFits(sizes(), inner, spacing());
        return {fits.width() + horizontal, fits.height() + m.top() + m.bottom()};
    }
};

ChipRow::ChipRow(const QString& group, QWidget* parent) : QWidget(parent), m_flow(new Flow(this, 6))
{
    m_flow->setContentsMargins(0, 0, 0, 0);
    if (!group.isEmpty()) {
        setObjectName(QStringLiteral("group:") + group);
        setAccessibleName(group);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

FlowLayout* ChipRow::flow() const
{
    return m_flow;
}

void ChipRow::describeSelection(QWidget* chip, bool selected)
{
    chip->setAccessibleDescription(selected ? QStringLiteral("ausgewählt") : QString());
}

QList<QuickChip*> ChipRow::chips() const
{
    // Made when asked for: the row's chips are what it shows, seen or not.
    const_cast<ChipRow*>(this)->makeUpTo(m_wanted.size());
    return m_chips;
}

QuickChip* ChipRow::chip(const QString& title) const
{
    for (qsizetype i = 0; i < m_wanted.size(); ++i)
        if (m_wanted.at(i).title == title) {
            const_cast<ChipRow*>(this)->makeUpTo(i + 1);
            return m_chips.at(i);
        }
    return nullptr;
}

QSize ChipRow::sizeOf(const QString& title)
{
    auto found = m_sizes.constFind(title);
    if (found == m_sizes.cend())
        found = m_sizes.insert(title, QuickChipStyle::size(title, QString(), QuickChipStyle::font().resolve(font())));
    return *found;
}

void ChipRow::setChips(const QList<Chip>& chips)
{
    const qsizetype madeBefore = m_chips.size();
    bool sameTitles = chips.size() == m_wanted.size();
    for (qsizetype i = 0; sameTitles && i < chips.size(); ++i)
        sameTitles = chips.at(i).title == m_wanted.at(i).title;
    m_wanted = chips;
    // Keep the leading chips whose titles stay; the rest are made anew.
    qsizetype kept = 0;
    while (kept < m_chips.size() && kept < chips.size() && m_chips.at(kept)->text() == chips.at(kept).title)
        ++kept;
    while (m_chips.size() > kept) {
        // Later: the chip may be the one whose click is running now.
        QuickChip* gone = m_chips.takeLast();
        m_flow->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    for (qsizetype i = 0; i < kept; ++i) {
        QuickChip* chip = m_chips.at(i);
        chip->setSelected(chips.at(i).selected);
        describeSelection(chip, chips.at(i).selected);
    }
    // As many made as before, a long row at least its first chips; the view
    // asks for more.
    const bool all = chips.size() <= madeAtOnce || QAccessible::isActive();
    const qsizetype made = all ? chips.size() : std::min(chips.size(), std::max(madeBefore, madeAtOnce));
    if (made > m_chips.size() || !sameTitles) {
        // The same titles keep the same sizes: a change of selection leaves
        // the row's measure alone.
        makeUpTo(made, false);
        QList<QSize> reserved;
        for (qsizetype i = m_chips.size(); i < m_wanted.size(); ++i)
            reserved.append(sizeOf(m_wanted.at(i).title));
        m_flow->reserved = std::move(reserved);
        m_flow->invalidate();
        updateGeometry();
    }
    if (isVisible() && m_chips.size() < m_wanted.size())
        followView();
}

void ChipRow::makeUpTo(qsizetype count, bool inOrder)
{
    count = std::min(count, m_wanted.size());
    if (count <= m_chips.size())
        return;
    for (qsizetype i = m_chips.size(); i < count; ++i) {
        const Chip& wanted = m_wanted.at(i);
        auto* made = new QuickChip(wanted.title, wanted.selected, true, this);
        made->setObjectName(QStringLiteral("chip:") + wanted.title);
        describeSelection(made, wanted.selected);
        connect(made, &QAbstractButton::clicked, this, [this, made] {
            const qsizetype index = m_chips.indexOf(made);
            if (index < 0 || index >= m_wanted.size() || !m_wanted.at(index).tap)
                return;
            // A copy: the tap may set the chips anew.
            const std::function<void()> tap = m_wanted.at(index).tap;
            tap();
        });
        made->installEventFilter(this);
        // The keyboard walks the chips in the row's order, however late
        // one was made.
        if (inOrder && !m_chips.isEmpty())
            QWidget::setTabOrder(m_chips.last(), made);
        m_flow->addWidget(made);
        m_chips.append(made);
        if (isVisible())
            made->show();
    }
    // The made chips take the room kept for them; a size other than the one
    // kept changes the row's measure.
    const qsizetype unmade = m_wanted.size() - m_chips.size();
    const qsizetype taken = std::max<qsizetype>(0, m_flow->reserved.size() - unmade);
    bool sameRoom = true;
    for (qsizetype i = 0; sameRoom && i < taken; ++i)
        sameRoom = m_flow->reserved.at(i) == m_chips.at(m_chips.size() - taken + i)->sizeHint();
    m_flow->reserved = m_flow->reserved.mid(taken);
    m_flow->invalidate();
    if (!sameRoom)
        updateGeometry();
}

qsizetype ChipRow::neededCount() const
{
    const qsizetype all = m_wanted.size();
    if (all <= madeAtOnce || QAccessible::isActive())
        return all;
    const QRect seen = visibleRegion().boundingRect();
    if (seen.isEmpty())
        return m_chips.size();
    // As far as the row is seen and about a view's height further.
    const int reach = seen.bottom() + std::max(seen.height(), 240);
    qsizetype needed = 0;
    for (const FlowLayout::Row& row : FlowLayout::rows(m_flow->sizes(), width(), m_flow->spacing())) {
        if (row.y > reach)
            break;
        if (!row.indices.isEmpty())
            needed = row.indices.last() + 1;
    }
    return std::max(needed, m_chips.size());
}

void ChipRow::followView()
{
    const qsizetype needed = neededCount();
    if (needed > m_chips.size())
        makeUpTo(needed);
}

bool ChipRow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
        // Seen anew (a scroll paints what comes into view): the chips it
        // needs are made after this event, never while it is handled.
        if (m_chips.size() < m_wanted.size() && !m_following) {
            m_following = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_following = false;
                    if (isVisible())
                        followView();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ChipRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn || m_chips.size() >= m_wanted.size() || m_chips.isEmpty()
        || watched != m_chips.last())
        return QWidget::eventFilter(watched, event);
    // The focus reached the last chip made: the keyboard walks on into the
    // row's next chips, and coming back from below the row it lands on the
    // row's last chip.
    const bool back = static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason;
    makeUpTo(back ? m_wanted.size() : m_chips.size() + madeAtOnce);
    m_flow->activate();
    if (back)
        m_chips.last()->setFocus(Qt::BacktabFocusReason);
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
