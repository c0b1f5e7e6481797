#include "Quorvel/LibraryStore/LibraryStore.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/BackgroundPool.h"
#include "core/GermanFormat.h"
#include "core/Json.h"
#include "core/KelvastError.h"
#include "files/MetadataCache.h"
#include "files/RecordedFiles.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"
#include "platform/DefaultsChanges.h"
#include "platform/DefaultsKeys.h"
#include "platform/LargeBuffer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quorvel {

using kelvast::LibraryFile;
using kelvast::Trip;
namespace LibraryScanner = kelvast::LibraryScanner;

namespace detail_librarystore {

const kelvast::platform::DefaultsKeys::Registration registration({
    QStringLiteral("libraryFolderPath"),
    QStringLiteral("libraryVolumeUUID"),
});

/// The pool of the metadata passes: one thread, lowered as the background
/// pool's are, so a pass that was stopped saves its cache before the next
/// one reads it.
QThreadPool& metadataPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

/// Hands the future's result to `handler` on the owner's thread once it is
/// there; nothing when the owner went first. (Qt 6.4's `QFuture::then` with
/// a context asserts when the context is gone before the work ends.)
template <typename T, typename Handler> void whenDone(QObject* owner, const QFuture<T>& future, Handler handler)
{
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, handler = std::move(handler)]() mutable {
        watcher->deleteLater();
        // Taken, not copied: the future keeps nothing of it.
        QFuture<T> done = watcher->future();
        if (done.resultCount() > 0)
            handler(done.takeResult());
        // The handler's own copies (lists it compared with) may be the last
        // references to a replaced library's lists: they go on the pool, not
        // with the watcher's deferred deletion on this thread.
        kelvast::BackgroundPool::start(
            [held = std::make_shared<Handler>(std::move(handler))]() mutable { held.reset(); });
    });
    watcher->setFuture(future);
}

/// Lets the last references to large lists go on the pool, so their
/// elements are not destroyed on the GUI thread.
template <typename... Values> void releaseOnPool(Values&&... values)
{
    // Let go inside the task, so that its pages go back to the system
    // after them (the captures themselves live as long as the task).
    auto held = std::make_shared<std::tuple<std::decay_t<Values>...>>(std::move(values)...);
    kelvast::BackgroundPool::start([held]() mutable {
        held.reset();
        kelvast::largebuffer::returnFreedPages();
    });
}

/// The media files (photos and videos) of a list, in its order.
QList<LibraryFile> mediaOf(const QList<LibraryFile>& files)
{
    QList<LibraryFile> media;
    for (const LibraryFile& file : files) {
        const std::optional<kelvast::MediaKind> kind = file.kind();
        if (kind == kelvast::MediaKind::photo || kind == kelvast::MediaKind::video)
            media.append(file);
    }
    return media;
}

/// Whether two values are the same: the same shared data, else equal.
template <typename Container> bool same(const Container& a, const Container& b)
{
    return a.isSharedWith(b) || a == b;
}

