#include "Quorvel/Ratings/Ratings.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/Json.h"
#include "core/KelvastError.h"
#include "core/MediaKind.h"
#include "core/RelativePath.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "files/CameraMarksReader.h"
#include "files/XMPSidecar.h"
#include "platform/LargeBuffer.h"
#include "workflow/FileStamp.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMetaObject>

#include <algorithm>
#include <functional>
#include <mutex>

namespace quorvel {

namespace detail_ratings {

/// Hands the pages freed in the allocator's heaps back to the system when it
/// goes: declared first in a worker's task, it goes after everything else
/// the task held (the lists of the library's files, the cache read).
struct FreedPagesReturned {
    FreedPagesReturned() = default;
    FreedPagesReturned(const FreedPagesReturned&) = delete;
    FreedPagesReturned& operator=(const FreedPagesReturned&) = delete;
    ~FreedPagesReturned() { kelvast::largebuffer::returnFreedPages(); }
};

/// The own-ratings file: one member per rated file, path text → integer.
Ratings::Map decodeOwn(const QByteArray& bytes)
{
    const kelvast::Json stored = kelvast::json::parse(bytes);
    kelvast::json::requireObject(stored);
    Ratings::Map own;
    own.reserve(qsizetype(stored.size()));
    for (auto it = stored.begin(); it != stored.end(); ++it)
        own.insert(QString::fromStdString(it.key()), kelvast::json::decodeInt64(it.value()));
    return own;
}

kelvast::Json encodeOwn(const Ratings::Map& own)
{
    kelvast::Json stored = kelvast::Json::object();
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        stored[it.key().toStdString()] = it.value();
    return stored;
}

std::optional<qint64> valueOf(const Ratings::Map& map, const QString& path)
{
    const auto found = map.constFind(path);
    return found == map.constEnd() ? std::nullopt : std::optional<qint64>(*found);
}

using CameraCache = kelvast::FileStampCache<kelvast::CameraMarks>;

CameraCache decodeCameraCache(const QByteArray& bytes)
{
    return CameraCache::fromJson(kelvast::json::parse(bytes),
                                 [](const kelvast::Json& value) { return value.get<kelvast::CameraMarks>(); });
}

/// The applied inbox entries: a JSON array of their identifiers.
QStringList decodeApplied(const QByteArray& bytes)
{
    const kelvast::Json stored = kelvast::json::parse(bytes);
    if (!stored.is_array())
        throw kelvast::DecodingError(QStringLiteral("Keine Liste"));
    QStringList applied;
    applied.reserve(qsizetype(stored.size()));
    for (const kelvast::Json& id : stored) {
        if (!id.is_string())
            throw kelvast::DecodingError(QStringLiteral("Kein Text"));
        applied.append(QString::fromStdString(id.get<std::string>()));
    }
    return applied;
}

/// Whether the suffix of the name (after its last ".", as QFileInfo reads
/// it) is a RAW extension: the first thing XMPSidecar::supports asks, here
/// without making a QFileInfo for every listed file.
bool hasRawSuffix(const QString& text)
{
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return false;
    return kelvast::mediakind::isRaw(QStringView(text).mid(dot + 1));
}

/// "<parent>/<stem>": a RAW file and its sidecar share it.
QString sidecarKey(const kelvast::RelativePath& path)
{
    const std::optional<kelvast::RelativePath> parent = path.parent();
    return (parent ? parent->string() : QString()) + QLatin1Char('/') + path.stem();
}

/// What the first background step of a refresh reads, and the media files
/// it selected from the listing.
struct SidecarsAndInbox {
    Ratings::Map sidecar;
    std::vector<kelvast::RatingInbox::Entry> inbox;
    QList<kelvast::LibraryFile> media;
};

/// What the camera step hands back. Whether the maps equal the ones the
/// store had when the step began is found out here, off the GUI thread.
struct CameraResult {
    /// Every medium had an own or a sidecar rating: nothing was looked at.
    bool nothingToRead = false;
    Ratings::Map camera;
    QSet<QString> isProtected;
    bool cameraUnchanged = false;
    bool protectedUnchanged = false;
};

/// The camera-marks cache last read or written by this process, with the
/// state of its file at that moment. A refresh whose file is still in that
/// state takes this copy instead of decoding the file again; only this
/// process writes the file (the instance lock), and it does so here.
struct CameraCacheMemo {
    QString file;
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed;
    CameraCache cache;
};

std::mutex cameraCacheMemoMutex;
std::optional<CameraCacheMemo> cameraCacheMemo;

/// The state of the file that tells a rewrite apart; none when it is missing.
std::optional<CameraCacheMemo> fileStateOf(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return std::nullopt;
    CameraCacheMemo state;
    state.file = file;
    state.size = info.size();
    state.modified = info.fileTime(QFileDevice::FileModificationTime).toUTC();
    state.changed = info.fileTime(QFileDevice::FileMetadataChangeTime).toUTC();
    return state;
}

bool sameFileState(const CameraCacheMemo& a, const CameraCacheMemo& b)
{
    return a.file == b.file && a.size == b.size && a.modified == b.modified && a.changed == b.changed;
}

/// The guarded load of the cache, answered from the memo while the file is
/// as it was.
CameraCache loadCameraCache(const QString& file)
{
    std::optional<CameraCacheMemo> state = fileStateOf(file);
    {
        const std::lock_guard lock(cameraCacheMemoMutex);
        if (state && cameraCacheMemo && sameFileState(*cameraCacheMemo, *state))
            return cameraCacheMemo->cache;
    }
    const std::optional<CameraCache> loaded = SupportFile::load<CameraCache>(file, decodeCameraCache);
    if (loaded && state) {
        // The state was taken before reading: a file changed meanwhile shows
        // another state next time and is read again.
        const std::lock_guard lock(cameraCacheMemoMutex);
        state->cache = *loaded;
        cameraCacheMemo = std::move(state);
    }
    return loaded.value_or(CameraCache{});
}

/// The guarded save of the cache; the memo follows what was written.
void saveCameraCache(const CameraCache& cache, const QString& file)
{
    const std::lock_guard lock(cameraCacheMemoMutex);
    if (cameraCacheMemo && cameraCacheMemo->file == file)
        cameraCacheMemo.reset();
    // Written entry by entry as it is made: a large library's cache is never
    // held whole as a document or as text.
    const bool saved = SupportFile::saveMade(
        [&cache](const kelvast::StoredJSON::PieceWriter& write) {
            return cache.encode([](const kelvast::CameraMarks& marks) { return kelvast::Json(marks); }, write);
        },
        file);
    if (!saved)
        return;
    if (std::optional<CameraCacheMemo> state = fileStateOf(file)) {
        state->cache = cache;
        cameraCacheMemo = std::move(state);
    }
}

} // namespace detail_ratings

void RatingsRefresh::cancel()
{
    m_cancelled = true;
    m_camera.cancel();
}

Ratings::Ratings(XMPWriter* writer, QObject* parent)
    : QObject(parent), m_writer(writer ? writer : &XMPWriter::shared()),
      m_cameraReader(
          [](const QString& path, qint64 scanLimit) { return kelvast::CameraMarksReader::read(path, scanLimit); })
{
    m_pool.setMaxThreadCount(2);
}

Ratings::~Ratings() = default;

// ---- observed fields ----------------------------------------------------------

void Ratings::setOwn(Map own)
{
    ++m_revision;
    if (own == m_own)
        return;
    m_own = std::move(own);
    m_ownUnsaved = true;
    emit ownChanged();
}

void Ratings::setSidecar(Map sidecar)
{
    ++m_revision;
    if (sidecar == m_sidecar)
        return;
    m_sidecar = std::move(sidecar);
    emit sidecarChanged();
}

void Ratings::setCamera(Map camera)
{
    ++m_revision;
    if (camera == m_camera)
        return;
    m_camera = std::move(camera);
    ++m_cameraChanges;
    emit cameraChanged();
}

void Ratings::setCameraProtected(QSet<QString> paths)
{
    if (paths == m_cameraProtected)
        return;
    m_cameraProtected = std::move(paths);
    ++m_cameraChanges;
    emit cameraProtectedChanged();
}

void Ratings::setKeptForeign(const QString& path, bool kept)
{
    if (kept == m_keptForeign.contains(path))
        return;
    if (kept)
        m_keptForeign.insert(path);
    else
        m_keptForeign.remove(path);
    emit keptForeignChanged();
}

// ---- loading and saving -------------------------------------------------------

bool Ratings::isCurrentLibrary(const QString& library) const
{
    return m_folder && SupportFile::standardizedPath(*m_folder) == SupportFile::standardizedPath(library);
}

QString Ratings::ratingsFile() const
{
    return SupportFile::url(QStringLiteral("ratings"), *m_folder);
}

void Ratings::load(const QString& library, const QList<kelvast::LibraryFile>& files)
{
    const bool sameLibrary = isCurrentLibrary(library);
    if (!sameLibrary) {
        setSidecar({});
        setCamera({});
        setCameraProtected({});
    }
    m_folder = library;
    // Reading the file back would drop what it could not take (a failed
    // save, a file that could not be read, a second running instance); a
    // save still with the writer counts once it has run.
    if (!(sameLibrary && (m_ownUnsaved || !SupportFile::waitForWrite(ratingsFile())))) {
        const std::optional<Map> stored =
            SupportFile::load<Map>(ratingsFile(), std::function<Map(const QByteArray&)>(detail_ratings::decodeOwn));
        setOwn(stored.value_or(Map{}));
        m_ownUnsaved = false;
    }
    restartRefresh(library, files);
}

Ratings::RefreshLists Ratings::refreshLists(const QString& library, const QList<kelvast::LibraryFile>& files)
{
    QSet<QString> sidecarKeys;
    for (const kelvast::LibraryFile& file : files) {
        const std::optional<QStringView> extension = file.path.fileExtensionView();
        if (extension && extension->compare(QLatin1String("xmp"), Qt::CaseInsensitive) == 0)
            sidecarKeys.insert(detail_ratings::sidecarKey(file.path));
    }
    RefreshLists lists;
    lists.media.reserve(files.size());
    for (const kelvast::LibraryFile& file : files) {
        if (!sidecarKeys.isEmpty() && detail_ratings::hasRawSuffix(file.path.string())
            && kelvast::XMPSidecar::supports(library + QLatin1Char('/') + file.path.string())
            && sidecarKeys.contains(detail_ratings::sidecarKey(file.path)))
            lists.withSidecars.append(file.path);
        const std::optional<kelvast::MediaKind> kind = file.kind();
        if (kind == kelvast::MediaKind::photo || kind == kelvast::MediaKind::video)
            lists.media.append(file);
    }
    return lists;
}

void Ratings::setCameraReader(CameraReader reader)
{
    m_cameraReader = std::move(reader);
}

void Ratings::waitForReads()
{
    m_pool.waitForDone();
}

// ---- the background refresh -----------------------------------------------------

void Ratings::restartRefresh(const QString& library, const QList<kelvast::LibraryFile>& files)
{
    if (m_cameraTask)
        m_cameraTask->cancel();
    auto refresh = std::make_shared<RatingsRefresh>();
    m_cameraTask = refresh;
    // Cancelling the refresh does not stop this reading; its result is dropped.
    // The lists are selected here too: a large listing would hold up the GUI.
    QFuture<detail_ratings::SidecarsAndInbox> reading = kelvast::runDetached(
        kelvast::TaskPriority::utility,
        [library, files](const kelvast::DetachedStop&) {
            const detail_ratings::FreedPagesReturned freedPagesReturned;
            RefreshLists lists = refreshLists(library, files);
            detail_ratings::SidecarsAndInbox read;
            for (const kelvast::RelativePath& path : lists.withSidecars) {
                // Each file's text is freed before the next is read. A drive
                // pulled meanwhile makes the read fail: no rating.
                const std::optional<QString> recording = path.url(library);
                if (!recording)
                    continue;
                if (const std::optional<int> rating = kelvast::XMPSidecar::rating(*recording))
                    read.sidecar.insert(path.string(), *rating);
            }
            read.inbox = kelvast::RatingInbox::entries(library);
            read.media = std::move(lists.media);
            return read;
        },
        &m_pool);
    kelvast::whenFinished(this, reading,
                          [this, refresh, library](const QFuture<detail_ratings::SidecarsAndInbox>& finished) {
                              if (finished.resultCount() == 0 || refresh->isCancelled() || !isCurrentLibrary(library)) {
                                  refresh->m_ended = true;
                                  return;
                              }
                              detail_ratings::SidecarsAndInbox read = finished.result();
                              setSidecar(std::move(read.sidecar));
                              applyInbox(read.inbox, library);
                              readCameraMarks(read.media, library, refresh);
                          });
}

void Ratings::readCameraMarks(const QList<kelvast::LibraryFile>& media, const QString& library,
                              const std::shared_ptr<RatingsRefresh>& refresh)
{
    // Everything below runs on the worker over copies of the store's maps
    // (shared, not copied): choosing the files, the cache, and comparing
    // the result with what the store holds, so the GUI thread only takes
    // the outcome over.
    const QString cacheFile = SupportFile::url(QStringLiteral("camera-marks"), library);
    QFuture<detail_ratings::CameraResult> reading = kelvast::runDetached(
        kelvast::TaskPriority::utility,
        [library, media, cacheFile, own = m_own, sidecar = m_sidecar, camera = m_camera,
         isProtected = m_cameraProtected, reader = m_cameraReader](const kelvast::DetachedStop& stop) {
            // First, so that it ends last: after the cache and the lists.
            const detail_ratings::FreedPagesReturned freedPagesReturned;
            detail_ratings::CameraResult result;
            QList<const kelvast::LibraryFile*> toRead;
            for (const kelvast::LibraryFile& file : media) {
                const QString& path = file.path.string();
                if (kelvast::RatingMerge::needsCameraRead(detail_ratings::valueOf(own, path),
                                                          detail_ratings::valueOf(sidecar, path)))
                    toRead.append(&file);
            }
            if (toRead.isEmpty()) {
                result.nothingToRead = true;
                return result;
            }
            detail_ratings::CameraCache cache = detail_ratings::loadCameraCache(cacheFile);
            QHash<QString, kelvast::CameraMarks> taken;
            taken.reserve(toRead.size());
            qsizetype reads = 0;
            for (const kelvast::LibraryFile* file : std::as_const(toRead)) {
                if (stop.requested())
                    break;
                const QString& path = file->path.string();
                const kelvast::FileStamp stamp(file->size, file->modified);
                if (const std::optional<kelvast::CameraMarks> cached = cache.value(path, stamp)) {
                    taken.insert(path, *cached);
                    continue;
                }
                // A file gone from the disk (or a drive pulled) is skipped and
                // not cached, so it is read once it is back.
                const std::optional<QString> recording = file->path.url(library);
                if (!recording || !QFile::exists(*recording))
                    continue;
                const kelvast::CameraMarks marks = reader(*recording, Ratings::cameraScanLimit);
                cache.store(marks, path, stamp);
                taken.insert(path, marks);
                ++reads;
            }
            // Also after a stop: what was read is not read again.
            const qsizetype counted = cache.count();
            QSet<QString> listed;
            listed.reserve(media.size());
            for (const kelvast::LibraryFile& file : media)
                listed.insert(file.path.string());
            cache.prune(listed);
            if (reads > 0 || cache.count() != counted)
                detail_ratings::saveCameraCache(cache, cacheFile);
            if (stop.requested())
                return result; // dropped by the caller
            for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
                if (it->rating)
                    result.camera.insert(it.key(), *it->rating);
                if (it->isProtected)
                    result.isProtected.insert(it.key());
            }
            result.cameraUnchanged = result.camera == camera;
            result.protectedUnchanged = result.isProtected == isProtected;
            return result;
        },
        &m_pool);
    refresh->m_camera = QFuture<void>(reading);
    kelvast::whenFinished(
        this, reading,
        [this, refresh, library, changes = m_cameraChanges](const QFuture<detail_ratings::CameraResult>& finished) {
            refresh->m_ended = true;
            if (finished.isCanceled() || finished.resultCount() == 0 || refresh->isCancelled()
                || !isCurrentLibrary(library))
                return;
            detail_ratings::CameraResult result = finished.result();
            if (result.nothingToRead)
                return;
            // The worker compared with the maps the store had when it began;
            // that holds while neither has been assigned another value since.
            const bool compared = changes == m_cameraChanges;
            if (compared && result.cameraUnchanged)
                ++m_revision; // what an assignment of an equal map does
            else
                setCamera(std::move(result.camera));
            if (!(compared && result.protectedUnchanged))
                setCameraProtected(std::move(result.isProtected));
        });
}

