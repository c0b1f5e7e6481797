/*
 * Measures photos, judges the measurements with the reject rules and keeps measurements and kept
 * paths in one support file per library. attach loads that file, and refresh restores findings
 * from it without opening a photo. analyse starts a run that circles through step, a measurement
 * on the pool, measured and a short timer until finish. Runs overlap briefly when one replaces
 * another, so their callbacks check both whether they are still m_run and whether their library is
 * still attached. Suggestions are not stored but worked out on request from findings, ratings and
 * kept paths.
 */
#include "Quorvel/RejectService/RejectService.h"

#include "Quorvel/Handoff/AestheticsScore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/KelvastError.h"
#include "core/RunDetached.h"
#include "files/ImageAnalyzer.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvel {

using kelvast::Json;
using kelvast::RejectReason;

namespace detail_rejectservice {

const QString storeName = QStringLiteral("rejects");

/// Measurements are saved after every this many handled photos.
constexpr int saveEvery = 25;

// Only measurements go into the support file, not these reasons, so stored photos are judged
// afresh after each load.
QList<RejectReason> judge(const RejectService::Analysis& analysis)
{
    return kelvast::RejectRules::reasons(analysis.input(), kelvast::RejectThresholds());
}

bool isPhoto(const kelvast::LibraryFile& file)
{
    return file.kind() == kelvast::MediaKind::photo;
}

// Built from size and modification time; refresh compares it with the stored stamp to tell whether
// a measurement still fits the file.
kelvast::FileStamp stampOf(const kelvast::LibraryFile& file)
{
    return kelvast::FileStamp(file.size, file.modified);
}

RejectService::Stored decodeStored(const QByteArray& bytes)
{
    return RejectService::Stored::fromJson(kelvast::json::parse(bytes));
}

} // namespace detail_rejectservice

// ---- the stored form ----------------------------------------------------------

Json RejectService::Analysis::toJson() const
{
    Json value{{"stats", stats}};
    // A missing value leaves its key out instead of writing 0 or false, so fromJson can tell "not
    // measured" from a real low score.
    if (aesthetics)
        value["aesthetics"] = *aesthetics;
    if (isUtility)
        value["isUtility"] = *isUtility;
    return value;
}

RejectService::Analysis RejectService::Analysis::fromJson(const Json& value)
{
    kelvast::json::requireObject(value);
    Analysis analysis;
    analysis.stats = kelvast::json::required(value, "stats").get<kelvast::ImageStats>();
    if (const Json* score = kelvast::json::optionalMember(value, "aesthetics")) {
        // Checked before the conversion so that a wrong type is reported as a DecodingError naming
        // the member.
        if (!score->is_number())
            throw kelvast::DecodingError(QStringLiteral("„aesthetics“ ist keine Zahl"));
        analysis.aesthetics = score->get<float>();
    }
    if (const Json* utility = kelvast::json::optionalMember(value, "isUtility")) {
        if (!utility->is_boolean())
            throw kelvast::DecodingError(QStringLiteral("„isUtility“ ist kein Wahrheitswert"));
        analysis.isUtility = utility->get<bool>();
    }
    return analysis;
}

Json RejectService::Stored::toJson() const
{
    QStringList paths(kept.cbegin(), kept.cend());
    // A QSet has no fixed order; sorting gives the same set the same text on every save.
    paths.sort();
    return Json{{"cache", cache.toJson([](const Analysis& analysis) { return analysis.toJson(); })}, {"kept", paths}};
}

RejectService::Stored RejectService::Stored::fromJson(const Json& value)
{
    kelvast::json::requireObject(value);
    const Json& kept = kelvast::json::required(value, "kept");
    if (!kept.is_array())
        throw kelvast::DecodingError(QStringLiteral("„kept“ ist keine Liste"));
    Stored stored;
    stored.cache =
        kelvast::FileStampCache<Analysis>::fromJson(kelvast::json::required(value, "cache"), &Analysis::fromJson);
    for (const Json& path : kept)
        stored.kept.insert(path.get<QString>());
    return stored;
}

// ---- set-up -------------------------------------------------------------------

std::optional<RejectService::Analysis> RejectService::measure(const QString& file)
{
    // The pictures live only inside this call, so their memory is returned
    // photo by photo.
    const QImage thumbnail = kelvast::ImageAnalyzer::thumbnail(file, kelvast::ImageAnalyzer::analysisSide);
    // An empty answer is not cached by measured, so a photo that cannot be decoded is tried again
    // by the next analyse.
    if (thumbnail.isNull())
        return std::nullopt;
    const std::optional<kelvast::GrayImage> gray =
        kelvast::ImageAnalyzer::grayscale(thumbnail, kelvast::ImageAnalyzer::analysisSide);
    if (!gray)
        return std::nullopt;
    Analysis analysis;
    analysis.stats = kelvast::ImageAnalyzer::stats(*gray);
    // Both values come from the same score, so they are either both set or both absent.
    if (const std::optional<AestheticsScore> score = aestheticsScore(thumbnail)) {
        analysis.aesthetics = score->overall;
        analysis.isUtility = score->isUtility;
    }
    return analysis;
}

