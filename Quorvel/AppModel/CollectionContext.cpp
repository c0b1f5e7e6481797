// What the smart collections are evaluated against, gathered by the
// central model from the stores that own each fact.

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

using kelvast::RelativePath;

kelvast::CollectionContext AppModel::collectionContext() const
{
    return collectionContext(kelvast::CollectionContext::Making::now);
}

kelvast::CollectionContext AppModel::collectionContext(kelvast::CollectionContext::Making making) const
{
    std::optional<QSet<RelativePath>> edited;
    if (m_edited->isReady())
        edited = m_edited->index().editedPaths();
    kelvast::CollectionContext context(m_library->trips(), m_ratings->effectiveRatings(), m_collections->pixelSizes(),
                                       m_assignments->usageCounts(), postedPaths(), m_protection->copies(),
                                       std::move(edited), making);
    context.durations = m_collections->durations();
    context.oneDrive = oneDrivePaths();
    return context;
}

bool AppModel::fitsAFrame(const kelvast::CollectionContext& context) const
{
    return context.recordings() <= m_collectionInlineRecordings;
}

bool AppModel::isCurrentLibrary(const QList<kelvast::Trip>& gathered) const
{
    // The caller holds the shared copy, so its data stays alive: the store
    // still holds the same list exactly when it holds that same data. (A
    // store that copied its list without a change answers false once; the
    // caller then asks anew.)
    const QList<kelvast::Trip>& now = m_library->trips();
    return now.size() == gathered.size() && now.constData() == gathered.constData();
}

namespace detail_collectioncontext {

/// Gathers the change signals of one turn of the event loop into one call.
class FactsFollower : public QObject {
public:
    FactsFollower(QObject* receiver, std::function<void()> changed) : QObject(receiver), m_changed(std::move(changed))
    {}
    void tell()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                m_changed();
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void()> m_changed;
    bool m_pending = false;
};

} // namespace detail_collectioncontext

void AppModel::followCollectionFacts(QObject* receiver, const std::function<void()>& changed)
{
    auto* follower = new detail_collectioncontext::FactsFollower(receiver, changed);
    const auto tell = [follower] { follower->tell(); };
    for (auto signal : {&LibraryStore::changed, &LibraryStore::tripsChanged, &LibraryStore::generationChanged})
        connect(m_library.get(), signal, follower, tell);
    connect(m_collections.get(), &CollectionStore::pixelSizesChanged, follower, tell);
    connect(m_collections.get(), &CollectionStore::durationsChanged, follower, tell);
    connect(m_protection.get(), &Protection::copiesChanged, follower, tell);
    connect(m_protection.get(), &Protection::inventoryChanged, follower, tell);
    for (auto signal : {&Ratings::ownChanged, &Ratings::sidecarChanged, &Ratings::cameraChanged})
        connect(m_ratings.get(), signal, follower, tell);
    connect(m_assignments.get(), &AssignmentService::entriesChanged, follower, tell);
    connect(m_assignments.get(), &AssignmentService::usageCountsChanged, follower, tell);
    connect(m_edited.get(), &EditedStore::indexChanged, follower, tell);
    connect(m_edited.get(), &EditedStore::readyChanged, follower, tell);
}

QHash<QString, QString> AppModel::adventureTitles() const
{
    QHash<QString, QString> titles;
    for (const kelvast::Trip& trip : m_library->trips())
        if (!titles.contains(trip.folder))
            titles.insert(trip.folder, trip.title);
    return titles;
}

std::optional<kelvast::Trip> AppModel::trip(const QString& containing) const
{
    for (const kelvast::Trip& trip : m_library->trips())
        if (containing.startsWith(trip.folder + QLatin1Char('/')))
            return trip;
    return std::nullopt;
}

QSet<RelativePath> AppModel::postedPaths() const
{
    QSet<RelativePath> posted;
    for (const AssignmentSummary& assignment : m_assignments->summaries())
        if (assignment.status == AssignmentStatus::posted)
            for (const RelativePath& path : assignment.material)
                posted.insert(path);
    return posted;
}

std::optional<QSet<RelativePath>> AppModel::oneDrivePaths() const
{
    const std::optional<QSet<kelvast::Fingerprint>>& contents = m_protection->oneDriveContents();
    const std::optional<kelvast::Listing>& inventory = m_protection->libraryInventory();
    if (!contents || !inventory)
        return std::nullopt;
    QSet<RelativePath> paths;
    paths.reserve(qMin(inventory->size(), contents->size()));
    for (auto it = inventory->constBegin(); it != inventory->constEnd(); ++it)
        if (contents->contains(it.value()))
            paths.insert(it.key());
    return paths;
}

QList<kelvast::PlannedAdventure> AppModel::plannedAdventuresWithoutContent() const
{
    QSet<QString> filled;
    for (const kelvast::Trip& trip : m_library->trips())
        filled.insert(trip.folder);
    QList<kelvast::PlannedAdventure> empty;
    for (const kelvast::PlannedAdventure& planned : m_plannedAdventures->list().adventures)
        if (!filled.contains(planned.folder))
            empty.append(planned);
    return empty;
}

} // namespace quorvel