// ---- the phone's ratings inbox ---------------------------------------------------

void Ratings::applyInbox(const std::vector<kelvast::RatingInbox::Entry>& entries, const QString& library)
{
    if (!isCurrentLibrary(library))
        return;
    QString appliedFile = ratingsFile();
    appliedFile.chop(int(qstrlen(".json")));
    appliedFile += QStringLiteral(".inbox.json");
    const std::optional<QStringList> stored = SupportFile::load<QStringList>(
        appliedFile, std::function<QStringList(const QByteArray&)>(detail_ratings::decodeApplied));
    QSet<QString> applied;
    if (stored)
        applied = QSet<QString>(stored->cbegin(), stored->cend());

    std::vector<const kelvast::RatingInbox::Entry*> fresh;
    for (const kelvast::RatingInbox::Entry& entry : entries)
        if (!applied.contains(entry.id))
            fresh.push_back(&entry);
    if (fresh.empty())
        return;

    // Everything rated so far: sidecar under own (an own 0 counts), then
    // what earlier entries filled in, so a later entry cannot change it.
    std::map<QString, qint64> held;
    for (auto it = m_sidecar.cbegin(); it != m_sidecar.cend(); ++it)
        held[it.key()] = it.value();
    for (auto it = m_own.cbegin(); it != m_own.cend(); ++it)
        held[it.key()] = it.value();
    Map changes;
    for (const kelvast::RatingInbox::Entry* entry : fresh) {
        for (const auto& [path, rating] : kelvast::RatingInbox::merge(entry->ratings, held)) {
            held[path] = rating;
            changes.insert(path, rating);
        }
        applied.insert(entry->id);
    }

    Map own = m_own;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        own.insert(it.key(), it.value());
    setOwn(std::move(own));
    save();
    QStringList list(applied.cbegin(), applied.cend());
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return kelvast::unicode::compareCodePoints(a, b) < 0; });
    kelvast::Json array = kelvast::Json::array();
    for (const QString& id : list)
        array.push_back(id.toStdString());
    SupportFile::saveSoon(array, appliedFile);
    writeInboxSidecars(changes);
}

