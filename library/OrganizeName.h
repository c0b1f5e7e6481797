#pragma once

// The year and the readable title that a folder or file name carries
// ("2026-11-03 Japan" → 2026, "Japan").

#include <QString>
#include <QStringView>

#include <optional>

namespace kelvast::OrganizeName {

/// The first run of numeric characters that is a year: runs of exactly 8
/// characters count by their first 4 ("20261103" → 2026); a run of 4 ASCII
/// digits from 1990 to 2100 is a year. Runs of other lengths, and digits
/// that are not ASCII (full-width, Arabic-Indic), never give a year.
std::optional<int> year(QStringView name);

/// The name without its leading date: leading numerals, "-", "_", "." and
/// spaces dropped, spaces and tabs trimmed at both ends, every "_" read as a
/// space; "Ohne Namen" when nothing is left.
QString title(QStringView name);

/// The title of a name that is nothing but a date.
QString untitled();

} // namespace kelvast::OrganizeName