bool isEmptyFolder(const QString& folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

/// The German sentence of an error of ours, else the library's text.
QString describe(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const kelvast::KelvastError*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

/// The backup folder's path as the protection keeps it.
const QString backupFolderKey = QStringLiteral("backupFolderPath");

/// A path without "." and ".." parts, with one "/" at its end.
QString asFolder(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    if (!clean.endsWith(QLatin1Char('/')))
        clean += QLatin1Char('/');
    return clean;
}

/// The backup folder, relative to the library folder and ending in "/",
/// while it lies inside it (a backup chosen there is no second place, and
/// its copies are no recordings of the library either); absent otherwise.
std::optional<QString> backupInside(const QString& library)
{
    const std::optional<QString> backup = kelvast::platform::Defaults::standard().string(backupFolderKey);
    if (!backup || backup->isEmpty())
        return std::nullopt;
    const QString root = asFolder(library);
    const QString inside = asFolder(*backup);
    if (inside.size() <= root.size() || !inside.startsWith(root))
        return std::nullopt;
    return inside.mid(root.size());
}

/// Drops the files below `folder` (relative, ending in "/") from a listing.
void leaveOut(QList<LibraryFile>& files, const std::optional<QString>& folder)
{
    if (!folder)
        return;
    files.removeIf([&folder](const LibraryFile& file) { return file.path.string().startsWith(*folder); });
}

} // namespace detail_librarystore

// ---- what crosses to the pool and back ---------------------------------------

struct LibraryStore::ScanResult {
    QString folder;
    std::optional<LibraryScanner::Scan> scan;
    /// Why the listing failed, when there is no scan.
    QString error;
    QList<Trip> trips;
    /// The metadata `trips` were built from.
    Metadata tripsMetadata;
    /// The photos and videos of the scan, for the metadata pass.
    QList<LibraryFile> media;
    /// The lists shown when the scan started, and whether the new ones equal them.
    QList<LibraryFile> filesBefore;
    QList<Trip> tripsBefore;
    bool sameFiles = false;
    bool sameTrips = false;
};

struct LibraryStore::MetadataPass {
    std::atomic<bool> cancelled{false};
    /// Guards `store`: the worker posts progress only while the store is there.
    std::mutex mutex;
    LibraryStore* store = nullptr;
    QString folder;

    void post(Progress progress, const std::shared_ptr<MetadataPass>& self)
    {
        std::lock_guard lock(mutex);
        if (!store)
            return;
        LibraryStore* target = store;
        QMetaObject::invokeMethod(
            target, [target, self, progress] { target->reportProgress(self, progress); }, Qt::QueuedConnection);
    }
    /// The store goes or stopped the pass: nothing reaches it any more.
    void detach()
    {
        cancelled = true;
        std::lock_guard lock(mutex);
        store = nullptr;
    }
};

namespace detail_librarystore {

struct MetadataOutcome {
    std::optional<LibraryStore::Metadata> metadata;
    std::optional<QList<Trip>> trips;
    bool sameMetadata = false;
    bool sameTrips = false;
};

} // namespace detail_librarystore

// ---- construction ------------------------------------------------------------

LibraryStore::Environment LibraryStore::Environment::standard()
{
    Environment environment;
    environment.list = [](const QString& folder, const std::optional<QString>& volume) {
        return LibraryScanner::scanChecked(folder, volume);
    };
    environment.volumeOf = [](const QString& folder) { return kelvast::VolumeCheck::identityOf(folder); };
    environment.factsOf = [](const QString& folder) { return kelvast::VolumeCheck::factsOf(folder); };
    environment.liesOn = [](const QString& folder, const QString& volume) {
        return kelvast::VolumeCheck::liesOnVolume(folder, volume);
    };
    environment.upgradeOf = [](const QString& folder, const QString& volume) {
        return kelvast::VolumeCheck::upgradableIdentity(folder, volume);
    };
    environment.arrangementFile =
        SupportFile::supportFolder() + QLatin1Char('/') + kelvast::TripArrangement::fileName();
    environment.metadataOf = [](kelvast::MetadataCache& cache, const QString& file, const LibraryFile& entry) {
        return cache.metadata(file, entry.path, entry.size, entry.modified);
    };
    return environment;
}

LibraryStore::LibraryStore() : LibraryStore(Environment::standard())
{}

LibraryStore::LibraryStore(Environment environment) : m_environment(std::move(environment))
{
    const std::function<kelvast::TripArrangement(const QByteArray&)> decodeArrangement = [](const QByteArray& bytes) {
        return kelvast::TripArrangement::decode(bytes);
    };
    if (auto stored = SupportFile::load<kelvast::TripArrangement>(m_environment.arrangementFile, decodeArrangement))
        m_arrangement = std::move(*stored);
    const std::optional<QString> stored = kelvast::platform::Defaults::standard().string(folderKey());
    if (stored && !stored->isEmpty()) {
        m_folder = *stored;
        loadSnapshot();
    }
    // A backup folder chosen inside the library, or moved out of it: the
    // library is listed again with or without it.
    kelvast::platform::connectKeyChanges(this, {detail_librarystore::backupFolderKey}, [this] {
        if (m_folder && detail_librarystore::backupInside(*m_folder) != m_leftOut)
            refresh();
    });
}

LibraryStore::~LibraryStore()
{
    // A pass that is still reading ends at its next file and keeps its cache.
    cancelMetadata();
}

QString LibraryStore::snapshotFile(const QString& folder)
{
    return SupportFile::url(QStringLiteral("snapshots"), folder);
}

QString LibraryStore::metadataFile(const QString& folder)
{
    return SupportFile::url(QStringLiteral("metadata"), folder);
}

QString LibraryStore::folderKey()
{
    return QStringLiteral("libraryFolderPath");
}

QString LibraryStore::volumeKey()
{
    return QStringLiteral("libraryVolumeUUID");
}

std::optional<QString> LibraryStore::recordedVolume()
{
    std::optional<QString> volume = kelvast::platform::Defaults::standard().string(volumeKey());
    if (volume && volume->isEmpty())
        return std::nullopt;
    return volume;
}

bool LibraryStore::isPresent(const QString& folder, const std::optional<QString>& volume)
{
    if (volume)
        return kelvast::VolumeCheck::liesOnVolume(folder, *volume);
    // No disk stored for it: present only where the shared rule would take
    // it as lying on its disk (never a folder an unplugged disk left).
    return QFileInfo(folder).isDir()
        && kelvast::VolumeCheck::identityToRecord(folder, kelvast::VolumeCheck::Choice::found).has_value();
}

// ---- setters -------------------------------------------------------------------

void LibraryStore::setFiles(QList<LibraryFile> files)
{
    if (detail_librarystore::same(m_files, files))
        return;
    m_tripsMetadata.reset();
    m_files = std::move(files);
    emit filesChanged();
}

void LibraryStore::setTrips(QList<Trip> trips)
{
    if (detail_librarystore::same(m_trips, trips))
        return;
    m_tripsMetadata.reset();
    m_trips = std::move(trips);
    emit tripsChanged();
}

void LibraryStore::report()
{
    QPointer<LibraryStore> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                emit self->changed();
        },
        Qt::QueuedConnection);
}