void Ratings::save()
{
    if (!m_folder)
        return;
    m_ownUnsaved = !SupportFile::saveSoon(detail_ratings::encodeOwn(m_own), ratingsFile());
}

// ---- reading --------------------------------------------------------------------

std::optional<kelvast::RatingMerge::Effective> Ratings::effective(const QString& path) const
{
    using detail_ratings::valueOf;
    return kelvast::RatingMerge::effective(valueOf(m_own, path), valueOf(m_sidecar, path), valueOf(m_camera, path));
}

Ratings::Map Ratings::effectiveRatings() const
{
    using detail_ratings::valueOf;
    Map result;
    result.reserve(std::max({m_own.size(), m_sidecar.size(), m_camera.size()}));
    auto add = [&result](const QString& path, std::optional<qint64> own, std::optional<qint64> sidecar,
                         std::optional<qint64> camera) {
        if (const auto found = kelvast::RatingMerge::effective(own, sidecar, camera))
            result.insert(path, found->value);
    };
    for (auto it = m_own.cbegin(); it != m_own.cend(); ++it)
        add(it.key(), it.value(), valueOf(m_sidecar, it.key()), valueOf(m_camera, it.key()));
    for (auto it = m_sidecar.cbegin(); it != m_sidecar.cend(); ++it)
        if (!m_own.contains(it.key()))
            add(it.key(), std::nullopt, it.value(), valueOf(m_camera, it.key()));
    for (auto it = m_camera.cbegin(); it != m_camera.cend(); ++it)
        if (!m_own.contains(it.key()) && !m_sidecar.contains(it.key()))
            add(it.key(), std::nullopt, std::nullopt, it.value());
    return result;
}

