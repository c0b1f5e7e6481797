/*
 * Finds cover suggestions and crop proposals for media files and keeps them, together with the
 * hand-set crops, in a per-library store and in display maps that the views read. A request binds
 * the library, stamps the file and answers from the store when an entry fits that stamp. Otherwise
 * `run` registers a search under its key, the pool reads the file, and a watcher back on the
 * service's thread evaluates the finding, stores and shows it, and finishes the promise. Binding
 * another library replaces the store and empties the display maps, so a finished search first
 * checks that the library it started with is still bound. The maps carry no lock: pool tasks work
 * on copies and leave the members alone.
 */
#include "Quorvel/PostPrep/PostPrepService.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/KelvastError.h"
#include "files/GrayImage.h"
#include "files/ImageAnalyzer.h"
#include "files/StatStamp.h"
#include "files/SubjectFinder.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

#include <cmath>
#include <utility>

namespace quorvel {

using kelvast::CoverSuggestion;
using kelvast::CropProposal;
using kelvast::FileStamp;
using kelvast::Json;
using kelvast::UnitRect;

namespace detail_postprep {

const QString fileName = QStringLiteral("posting");

Json encodeChosen(const PostPrepService::ChosenCrops& crops)
{
    // Starts as an explicit object, so that an empty set of crops is written as {} and not as
    // null, which `decodeChosen` would refuse.
    Json object = Json::object();
    for (auto it = crops.constBegin(); it != crops.constEnd(); ++it)
        object[it.key().toStdString()] = it.value();
    return object;
}

PostPrepService::ChosenCrops decodeChosen(const Json& value)
{
    // Iterating a JSON array or scalar would not fail here by itself, so the kind is checked
    // first. A crop that does not convert throws an nlohmann exception instead, which
    // `Stored::fromJson` turns into a DecodingError.
    if (!value.is_object())
        throw kelvast::DecodingError(QStringLiteral("Ausschnitte sind kein Objekt"));
    PostPrepService::ChosenCrops crops;
    for (auto it = value.begin(); it != value.end(); ++it)
        crops.insert(QString::fromStdString(it.key()), it.value().get<UnitRect>());
    return crops;
}

template <typename Value>
kelvast::FileStampCache<Value> decodeCache(const Json& top, const char* key,
                                           const std::function<Value(const Json&)>& decode)
{
    // A missing key counts as an empty cache, so a file holding only "covers" still loads. A key
    // that is present but does not decode fails the whole load.
    const auto found = top.find(key);
    if (found == top.end())
        return {};
    return kelvast::FileStampCache<Value>::fromJson(*found, decode);
}

/// One grey grid of a sampled frame, with the second it shows.
struct GrayFrame {
    // The frame's real time where the sampler knows it, otherwise the time asked for.
    double second = 0;
    kelvast::GrayImage gray;
};

/// What the pool found for a cover search.
struct CoverFrames {
    // Empty when the duration could not be read; the search then ends without a result.
    std::optional<double> duration;
    QList<GrayFrame> frames;
    // Set when the stop request was seen between two frames, which leaves `frames` incomplete and
    // not to be judged.
    bool stopped = false;
};

/// What the pool found for a crop search.
struct CropPicture {
    // Stays false when no picture could be read or the search was stopped; the other fields mean
    // something only when it is true.
    bool found = false;
    int width = 0;
    int height = 0;
    // May be empty although a picture was found; the crops are then planned without a subject.
    std::optional<UnitRect> subject;
};

template <typename Value> void addKeys(QSet<QString>& keys, const kelvast::FileStampCache<Value>& cache)
{
    for (auto it = cache.entries.cbegin(); it != cache.entries.cend(); ++it)
        keys.insert(it.key());
}

/// Every path the stored results are kept under.
QSet<QString> keysOf(const PostPrepService::Stored& stored)
{
    // A path may be in just one of the caches, for example with a hand-set crop but no finished
    // search, so the union of the three is needed.
    QSet<QString> keys;
    addKeys(keys, stored.covers);
    addKeys(keys, stored.crops);
    addKeys(keys, stored.chosenCrops);
    return keys;
}

/// The keys that no file of the list has as its path: one look-up per file
/// in the few keys, nothing made per file.
QSet<QString> unlisted(QSet<QString> keys, const QList<kelvast::LibraryFile>& files)
{
    for (const kelvast::LibraryFile& file : files) {
        // What is left over is stale: with keys {a, b, c} and files a, c, d the result is {b}. The
        // match is on the exact string, so the list's paths must be written as the stored keys
        // are.
        keys.remove(file.path.toString());
        if (keys.isEmpty())
            break;
    }
    return keys;
}

/// Removes from `cache` the entries of `stale` that are still those of
/// `before`; true when one went.
template <typename Value>
bool removeUnchanged(kelvast::FileStampCache<Value>& cache, const kelvast::FileStampCache<Value>& before,
                     const QSet<QString>& stale)
{
    bool removed = false;
    for (const QString& key : stale) {
        // Looked up anew because the answer may come from the pool: another prune can have removed
        // the entry in the meantime.
        const auto now = cache.entries.constFind(key);
        if (now == cache.entries.cend())
            continue;
        const auto then = before.entries.constFind(key);
        // An entry that is new or differs from the earlier state was stored after the file list
        // was made, so that list says nothing about it and it stays.
        if (then == before.entries.cend() || !(*then == *now))
            continue;
        cache.entries.remove(key);
        removed = true;
    }
    return removed;
}

} // namespace detail_postprep

// ---- the stored form ---------------------------------------------------------------

Json PostPrepService::Stored::toJson() const
{
    return Json{
        {"covers", covers.toJson([](const CoverSuggestion& value) { return Json(value); })},
        {"crops", crops.toJson([](const CropProposal& value) { return Json(value); })},
        {"chosenCrops", chosenCrops.toJson(&detail_postprep::encodeChosen)},
    };
}

PostPrepService::Stored PostPrepService::Stored::fromJson(const Json& value)
{
    if (!value.is_object())
        throw kelvast::DecodingError(QStringLiteral("Die Datei ist kein Objekt"));
    // Decoding below throws nlohmann exceptions for wrong types or missing fields. They are turned
    // into the one error type that the loader's callback also throws for unparsable bytes.
    try {
        Stored stored;
        stored.covers = detail_postprep::decodeCache<CoverSuggestion>(
            value, "covers", [](const Json& j) { return j.get<CoverSuggestion>(); });
        stored.crops = detail_postprep::decodeCache<CropProposal>(value, "crops",
                                                                  [](const Json& j) { return j.get<CropProposal>(); });
        stored.chosenCrops =
            detail_postprep::decodeCache<ChosenCrops>(value, "chosenCrops", &detail_postprep::decodeChosen);
        return stored;
    } catch (const nlohmann::json::exception& error) {
        throw kelvast::DecodingError(QString::fromUtf8(error.what()));
    }
}

PostPrepService::Readers PostPrepService::Readers::system()
{
    Readers readers;
    readers.duration = [](const QString& path) { return kelvast::VideoFrameSampler::duration(path); };
    readers.frames = [](const QString& path, const QList<double>& times, int maxSide, std::stop_token stop) {
        return kelvast::VideoFrameSampler::frames(path, times, maxSide, std::move(stop));
    };
    readers.thumbnail = [](const QString& path, int maxPixel) {
        return kelvast::ImageAnalyzer::thumbnail(path, maxPixel);
    };
    readers.subject = [](const QImage& image) { return kelvast::SubjectFinder::subject(image); };
    return readers;
}

// ---- binding -------------------------------------------------------------------------

PostPrepService::PostPrepService(QObject* parent) : QObject(parent), m_readers(Readers::system())
{}

PostPrepService::~PostPrepService()
{
    // Tasks on the pool can outlive the service. They hold their own token and their own copy of
    // the readers, so they see this request without touching the destroyed object.
    m_stop.request_stop();
}

void PostPrepService::setReaders(Readers readers)
{
    // Takes effect for searches started afterwards; a running one keeps the copy it made at its
    // start.
    m_readers = std::move(readers);
}

void PostPrepService::setRoot(const QString& root)
{
    const QString url = SupportFile::url(detail_postprep::fileName, root);
    // Requests call this every time, so the bound library must return early: going on would reread
    // the file and empty the display maps. Before the first binding the optional is empty and
    // equals no URL, so the first call goes through.
    if (m_storeURL == url)
        return;
    m_storeURL = url;
    // The callback throws for bytes that are no JSON or do not decode. When the load yields no
    // value, the library starts with empty caches.
    m_stored = SupportFile::load<Stored>(url, [](const QByteArray& bytes) {
                   Json value;
                   try {
                       value = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
                   } catch (const nlohmann::json::exception& error) {
                       throw kelvast::DecodingError(QString::fromUtf8(error.what()));
                   }
                   return Stored::fromJson(value);
               }).value_or(Stored{});
    // Comes after the new store is in place, so a slot that answers the signals with a new request
    // already works with the new library.
    clearDisplay();
}

void PostPrepService::clearDisplay()
{
    // Noted before clearing, because afterwards it can no longer be told whether the views showed
    // something. All three maps are emptied before the first signal, so no slot sees a mix of old
    // and new library.
    const bool hadCovers = !m_covers.isEmpty();
    const bool hadCrops = !m_proposals.isEmpty() || !m_chosenCrops.isEmpty();
    m_covers.clear();
    m_proposals.clear();
    m_chosenCrops.clear();
    if (hadCovers)
        emit coversChanged();
    if (hadCrops)
        emit proposalsChanged();
}

QFuture<void> PostPrepService::prune(const QString& root, const QList<kelvast::LibraryFile>& files)
{
    // Must come first: the keys below have to be those of the library the list belongs to.
    setRoot(root);
    const QSet<QString> keys = detail_postprep::keysOf(m_stored);
    if (keys.isEmpty())
        return QtFuture::makeReadyFuture();
    if (files.size() <= pruneInPlaceUpTo) {
        // Passing the current store as the earlier state makes each entry equal to itself, so
        // every stale one goes; nothing could be stored in between.
        applyPrune(detail_postprep::unlisted(keys, files), m_stored);
        return QtFuture::makeReadyFuture();
    }
    // A long list is looked through on the pool; the stored results as they
    // were then come back with the answer, and only an entry still as it
    // was goes: one stored again meanwhile was made after this list, as if
    // the prune had been done at once. Answers of several lists may come
    // back in any order, each removing what its own list lacked. Another
    // library bound meanwhile drops the answer (the old library's file keeps
    // its results until its next whole scan).
    return QtConcurrent::run([keys, files] { return detail_postprep::unlisted(keys, files); })
        .then(this, [this, url = m_storeURL, before = m_stored](const QSet<QString>& stale) {
            // Runs on the service's thread, so it may change the store. The URL captured at the
            // start shows whether the answer still belongs to the bound library.
            if (url == m_storeURL)
                applyPrune(stale, before);
        });
}

void PostPrepService::applyPrune(const QSet<QString>& stale, const Stored& before)
{
    if (stale.isEmpty())
        return;
    // The single | is deliberate: || would stop at the first cache that lost an entry and leave
    // the stale keys in the other two.
    const bool removed = detail_postprep::removeUnchanged(m_stored.covers, before.covers, stale)
        | detail_postprep::removeUnchanged(m_stored.crops, before.crops, stale)
        | detail_postprep::removeUnchanged(m_stored.chosenCrops, before.chosenCrops, stale);
    if (removed)
        write();
}

QFuture<void> PostPrepService::load(const QString& folder, const QList<kelvast::LibraryFile>& files, bool complete)
{
    // A partial list lacks files that still exist, and pruning with it would drop their results,
    // hand-set crops included.
    if (complete)
        return prune(folder, files);
    setRoot(folder);
    return QtFuture::makeReadyFuture();
}

void PostPrepService::write()
{
    // Before a library is bound there is no file to write to, and the call does nothing.
    if (m_storeURL)
        SupportFile::saveSoon(m_stored.toJson(), *m_storeURL);
}

std::optional<FileStamp> PostPrepService::fileStamp(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    const kelvast::StatStamp::Stamp read = kelvast::StatStamp::read(path);
    // A stamp with neither time nor size is taken as a failed read, not as an empty file; an empty
    // file with a modification time still gets a stamp.
    if (!read.modified && read.size == 0)
        return std::nullopt;
    FileStamp stamp;
    stamp.size = read.size;
    stamp.modified = read.modified;
    return stamp;
}

// ---- reading -------------------------------------------------------------------------

std::optional<CoverSuggestion> PostPrepService::coverSuggestion(const QString& key) const
{
    const auto found = m_covers.constFind(key);
    return found == m_covers.cend() ? std::nullopt : std::optional(*found);
}

std::optional<CropProposal> PostPrepService::cropProposal(const QString& key) const
{
    const auto found = m_proposals.constFind(key);
    // Hand-set crops alone give no proposal, since they can only replace crops within a computed
    // one.
    if (found == m_proposals.cend())
        return std::nullopt;
    CropProposal proposal = *found;
    const auto chosen = m_chosenCrops.constFind(key);
    // Laid over a copy on each read, so `m_proposals` keeps the computed crops and `resetCrop` can
    // bring one back by merely forgetting the hand-set one.
    if (chosen != m_chosenCrops.cend())
        for (auto it = chosen->constBegin(); it != chosen->constEnd(); ++it)
            proposal = proposal.replacing(it.key(), it.value());
    return proposal;
}

bool PostPrepService::hasChosenCrop(const QString& key, const QString& format) const
{
    const auto found = m_chosenCrops.constFind(key);
    return found != m_chosenCrops.cend() && found->contains(format);
}

// ---- searches ------------------------------------------------------------------------

QFuture<void> PostPrepService::run(const QString& key, const std::function<void(std::shared_ptr<QPromise<void>>)>& work)
{
    // A second request for a key being searched joins the running search, so the file is read once
    // and every caller waits on the same future.
    const auto running = m_running.constFind(key);
    if (running != m_running.cend())
        return *running;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // Entered before the signal goes out: a slot that requests the same key again then finds the
    // running future instead of starting a second search.
    m_running.insert(key, future);
    m_working.insert(key);
    emit workingChanged();
    // The work finishes the promise; then the key goes.
    QFutureWatcher<void>* watcher = new QFutureWatcher<void>(this);
    // Delivered through the event loop, so the key stays for a moment after the promise has
    // finished. A request in that gap gets a future that is already finished.
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, key, watcher] {
        watcher->deleteLater();
        m_running.remove(key);
        if (m_working.remove(key))
            emit workingChanged();
    });
    watcher->setFuture(future);
    // Comes last, when key and watcher are in place. The work must finish the promise on each of
    // its paths, or the key would stay in `m_working` and later requests would wait on a search
    // that has ended.
    work(std::move(promise));
    return future;
}