// ---- lookups -------------------------------------------------------------------

std::optional<Trip> LibraryStore::trip(const QString& tripFolder) const
{
    for (const Trip& trip : m_trips)
        if (trip.folder == tripFolder)
            return trip;
    return std::nullopt;
}

void LibraryStore::connectFolderChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &LibraryStore::folderChanged, context, std::move(changed));
}

void LibraryStore::connectStateChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &LibraryStore::stateChanged, context, std::move(changed));
}

void LibraryStore::connectNeedsAccessChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &LibraryStore::needsAccessChanged, context, std::move(changed));
}

void LibraryStore::connectFilesChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &LibraryStore::filesChanged, context, std::move(changed));
}

void LibraryStore::connectTripsChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &LibraryStore::tripsChanged, context, std::move(changed));
}

void LibraryStore::connectArrangementChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &LibraryStore::arrangementChanged, context, std::move(changed));
}

// ---- reachability --------------------------------------------------------------

namespace detail_librarystore {

/// The files a listing of the folder recorded, as the look at them takes them.
QList<kelvast::RecordedFiles::File> recordedFiles(const QList<LibraryFile>& files)
{
    QList<kelvast::RecordedFiles::File> recorded;
    recorded.reserve(files.size());
    for (const LibraryFile& file : files)
        recorded.append({file.path.string(), file.size,
                         file.modified ? std::optional<qint64>(file.modified->toSecsSinceEpoch()) : std::nullopt});
    return recorded;
}

} // namespace detail_librarystore

