// The sync run of the Unsplash service: the user's photos and numbers read
// through one API client, a perceptual hash of every new thumbnail, the
// library's photo files measured and hashed where their size or shape fits
// an Unsplash photo, the matcher's pairs, and the snapshot and portfolio
// that carry them.
//
// The run is one coroutine on the GUI thread. Every client call is a
// blocking call on the pool, awaited; the originals scan is one pool task at
// low priority over copies of its inputs, whose progress comes back queued
// through a guarded pointer. After every wait the run checks that the
// service is still there and that the library is still the one it started
// on: a run that began in one library never writes into another's files.

#include "Quorvel/UnsplashService/UnsplashService.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/SupportFile.h"

#include "core/GermanFormat.h"
#include "core/MediaKind.h"
#include "core/RunDetached.h"
#include "files/ImageAnalyzer.h"
#include "files/PixelSizeReader.h"
#include "unsplash/UnsplashClient.h"
#include "unsplash/UnsplashError.h"
#include "unsplash/UnsplashHash.h"
#include "unsplash/UnsplashOriginalIndex.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFileInfo>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

namespace detail_unsplashsync {

using kelvast::unsplash::UnsplashClient;
using kelvast::unsplash::UnsplashPhoto;
using Original = kelvast::unsplash::UnsplashMatcher::Original;

/// The scan reports its progress every this many files.
constexpr qint64 unsplashProgressEvery = 200;

// The blocking client calls, each run on the pool. Named functions rather
// than lambdas: a coroutine keeps what it awaits in its frame.

QList<UnsplashPhoto> unsplashSyncAllPhotos(std::shared_ptr<UnsplashClient> client, QString username)
{
    return client->allPhotos(username);
}

kelvast::unsplash::UnsplashProfileStatistics unsplashSyncStatistics(std::shared_ptr<UnsplashClient> client,
                                                                    QString username)
{
    return client->profileStatistics(username);
}

/// The thumbnail's hash text; none when the download or the hash failed.
std::optional<QString> unsplashSyncThumbnailHash(std::shared_ptr<UnsplashClient> client, UnsplashPhoto photo)
{
    const QByteArray data = client->thumbnailData(photo);
    const std::optional<kelvast::unsplash::UnsplashHash> hash = kelvast::unsplash::UnsplashHash::fromImageData(data);
    if (!hash)
        return std::nullopt;
    return hash->hexString();
}

UnsplashPhoto unsplashSyncPhoto(std::shared_ptr<UnsplashClient> client, QString id)
{
    return client->photo(id);
}

/// Width over height, a height below 2 counting as 1.
double unsplashRatio(const kelvast::PixelSize& size)
{
    return double(size.width) / double(size.height < 2 ? 1 : size.height);
}

/// `ratios` ascending.
bool unsplashPassesPrefilter(const kelvast::PixelSize& pixels, const QSet<kelvast::PixelSize>& sizes,
                             const std::vector<double>& ratios)
{
    if (sizes.contains(pixels))
        return true;
    const double ratio = unsplashRatio(pixels);
    constexpr double tolerance = kelvast::unsplash::UnsplashMatcher::ratioTolerance;
    // |u − r| / u ≤ tolerance holds only for u between r / (1 + tolerance)
    // and r / (1 − tolerance); a slightly wider range, then the exact rule.
    auto it = std::lower_bound(ratios.begin(), ratios.end(), ratio / (1.0 + tolerance) * (1.0 - 1e-9));
    for (; it != ratios.end() && *it <= ratio / (1.0 - tolerance) * (1.0 + 1e-9); ++it) {
        if (*it > 0 && std::abs(*it - ratio) / *it <= tolerance)
            return true;
    }
    return false;
}

/// The hash text of the file's 256-pixel thumbnail brought to grey at 72.
std::optional<QString> unsplashFileHash(const QString& file)
{
    const QImage thumbnail = kelvast::ImageAnalyzer::thumbnail(file, kelvast::unsplash::UnsplashHash::thumbnailSide);
    if (thumbnail.isNull())
        return std::nullopt;
    const std::optional<kelvast::GrayImage> gray =
        kelvast::ImageAnalyzer::grayscale(thumbnail, kelvast::unsplash::UnsplashHash::greySide);
    if (!gray)
        return std::nullopt;
    return kelvast::unsplash::UnsplashHash::fromGray(*gray).hexString();
}

} // namespace detail_unsplashsync