// ---- changing -------------------------------------------------------------------

bool Ratings::applyOwn(std::optional<qint64> value, const QString& path)
{
    const std::optional<qint64> before = detail_ratings::valueOf(m_own, path);
    if (value)
        m_own.insert(path, *value);
    else if (m_sidecar.contains(path) || m_camera.contains(path))
        m_own.insert(path, 0); // shows as unrated over the other sources
    else
        m_own.remove(path);
    return detail_ratings::valueOf(m_own, path) != before;
}

void Ratings::ownAssigned(bool changed)
{
    ++m_revision;
    if (!changed)
        return;
    m_ownUnsaved = true;
    emit ownChanged();
}

void Ratings::set(std::optional<qint64> value, const QString& path)
{
    ownAssigned(applyOwn(value, path));
    if (!m_folder)
        return;
    save();
    writeSidecar(value, path, !value);
}

kelvast::RatingRevision Ratings::setAll(std::optional<qint64> value, const QStringList& paths)
{
    const kelvast::RatingRevision revision(paths, m_own);
    // Every path changed first and the file written once: rating thousands
    // of photos must not rewrite the file once per photo.
    bool changed = false;
    for (const QString& path : revision.paths)
        changed = applyOwn(value, path) || changed;
    ownAssigned(changed);
    if (!m_folder)
        return revision;
    save();
    for (const QString& path : revision.paths)
        writeSidecar(value, path, !value);
    return revision;
}

