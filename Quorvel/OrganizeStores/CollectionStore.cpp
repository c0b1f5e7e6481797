#include "Quorvel/OrganizeStores/CollectionStore.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/IdOrName.h"
#include "Quorvel/OrganizeStores/StoreDocuments.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/Json.h"
#include "core/RunDetached.h"
#include "files/PixelSizeCache.h"
#include "files/VideoFrameSampler.h"
#include "workflow/FileStamp.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <utility>

namespace quorvel {

using kelvast::LibraryFile;
using kelvast::MediaKind;
using kelvast::RelativePath;

namespace detail_collectionstore {

/// Pixel sizes found so far are handed to the store before every 500th file.
constexpr int mergeEvery = 500;

QList<LibraryFile> ofKinds(const QList<LibraryFile>& files, bool photos)
{
    QList<LibraryFile> kept;
    for (const LibraryFile& file : files) {
        const std::optional<MediaKind> kind = file.kind();
        if (kind == MediaKind::video || (photos && kind == MediaKind::photo))
            kept.append(file);
    }
    return kept;
}

QString joined(const QString& library, const RelativePath& path)
{
    return QDir(library).filePath(path.string());
}

QString readKey(const QString& library, qint64 generation)
{
    return library + QLatin1Char('#') + QString::number(generation);
}

void prepare(QThreadPool& pool)
{
    pool.setMaxThreadCount(1);
    pool.setThreadPriority(QThread::LowPriority);
}

} // namespace detail_collectionstore

CollectionStore::Environment CollectionStore::Environment::standard()
{
    Environment environment;
    environment.measure = [](const QString& file) { return kelvast::PixelSizeReader::measure(file); };
    environment.duration = [](const QString& file) { return kelvast::VideoFrameSampler::duration(file); };
    environment.libraryPresent = [](const QString& folder, const std::optional<QString>& volume) {
        return LibraryStore::isPresent(folder, volume);
    };
    return environment;
}

CollectionStore::CollectionStore() : CollectionStore(Environment::standard())
{}

CollectionStore::CollectionStore(Environment environment) : m_environment(std::move(environment))
{
    detail_collectionstore::prepare(m_sizesPool);
    detail_collectionstore::prepare(m_durationsPool);
    m_list = StoreDocuments::load<kelvast::SmartCollectionList>(file()).value_or(kelvast::SmartCollectionList{});
}

CollectionStore::~CollectionStore()
{
    m_sizesTask.cancel();
    m_durationsTask.cancel();
    m_sizesPool.waitForDone();
    m_durationsPool.waitForDone();
}

QString CollectionStore::file()
{
    return StoreDocuments::path(kelvast::SmartCollectionList::fileName());
}

std::optional<kelvast::SmartCollection> CollectionStore::collection(const QString& idOrName) const
{
    return OrganizeLookup::byIdOrName(idOrName, m_list.collections);
}

void CollectionStore::save()
{
    StoreDocuments::save(m_list, file());
}

void CollectionStore::upsert(const kelvast::SmartCollection& collection)
{
    m_list.upsert(collection);
    emit listChanged();
    save();
}

void CollectionStore::remove(const QUuid& id)
{
    m_list.remove(id);
    emit listChanged();
    save();
}

void CollectionStore::relocate(const kelvast::OrganizeRelocation& relocation)
{
    m_list.relocate(relocation);
    emit listChanged();
    save();
}

void CollectionStore::mergePixelSizes(const QList<std::pair<RelativePath, kelvast::PixelSize>>& found)
{
    // In place: a long first read merges hundreds of times into a large map.
    bool changed = false;
    for (const auto& [path, size] : found) {
        auto there = m_pixelSizes.find(path);
        if (there == m_pixelSizes.end()) {
            m_pixelSizes.insert(path, size);
            changed = true;
        } else if (!(*there == size)) {
            *there = size;
            changed = true;
        }
    }
    if (changed)
        emit pixelSizesChanged();
}

void CollectionStore::readPixelSizes(const std::optional<QString>& library, const QList<LibraryFile>& files,
                                     qint64 generation, bool force)
{
    if (!library)
        return;
    if (!force
        && std::none_of(m_list.collections.cbegin(), m_list.collections.cend(),
                        [](const kelvast::SmartCollection& c) { return c.needsDimensions(); }))
        return;
    const QString key = detail_collectionstore::readKey(*library, generation);
    if (m_sizesKey == key)
        return;
    m_sizesKey = key;
    m_sizesTask.cancel();

    const QList<LibraryFile> narrowed = detail_collectionstore::ofKinds(files, true);
    const QString cacheFile = SupportFile::url(QStringLiteral("pixelmasse"), *library);
    assign(m_isReadingSizes, true, &CollectionStore::isReadingSizesChanged);

    const QString folder = *library;
    const std::optional<QString> volume = LibraryStore::recordedVolume();
    const Environment environment = m_environment;
    QPointer<CollectionStore> store(this);
    QFuture<std::optional<PixelSizes>> sizes = kelvast::runDetached(
        kelvast::TaskPriority::utility,
        [folder, volume, cacheFile, narrowed, environment, store](const kelvast::DetachedStop& stop) {
            kelvast::PixelSizeCache cache = kelvast::PixelSizeCache::load(cacheFile);
            // Missing or unreadable caches load empty and are written anew.
            const bool loadedEmpty = cache.entries.isEmpty();
            std::optional<PixelSizes> result = PixelSizes{};
            result->reserve(narrowed.size());
            QList<std::pair<RelativePath, kelvast::PixelSize>> unmerged;
            bool recorded = false;
            const bool present = environment.libraryPresent(folder, volume);
            for (qsizetype i = 0; i < narrowed.size(); ++i) {
                if (stop.requested()) {
                    result.reset();
                    break;
                }
                if (i > 0 && i % detail_collectionstore::mergeEvery == 0 && !unmerged.isEmpty()) {
                    // The store outlives this work: its destructor waits for the pool.
                    QMetaObject::invokeMethod(
                        store.data(),
                        [store, found = std::exchange(unmerged, {})] {
                            if (store)
                                store->mergePixelSizes(found);
                        },
                        Qt::QueuedConnection);
                }
                const LibraryFile& file = narrowed.at(i);
                if (const auto cached = cache.cached(file)) {
                    if (*cached) {
                        result->insert(file.path, **cached);
                        unmerged.append({file.path, **cached});
                    }
                    continue;
                }
                if (!present)
                    continue;
                const kelvast::PixelSizeReader::Measurement measured =
                    environment.measure(detail_collectionstore::joined(folder, file.path));
                cache.store(measured, file);
                recorded = true;
                if (measured.pixels) {
                    result->insert(file.path, *measured.pixels);
                    unmerged.append({file.path, *measured.pixels});
                }
            }
            // Also after a stop; a read that recorded nothing into a cache
            // that loaded leaves the file as it is.
            if (recorded || loadedEmpty) {
                try {
                    cache.save(cacheFile);
                } catch (...) {
                    // The cache is only a shortcut; the next read fills it again.
                }
            }
            return result;
        },
        &m_sizesPool);
    m_sizesTask = QFuture<void>(sizes);
    kelvast::whenFinished(this, sizes, [this](const QFuture<std::optional<PixelSizes>>& done) {
        // A cancelled wait ends here: the next read has taken over.
        if (done.isCanceled() || done.resultCount() == 0)
            return;
        const std::optional<PixelSizes> result = done.result();
        assign(m_isReadingSizes, false, &CollectionStore::isReadingSizesChanged);
        if (result)
            assign(m_pixelSizes, *result, &CollectionStore::pixelSizesChanged);
    });
}

void CollectionStore::readDurations(const std::optional<QString>& library, const QList<LibraryFile>& files,
                                    qint64 generation, bool force)
{
    if (!library)
        return;
    if (!force
        && std::none_of(m_list.collections.cbegin(), m_list.collections.cend(),
                        [](const kelvast::SmartCollection& c) { return c.needsDurations(); }))
        return;
    const QString key = detail_collectionstore::readKey(*library, generation);
    if (m_durationsKey == key)
        return;
    m_durationsKey = key;
    m_durationsTask.cancel();

    const QList<LibraryFile> videos = detail_collectionstore::ofKinds(files, false);
    const QString cacheFile = SupportFile::url(QStringLiteral("videolaengen"), *library);
    assign(m_isReadingDurations, true, &CollectionStore::isReadingDurationsChanged);

    const QString folder = *library;
    const std::optional<QString> volume = LibraryStore::recordedVolume();
    const Environment environment = m_environment;
    QFuture<std::optional<Durations>> durations = kelvast::runDetached(
        kelvast::TaskPriority::utility,
        [folder, volume, cacheFile, videos, environment](const kelvast::DetachedStop& stop) {
            const std::optional<kelvast::FileStampCache<double>> loaded =
                SupportFile::load<kelvast::FileStampCache<double>>(cacheFile, [](const QByteArray& bytes) {
                    return kelvast::FileStampNumbers::fromJson(kelvast::json::parse(bytes));
                });
            kelvast::FileStampCache<double> cache = loaded.value_or(kelvast::FileStampCache<double>{});
            std::optional<Durations> result = Durations{};
            bool recorded = false;
            const bool present = environment.libraryPresent(folder, volume);
            for (const LibraryFile& file : videos) {
                if (stop.requested()) {
                    result.reset();
                    break;
                }
                const kelvast::FileStamp stamp(file.size, file.modified);
                if (const std::optional<double> cached = cache.value(file.path.string(), stamp)) {
                    if (*cached > 0)
                        result->insert(file.path, *cached);
                    continue;
                }
                if (!present)
                    continue;
                const std::optional<double> seconds =
                    environment.duration(detail_collectionstore::joined(folder, file.path));
                cache.store(seconds.value_or(0), file.path.string(), stamp);
                recorded = true;
                if (seconds)
                    result->insert(file.path, *seconds);
            }
            // Written entry by entry: never held whole as a document or text.
            if (recorded || !loaded)
                SupportFile::saveMade(
                    [&cache](const kelvast::StoredJSON::PieceWriter& write) {
                        return cache.encode([](const double& seconds) { return kelvast::Json(seconds); }, write);
                    },
                    cacheFile);
            return result;
        },
        &m_durationsPool);
    m_durationsTask = QFuture<void>(durations);
    kelvast::whenFinished(this, durations, [this](const QFuture<std::optional<Durations>>& done) {
        if (done.isCanceled() || done.resultCount() == 0)
            return;
        const std::optional<Durations> result = done.result();
        assign(m_isReadingDurations, false, &CollectionStore::isReadingDurationsChanged);
        if (result)
            assign(m_durations, *result, &CollectionStore::durationsChanged);
    });
}

} // namespace quorvel
