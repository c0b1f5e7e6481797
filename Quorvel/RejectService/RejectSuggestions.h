#pragma once

// The reject suggestions as the adventure's select stage reads them, from
// the reject service and the ratings. Built by the central model over them,
// which outlive it; bound to the GUI thread.

#include "Quorvel/RejectService/RejectSuggestionsModel.h"

#include <QObject>

namespace quorvel {

class Ratings;
class RejectService;

class RejectSuggestions : public QObject, public RejectSuggestionsModel {
    Q_OBJECT
public:
    RejectSuggestions(RejectService& rejects, Ratings& ratings);

    QObject* rejectSuggestionsObject() override { return this; }
    QList<kelvast::RejectSuggestion> rejectSuggestions(const kelvast::Trip& trip) const override;
    std::optional<Progress> rejectProgress() const override;
    QFuture<void> analyseRejects(const kelvast::Trip& trip, const QString& library) override;
    void connectRejectChanges(QObject* context, std::function<void()> changed) override;

private:
    RejectService& m_rejects;
    Ratings& m_ratings;
};

} // namespace quorvel