using namespace detail_unsplashsync;
using kelvast::unsplash::UnsplashError;
using kelvast::unsplash::UnsplashOriginalIndex;

QCoro::Task<> UnsplashService::sync()
{
    return syncFlow(QPointer<UnsplashService>(this));
}

bool UnsplashService::libraryReady() const
{
    // Ready includes the store's volume check: the empty mount point of an
    // unplugged disk is never taken for a library without photos.
    const LibraryStore* store = libraryStore();
    return store && store->folder() && store->state() == LibraryStore::State::ready;
}

void UnsplashService::syncStepDone(int step)
{
    if (m_environment.syncStep)
        m_environment.syncStep(step);
}

QCoro::Task<> UnsplashService::syncFlow(QPointer<UnsplashService> self)
{
    // 1. Nothing while a run is under way, without the model or a library
    // that can be read.
    if (!self || self->m_isSyncing || !self->model() || !self->libraryReady())
        co_return;
    const QString library = *self->libraryFolder();

    // 2. Without a way to ask, only the reason.
    if (!self->canSync()) {
        self->setLastError(!self->m_username.isEmpty() ? UnsplashError::missingAccessKey().message()
                                                       : QStringLiteral("Trag deinen Unsplash-Benutzernamen ein."));
        co_return;
    }
    // 3. The signed-in profile's name stands in for a missing user name.
    if (self->m_username.isEmpty() && self->m_profile)
        self->setUsername(self->m_profile->username);

    // 4.–6.
    self->setSyncing(true);
    self->setLastError(std::nullopt);
    const std::shared_ptr<UnsplashClient> client = self->makeClient();
    UnsplashSnapshot base = self->m_snapshot.value_or(UnsplashSnapshot(self->m_username));
    const QString username = self->m_username;
    self->setProgress(QStringLiteral("Lese deine Fotos bei Unsplash …"));

    // Whether the run may go on: the service is there and its library is
    // still the one the run started on. A run that may not ends without
    // assigning, applying or saving anything.
    const std::function<bool()> mayGoOn = [&self, &library] {
        return self && self->libraryFolder() == library && self->m_loadedLibrary == library;
    };
    const std::function<void()> abandon = [&self] {
        if (!self)
            return;
        self->setSyncing(false);
        self->setProgress(std::nullopt);
    };

    // 7. The photos.
    QList<kelvast::unsplash::UnsplashPhoto> photos;
    std::optional<QString> unsplashFailure;
    bool unreachable = false;
    try {
        photos = co_await QtConcurrent::run(&unsplashSyncAllPhotos, client, username);
    } catch (const UnsplashError& error) {
        unsplashFailure = error.message();
    } catch (...) {
        unreachable = true;
    }
    if (!self)
        co_return;
    if (unsplashFailure || unreachable) {
        if (unsplashFailure) {
            self->setLastError(unsplashFailure);
            self->setRateLimit(client->rateLimit());
            if (self->m_snapshot && mayGoOn()) {
                // The earlier photos, numbers and matches stay in view, with
                // the message; the file keeps what it had.
                base.lastError = unsplashFailure;
                self->setSnapshot(base);
            }
        } else {
            self->setLastError(QStringLiteral("Unsplash war nicht erreichbar."));
        }
        abandon();
        co_return;
    }
    self->syncStepDone(7);
    if (!mayGoOn()) {
        abandon();
        co_return;
    }

    // 8. Camera data of the previous read where the new one has none.
    QHash<QString, kelvast::unsplash::UnsplashExif> previousExif;
    for (const UnsplashPhoto& photo : base.photos) {
        if (photo.exif)
            previousExif.insert(photo.id, *photo.exif);
        else
            previousExif.remove(photo.id);
    }
    for (UnsplashPhoto& photo : photos) {
        if (!photo.exif && previousExif.contains(photo.id))
            photo.exif = previousExif.value(photo.id);
    }
    base.photos = photos;

    // 9. The account's totals; a failure only leaves them out.
    try {
        base.profile = co_await QtConcurrent::run(&unsplashSyncStatistics, client, username);
    } catch (...) {
        base.profile.reset();
    }
    if (!self)
        co_return;
    // 10.
    self->setRateLimit(client->rateLimit());
    self->syncStepDone(9);
    if (!mayGoOn()) {
        abandon();
        co_return;
    }

    // 11. A hash of every thumbnail not hashed before.
    QList<UnsplashPhoto> unhashed;
    for (const UnsplashPhoto& photo : photos) {
        if (!base.hashes.contains(photo.id))
            unhashed.append(photo);
    }
    for (qsizetype i = 0; i < unhashed.size(); ++i) {
        self->setProgress(QStringLiteral("Vergleiche Vorschaubilder · ") + QString::number(i + 1)
                          + QStringLiteral(" von ") + QString::number(unhashed.size()));
        std::optional<QString> hash;
        try {
            hash = co_await QtConcurrent::run(&unsplashSyncThumbnailHash, client, unhashed[i]);
        } catch (...) {
            // Tried again in the next run.
            hash.reset();
        }
        if (!self)
            co_return;
        if (!mayGoOn()) {
            abandon();
            co_return;
        }
        if (hash)
            base.hashes.insert(unhashed[i].id, *hash);
    }
    self->syncStepDone(11);
    if (!mayGoOn()) {
        abandon();
        co_return;
    }

    // 12. The originals.
    QList<Original> originals;
    bool scanned = true;
    try {
        originals = co_await self->collectOriginals(photos);
    } catch (...) {
        scanned = false;
    }
    if (!self)
        co_return;
    if (!scanned) {
        // Nothing half-known is stored; the next run scans again.
        abandon();
        co_return;
    }
    self->syncStepDone(12);
    if (!mayGoOn()) {
        abandon();
        co_return;
    }

    // 13. The first matching.
    const kelvast::unsplash::UnsplashMatcher::ThumbHash hashOf = [&base](const UnsplashPhoto& photo) {
        return base.hash(photo.id);
    };
    kelvast::unsplash::UnsplashMatcher::Result result =
        kelvast::unsplash::UnsplashMatcher::run(photos, originals, hashOf);

    // 14. Camera data where the matcher asks for it, then a second matching.
    if (!result.needsExif.isEmpty()) {
        const QList<QString> ids = result.needsExif;
        for (qsizetype k = 0; k < ids.size(); ++k) {
            self->setProgress(QStringLiteral("Frage Kamera-Daten · ") + QString::number(k + 1) + QStringLiteral(" von ")
                              + QString::number(ids.size()));
            std::optional<UnsplashPhoto> read;
            try {
                read = co_await QtConcurrent::run(&unsplashSyncPhoto, client, ids[k]);
            } catch (...) {
                read.reset();
            }
            if (!self)
                co_return;
            if (!mayGoOn()) {
                abandon();
                co_return;
            }
            // The first failure ends the asking.
            if (!read)
                break;
            for (UnsplashPhoto& photo : base.photos) {
                if (photo.id == ids[k]) {
                    photo.exif = read->exif;
                    break;
                }
            }
        }
        result = kelvast::unsplash::UnsplashMatcher::run(base.photos, originals, hashOf);
    }
    self->syncStepDone(14);
    if (!mayGoOn()) {
        abandon();
        co_return;
    }

    // 15. The outcome.
    base.matches = result.matches;
    base.fetchedAt = self->now();
    kelvast::unsplash::UnsplashPortfolio portfolio = self->m_portfolio;
    const QList<kelvast::RelativePath> online = portfolio.apply(base.matches);
    self->setPortfolio(portfolio);
    self->setFreshlyOnline(online);
    self->savePortfolio();
    base.lastError.reset();
    self->setRateLimit(client->rateLimit());
    self->setSnapshot(base);
    self->saveSnapshot();
    self->setSyncing(false);
    self->setProgress(std::nullopt);
}