QFuture<void> PostPrepService::requestCover(const MediaItem& item, const QString& root)
{
    const std::optional<QString> path = item.ratingKey();
    if (!item.isVideo() || !path)
        return QtFuture::makeReadyFuture();
    // Binds before either the store or the display map is looked at, since both belong to one
    // library.
    setRoot(root);
    const std::optional<FileStamp> stamp = fileStamp(item.url());
    if (!stamp)
        return QtFuture::makeReadyFuture();
    if (const std::optional<CoverSuggestion> stored = m_stored.covers.value(*path, *stamp)) {
        // For a missing key `value` returns a default-made suggestion, so `contains` is needed to
        // show a stored one that happens to equal the default. An unchanged suggestion sends no
        // signal.
        if (m_covers.value(*path) != *stored || !m_covers.contains(*path)) {
            m_covers.insert(*path, *stored);
            emit coversChanged();
        }
        return QtFuture::makeReadyFuture();
    }
    const QString url = item.url();
    const QString key = *path;
    return run(key, [this, url, key, stamp = *stamp](std::shared_ptr<QPromise<void>> done) {
        searchCover(url, key, stamp, std::move(done));
    });
}

void PostPrepService::searchCover(const QString& url, const QString& path, const FileStamp& stamp,
                                  std::shared_ptr<QPromise<void>> done)
{
    using detail_postprep::CoverFrames;
    // Copied on the service's thread, so the pool neither reads members nor is affected by a later
    // `setReaders`.
    const Readers readers = m_readers;
    const std::stop_token stop = m_stop.get_token();
    QFuture<CoverFrames> frames = QtConcurrent::run([readers, url, stop]() {
        CoverFrames found;
        found.duration = readers.duration(url);
        if (!found.duration)
            return found;
        const QList<double> times = kelvast::CoverPicker::sampleTimes(*found.duration);
        const QList<kelvast::VideoFrameSampler::Frame> sampled = readers.frames(url, times, 512, stop);
        for (const kelvast::VideoFrameSampler::Frame& frame : sampled) {
            // Checked before each frame, so a stop costs at most the conversion of the frame in
            // hand.
            if (stop.stop_requested()) {
                found.stopped = true;
                return found;
            }
            std::optional<kelvast::GrayImage> gray = kelvast::ImageAnalyzer::grayscale(frame.image, 256);
            // A frame that cannot be converted is left out; the motion of the next one is then
            // measured across the gap.
            if (!gray)
                continue;
            // The actual time can be non-finite. A frame asked for at 4.0 and reported at 4.2 is
            // kept as 4.2, one reported as NaN as 4.0.
            found.frames.append({std::isfinite(frame.actual) ? frame.actual : frame.requested, std::move(*gray)});
        }
        return found;
    });
    // Compared with the bound library when the frames are back. If another was bound meanwhile,
    // storing would put this path's result into the wrong library's file.
    const std::optional<QString> boundAtStart = m_storeURL;
    auto* watcher = new QFutureWatcher<CoverFrames>(this);
    QPointer<PostPrepService> self(this);
    connect(watcher, &QFutureWatcher<CoverFrames>::finished, this,
            [self, watcher, path, stamp, boundAtStart, done = std::move(done)] {
                watcher->deleteLater();
                const CoverFrames found = watcher->result();
                // Nothing is stored in these cases, so a later request searches again. The promise
                // is finished all the same, to release the waiting callers.
                if (!self || found.stopped || !found.duration) {
                    done->finish();
                    return;
                }
                QList<kelvast::FrameScore> scores;
                // Points into `found.frames`, which is const and outlives the loop, so no grid is
                // copied.
                const kelvast::GrayImage* previous = nullptr;
                for (const detail_postprep::GrayFrame& frame : found.frames) {
                    const kelvast::ImageStats stats = kelvast::ImageAnalyzer::stats(frame.gray);
                    kelvast::FrameScore score;
                    score.second = frame.second;
                    score.sharpness = stats.sharpness;
                    score.brightness = stats.meanLuminance;
                    // The first frame has nothing to compare with and keeps the score's default
                    // motion. With three frames, the second is compared with the first and the
                    // third with the second.
                    if (previous)
                        score.motion = kelvast::ImageAnalyzer::difference(*previous, frame.gray);
                    scores.append(score);
                    previous = &frame.gray;
                }
                const std::optional<CoverSuggestion> picked = kelvast::CoverPicker::pick(path, *found.duration, scores);
                // A result belongs to the library it was searched for.
                if (picked && self->m_storeURL == boundAtStart) {
                    // Kept under the stamp taken before the search. If the file changed while it
                    // was read, its new stamp no longer fits this entry.
                    self->m_stored.covers.store(*picked, path, stamp);
                    self->write();
                    if (self->coverSuggestion(path) != picked) {
                        self->m_covers.insert(path, *picked);
                        emit self->coversChanged();
                    }
                }
                // Finished after storing and showing, so whoever waits on the future finds the
                // result already in the maps.
                done->finish();
            });
    // Set after the connection is made, so that a search that has already ended still reaches the
    // handler.
    watcher->setFuture(frames);
}

