#include "Quorvel/CollectionCreate/ChipRow.h"

#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/QuickChip.h"

namespace quorvel {

ChipRow::ChipRow(const QString& group, QWidget* parent) : QWidget(parent), m_flow(new FlowLayout(this, 6))
{
    m_flow->setContentsMargins(0, 0, 0, 0);
    if (!group.isEmpty()) {
        setObjectName(QStringLiteral("group:") + group);
        setAccessibleName(group);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ChipRow::describeSelection(QWidget* chip, bool selected)
{
    chip->setAccessibleDescription(selected ? QStringLiteral("ausgewählt") : QString());
}

QuickChip* ChipRow::chip(const QString& title) const
{
    for (QuickChip* made : m_chips)
        if (made->text() == title)
            return made;
    return nullptr;
}

void ChipRow::setChips(const QList<Chip>& chips)
{
    m_taps.clear();
    for (const Chip& wanted : chips)
        m_taps.append(wanted.tap);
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
    for (qsizetype i = 0; i < chips.size(); ++i) {
        const Chip& wanted = chips.at(i);
        if (i >= kept) {
            auto* made = new QuickChip(wanted.title, wanted.selected, true, this);
            made->setObjectName(QStringLiteral("chip:") + wanted.title);
            connect(made, &QAbstractButton::clicked, this, [this, made] {
                const qsizetype index = m_chips.indexOf(made);
                if (index < 0 || index >= m_taps.size() || !m_taps.at(index))
                    return;
                // A copy: the tap may set the chips anew.
                const std::function<void()> tap = m_taps.at(index);
                tap();
            });
            m_flow->addWidget(made);
            m_chips.append(made);
            if (isVisible())
                made->show();
        }
        QuickChip* chip = m_chips.at(i);
        chip->setSelected(wanted.selected);
        describeSelection(chip, wanted.selected);
    }
    updateGeometry();
}

} // namespace quorvel
