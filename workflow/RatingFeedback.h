#pragma once

// The German words for a rating change: the toast that confirms it and the
// name of its undo step.

#include <QString>

#include <optional>

namespace kelvast::RatingFeedback {

/// "<rating> · <what>": the rating part is "Ohne Bewertung" (absent or 0),
/// "Ausschuss" (-1), "1 Stern" or "<n> Sterne"; the object part is the name
/// for one named recording, "1 Aufnahme" for one without a name, else the
/// count in German digits and " Aufnahmen".
QString message(std::optional<qint64> rating, qint64 count, const std::optional<QString>& name);

/// "Als Ausschuss markieren" (-1), "Bewertung entfernen" (0 or absent),
/// else "Bewertung".
QString actionName(std::optional<qint64> rating);

} // namespace kelvast::RatingFeedback
