#pragma once

// Progress in the glance snapshot and the widgets: the trail (the system's
// one trail record, core/Trail.h) with its stored form, and the six glance
// stages of an assignment or a planned post with their stage trail.

#include "core/Json.h"
#include "core/Trail.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelvast {

/// A trail as the snapshot carries it: marks (done, open or single) leading
/// to a summit word.
using GlanceTrail = Trail;

namespace glanceTrail {

/// "done", "open", "single".
QString rawValue(Trail::MarkState state);
/// The state of exactly one of those texts; absent for any other.
std::optional<Trail::MarkState> markStateFromRawValue(const QString& text);

/// {"marks":[{"state":…,"title":…}],"summit":…}
Json toJson(const GlanceTrail& trail);
/// Both keys required, every mark with "title" and "state". A state text
/// other than "done" and "single" reads as open (a later version may add
/// states); a state that is no text fails. Throws DecodingError.
GlanceTrail fromJson(const Json& value);

} // namespace glanceTrail

/// The glance stages, in the order of progress.
enum class GlanceStage { idea, planned, inProgress, review, ready, posted };

namespace glanceStage {

/// The six stages in the order of progress.
QList<GlanceStage> allCases();
/// "idea", "planned", "inProgress", "review", "ready", "posted".
QString rawValue(GlanceStage stage);
std::optional<GlanceStage> fromRawValue(const QString& text);

/// Four marks ("Geplant", "In Arbeit", "Fertig", then "Abgeben" for work
/// delivered to a client or "Posten") done as far as the stage has come, and
/// the summit "Abgegeben" or "Gepostet".
GlanceTrail trail(GlanceStage stage, bool forClients = false);

/// The stored text.
Json toJson(GlanceStage stage);
/// Strict: a text that is no stage throws DecodingError naming the text.
GlanceStage fromJson(const Json& value);

} // namespace glanceStage

size_t qHash(GlanceStage stage, size_t seed = 0) noexcept;

} // namespace kelvast
