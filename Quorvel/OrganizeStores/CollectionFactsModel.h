#pragma once

// What the collection pages and sheets read and change of the smart
// collections: the list and its edits, the background reads of the pixel
// sizes and durations, and the facts the rules are evaluated against with
// their changes. `CollectionFacts` implements it; the model builds one and
// hands it to the pages, which hold it beside the library pages' surface.

#include "core/ModelPointer.h"
#include "library/CollectionRule.h"
#include "library/SmartCollection.h"
#include "library/TripCatalog.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>

namespace quorvel {

class CollectionFactsModel {
public:
    /// The object behind the surface, held weakly by the pages.
    virtual QObject* collectionFactsObject() = 0;

    /// The stored smart collections.
    virtual const kelvast::SmartCollectionList& collectionList() const = 0;
    /// Stores the collection (new or changed); the list tells its change.
    virtual void upsertCollection(const kelvast::SmartCollection& collection) = 0;
    virtual void removeCollection(const QUuid& id) = 0;
    /// What `connectCollectionChanges` tells: an edit of the list, the start
    /// or end of the pixel-size read, that of the duration read.
    enum class Change { list, readingSizes, readingDurations };
    /// Calls `changed` on each such change while `context` lives.
    virtual void connectCollectionChanges(QObject* context, Change which, std::function<void()> changed) = 0;

    /// Whether the pixel sizes or the durations are being read.
    virtual bool isReadingSizes() const = 0;
    virtual bool isReadingDurations() const = 0;
    /// Starts the read of the library's pixel sizes (or durations) for its
    /// present state unless one was started for it already.
    virtual void readPixelSizes() = 0;
    virtual void readDurations() = 0;

    /// The facts smart-collection rules are evaluated against, built anew;
    /// with `deferred` the pass over every recording is left to `complete()`.
    virtual kelvast::CollectionContext collectionContext(kelvast::CollectionContext::Making making) const = 0;
    /// Whether a page may complete and evaluate `context` on the GUI thread.
    virtual bool fitsAFrame(const kelvast::CollectionContext& context) const = 0;
    /// Whether the library's adventures are still `gathered`.
    virtual bool isCurrentLibrary(const QList<kelvast::Trip>& gathered) const = 0;
    /// Calls `changed` after a store that owns a fact of `collectionContext()`
    /// told a change, once for the signals of one turn of the event loop;
    /// the connections end with `receiver`.
    virtual void followCollectionFacts(QObject* receiver, const std::function<void()>& changed) = 0;

protected:
    ~CollectionFactsModel() = default;
};

/// A pointer to the collection facts that reads null once they are gone.
using CollectionFactsPointer =
    kelvast::ModelPointer<CollectionFactsModel, &CollectionFactsModel::collectionFactsObject>;

} // namespace quorvel