bool LibraryStore::checkReach(const QString& folder)
{
    const bool wasUnrecognized = std::exchange(m_diskUnrecognized, false);
    const auto tell = qScopeGuard([this, wasUnrecognized] {
        if (m_diskUnrecognized != wasUnrecognized)
            emit diskUnrecognizedChanged();
    });
    const bool readable = FolderAccess::canRead(folder);
    setNeedsAccess(FolderAccess::isSandboxed() && !readable && QFileInfo::exists(folder));
    if (!readable)
        return false;
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    const std::optional<QString> volume = defaults.string(volumeKey());
    // A disk that is there, with the folder on it, but not one the stored
    // identity names: the user is asked to choose again, never to plug in
    // what is plugged in.
    const auto unrecognized = [this, &folder] {
        if (QFileInfo(folder).isDir()) {
            m_diskUnrecognized = diskIsThere(factsOf(folder));
        }
        return false;
    };
    if (volume && !volume->isEmpty()) {
        if (m_environment.liesOn(folder, *volume)) {
            // An identity the next mount can have again (a disk without a
            // UUID, on a kernel that tells no unique mount id) names this
            // disk only while the library holds the files its last listing
            // recorded; a library with nothing recorded has nothing to lose.
            if (kelvast::VolumeCheck::outlastsRemount(*volume) || m_files.isEmpty()
                || kelvast::RecordedFiles::heldIn(folder, detail_librarystore::recordedFiles(m_files)))
                return true;
            return unrecognized();
        }
        // An identity stored in an older form fits any disk of the type at
        // that device name: it is taken over once, when the files the last
        // listing recorded are there as recorded; until then the library is
        // offline.
        const std::optional<QString> upgraded =
            m_environment.upgradeOf ? m_environment.upgradeOf(folder, *volume) : std::nullopt;
        if (!upgraded || !kelvast::RecordedFiles::heldIn(folder, detail_librarystore::recordedFiles(m_files)))
            return unrecognized();
        defaults.setString(volumeKey(), *upgraded);
        return m_environment.liesOn(folder, *upgraded);
    }
    // No volume known yet (a library chosen before volumes were kept): the
    // folder counts as the library on the disk it lies on now only where no
    // unplugged disk can have left it (never on the system or home disk),
    // and that disk is remembered from now on. Elsewhere the library is
    // offline until it is chosen again: nothing is written into a mount
    // point whose disk is away, and its disk is never recorded.
    const std::optional<QString> identity =
        kelvast::VolumeCheck::identityToRecord(factsOf(folder), kelvast::VolumeCheck::Choice::found);
    if (!identity)
        return false;
    defaults.setString(volumeKey(), *identity);
    return m_environment.liesOn(folder, *identity);
}

QString LibraryStore::unrecognizedDiskSentence(const QString& folder)
{
    return LibraryLocation(folder).unrecognizedDisk(QStringLiteral("deine Bibliothek"));
}

bool LibraryStore::diskIsThere(const kelvast::VolumeCheck::FolderFacts& facts)
{
    return facts.identity && !facts.leftByAbsentDisk && !(facts.onSystemDisk && facts.empty);
}

kelvast::VolumeCheck::FolderFacts LibraryStore::factsOf(const QString& folder) const
{
    kelvast::VolumeCheck::FolderFacts facts =
        m_environment.factsOf ? m_environment.factsOf(folder) : kelvast::VolumeCheck::FolderFacts{};
    facts.identity = m_environment.volumeOf ? m_environment.volumeOf(folder) : std::nullopt;
    facts.empty = detail_librarystore::isEmptyFolder(folder);
    return facts;
}

void LibraryStore::choose(const QString& folder)
{
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    defaults.setString(folderKey(), folder);
    if (const std::optional<QString> identity =
            kelvast::VolumeCheck::identityToRecord(factsOf(folder), kelvast::VolumeCheck::Choice::byUser))
        defaults.setString(volumeKey(), *identity);
    else
        defaults.remove(volumeKey());
    ++m_snapshotLoad; // a snapshot still being read is the old folder's
    m_snapshotLoading = false;
    m_scanAfterSnapshot = false;
    setFolder(folder);
    setFiles({});
    setTrips({});
    if (!m_metadata.isEmpty()) {
        m_metadata.clear();
        emit metadataChanged();
    }
    m_tripsMetadata.reset();
    setFresh(false);
    setRefreshing(false);
    m_refreshAgain = false;
    setScanProblem(std::nullopt);
    setNeedsAccess(false);
    setState(State::notChosen);
    cancelMetadata();
    refresh();
}

void LibraryStore::refresh()
{
    if (!m_folder) {
        setState(State::notChosen);
        return;
    }
    const QString folder = *m_folder;
    if (!checkReach(folder)) {
        setState(State::offline);
        report();
        return;
    }
    if (m_state == State::scanning || m_isRefreshing) {
        // A scan that waits for the stored snapshot has not listed anything
        // yet, so it answers this call too.
        if (!m_scanAfterSnapshot)
            m_refreshAgain = true;
        return;
    }
    if (!m_files.isEmpty()) {
        setState(State::ready);
        setRefreshing(true);
    } else {
        setState(State::scanning);
    }
    if (m_snapshotLoading) {
        // The listing follows the snapshot's load instead of running beside
        // it: a library's stored list, its decoded form and its adventures
        // and a second list of the same files with its own adventures would
        // otherwise all be in memory at once.
        m_scanAfterSnapshot = true;
        return;
    }
    startScan(folder);
}

