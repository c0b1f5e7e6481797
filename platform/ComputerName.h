#pragma once

// The name of this computer as people read it: the "pretty" host name the
// desktop's settings show (systemd-hostnamed, kept in /etc/machine-info as
// PRETTY_HOSTNAME), else the plain host name.

#include <QString>

#include <optional>

namespace kelvast::platform::ComputerName {

/// The pretty host name: systemd-hostnamed's PrettyHostname on the system
/// bus (when it answers within a quarter second), else PRETTY_HOSTNAME of
/// "/etc/machine-info"; absent when neither gives a name that is not blank.
std::optional<QString> prettyName();
/// PRETTY_HOSTNAME of a machine-info file (shell-style "KEY=value" lines,
/// the value optionally in single or double quotes); absent when the file
/// cannot be read or holds no name that is not blank.
std::optional<QString> prettyNameIn(const QString& machineInfoFile);

/// The pretty name, else the host name (`QSysInfo::machineHostName`);
/// absent when both are blank.
std::optional<QString> localizedName();
/// The same rule over given values, trimmed.
std::optional<QString> localizedName(const std::optional<QString>& prettyName, const QString& hostName);

} // namespace kelvast::platform::ComputerName