RejectService::Environment RejectService::Environment::standard()
{
    Environment environment;
    environment.measure = &RejectService::measure;
    environment.save = [](const Json& value, const QString& path) { return SupportFile::saveSoon(value, path); };
    return environment;
}

/// One analysis run: the photos still to measure and how far it got.
struct RejectService::Run {
    /// The support file the run measures for; results for another are dropped.
    QString storeURL;
    QString library;
    QList<kelvast::LibraryFile> pending;
    // Position in pending of the photo being measured. It moves on only after that photo was
    // handled or found missing, so measured can use it to find the photo its result belongs to.
    int index = 0;
    // Set by the service when another run or library takes over; a caller cancelling the future
    // shows up in the promise instead. isCancelled joins the two.
    bool cancelled = false;
    QPromise<void> promise;

    bool isCancelled() const { return cancelled || promise.isCanceled(); }
};

RejectService::RejectService(QObject* parent) : RejectService(Environment::standard(), parent)
{}

RejectService::RejectService(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);
}

RejectService::~RejectService()
{
    // A measurement still running finishes; its answer reaches nobody.
    if (m_run)
        m_run->cancelled = true;
    // Waits for the photo on the pool thread, so the promise below is finished only when no
    // measurement is running any more.
    m_pool.waitForDone();
    if (m_run)
        m_run->promise.finish();
}

// ---- observed fields ------------------------------------------------------------

void RejectService::setFound(Found found)
{
    if (found == m_found)
        return;
    m_found = std::move(found);
    emit foundChanged();
}

void RejectService::setKept(QSet<QString> kept)
{
    if (kept == m_kept)
        return;
    m_kept = std::move(kept);
    emit keptChanged();
}

// Changes one entry in place and signals without comparing, unlike setFound, which replaces the
// whole table and stays silent when it is equal.
void RejectService::setFinding(const QString& path, QList<RejectReason> reasons)
{
    m_found.insert(path, std::move(reasons));
    emit foundChanged();
}