void LibraryStore::startScan(const QString& folder)
{
    // Only copies cross to the pool; the lists share their data until changed.
    const std::optional<QString> volume = kelvast::platform::Defaults::standard().string(volumeKey());
    const auto list = m_environment.list;
    const Metadata metadata = m_metadata;
    const QList<LibraryFile> filesBefore = m_files;
    const QList<Trip> tripsBefore = m_trips;
    const bool tripsKnown = m_tripsMetadata && m_tripsMetadata->isSharedWith(m_metadata);
    const QString snapshotPath = snapshotFile(folder);
    m_leftOut = detail_librarystore::backupInside(folder);
    // A pass nobody waits for: on the background pool.
    QFuture<ScanResult> work = kelvast::BackgroundPool::run([folder, volume, list, metadata, filesBefore, tripsBefore,
                                                             tripsKnown, snapshotPath, leftOut = m_leftOut] {
        ScanResult result;
        result.folder = folder;
        result.filesBefore = filesBefore;
        result.tripsBefore = tripsBefore;
        try {
            result.scan = list(folder, volume && !volume->isEmpty() ? volume : std::nullopt);
            // The backup's copies are no recordings of the library.
            detail_librarystore::leaveOut(result.scan->files, leftOut);
            // A listing of what is shown already keeps the shown list's
            // data, and its own copy goes before anything is built from it.
            result.sameFiles = result.scan->files == filesBefore;
            if (result.sameFiles)
                result.scan->files = filesBefore;
            if (result.scan->isComplete())
                SupportFile::saveBytes(Snapshot{folder, result.scan->files}.encode(), snapshotPath);
            // The same files with the metadata the shown adventures were
            // built from make the same adventures.
            result.trips = result.sameFiles && tripsKnown ? tripsBefore
                                                          : kelvast::TripCatalog::trips(result.scan->files, metadata);
            result.tripsMetadata = metadata;
            result.media = detail_librarystore::mediaOf(result.scan->files);
            result.sameTrips = result.trips == tripsBefore;
            // The snapshot's text and the listing's working state are gone.
            kelvast::largebuffer::returnFreedPages();
        } catch (const std::exception& error) {
            result.scan.reset();
            result.trips.clear();
            result.media.clear();
            result.error = detail_librarystore::describe(error);
        }
        return result;
    });
    detail_librarystore::whenDone(this, work, [this](ScanResult result) {
        apply(result);
        // What the result still holds (an unused list, the lists it was
        // compared with) goes on the pool.
        detail_librarystore::releaseOnPool(std::move(result));
        // Within the same turn, so nobody sees the store idle on a listing
        // that misses what was written during the scan.
        if (std::exchange(m_refreshAgain, false))
            refresh();
    });
}

void LibraryStore::apply(ScanResult& result)
{
    setRefreshing(false);
    if (!m_folder || *m_folder != result.folder)
        return;
    const QString folder = result.folder;
    const QString drive = LibraryLocation(folder).driveName;

    if (!result.scan) {
        setScanProblem(drive + QStringLiteral(" ließ sich nicht lesen: ") + result.error);
        setFresh(false);
        const bool readable = checkReach(folder);
        setState(readable && !m_files.isEmpty() ? State::ready : State::offline);
        report();
        return;
    }

    LibraryScanner::Scan& scan = *result.scan;
    const bool complete = scan.isComplete();
    if (complete) {
        setScanProblem(std::nullopt);
    } else {
        const QString places = kelvast::GermanFormat::number(scan.problems.size()) + QStringLiteral(" Stellen in ")
            + drive + QStringLiteral(" ließen sich nicht lesen. ");
        if (!m_files.isEmpty()) {
            setScanProblem(places
                           + QStringLiteral("Bis zum nächsten vollständigen Durchlauf zeigt Quorvel den letzten "
                                            "Stand und sichert nichts."));
            setFresh(false);
            setState(State::ready);
            report();
            return;
        }
        setScanProblem(places + QStringLiteral("Quorvel sichert erst nach einem vollständigen Durchlauf."));
    }

    // A swap: the lists were built on the pool, and compared there with what
    // was shown when the scan began.
    QList<LibraryFile> oldFiles;
    QList<Trip> oldTrips;
    if (!(result.sameFiles && m_files.isSharedWith(result.filesBefore))) {
        oldFiles = std::exchange(m_files, std::move(scan.files));
        emit filesChanged();
    }
    if (!(result.sameTrips && m_trips.isSharedWith(result.tripsBefore))) {
        oldTrips = std::exchange(m_trips, std::move(result.trips));
        emit tripsChanged();
    }
    m_tripsMetadata = std::move(result.tripsMetadata);
    detail_librarystore::releaseOnPool(std::move(oldFiles), std::move(oldTrips));
    setGeneration(m_generation + 1);
    setFresh(complete);
    setState(State::ready);
    report();
    startMetadata(folder, m_files, std::move(result.media));
}