kelvast::RatingRevision Ratings::restore(const kelvast::RatingRevision& revision)
{
    const kelvast::RatingRevision inverse = revision.apply(m_own);
    bool changed = false;
    for (const QString& path : revision.paths)
        changed =
            changed || detail_ratings::valueOf(inverse.values, path) != detail_ratings::valueOf(revision.values, path);
    ownAssigned(changed);
    if (!m_folder)
        return inverse;
    save();
    // An undo rewrites only sidecars that exist; it never creates one.
    for (const QString& path : revision.paths) {
        const auto now = effective(path);
        writeSidecar(now ? std::optional<qint64>(now->value) : std::nullopt, path, true);
    }
    return inverse;
}

// ---- sidecars -----------------------------------------------------------------

void Ratings::writeSidecar(std::optional<qint64> rating, const QString& path, bool onlyIfPresent)
{
    handOff(rating, path, onlyIfPresent, WriteKind::change);
}

void Ratings::writeInboxSidecars(const Map& added)
{
    if (!m_folder)
        return;
    QStringList paths = added.keys();
    std::sort(paths.begin(), paths.end());
    for (const QString& path : paths)
        if (kelvast::XMPSidecar::supports(path))
            handOff(added.value(path), path, false, WriteKind::inbox);
}

void Ratings::handOff(std::optional<qint64> rating, const QString& path, bool onlyIfPresent, WriteKind kind)
{
    if (!m_folder)
        return;
    // The path comes from a listing or the phone: it must stay below the library.
    const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::strict(path);
    const std::optional<QString> recording = relative ? relative->url(*m_folder) : std::nullopt;
    if (!recording)
        return;
    const qint64 sequence = ++m_xmpSequence;
    const QString library = *m_folder;
    // XMPSidecar writes -1 … 5; an unrated file gets 0.
    const int value = int(std::clamp<qint64>(rating.value_or(0), -1, 5));
    kelvast::whenFinished(this, m_writer->write(value, *recording, sequence, onlyIfPresent),
                          [this, path, kind, library](const QFuture<std::optional<XMPWriter::Outcome>>& finished) {
                              if (finished.isCanceled() || finished.resultCount() == 0)
                                  return;
                              // Also an answer that was there at once arrives after this call.
                              QMetaObject::invokeMethod(
                                  this,
                                  [this, path, kind, library, outcome = finished.result()] {
                                      applyOutcome(path, outcome, kind, library);
                                  },
                                  Qt::QueuedConnection);
                          });
}

void Ratings::applyOutcome(const QString& path, std::optional<XMPWriter::Outcome> outcome, WriteKind kind,
                           const QString& library)
{
    if (!outcome)
        return;
    const bool kept = *outcome == XMPWriter::Outcome::keptForeign;
    if (kind == WriteKind::inbox) {
        // The inbox only adds, and only to the library it was read for.
        if (kept && isCurrentLibrary(library))
            setKeptForeign(path, true);
        return;
    }
    setKeptForeign(path, kept);
}

void Ratings::connectEffectiveChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &Ratings::ownChanged, context, changed);
    connect(this, &Ratings::sidecarChanged, context, changed);
    connect(this, &Ratings::cameraChanged, context, std::move(changed));
}

void Ratings::connectKeptForeignChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &Ratings::keptForeignChanged, context, std::move(changed));
}

void Ratings::connectCameraProtectedChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &Ratings::cameraProtectedChanged, context, std::move(changed));
}

} // namespace quorvel
