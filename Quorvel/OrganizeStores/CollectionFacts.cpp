/*
 * Gathers what smart collections are judged by from several stores into one context, and passes
 * changes of the collection list through to its store. collectionContext takes a snapshot of the
 * facts, fitsAFrame and isCurrentLibrary help a caller decide how to use it, and
 * followCollectionFacts tells when a new one is needed. The facts stay in the stores; this class
 * keeps no copy of them.
 */
#include "Quorvel/OrganizeStores/CollectionFacts.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Ratings/Ratings.h"

#include <QMetaObject>

namespace quorvel {

using kelvast::RelativePath;

// Copies the bundle, not the stores: they are QObjects and cannot be copied, so they must outlive
// this object.
CollectionFacts::CollectionFacts(Sources sources) : m_sources(sources)
{}

const kelvast::SmartCollectionList& CollectionFacts::collectionList() const
{
    return m_sources.collections.list();
}

void CollectionFacts::upsertCollection(const kelvast::SmartCollection& collection)
{
    m_sources.collections.upsert(collection);
}

void CollectionFacts::removeCollection(const QUuid& id)
{
    m_sources.collections.remove(id);
}

// The connection ends with the context or the store, whichever goes first.
void CollectionFacts::connectCollectionChanges(QObject* context, Change which, std::function<void()> changed)
{
    CollectionStore* store = &m_sources.collections;
    switch (which) {
    case Change::list:
        connect(store, &CollectionStore::listChanged, context, std::move(changed));
        break;
    case Change::readingSizes:
        connect(store, &CollectionStore::isReadingSizesChanged, context, std::move(changed));
        break;
    case Change::readingDurations:
        connect(store, &CollectionStore::isReadingDurationsChanged, context, std::move(changed));
        break;
    }
}

bool CollectionFacts::isReadingSizes() const
{
    return m_sources.collections.isReadingSizes();
}

bool CollectionFacts::isReadingDurations() const
{
    return m_sources.collections.isReadingDurations();
}

// Folder, files and generation are read together in one call, so they describe the same state of
// the library.
void CollectionFacts::readPixelSizes()
{
    const LibraryStore& library = m_sources.library;
    m_sources.collections.readPixelSizes(library.folder(), library.files(), library.generation(), true);
}

void CollectionFacts::readDurations()
{
    const LibraryStore& library = m_sources.library;
    m_sources.collections.readDurations(library.folder(), library.files(), library.generation(), true);
}

kelvast::CollectionContext CollectionFacts::collectionContext(kelvast::CollectionContext::Making making) const
{
    // Stays none until the edited index is ready, which keeps "not known yet" apart from an empty
    // set, meaning nothing is edited. oneDrivePaths makes the same distinction.
    std::optional<QSet<RelativePath>> edited;
    if (m_sources.edited.isReady())
        edited = m_sources.edited.index().editedPaths();
    kelvast::CollectionContext context(m_sources.library.trips(), m_sources.ratings.effectiveRatings(),
                                       m_sources.collections.pixelSizes(), m_sources.assignments.usageCounts(),
                                       postedPaths(), m_sources.protection.copies(), std::move(edited), making);
    context.durations = m_sources.collections.durations();
    context.oneDrive = oneDrivePaths();
    return context;
}

bool CollectionFacts::fitsAFrame(const kelvast::CollectionContext& context) const
{
    return context.recordings() <= m_inlineRecordings;
}

bool CollectionFacts::isCurrentLibrary(const QList<kelvast::Trip>& gathered) const
{
    // The caller holds the shared copy, so its data stays alive: the store
    // still holds the same list exactly when it holds that same data. (A
    // store that copied its list without a change answers false once; the
    // caller then asks anew.)
    const QList<kelvast::Trip>& now = m_sources.library.trips();
    // Compares the address of the data, not the trips, so the cost does not grow with the library.
    // constData does not detach a shared list.
    return now.size() == gathered.size() && now.constData() == gathered.constData();
}

namespace detail_collectionfacts {

/// Gathers the change signals of one turn of the event loop into one call.
class FactsFollower : public QObject {
public:
    // The receiver becomes the parent, so the follower and its connections go when the receiver is
    // destroyed.
    FactsFollower(QObject* receiver, std::function<void()> changed) : QObject(receiver), m_changed(std::move(changed))
    {}
    void tell()
    {
        // Five signals in one turn lead to one queued call: the first sets the flag and the other
        // four return here.
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the callback, so a change raised inside it queues another call
                // instead of being swallowed.
                m_pending = false;
                m_changed();
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void()> m_changed;
    bool m_pending = false;
};

} // namespace detail_collectionfacts

// The signals mirror what collectionContext reads; a fact added there needs its signal here, or
// followers keep an outdated context. Each call makes a follower of its own, so following twice
// with one receiver means two calls per change.
void CollectionFacts::followCollectionFacts(QObject* receiver, const std::function<void()>& changed)
{
    auto* follower = new detail_collectionfacts::FactsFollower(receiver, changed);
    const auto tell = [follower] { follower->tell(); };
    for (auto signal : {&LibraryStore::changed, &LibraryStore::tripsChanged, &LibraryStore::generationChanged})
        connect(&m_sources.library, signal, follower, tell);
    connect(&m_sources.collections, &CollectionStore::pixelSizesChanged, follower, tell);
    connect(&m_sources.collections, &CollectionStore::durationsChanged, follower, tell);
    connect(&m_sources.protection, &Protection::copiesChanged, follower, tell);
    connect(&m_sources.protection, &Protection::inventoryChanged, follower, tell);
    for (auto signal : {&Ratings::ownChanged, &Ratings::sidecarChanged, &Ratings::cameraChanged})
        connect(&m_sources.ratings, signal, follower, tell);
    connect(&m_sources.assignments, &AssignmentService::entriesChanged, follower, tell);
    connect(&m_sources.assignments, &AssignmentService::usageCountsChanged, follower, tell);
    connect(&m_sources.edited, &EditedStore::indexChanged, follower, tell);
    // Becoming ready matters on its own, since the edited paths then turn from none into a set.
    connect(&m_sources.edited, &EditedStore::readyChanged, follower, tell);
}

QSet<RelativePath> CollectionFacts::postedPaths() const
{
    QSet<RelativePath> posted;
    for (const AssignmentSummary& assignment : m_sources.assignments.summaries())
        if (assignment.status == AssignmentStatus::posted)
            for (const RelativePath& path : assignment.material)
                posted.insert(path);
    return posted;
}

// Matches by fingerprint, not by path, so copies of the same content are found together: if a and
// b share fingerprint F1, c has F2 and the contents hold F1, the result is a and b. None means
// that one of the two sides is not known.
std::optional<QSet<RelativePath>> CollectionFacts::oneDrivePaths() const
{
    const std::optional<QSet<kelvast::Fingerprint>>& contents = m_sources.protection.oneDriveContents();
    const std::optional<kelvast::Listing>& inventory = m_sources.protection.libraryInventory();
    if (!contents || !inventory)
        return std::nullopt;
    QSet<RelativePath> paths;
    // A starting size, not a limit: in the example above 1 is reserved and the set grows to 2.
    paths.reserve(qMin(inventory->size(), contents->size()));
    for (auto it = inventory->constBegin(); it != inventory->constEnd(); ++it)
        if (contents->contains(it.value()))
            paths.insert(it.key());
    return paths;
}

} // namespace quorvel
