#pragma once

// Whether the computer runs on mains power, read from the kernel's list of
// power supplies ("/sys/class/power_supply/<name>/{type,online,status,scope}").
// A supply of type "Mains" or "USB" that reports "online" 1 means mains
// power. Without one, a system battery that reports "Discharging" means the
// computer runs on battery. Everything else counts as mains power: a desktop
// without any supply listed, files that cannot be read, a battery that is
// charging, full or of unknown state. Batteries of attached devices (a
// mouse, a headset: "scope" "Device") are not the computer's and are left
// out.

#include <QString>

namespace kelvast::platform::PowerSource {

/// The folder the kernel lists its power supplies in.
inline const QString systemFolder = QStringLiteral("/sys/class/power_supply");

/// The rule above over the supplies listed in `folder`. Never blocks for
/// long: a handful of small reads.
bool isOnMains(const QString& folder = systemFolder);

} // namespace kelvast::platform::PowerSource