void LibraryStore::recheckAccess()
{
    if (!m_folder)
        return;
    if (checkReach(*m_folder)) {
        // A scan that runs already answers a look at the volumes.
        const bool scanRuns = m_state == State::scanning || m_isRefreshing;
        if (!scanRuns && (m_state == State::offline || m_state == State::notChosen || !m_isFresh))
            refresh();
        return;
    }
    if (m_state != State::offline) {
        setState(State::offline);
        report();
    }
}

// ---- snapshot and metadata -----------------------------------------------------

void LibraryStore::loadSnapshot()
{
    if (!m_folder)
        return;
    // Read, decoded and built on the pool, so the window does not wait for
    // a large library; the whole result comes back at once (`applySnapshot`).
    const QString folder = *m_folder;
    const quint64 load = ++m_snapshotLoad;
    m_snapshotLoading = true;
    const std::optional<QString> leftOut = detail_librarystore::backupInside(folder);
    QFuture<std::optional<LoadedSnapshot>> work =
        QtConcurrent::run([folder, leftOut]() -> std::optional<LoadedSnapshot> {
            try {
                const std::function<Snapshot(const QByteArray&)> decode = [](const QByteArray& bytes) {
                    return Snapshot::decode(bytes);
                };
                // The cache is read beside the snapshot, when there is one to read.
                const QString path = snapshotFile(folder);
                QFuture<kelvast::MetadataCache> cacheRead;
                if (QFileInfo::exists(path))
                    cacheRead =
                        QtConcurrent::run([file = metadataFile(folder)] { return kelvast::MetadataCache::load(file); });
                std::optional<Snapshot> snapshot = SupportFile::load<Snapshot>(path, decode);
                if (!snapshot || snapshot->folder != folder) {
                    cacheRead.waitForFinished();
                    return std::nullopt;
                }
                detail_librarystore::leaveOut(snapshot->files, leftOut);
                kelvast::MetadataCache cache;
                if (cacheRead.isValid())
                    cache = cacheRead.takeResult();
                LoadedSnapshot loaded;
                loaded.folder = folder;
                loaded.metadata.reserve(snapshot->files.size());
                for (const LibraryFile& file : std::as_const(snapshot->files)) {
                    if (std::optional<kelvast::MediaMetadata> known = cache.cached(file.path, file.size, file.modified))
                        loaded.metadata.insert(file.path, std::move(*known));
                }
                // Room was made for every file; only those the cache knows stay.
                loaded.metadata.squeeze();
                loaded.files = std::move(snapshot->files);
                loaded.trips = kelvast::TripCatalog::trips(loaded.files, loaded.metadata);
                // The cache's entries go here, on the pool, and the pages its
                // document and the snapshot's text held go back to the system.
                cache = kelvast::MetadataCache();
                kelvast::largebuffer::returnFreedPages();
                return loaded;
            } catch (const std::exception&) {
                return std::nullopt; // as without a snapshot: the scan lists the folder
            }
        });
    detail_librarystore::whenDone(this, work, [this, load](std::optional<LoadedSnapshot> loaded) {
        const bool newest = load == m_snapshotLoad;
        if (newest)
            m_snapshotLoading = false;
        if (loaded)
            applySnapshot(load, *loaded);
        detail_librarystore::releaseOnPool(std::move(loaded));
        // The scan asked for while the snapshot was read starts now, behind
        // the files just shown (or without them when there was none to show).
        if (newest && std::exchange(m_scanAfterSnapshot, false) && m_folder)
            startScan(*m_folder);
    });
}

