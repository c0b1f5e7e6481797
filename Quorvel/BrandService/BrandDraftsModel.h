#pragma once

// What the drafts inbox reads and changes of the content drafts: the drafts
// and the brand service's notice with their changes, new drafts, accepting,
// rejecting and restoring one, and the search for archive treasures.
// `BrandService` implements it; the model hands its brand service to the
// inbox as this surface.

#include "core/ModelPointer.h"
#include "core/RelativePath.h"
#include "tasks/Assignment.h"
#include "tasks/ContentDraft.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class BrandDraftsModel {
public:
    /// Download counts on Unsplash by library path.
    using Downloads = QHash<kelvast::RelativePath, qint64>;

    /// The object behind the surface, held weakly by the views; the context
    /// of the work they start.
    virtual QObject* brandDraftsObject() = 0;
    /// All drafts (open, accepted, rejected) in the order read.
    virtual const QList<kelvast::tasks::ContentDraft>& drafts() const = 0;
    /// Calls `changed` on each change of the drafts while `context` lives.
    virtual void connectDraftChanges(QObject* context, std::function<void()> changed) = 0;
    /// The last one-line notice of the brands and drafts.
    virtual const std::optional<QString>& message() const = 0;
    virtual void setMessage(const std::optional<QString>& message) = 0;
    /// Calls `changed` on each change of the notice while `context` lives.
    virtual void connectMessageChanges(QObject* context, std::function<void()> changed) = 0;
    /// Stores the drafts one after the other; the stored ones, in input order.
    virtual QFuture<QList<kelvast::tasks::ContentDraft>> addDrafts(QList<kelvast::tasks::ContentDraft> drafts) = 0;
    /// Makes an open draft an assignment of the idea stage and marks the
    /// draft accepted; fails for a draft that is no longer open.
    virtual QFuture<kelvast::tasks::Assignment> accept(QUuid draftID, QUuid assignmentID) = 0;
    /// Marks the draft rejected; the outcome is the notice.
    virtual QFuture<void> reject(QUuid draftID) = 0;
    /// Brings a rejected draft back into the inbox.
    virtual QFuture<kelvast::tasks::ContentDraft> restoreDraft(QUuid draftID) = 0;
    /// Archive treasures of the whole library stored in the inbox (from the
    /// `downloads`, else the Unsplash matches); the notice tells the outcome.
    virtual QFuture<QList<kelvast::tasks::ContentDraft>> searchArchive(std::optional<Downloads> downloads) = 0;

protected:
    ~BrandDraftsModel() = default;
};

/// A pointer to the drafts that reads null once they are gone.
using BrandDraftsPointer = kelvast::ModelPointer<BrandDraftsModel, &BrandDraftsModel::brandDraftsObject>;

} // namespace quorvel