void RejectService::setProgress(std::optional<Progress> progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

// ---- the support file -------------------------------------------------------------

void RejectService::attach(const QString& library)
{
    const QString url = SupportFile::url(detail_rejectservice::storeName, library);
    // Repeated calls for the attached library end here, so refresh and analyse can call this each
    // time without reading the file again or losing unsaved measurements.
    if (m_storeURL == url)
        return;
    // A run measuring for the other library ends before its next photo.
    if (m_run)
        m_run->cancelled = true;
    m_storeURL = url;
    m_stored =
        SupportFile::load<Stored>(url, std::function<Stored(const QByteArray&)>(detail_rejectservice::decodeStored))
            .value_or(Stored{});
    // The judged table belongs to the cache just replaced, so it is emptied and marked for
    // rebuilding on the next judged call.
    m_judged.clear();
    m_judgedStale = true;
    setKept(m_stored.kept);
    setFound({});
}

void RejectService::save()
{
    // Before the first attach there is no file to write to, and the call does nothing.
    if (m_storeURL)
        m_environment.save(m_stored.toJson(), *m_storeURL);
}

// ---- refresh ------------------------------------------------------------------

const RejectService::Found& RejectService::judged()
{
    if (m_judgedStale) {
        Found judged;
        judged.reserve(m_stored.cache.count());
        for (auto it = m_stored.cache.entries.cbegin(); it != m_stored.cache.entries.cend(); ++it)
            judged.insert(it.key(), detail_rejectservice::judge(it->value));
        m_judged = std::move(judged);
        m_judgedStale = false;
    }
    return m_judged;
}

void RejectService::refresh(const QString& library, const QList<kelvast::LibraryFile>& files)
{
    attach(library);
    // One lookup per file serves both steps: the files that still have an
    // entry are counted, so the set of all paths is made only when some
    // entry must go; and a valid measurement restores the finding. The
    // listing names each path once.
    const Found& judged = this->judged();
    const auto& entries = m_stored.cache.entries;
    const auto isValid = [](const kelvast::LibraryFile& file, const auto& entry) {
        return detail_rejectservice::isPhoto(file) && entry->stamp == detail_rejectservice::stampOf(file);
    };
    // With 10 entries, 9 of them listed and one of those changed, these end as 9 and 8: the
    // findings are merged file by file, and the entry without a file is pruned. With all 10 listed
    // and one changed they are 10 and 9, and nothing is pruned.
    qsizetype entriesOfFiles = 0;
    qsizetype validEntries = 0;
    for (const kelvast::LibraryFile& file : files) {
        const auto entry = entries.constFind(file.path.string());
        if (entry == entries.constEnd())
            continue;
        ++entriesOfFiles;
        validEntries += isValid(file, entry);
    }
    Found found;
    if (validEntries == entries.count() && entriesOfFiles == validEntries) {
        // Every measurement belongs to a listed photo as it is now: the
        // findings are the judged ones (shared, not copied), with those
        // already there kept as they are.
        found = judged;
        // Inserts only what differs, because any insert detaches the shared table and copies it
        // whole.
        for (auto it = m_found.cbegin(); it != m_found.cend(); ++it)
            if (const auto same = found.constFind(it.key()); same == found.cend() || *same != *it)
                found.insert(it.key(), *it);
    } else {
        found = m_found;
        // At most every measurement becomes a finding: room for all of them
        // at once instead of growing the table step by step.
        found.reserve(found.size() + validEntries);
        // Findings already present win here too; a photo whose stamp no longer matches gets none
        // from the cache.
        for (const kelvast::LibraryFile& file : files) {
            const QString& path = file.path.string();
            const auto entry = entries.constFind(path);
            if (entry != entries.constEnd() && isValid(file, entry) && !found.contains(path))
                found.insert(path, judged.value(path));
        }
    }
    // Each listed path matches at most one entry, so a smaller count means some entry has no file.
    // The entry of a changed photo stays until a new measurement replaces it.
    if (entriesOfFiles != m_stored.cache.count()) {
        QSet<QString> paths;
        paths.reserve(files.size());
        for (const kelvast::LibraryFile& file : files)
            paths.insert(file.path.string());
        m_stored.cache.prune(paths);
        // The judged table still holds the pruned paths and must be built again before its next
        // use.
        m_judgedStale = true;
        save();
    }
    setFound(std::move(found));
}

// ---- analysis -------------------------------------------------------------------

QFuture<void> RejectService::analyse(const kelvast::Trip& trip, const QString& library)
{
    // Also guarantees that m_storeURL has a value, which the dereference below relies on.
    attach(library);
    auto run = std::make_shared<Run>();
    run->storeURL = *m_storeURL;
    run->library = library;
    run->promise.start();
    QFuture<void> future = run->promise.future();

    // Works on a copy that starts with the present findings, so those of other trips stay and all
    // cached results are announced with one signal.
    Found found = m_found;
    for (const kelvast::LibraryFile& file : trip.photos) {
        if (!detail_rejectservice::isPhoto(file))
            continue;
        if (const auto analysis = m_stored.cache.value(file.path.string(), detail_rejectservice::stampOf(file)))
            found.insert(file.path.string(), detail_rejectservice::judge(*analysis));
        else
            run->pending.append(file);
    }
    setFound(std::move(found));
    // One run at a time: the new call ends the running one before its next photo.
    if (m_run)
        m_run->cancelled = true;
    // With nothing to measure, or without the library folder, the future finishes at once and
    // m_run is not replaced. A run cancelled just above then clears the progress in its own
    // finish.
    if (run->pending.isEmpty() || !QFileInfo::exists(library)) {
        run->promise.finish();
        return future;
    }
    // From here on the replaced run no longer equals m_run, so its late callbacks leave the
    // progress of this one alone.
    m_run = run;
    setProgress(Progress{0, int(run->pending.size())});
    step(run);
    return future;
}

// Starts at most one measurement and returns; measured later calls it again through the timer. The
// loop only passes over missing files, and the run reaches finish when it is cancelled or no photo
// is left.
void RejectService::step(const std::shared_ptr<Run>& run)
{
    const int total = int(run->pending.size());
    while (run->index < total) {
        if (run->isCancelled())
            break;
        const kelvast::LibraryFile& file = run->pending[run->index];
        const QString url = QDir(run->library).filePath(file.path.string());
        if (!QFileInfo::exists(url)) {
            // A missing file counts as handled, so the progress still reaches the total.
            ++run->index;
            if (run == m_run)
                setProgress(Progress{run->index, total});
            continue;
        }
        // The callback holds the shared pointer, which keeps a replaced run and its pending list
        // alive until its last measurement has come back.
        kelvast::whenFinished(this, QtConcurrent::run(&m_pool, m_environment.measure, url),
                              [this, run](const QFuture<std::optional<Analysis>>& done) {
                                  if (!done.isCanceled() && done.resultCount() > 0)
                                      measured(run, done.result());
                              });
        return;
    }
    finish(run);
}

void RejectService::measured(const std::shared_ptr<Run>& run, const std::optional<Analysis>& analysis)
{
    const kelvast::LibraryFile& file = run->pending[run->index];
    // A measurement made for a library that is no longer attached is dropped.
    if (analysis && m_storeURL == run->storeURL) {
        m_stored.cache.store(*analysis, file.path.string(), detail_rejectservice::stampOf(file));
        const QList<RejectReason> reasons = detail_rejectservice::judge(*analysis);
        // A current table is kept in step with the cache, which saves judging everything again. A
        // stale one is left alone, as its rebuild will read the entry just stored.
        if (!m_judgedStale)
            m_judged.insert(file.path.string(), reasons);
        setFinding(file.path.string(), reasons);
    }
    const int handled = run->index;
    ++run->index;
    if (run == m_run)
        setProgress(Progress{run->index, int(run->pending.size())});
    // Taken before the increment, so the index 24 saves after the 25th photo and 49 after the
    // 50th; a long run that is interrupted loses few measurements.
    if (handled % detail_rejectservice::saveEvery == detail_rejectservice::saveEvery - 1 && m_storeURL == run->storeURL)
        save();
    // The pause gives the event loop room between photos, and with this as context the timer does
    // not fire after the service is gone.
    QTimer::singleShot(m_environment.pauseMs, this, [this, run] { step(run); });
}

void RejectService::finish(const std::shared_ptr<Run>& run)
{
    // A replaced run must not clear the pointer or the progress of its successor.
    if (run == m_run) {
        m_run.reset();
        setProgress(std::nullopt);
    }
    // A cancelled run saves as well, keeping what it measured. After a change of library m_stored
    // belongs to the other one, so there is nothing of this run to write.
    if (m_storeURL == run->storeURL)
        save();
    // Last, so whoever waits on the future finds the progress cleared and the results handed to
    // the save.
    run->promise.finish();
}

// ---- suggestions ------------------------------------------------------------------

QHash<QString, qint64> RejectService::ratingMap(const Found& found, const Ratings& ratings) const
{
    // Any entry hides a suggestion: a reject mark or stars, and a camera
    // protect mark (counted as four stars). A rating cleared to none leaves
    // the photo eligible.
    QHash<QString, qint64> map;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // Looked at first, so a protected photo enters with 4 whatever its effective rating is.
        if (ratings.cameraProtected().contains(it.key()))
            map.insert(it.key(), 4);
        else if (const auto effective = ratings.effective(it.key()))
            map.insert(it.key(), effective->value);
    }
    return map;
}