void LibraryStore::applySnapshot(quint64 load, LoadedSnapshot& loaded)
{
    // Only the newest load of the folder still shown, and only while nothing
    // newer is shown: a scan result or another folder that came meanwhile
    // stays.
    if (load != m_snapshotLoad || !m_folder || *m_folder != loaded.folder || m_generation != 0)
        return;
    if (!m_files.isEmpty() || !m_trips.isEmpty() || !m_metadata.isEmpty())
        return;
    m_files = std::move(loaded.files);
    m_metadata = std::move(loaded.metadata);
    m_trips = std::move(loaded.trips);
    m_tripsMetadata = m_metadata;
    emit filesChanged();
    emit metadataChanged();
    emit tripsChanged();
    setGeneration(1);
    if (m_state == State::scanning) {
        // The scan that runs now runs behind the files shown.
        setRefreshing(true);
        setState(State::ready);
    } else if (!m_isRefreshing) {
        setState(checkReach(loaded.folder) ? State::ready : State::offline);
    }
    report();
}

void LibraryStore::cancelMetadata()
{
    if (!m_metadataPass)
        return;
    m_metadataPass->detach();
    m_metadataPass.reset();
}

void LibraryStore::startMetadata(const QString& folder, QList<LibraryFile> files, QList<LibraryFile> media)
{
    using detail_librarystore::MetadataOutcome;
    cancelMetadata();
    auto pass = std::make_shared<MetadataPass>();
    pass->store = this;
    pass->folder = folder;
    m_metadataPass = pass;
    m_metadataProgress = Progress{0, media.size()};
    emit metadataProgressChanged();

    const QString cacheFile = metadataFile(folder);
    // Not const: the handler below moves its copies to the pool, and a
    // const copy would only be copied there and stay behind in the watcher.
    Metadata before = m_metadata;
    QList<Trip> tripsBefore = m_trips;
    const bool tripsKnown = m_tripsMetadata && m_tripsMetadata->isSharedWith(m_metadata);
    const auto metadataOf = m_environment.metadataOf;
    QFuture<MetadataOutcome> work = kelvast::BackgroundPool::run(
        [pass, cacheFile, folder, files = std::move(files), media = std::move(media), before, tripsBefore, tripsKnown,
         metadataOf] {
            MetadataOutcome outcome;
            kelvast::MetadataCache cache = kelvast::MetadataCache::load(cacheFile);
            Metadata found;
            const qint64 total = media.size();
            for (qint64 i = 0; i < total; ++i) {
                if (pass->cancelled)
                    break;
                const LibraryFile& file = media.at(i);
                // A file whose metadata cannot be read has no entry.
                if (const std::optional<QString> url = file.path.url(folder)) {
                    try {
                        if (std::optional<kelvast::MediaMetadata> read = metadataOf(cache, *url, file))
                            found.insert(file.path, std::move(*read));
                    } catch (const std::exception&) {
                    }
                }
                if (i % 100 == 0)
                    pass->post(Progress{i, total}, pass);
            }
            if (!pass->cancelled) {
                found.squeeze();
                outcome.sameMetadata = found == before;
                if (outcome.sameMetadata && tripsKnown) {
                    outcome.trips = tripsBefore;
                    outcome.sameTrips = true;
                } else {
                    outcome.trips = kelvast::TripCatalog::trips(files, found);
                    outcome.sameTrips = *outcome.trips == tripsBefore;
                }
                outcome.metadata = std::move(found);
            }
            // Also a stopped pass keeps what it read.
            try {
                cache.save(cacheFile);
            } catch (const std::exception&) {
            }
            // The cache, its text and what was read of the files are gone
            // from this thread's heap.
            cache = kelvast::MetadataCache();
            kelvast::largebuffer::returnFreedPages();
            return outcome;
        },
        detail_librarystore::metadataPool());
    detail_librarystore::whenDone(this, work, [this, pass, before, tripsBefore](MetadataOutcome outcome) mutable {
        const bool sameMetadata = outcome.sameMetadata && m_metadata.isSharedWith(before);
        const bool sameTrips = outcome.sameTrips && m_trips.isSharedWith(tripsBefore);
        finishMetadata(pass, std::move(outcome.metadata), std::move(outcome.trips), sameMetadata, sameTrips);
        detail_librarystore::releaseOnPool(std::move(before), std::move(tripsBefore));
    });
}

