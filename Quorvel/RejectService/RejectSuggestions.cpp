/*
 * Serves as a thin adapter that answers the select stage's questions by forwarding to the reject
 * service and hands it the ratings for suggestions.
 */
#include "Quorvel/RejectService/RejectSuggestions.h"

#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/RejectService/RejectService.h"

namespace quorvel {

RejectSuggestions::RejectSuggestions(RejectService& rejects, Ratings& ratings) : m_rejects(rejects), m_ratings(ratings)
{}

QList<kelvast::RejectSuggestion> RejectSuggestions::rejectSuggestions(const kelvast::Trip& trip) const
{
    return m_rejects.suggestions(trip, m_ratings);
}

std::optional<RejectSuggestionsModel::Progress> RejectSuggestions::rejectProgress() const
{
    return m_rejects.progress();
}

QFuture<void> RejectSuggestions::analyseRejects(const kelvast::Trip& trip, const QString& library)
{
    return m_rejects.analyse(trip, library);
}

void RejectSuggestions::connectRejectChanges(QObject* context, std::function<void()> changed)
{
    // Each braced list needs one element type, so the signals of the two classes are walked in
    // separate loops. Every connection holds its own copy of `changed` and ends with `context`.
    for (auto signal : {&RejectService::foundChanged, &RejectService::keptChanged, &RejectService::progressChanged})
        connect(&m_rejects, signal, context, changed);
    for (auto signal : {&Ratings::ownChanged, &Ratings::sidecarChanged, &Ratings::cameraChanged})
        connect(&m_ratings, signal, context, changed);
}

} // namespace quorvel
