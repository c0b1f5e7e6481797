#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kelvast::OrganizeLibrary {

/// A year folder of the library: exactly four ASCII characters that read as a
/// whole number from 1900 to 2100. Year folders hold adventures; they are
/// never adventures themselves.
bool isYearFolder(QStringView name);

/// The year of a year folder.
std::optional<int> yearOfFolder(QStringView name);

} // namespace kelvast::OrganizeLibrary
