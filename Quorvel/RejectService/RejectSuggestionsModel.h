#pragma once

// What the select stage and its reject suggestions read and start of the
// reject service: the suggestions among an adventure's photos, the running
// analysis' progress and its start. `RejectSuggestions` implements it over
// the service and the ratings; the model builds one and hands it to the
// adventure page, which hands it to its select stage.

#include "core/ModelPointer.h"
#include "library/TripCatalog.h"
#include "workflow/RejectRules.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace quorvel {

class RejectSuggestionsModel {
public:
    /// Photos handled and photos to handle in the running analysis.
    using Progress = std::pair<int, int>;

    /// The object behind the surface, held weakly by the views.
    virtual QObject* rejectSuggestionsObject() = 0;
    /// The reject suggestions among the adventure's photos, ordered.
    virtual QList<kelvast::RejectSuggestion> rejectSuggestions(const kelvast::Trip& trip) const = 0;
    /// The running reject analysis; none while none runs.
    virtual std::optional<Progress> rejectProgress() const = 0;
    /// Measures the adventure's photos that have no valid measurement; the
    /// future finishes when the run ends, cancelling it ends the run.
    virtual QFuture<void> analyseRejects(const kelvast::Trip& trip, const QString& library) = 0;
    /// Calls `changed` on each change of the findings, the kept photos, the
    /// analysis' progress and the ratings the suggestions leave out while
    /// `context` lives.
    virtual void connectRejectChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~RejectSuggestionsModel() = default;
};

/// A pointer to the reject suggestions that reads null once they are gone.
using RejectSuggestionsPointer =
    kelvast::ModelPointer<RejectSuggestionsModel, &RejectSuggestionsModel::rejectSuggestionsObject>;

} // namespace quorvel
