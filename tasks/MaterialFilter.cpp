/*
 * Names, labels and applies the filters for choosing material. matches decides on one candidate,
 * apply runs it over a list and drops sidecars, and visibleMaterialFilters runs apply to see which
 * filters would keep something.
 */
#include "tasks/MaterialFilter.h"

namespace kelvast::tasks {

namespace detail_material_filter {

// Both tables are indexed by the enum's integer value, so their order must follow MaterialFilter;
// a new case needs an entry in each.
const char* const names[] = {"all", "unrated", "photos", "videos", "fourStars", "fiveStars", "rejected"};
const char* const labels[] = {"Alle", "Unbewertet", "Fotos", "Videos", "Ab 4 ★", "5 ★", "Ausschuss"};

} // namespace detail_material_filter

QString toString(MaterialFilter filter)
{
    return QString::fromUtf8(detail_material_filter::names[int(filter)]);
}

std::optional<MaterialFilter> materialFilterFromString(const QString& text)
{
    // Compares with toString, so reading and writing share one table.
    for (MaterialFilter filter : allMaterialFilters)
        if (toString(filter) == text)
            return filter;
    return std::nullopt;
}

QString label(MaterialFilter filter)
{
    return QString::fromUtf8(detail_material_filter::labels[int(filter)]);
}

bool matches(MaterialFilter filter, const NewAssignmentFlow::Candidate& candidate)
{
    // A missing rating passes as 0 for the other filters, but unrated asks the optional itself: a
    // stored 0 is not unrated. A rating of -1 passes rejected alone.
    const qint64 rating = candidate.rating.value_or(0);
    switch (filter) {
    case MaterialFilter::all:
        return rating >= 0;
    case MaterialFilter::unrated:
        return !candidate.rating;
    case MaterialFilter::photos:
        return candidate.kind == MediaKind::photo && rating >= 0;
    case MaterialFilter::videos:
        return candidate.kind == MediaKind::video && rating >= 0;
    case MaterialFilter::fourStars:
        return rating >= 4;
    case MaterialFilter::fiveStars:
        return rating == 5;
    case MaterialFilter::rejected:
        return rating < 0;
    }
    return false;
}

QList<NewAssignmentFlow::Candidate> apply(MaterialFilter filter, const QList<NewAssignmentFlow::Candidate>& candidates)
{
    QList<NewAssignmentFlow::Candidate> result;
    // The sidecar test belongs here because matches would let an unrated sidecar through under
    // all.
    for (const NewAssignmentFlow::Candidate& candidate : candidates)
        if (candidate.kind != MediaKind::sidecar && matches(filter, candidate))
            result.append(candidate);
    return result;
}

QList<MaterialFilter> visibleMaterialFilters(const QList<NewAssignmentFlow::Candidate>& candidates)
{
    QList<MaterialFilter> result;
    for (MaterialFilter filter : allMaterialFilters) {
        const bool always = filter == MaterialFilter::all || filter == MaterialFilter::unrated
            || filter == MaterialFilter::photos || filter == MaterialFilter::videos;
        if (always || !apply(filter, candidates).isEmpty())
            result.append(filter);
    }
    return result;
}

} // namespace kelvast::tasks