void LibraryStore::reportProgress(const std::shared_ptr<MetadataPass>& pass, Progress progress)
{
    // A late report never revives a finished pass.
    if (pass != m_metadataPass || pass->cancelled || !m_metadataProgress)
        return;
    m_metadataProgress = progress;
    emit metadataProgressChanged();
}

void LibraryStore::finishMetadata(const std::shared_ptr<MetadataPass>& pass, std::optional<Metadata> result,
                                  std::optional<QList<Trip>> trips, bool metadataSame, bool tripsSame)
{
    if (pass->cancelled || pass != m_metadataPass)
        return;
    m_metadataPass.reset();
    pass->detach();
    m_metadataProgress.reset();
    emit metadataProgressChanged();
    if (!result || !trips || m_folder != pass->folder)
        return;
    Metadata oldMetadata;
    QList<Trip> oldTrips;
    if (!metadataSame) {
        oldMetadata = std::exchange(m_metadata, std::move(*result));
        emit metadataChanged();
    }
    if (!tripsSame) {
        oldTrips = std::exchange(m_trips, std::move(*trips));
        emit tripsChanged();
    }
    m_tripsMetadata = m_metadata;
    detail_librarystore::releaseOnPool(std::move(oldMetadata), std::move(oldTrips), std::move(*result),
                                       std::move(*trips));
}

// ---- arrangement ----------------------------------------------------------------

void LibraryStore::arrangementEdited(bool save)
{
    emit arrangementChanged();
    if (save)
        SupportFile::saveBytesSoon(m_arrangement.encode(), m_environment.arrangementFile);
}

void LibraryStore::setCover(const std::optional<kelvast::RelativePath>& cover, const Trip& trip)
{
    if (cover)
        m_arrangement.covers.insert(trip.folder, cover->string());
    else
        m_arrangement.covers.remove(trip.folder);
    arrangementEdited();
}

void LibraryStore::setKind(const std::optional<kelvast::TripKind>& kind, const Trip& trip)
{
    if (kind)
        m_arrangement.kinds.insert(trip.folder, *kind);
    else
        m_arrangement.kinds.remove(trip.folder);
    arrangementEdited();
}

void LibraryStore::markUsed(const QString& tripFolder)
{
    if (!trip(tripFolder))
        return;
    m_arrangement.markUsed(tripFolder, QDateTime::currentDateTimeUtc());
    arrangementEdited();
}

void LibraryStore::setSort(kelvast::TripSort sort, const QString& groupID)
{
    m_arrangement.setSort(sort, groupID);
    arrangementEdited();
}

void LibraryStore::setCollapsed(bool collapsed, const QString& groupID)
{
    if (m_arrangement.isCollapsed(groupID) == collapsed)
        return;
    m_arrangement.setCollapsed(collapsed, groupID);
    arrangementEdited();
}

void LibraryStore::move(const QString& tripFolder, const QString& groupID)
{
    m_arrangement.move(tripFolder, groupID);
    arrangementEdited();
}

std::optional<kelvast::TripGroup> LibraryStore::addGroup(const QString& name, const std::optional<QString>& id)
{
    std::optional<kelvast::TripGroup> made = m_arrangement.addGroup(name, id);
    arrangementEdited(made.has_value());
    return made;
}

void LibraryStore::renameGroup(const QString& groupID, const QString& name)
{
    m_arrangement.renameGroup(groupID, name);
    arrangementEdited();
}

void LibraryStore::removeGroup(const QString& groupID)
{
    m_arrangement.removeGroup(groupID);
    arrangementEdited();
}

void LibraryStore::relocate(const kelvast::OrganizeRelocation& relocation)
{
    m_arrangement.relocate(relocation);
    arrangementEdited();
}

} // namespace quorvel