QFuture<void> PostPrepService::requestCrops(const MediaItem& item, const QString& root)
{
    const std::optional<QString> path = item.ratingKey();
    if (!path)
        return QtFuture::makeReadyFuture();
    setRoot(root);
    const std::optional<FileStamp> stamp = fileStamp(item.url());
    if (!stamp)
        return QtFuture::makeReadyFuture();
    bool changed = false;
    // An empty set is what `resetCrop` leaves in the store after the last crop went; it counts as
    // no hand-set crops and is not shown.
    if (const std::optional<ChosenCrops> chosen = m_stored.chosenCrops.value(*path, *stamp);
        chosen && !chosen->isEmpty() && m_chosenCrops.value(*path) != *chosen) {
        m_chosenCrops.insert(*path, *chosen);
        changed = true;
    }
    if (const std::optional<CropProposal> stored = m_stored.crops.value(*path, *stamp)) {
        if (!m_proposals.contains(*path) || m_proposals.value(*path) != *stored) {
            m_proposals.insert(*path, *stored);
            changed = true;
        }
        // One signal covers both the hand-set crops and the proposal, so the views refresh once
        // and see them together.
        if (changed)
            emit proposalsChanged();
        return QtFuture::makeReadyFuture();
    }
    // The hand-set crops are announced before the search starts, so `hasChosenCrop` is right even
    // if the search finds nothing.
    if (changed)
        emit proposalsChanged();
    const QString url = item.url();
    const QString key = *path;
    const bool isVideo = item.isVideo();
    // The prefix keeps the crop search apart from the cover search of the same video: "a.mp4" and
    // "crop:a.mp4" can run side by side, and neither request joins the other's future.
    return run(cropKey(key), [this, url, isVideo, key, stamp = *stamp](std::shared_ptr<QPromise<void>> done) {
        searchCrops(url, isVideo, key, stamp, std::move(done));
    });
}