QCoro::Task<QList<kelvast::unsplash::UnsplashMatcher::Original>>
UnsplashService::collectOriginals(QList<kelvast::unsplash::UnsplashPhoto> photos)
{
    return collectFlow(QPointer<UnsplashService>(this), std::move(photos));
}

QCoro::Task<QList<kelvast::unsplash::UnsplashMatcher::Original>>
UnsplashService::collectFlow(QPointer<UnsplashService> self, QList<kelvast::unsplash::UnsplashPhoto> photos)
{
    QList<Original> none;
    if (!self || !self->model())
        co_return none;
    const std::optional<QString> folder = self->libraryFolder();
    if (!folder)
        co_return none;

    // The inputs, copied here on the GUI thread.
    OriginalsInput input;
    input.libraryFolder = *folder;
    input.indexFile = SupportFile::url(QStringLiteral("unsplash-originale"), *folder);
    const LibraryStore& store = *self->libraryStore();
    for (const kelvast::LibraryFile& file : store.files()) {
        if (file.kind() == kelvast::MediaKind::photo)
            input.candidates.append(file);
    }
    for (auto it = store.metadata().cbegin(); it != store.metadata().cend(); ++it) {
        if (it->model)
            input.cameraModels.insert(it.key(), *it->model);
    }
    for (const UnsplashPhoto& photo : photos) {
        input.sizes.insert(photo.pixels);
        input.ratios.append(unsplashRatio(photo.pixels));
    }
    auto counts = std::make_shared<IndexCounts>();
    QFuture<QList<Original>> scan = scanTask(std::move(input), self, counts);
    QList<Original> originals = co_await scan;
    if (self)
        self->m_lastIndexCounts = *counts;
    co_return originals;
}