QList<kelvast::RejectSuggestion> RejectService::suggestions(const kelvast::Trip& trip, const Ratings& ratings) const
{
    // Narrowing the findings first keeps both the rating lookups and the rules to the photos of
    // this trip.
    Found restricted;
    for (const kelvast::LibraryFile& file : trip.photos) {
        const auto found = m_found.constFind(file.path.string());
        if (found != m_found.constEnd())
            restricted.insert(found.key(), *found);
    }
    return kelvast::RejectRules::suggestions(restricted, ratingMap(restricted, ratings), m_kept);
}

// Uses the findings of the whole library; a path that strict does not accept is left out of the
// set.
QSet<kelvast::RelativePath> RejectService::suggestedPaths(const Ratings& ratings) const
{
    QSet<kelvast::RelativePath> paths;
    for (const kelvast::RejectSuggestion& suggestion :
         kelvast::RejectRules::suggestions(m_found, ratingMap(m_found, ratings), m_kept))
        if (const auto path = kelvast::RelativePath::strict(suggestion.path))
            paths.insert(*path);
    return paths;
}

// ---- keep ---------------------------------------------------------------------

void RejectService::keep(const QString& path)
{
    m_kept.insert(path);
    emit keptChanged();
    // m_kept is what observers read and m_stored.kept is what toJson writes, so the two must match
    // before save.
    m_stored.kept = m_kept;
    save();
}

void RejectService::unkeep(const QString& path)
{
    m_kept.remove(path);
    emit keptChanged();
    m_stored.kept = m_kept;
    save();
}

// Builds a new set rather than renaming in place, so a path moved onto another's old name cannot
// be mapped twice. The change is announced at most once, and paths that end up equal merge into
// one.
void RejectService::relocate(const kelvast::OrganizeRelocation& relocation)
{
    QSet<QString> kept;
    kept.reserve(m_kept.size());
    for (const QString& path : std::as_const(m_kept))
        kept.insert(relocation.path(path));
    setKept(std::move(kept));
    m_stored.kept = m_kept;
    save();
}

} // namespace quorvel