void PostPrepService::searchCrops(const QString& url, bool isVideo, const QString& path, const FileStamp& stamp,
                                  std::shared_ptr<QPromise<void>> done)
{
    using detail_postprep::CropPicture;
    const Readers readers = m_readers;
    const std::stop_token stop = m_stop.get_token();
    // Read here because the pool must not touch `m_covers`. A cover found after this point no
    // longer influences the running crop search.
    std::optional<double> shownCover;
    if (const auto cover = m_covers.constFind(path); cover != m_covers.cend())
        shownCover = cover->coverSecond;
    QFuture<CropPicture> picture = QtConcurrent::run([readers, url, isVideo, shownCover, stop]() {
        CropPicture found;
        QImage image;
        if (isVideo) {
            // The shown cover's second is preferred, so the crops fit the still the user sees.
            // Without a cover the middle is used, 15 for a video of 30 seconds, and without a
            // readable duration the start.
            double second = 0;
            if (shownCover)
                second = *shownCover;
            else if (const std::optional<double> duration = readers.duration(url))
                second = *duration / 2;
            const QList<kelvast::VideoFrameSampler::Frame> frames = readers.frames(url, {second}, 1024, stop);
            if (!frames.isEmpty())
                image = frames.first().image;
        } else {
            image = readers.thumbnail(url, 1024);
        }
        // Leaves `found` false, so nothing is stored and a later request tries again.
        if (image.isNull() || stop.stop_requested())
            return found;
        found.found = true;
        // The size is that of the reduced picture, not of the original file; the subject is
        // searched in the same picture, so both refer to one frame.
        found.width = image.width();
        found.height = image.height();
        found.subject = readers.subject(image);
        return found;
    });
    const std::optional<QString> boundAtStart = m_storeURL;
    auto* watcher = new QFutureWatcher<CropPicture>(this);
    QPointer<PostPrepService> self(this);
    connect(watcher, &QFutureWatcher<CropPicture>::finished, this,
            [self, watcher, path, stamp, boundAtStart, done = std::move(done)] {
                watcher->deleteLater();
                const CropPicture found = watcher->result();
                if (self && found.found && self->m_storeURL == boundAtStart) {
                    const CropProposal proposal = kelvast::CropPlanner::proposal(
                        path, found.width, found.height, found.subject, kelvast::AspectFormat::all());
                    self->m_stored.crops.store(proposal, path, stamp);
                    self->write();
                    // The store is written in any case, while the views are told only when the
                    // proposal they show really changes.
                    if (!self->m_proposals.contains(path) || self->m_proposals.value(path) != proposal) {
                        self->m_proposals.insert(path, proposal);
                        emit self->proposalsChanged();
                    }
                }
                done->finish();
            });
    watcher->setFuture(picture);
}

