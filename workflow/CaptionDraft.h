#pragma once

// A first German caption for a post, built from its title, place, trip,
// capture date and the devices used.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace kelvast::CaptionDraft {

/// The lines, joined with line feeds:
///   - the title;
///   - with a place or a date: "📍 ", the place and the trip (the trip left
///     out when it equals the place apart from letter case; without a place
///     the trip alone) joined with ", ", then with a date " · " and the date
///     as "3. Okt. 2025" in `timeZone`;
///   - an empty line;
///   - with devices: "Fotografiert mit " and the devices joined with " & ",
///     then an empty line;
///   - the hashtags of place, trip and "travelphotography": each lower-cased
///     and stripped to its letters and numbers, empty ones and repeats
///     dropped, "#" in front, joined with blanks.
/// A name that is empty is left out of the location line.
QString make(const QString& title, const std::optional<QString>& place, const QString& trip,
             const std::optional<QDateTime>& date, const QStringList& devices, const QTimeZone& timeZone);

} // namespace kelvast::CaptionDraft
