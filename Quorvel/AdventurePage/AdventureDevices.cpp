#include "Quorvel/AdventurePage/AdventureDevices.h"

#include "Quorvel/Design/Font.h"

#include "core/GermanFormat.h"

namespace quorvel {

DevicePicker::DevicePicker(QList<kelvast::TripDevices::Option> options, Pick pick, Setter setPick, QWidget* parent)
    : QComboBox(parent), m_options(std::move(options)), m_setPick(std::move(setPick))
{
    setObjectName(QStringLiteral("devicePicker"));
    setAccessibleName(QStringLiteral("Gerät"));
    setToolTip(QStringLiteral("Nur die Aufnahmen eines Geräts zeigen"));
    setFont(Font::text(12, Font::Weight::medium));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    addItem(QStringLiteral("Alle Geräte"));
    insertSeparator(1);
    for (const kelvast::TripDevices::Option& option : std::as_const(m_options))
        addItem(entryText(option));
    showPick(pick);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!m_showing && m_setPick)
            m_setPick(shownPick());
    });
}

QString DevicePicker::entryText(const kelvast::TripDevices::Option& option)
{
    const QString name = option.pick.name() ? *option.pick.name() : QStringLiteral("Ohne Gerät");
    return name + QStringLiteral(" · ") + kelvast::GermanFormat::number(option.count);
}

void DevicePicker::showPick(const Pick& pick)
{
    m_showing = true;
    int index = 0;
    if (pick)
        for (qsizetype i = 0; i < m_options.size(); ++i)
            if (m_options[i].pick == *pick)
                index = int(i) + 2;
    setCurrentIndex(index);
    m_showing = false;
}

DevicePicker::Pick DevicePicker::shownPick() const
{
    const int index = currentIndex() - 2;
    if (index < 0 || index >= m_options.size())
        return std::nullopt;
    return m_options[index].pick;
}

} // namespace quorvel