// ---- hand-set crops --------------------------------------------------------------------

void PostPrepService::setCrop(const UnitRect& rect, const QString& format, const MediaItem& item, const QString& folder)
{
    const std::optional<QString> path = item.ratingKey();
    if (!path)
        return;
    const std::optional<FileStamp> stamp = fileStamp(item.url());
    if (!stamp)
        return;
    // Must come before the map is read: binding another library empties it, and crops taken
    // earlier would carry over from the old library.
    setRoot(folder);
    ChosenCrops crops = m_chosenCrops.value(*path);
    // Compared before the insert, which would make it true in every case. Setting the same
    // rectangle again still writes the file but sends no signal.
    const bool same = crops.contains(format) && crops.value(format) == rect;
    crops.insert(format, rect);
    m_chosenCrops.insert(*path, crops);
    // The whole set of the file's formats is stored under one stamp: with "1:1" already set,
    // setting "9:16" stores both.
    m_stored.chosenCrops.store(crops, *path, *stamp);
    write();
    if (!same)
        emit proposalsChanged();
}

void PostPrepService::resetCrop(const QString& format, const MediaItem& item, const QString& folder)
{
    const std::optional<QString> path = item.ratingKey();
    if (!path)
        return;
    const std::optional<FileStamp> stamp = fileStamp(item.url());
    if (!stamp)
        return;
    setRoot(folder);
    ChosenCrops crops = m_chosenCrops.value(*path);
    const bool had = crops.remove(format) > 0;
    // The display map holds no empty sets, so `clearDisplay` can tell from the map alone whether
    // hand-set crops were shown. The store does get the empty set, which replaces the earlier
    // crops there.
    if (crops.isEmpty())
        m_chosenCrops.remove(*path);
    else
        m_chosenCrops.insert(*path, crops);
    m_stored.chosenCrops.store(crops, *path, *stamp);
    write();
    // Resetting a format that had no hand-set crop changes nothing on screen and sends no signal.
    if (had)
        emit proposalsChanged();
}

void PostPrepService::connectProposalChanges(QObject* context, std::function<void()> changed)
{
    // With `context` as the receiver, Qt drops the connection when that object is destroyed, so
    // the callback may capture it.
    connect(this, &PostPrepService::proposalsChanged, context, std::move(changed));
}

void PostPrepService::connectSearchChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &PostPrepService::workingChanged, context, std::move(changed));
}

void PostPrepService::connectCoverChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &PostPrepService::coversChanged, context, std::move(changed));
}

} // namespace quorvel
