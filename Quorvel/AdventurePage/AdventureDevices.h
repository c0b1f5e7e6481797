#pragma once

// The device picker of the select stage: narrows what the stage shows to
// the recordings of one device. It holds no data: it is given the options
// and writes the chosen pick (none for every device) through a setter.

#include "library/TripDevices.h"

#include <QComboBox>
#include <QList>

#include <functional>
#include <optional>

namespace quorvel {

class DevicePicker : public QComboBox {
    Q_OBJECT
public:
    using Pick = std::optional<kelvast::TripDevices::Pick>;
    using Setter = std::function<void(const Pick&)>;

    DevicePicker(QList<kelvast::TripDevices::Option> options, Pick pick, Setter setPick, QWidget* parent = nullptr);

    /// "Sony · 1.234", "Ohne Gerät · 3".
    static QString entryText(const kelvast::TripDevices::Option& option);
    const QList<kelvast::TripDevices::Option>& options() const { return m_options; }
    /// Shows the entry of the pick ("Alle Geräte" for none) without writing.
    void showPick(const Pick& pick);
    /// The pick of the entry shown.
    Pick shownPick() const;

private:
    QList<kelvast::TripDevices::Option> m_options;
    Setter m_setPick;
    bool m_showing = false;
};

} // namespace quorvel