QFuture<QList<kelvast::unsplash::UnsplashMatcher::Original>>
UnsplashService::scanTask(OriginalsInput input, QPointer<UnsplashService> weak, std::shared_ptr<IndexCounts> counts)
{
    const qint64 total = input.candidates.size();
    // The progress is set on the GUI thread, queued, while the service is
    // there and its run is under way.
    const std::function<void(qint64)> progress = [weak, total](qint64 done) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, done, total] {
                if (weak && weak->m_isSyncing)
                    weak->setProgress(QStringLiteral("Lese Maße der Originale · ") + kelvast::GermanFormat::number(done)
                                      + QStringLiteral(" von ") + kelvast::GermanFormat::number(total));
            },
            Qt::QueuedConnection);
    };
    return kelvast::runDetached(kelvast::TaskPriority::utility,
                                [input = std::move(input), progress, counts](const kelvast::DetachedStop&) {
                                    return indexOriginals(input, progress, counts.get());
                                });
}

QList<kelvast::unsplash::UnsplashMatcher::Original>
UnsplashService::indexOriginals(const OriginalsInput& input, const std::function<void(qint64 done)>& progress,
                                IndexCounts* counts)
{
    UnsplashOriginalIndex index = UnsplashOriginalIndex::load(input.indexFile);
    std::vector<double> ratios(input.ratios.cbegin(), input.ratios.cend());
    std::sort(ratios.begin(), ratios.end());
    IndexCounts counted;
    // Whether the index learnt anything: an index of unchanged files is
    // not written again.
    bool changed = false;
    QList<Original> originals;
    originals.reserve(input.candidates.size());
    for (qsizetype position = 0; position < input.candidates.size(); ++position) {
        if (position % unsplashProgressEvery == 0 && progress)
            progress(position);
        const kelvast::LibraryFile& candidate = input.candidates[position];
        // The location is worked out only when the file itself is read:
        // an index entry of an unchanged file needs none.
        std::optional<QString> location;
        const auto locate = [&] {
            if (!location)
                location = candidate.path.url(input.libraryFolder);
            return location.has_value();
        };

        std::optional<UnsplashOriginalIndex::Entry> entry = index.entry(candidate);
        bool entryChanged = false;
        if (entry) {
            ++counted.reused;
        } else {
            if (!locate() || !QFileInfo::exists(*location))
                continue;
            entry = UnsplashOriginalIndex::Entry{candidate.size, candidate.modified,
                                                 kelvast::PixelSizeReader::read(*location), std::nullopt};
            ++counted.measured;
            entryChanged = true;
        }
        // The prefilter: only a file whose size or shape fits some Unsplash
        // photo is hashed; every file keeps its entry.
        if (!entry->pixels || !unsplashPassesPrefilter(*entry->pixels, input.sizes, ratios)) {
            if (entryChanged) {
                index.store(*entry, candidate);
                changed = true;
            }
            continue;
        }
        if (!entry->hash && locate() && QFileInfo::exists(*location)) {
            entry->hash = unsplashFileHash(*location);
            if (entry->hash) {
                ++counted.hashed;
                entryChanged = true;
            }
        }
        if (entryChanged)
            index.store(*entry, candidate);
        changed = changed || entryChanged;
        Original original;
        original.path = candidate.path;
        original.pixels = entry->pixels;
        if (entry->hash)
            original.hash = kelvast::unsplash::UnsplashHash::parse(*entry->hash);
        if (input.cameraModels.contains(candidate.path))
            original.cameraModel = input.cameraModels.value(candidate.path);
        originals.append(original);
    }
    try {
        if (changed)
            index.save(input.indexFile);
    } catch (const std::exception&) {
        // Not reported: the next run measures again what it has to.
    }
    if (counts)
        *counts = counted;
    return originals;
}

} // namespace quorvel
