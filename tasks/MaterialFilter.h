#pragma once

// The filters above the recordings of an adventure when material for an
// assignment is chosen: all, unrated, photos, videos, four stars and more,
// five stars, rejected.

#include "tasks/NewAssignmentFlow.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kelvast::tasks {

enum class MaterialFilter { all, unrated, photos, videos, fourStars, fiveStars, rejected };

inline constexpr std::array<MaterialFilter, 7> allMaterialFilters{
    MaterialFilter::all,       MaterialFilter::unrated,   MaterialFilter::photos,  MaterialFilter::videos,
    MaterialFilter::fourStars, MaterialFilter::fiveStars, MaterialFilter::rejected};

/// The raw value and id, the case name.
QString toString(MaterialFilter filter);
/// Exactly one of the seven raw values (case-sensitive), else absent.
std::optional<MaterialFilter> materialFilterFromString(const QString& text);
/// "Alle", "Unbewertet", "Fotos", "Videos", "Ab 4 ★", "5 ★", "Ausschuss".
QString label(MaterialFilter filter);

/// Whether the candidate passes, by kind and rating only (no rating counts
/// as 0; only a missing rating is unrated; a negative one is rejected).
bool matches(MaterialFilter filter, const NewAssignmentFlow::Candidate& candidate);
/// The candidates that pass, in order; sidecars never.
QList<NewAssignmentFlow::Candidate> apply(MaterialFilter filter, const QList<NewAssignmentFlow::Candidate>& candidates);
/// The filters worth offering: the first four always, the star and rejected
/// filters only when they keep something.
QList<MaterialFilter> visibleMaterialFilters(const QList<NewAssignmentFlow::Candidate>& candidates);

inline size_t qHash(MaterialFilter filter, size_t seed = 0) noexcept
{
    return ::qHash(toString(filter), seed);
}

} // namespace kelvast::tasks
