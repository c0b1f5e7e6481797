#include "Quorvel/CardRoad/CardSession.h"

#include "Quorvel/CardRoad/CardFileFacts.h"
#include "Quorvel/CardRoad/CardRoadModel.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/CameraName.h"
#include "core/GermanFormat.h"
#include "core/Saturating.h"
#include "files/ContentComparer.h"
#include "files/FingerprintCache.h"
#include "files/MediaMetadataReader.h"
#include "files/VolumeCheck.h"
#include "library/TripCatalog.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <map>
#include <utility>

namespace quorvel {

namespace detail_cardsession {

using kelvast::RelativePath;

/// Runs `action` on the GUI thread, after what is queued there already.
/// Posted to the application object, which outlives every session: the
/// action itself checks whether its session is still there.
template <typename Action> void onGuiThread(Action action)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

/// The threads that run imports: each import blocks one for its whole
/// length (its copies run on threads of the copier's own), so imports never
/// wait behind comparisons on the shared pool. A child of the application
/// object, which waits for running imports when it goes.
QThreadPool& importPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(16);
    }
    return *pool;
}

/// One entry of a content check.
struct CheckEntry {
    RelativePath cardPath;
    QString cardFile;
    QList<std::pair<RelativePath, QString>> candidates;
};

/// The key of a copy job in the lookups of one import: its whole value, as
/// far as jobs of one run differ (they share `expected` and `target`).
QString jobKey(const kelvast::CopyJob& job)
{
    return job.source + QChar(0) + job.destination + QChar(0) + QString::number(job.size);
}

/// Whether two values hold the same shared data (so they are equal).
template <typename T> bool sharesData(const QList<T>& a, const QList<T>& b)
{
    return a.isSharedWith(b);
}
bool sharesData(const kelvast::ImportPlan& a, const kelvast::ImportPlan& b)
{
    return a.steps.isSharedWith(b.steps) && a.heldBack.isSharedWith(b.heldBack) && a.blocked.isSharedWith(b.blocked);
}

} // namespace detail_cardsession

using namespace detail_cardsession;
using kelvast::CardItem;
using kelvast::ImportCheckResult;
using kelvast::ImportPreview;

// What one comparison carries from the GUI thread to its worker and back.
struct CardSession::Comparison {
    std::shared_ptr<CancelFlag> token;
    qint64 generation = -1;
    std::optional<QString> chosen;
    // The result.
    QString suggestion;
    ImportPreview preview;
    // The figures of the result, made on the pool from these lists.
    CardFileLists lists;
    CardFileFacts facts;
    // The session's lists when the result came back, and whether the
    // result's equal them (told on the pool, where an equal result list is
    // replaced by the session's own, so the GUI thread compares nothing).
    QList<ImportCheckResult> resultsBefore;
    QList<CardItem> newShotsBefore;
    kelvast::ImportPlan planBefore;
    QList<ImportPreview::Outside> outsideBefore;
    bool sameResults = false;
    bool sameNewShots = false;
    bool samePlan = false;
    bool sameOutside = false;
    std::optional<kelvast::DateRange> newShotsRange;
};

// One import: what the copy thread needs and what the finish step reads.
struct CardSession::ImportRun {
    std::shared_ptr<CancelFlag> flag;
    QList<kelvast::CopyJob> jobs;
    QHash<QString, RelativePath> cardPaths;
    QHash<QString, RelativePath> libraryPaths;
    QString volumeRoot;
    QString libraryRoot;
    /// The volume the library lay on when it was chosen; empty when not known.
    QString libraryVolume;
    /// The card left its volume before every file was copied (set on the
    /// worker when the copies end).
    bool cardWentAway = false;
};

// One content check: its entries and where it stands.
struct CardSession::VerifyRun {
    std::shared_ptr<CancelFlag> flag;
    QList<CheckEntry> entries;
    qsizetype next = 0;
    quint64 number = 0;
};

CardSession::Environment CardSession::Environment::standard()
{
    Environment environment;
    environment.timeZone = [] { return QTimeZone::systemTimeZone(); };
    return environment;
}

CardSession::CardSession(const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& library)
    : CardSession(volume, card, library, Environment::standard())
{}

CardSession::CardSession(const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& library,
                         Environment environment)
    : volume(volume), card(card), library(&library), m_environment(std::move(environment))
{
    if (!m_environment.timeZone)
        m_environment.timeZone = [] { return QTimeZone::systemTimeZone(); };
    identity = volume.identityOf(card);
    refresh();
    readDeviceName();
}

CardSession::~CardSession()
{
    // The running comparison and content check end with the session; an
    // import goes on (its copies, the cache and the library refresh).
    stopComparison();
    if (m_verifyTask)
        m_verifyTask->cancel();
}

void CardSession::stopComparison()
{
    if (m_refreshTask)
        m_refreshTask->cancel();
    m_refreshTask.reset();
    m_refreshingGeneration = -1;
}

// ---- setters ---------------------------------------------------------------------

void CardSession::setWantsRelease(bool wants)
{
    assign(m_wantsRelease, wants, &CardSession::wantsReleaseChanged);
}
void CardSession::setSecuredOnward(bool secured)
{
    assign(m_securedOnward, secured, &CardSession::securedOnwardChanged);
}
void CardSession::setCopyFailed(bool failed)
{
    assign(m_copyFailed, failed, &CardSession::copyFailedChanged);
}
void CardSession::setChosenTripFolder(const std::optional<QString>& folder)
{
    assign(m_chosenTripFolder, folder, &CardSession::chosenTripFolderChanged);
}
void CardSession::setResults(const QList<ImportCheckResult>& results)
{
    assign(m_results, results, &CardSession::resultsChanged);
}
void CardSession::setContentChecks(const kelvast::CardSafety::Contents& checks)
{
    assign(m_contentChecks, checks, &CardSession::contentChecksChanged);
}
void CardSession::setVerifyProgress(const std::optional<VerifyProgress>& progress)
{
    assign(m_verifyProgress, progress, &CardSession::verifyProgressChanged);
}
void CardSession::setImporting(bool importing)
{
    assign(m_isImporting, importing, &CardSession::isImportingChanged);
}
void CardSession::setCheckedGeneration(qint64 generation)
{
    assign(m_checkedGeneration, generation, &CardSession::checkedGenerationChanged);
}

// ---- derived ------------------------------------------------------------------------

bool CardSession::isChecked() const
{
    return library->state() == LibraryStore::State::ready && m_checkedGeneration == library->generation();
}

kelvast::CardSafety::Contents CardSession::contents() const
{
    return mergedContents(m_copiedVerified, m_contentChecks);
}

kelvast::CardSafety::Contents CardSession::mergedContents(const QSet<RelativePath>& copiedVerified,
                                                          const kelvast::CardSafety::Contents& contentChecks)
{
    // Nothing verified by a copy: the verdicts as they are, shared.
    if (copiedVerified.isEmpty())
        return contentChecks;
    kelvast::CardSafety::Contents all;
    all.reserve(copiedVerified.size() + contentChecks.size());
    for (const RelativePath& path : copiedVerified)
        all.insert(path, Verification::identical);
    for (auto it = contentChecks.cbegin(); it != contentChecks.cend(); ++it)
        all.insert(it.key(), it.value());
    return all;
}

CardFileMemo& CardSession::fileMemo() const
{
    if (!m_fileMemo)
        m_fileMemo = std::make_unique<CardFileMemo>();
    return *m_fileMemo;
}

qint64 CardSession::uncheckedAlreadyThere() const
{
    const kelvast::CardSafety::Contents known = contents();
    qint64 count = 0;
    for (const ImportCheckResult& result : m_results)
        if (result.isAlreadyThere() && !known.contains(result.item.path))
            ++count;
    return count;
}

QList<ImportCheckResult> CardSession::mismatches() const
{
    QList<ImportCheckResult> found;
    for (const ImportCheckResult& result : m_results) {
        const auto check = m_contentChecks.constFind(result.item.path);
        if (check != m_contentChecks.cend() && *check != Verification::identical)
            found.append(result);
    }
    return found;
}

qint64 CardSession::cardBytes() const
{
    qint64 total = 0;
    for (const CardItem& item : card.items)
        total = kelvast::saturatingAdd(total, item.size);
    return total;
}

QString CardSession::importedBytesText() const
{
    const qint64 done = m_importProgress ? m_importProgress->doneBytes : 0;
    return kelvast::GermanFormat::bytes(done) + QStringLiteral(" von ")
        + kelvast::GermanFormat::bytes(m_plan.totalBytes());
}

QString CardSession::fileURL(const QString& root, const RelativePath& path) const
{
    if (root.endsWith(QLatin1Char('/')))
        return root + path.string();
    return root + QLatin1Char('/') + path.string();
}

// ---- device name ----------------------------------------------------------------------

void CardSession::readDeviceName()
{
    QStringList files;
    // As const: the items share their data with the scan's list, and a
    // detaching loop would copy every item of the card here.
    for (const CardItem& item : std::as_const(card.items)) {
        if (item.kind == kelvast::MediaKind::sidecar || item.isBlocked)
            continue;
        files.append(fileURL(volume.url, item.path));
        if (files.size() == 3)
            break;
    }
    if (files.isEmpty())
        return;
    // Holds the session only weakly: a dropped card's name is never read on.
    QPointer<CardSession> self(this);
    QThreadPool::globalInstance()->start([self, files] {
        std::optional<QString> name;
        for (const QString& file : files) {
            if (const std::optional<kelvast::MediaMetadata> metadata = kelvast::MediaMetadataReader::read(file))
                name = kelvast::CameraName::display(metadata->make, metadata->model, metadata->software);
            if (name)
                break;
        }
        if (!name)
            return;
        onGuiThread([self, name] {
            if (self && !self->m_deviceName)
                self->assign(self->m_deviceName, name, &CardSession::deviceNameChanged);
        });
    });
}

// ---- comparison -----------------------------------------------------------------------

QList<kelvast::TripSpan> CardSession::tripSpans(const QList<kelvast::Trip>& trips)
{
    // A pass over every file of the library (each adventure's dates): the
    // comparison makes it on its pool thread.
    QList<kelvast::TripSpan> spans;
    for (const kelvast::Trip& trip : trips) {
        if (trip.kind == kelvast::TripKind::collection)
            continue;
        if (const std::optional<kelvast::DateRange> dates = trip.dateRange())
            spans.append(kelvast::TripSpan{trip.folder, *dates});
    }
    return spans;
}

void CardSession::refresh()
{
    if (library->state() != LibraryStore::State::ready) {
        stopComparison();
        setResults({});
        assign(m_plan, kelvast::ImportPlan{}, &CardSession::planChanged);
        assign(m_newShots, QList<CardItem>{}, &CardSession::newShotsChanged);
        return;
    }
    const qint64 generation = library->generation();
    if (generation == m_checkedGeneration || generation == m_refreshingGeneration)
        return;

    // Verdicts are judged again after every library change; an identical one
    // stays only while its library copy is still listed.
    // Only the places of those verdicts are looked for in the library's list.
    QSet<RelativePath> places;
    for (auto it = m_contentChecks.cbegin(); it != m_contentChecks.cend(); ++it) {
        const auto place = m_knownPlaces.constFind(it.key());
        if (it.value() == Verification::identical && place != m_knownPlaces.cend())
            places.insert(*place);
    }
    QSet<RelativePath> listed;
    if (!places.isEmpty())
        for (const kelvast::LibraryFile& file : library->files())
            if (places.contains(file.path))
                listed.insert(file.path);
    kelvast::CardSafety::Contents kept;
    for (auto it = m_contentChecks.cbegin(); it != m_contentChecks.cend(); ++it) {
        const auto place = m_knownPlaces.constFind(it.key());
        if (it.value() == Verification::identical && place != m_knownPlaces.cend() && listed.contains(*place))
            kept.insert(it.key(), it.value());
    }
    setContentChecks(kept);

    m_refreshingGeneration = generation;
    if (m_refreshTask)
        m_refreshTask->cancel();
    auto comparison = std::make_shared<Comparison>();
    comparison->token = std::make_shared<CancelFlag>();
    comparison->generation = generation;
    comparison->chosen = m_chosenTripFolder;
    m_refreshTask = comparison->token;

    QPointer<CardSession> self(this);
    QThreadPool::globalInstance()->start(
        [self, comparison, items = card.items, files = library->files(), trips = library->trips(), checks = contents(),
         known = m_knownPlaces, timeZone = m_environment.timeZone(), before = m_environment.beforeComparison] {
            if (before)
                before(comparison->generation);
            if (!comparison->token->isCancelled()) {
                const QList<CardItem> newShots =
                    ImportPreview::make(items, files, std::nullopt, timeZone, {}, {}, {}).newShots;
                const ImportPreview::TripLookup matching =
                    [&trips](const kelvast::DateRange& range) -> std::optional<QString> {
                    if (const std::optional<kelvast::Trip> trip = kelvast::TripCatalog::suggestion(range, trips))
                        return trip->folder;
                    return std::nullopt;
                };
                comparison->suggestion = ImportPreview::suggestedTripFolder(newShots, std::nullopt, matching, timeZone);
                const QString destination = comparison->chosen.value_or(comparison->suggestion);
                comparison->preview =
                    ImportPreview::make(items, files, destination, timeZone, checks, known, tripSpans(trips));
            }
            onGuiThread([self, comparison] {
                if (self)
                    self->applyComparison(comparison);
            });
        },
        QThread::HighPriority);
}

bool CardSession::takesComparison(const std::shared_ptr<Comparison>& comparison)
{
    // A newer comparison runs (or none should): this one is stale.
    if (comparison->token->isCancelled() || m_refreshTask != comparison->token)
        return false;
    if (library->generation() != comparison->generation || m_isImporting) {
        m_refreshTask.reset();
        m_refreshingGeneration = -1;
        return false;
    }
    if (comparison->chosen != m_chosenTripFolder) {
        m_refreshTask.reset();
        m_refreshingGeneration = -1;
        refresh();
        return false;
    }
    return true;
}

void CardSession::applyComparison(const std::shared_ptr<Comparison>& comparison)
{
    if (!takesComparison(comparison))
        return;
    // The comparison stays the running one until its figures are made: on
    // the pool, from the lists it hands over and the verdicts and copy
    // counts of now, so both are taken together and no figure is ever
    // older than the lists it describes.
    comparison->resultsBefore = m_results;
    comparison->newShotsBefore = m_newShots;
    comparison->planBefore = m_plan;
    comparison->outsideBefore = m_outside;
    comparison->lists.items = card.items;
    comparison->lists.results = comparison->preview.results;
    comparison->lists.contentChecks = m_contentChecks;
    comparison->lists.copiedVerified = m_copiedVerified;
    comparison->lists.plan = comparison->preview.plan;
    comparison->lists.outside = comparison->preview.outside;
    if (copiesNow)
        comparison->lists.copies = copiesNow();
    QPointer<CardSession> self(this);
    QThreadPool::globalInstance()->start(
        [self, comparison, before = m_environment.beforeFigures] {
            if (before)
                before(comparison->generation);
            if (!comparison->token->isCancelled()) {
                ImportPreview& preview = comparison->preview;
                if ((comparison->sameResults = preview.results == comparison->resultsBefore))
                    preview.results = comparison->resultsBefore;
                if ((comparison->sameNewShots = preview.newShots == comparison->newShotsBefore))
                    preview.newShots = comparison->newShotsBefore;
                if ((comparison->samePlan = preview.plan == comparison->planBefore))
                    preview.plan = comparison->planBefore;
                if ((comparison->sameOutside = preview.outside == comparison->outsideBefore))
                    preview.outside = comparison->outsideBefore;
                comparison->newShotsRange = preview.newShotsDateRange();
                comparison->lists.results = preview.results;
                comparison->lists.plan = preview.plan;
                comparison->lists.outside = preview.outside;
                comparison->facts = CardFileFacts::of(comparison->lists);
            }
            onGuiThread([self, comparison] {
                if (self)
                    self->applyFigured(comparison);
            });
        },
        QThread::HighPriority);
}

void CardSession::applyFigured(const std::shared_ptr<Comparison>& comparison)
{
    if (!takesComparison(comparison))
        return;
    m_refreshTask.reset();
    m_refreshingGeneration = -1;
    QList<void (CardSession::*)()> changed;
    take(m_suggestedFolder, std::optional<QString>(comparison->suggestion), &CardSession::suggestedFolderChanged,
         changed);
    // A list the session still holds as it was when the result came back
    // is known equal or not from the pool: only a changed one is set.
    ImportPreview& preview = comparison->preview;
    const auto known = [&changed, this](auto& member, const auto& before, bool same, const auto& value,
                                        void (CardSession::*signal)()) {
        if (!same && sharesData(member, before)) {
            member = value;
            changed.append(signal);
        } else {
            take(member, value, signal, changed);
        }
    };
    known(m_results, comparison->resultsBefore, comparison->sameResults, preview.results, &CardSession::resultsChanged);
    known(m_newShots, comparison->newShotsBefore, comparison->sameNewShots, preview.newShots,
          &CardSession::newShotsChanged);
    take(m_newShotsDateRange, comparison->newShotsRange, &CardSession::newShotsDateRangeChanged, changed);
    known(m_plan, comparison->planBefore, comparison->samePlan, preview.plan, &CardSession::planChanged);
    take(m_tripFolder, preview.tripFolder, &CardSession::tripFolderChanged, changed);
    known(m_outside, comparison->outsideBefore, comparison->sameOutside, preview.outside, &CardSession::outsideChanged);
    // The figures count for exactly the lists they were made from (equal to
    // the session's now; kept as the session holds them, so the next read
    // compares each in one step) and are in place before the first change
    // signal: what changes later (a verdict, a copy count) is made again
    // when read.
    comparison->lists.results = m_results;
    comparison->lists.plan = m_plan;
    comparison->lists.outside = m_outside;
    fileMemo().take(comparison->lists, comparison->facts);
    for (const auto signal : std::as_const(changed))
        emit(this->*signal)();
    setCheckedGeneration(comparison->generation);
    if (onChecked)
        onChecked();
}

void CardSession::takePreview(const ImportPreview& preview, QList<void (CardSession::*)()>& changed)
{
    take(m_results, preview.results, &CardSession::resultsChanged, changed);
    take(m_newShots, preview.newShots, &CardSession::newShotsChanged, changed);
    take(m_newShotsDateRange, preview.newShotsDateRange(), &CardSession::newShotsDateRangeChanged, changed);
    take(m_plan, preview.plan, &CardSession::planChanged, changed);
    take(m_tripFolder, preview.tripFolder, &CardSession::tripFolderChanged, changed);
    take(m_outside, preview.outside, &CardSession::outsideChanged, changed);
}

void CardSession::applyPreview(const ImportPreview& preview)
{
    // Every list is in place before the first change signal, so whoever
    // reads on a signal sees one state.
    QList<void (CardSession::*)()> changed;
    takePreview(preview, changed);
    for (const auto signal : std::as_const(changed))
        emit(this->*signal)();
}

void CardSession::replan()
{
    // An unreachable library shows no results and no plan (see refresh()).
    if (library->state() != LibraryStore::State::ready)
        return;
    const std::optional<QString> destination = m_chosenTripFolder ? m_chosenTripFolder : m_suggestedFolder;
    applyPreview(ImportPreview::make(card.items, library->files(), destination, m_environment.timeZone(), contents(),
                                     m_knownPlaces, tripSpans(library->trips())));
}

// ---- import ---------------------------------------------------------------------------

bool CardSession::importFailed(const kelvast::BatchCopyReport& report, bool stopped)
{
    if (stopped)
        return false;
    return !report.failed.isEmpty() || report.copied.isEmpty();
}

bool CardSession::importShouldStop(const CancelFlag& flag, const kelvast::ChosenFolder& cardRoot,
                                   const kelvast::ChosenFolder& libraryRoot)
{
    return flag.isCancelled() || kelvast::VolumeCheck::isGone(cardRoot) || kelvast::VolumeCheck::isGone(libraryRoot);
}

void CardSession::startImport()
{
    if (!library->folder() || m_isImporting || m_plan.steps.isEmpty())
        return;
    auto run = std::make_shared<ImportRun>();
    run->volumeRoot = volume.url;
    run->libraryRoot = *library->folder();
    // The volume the library was chosen on, as the store remembers it; else
    // the one it lies on when the copies start.
    run->libraryVolume = kelvast::platform::Defaults::standard().string(LibraryStore::volumeKey()).value_or(QString());
    for (const kelvast::ImportStep& step : std::as_const(m_plan.steps)) {
        kelvast::CopyJob job;
        job.source = fileURL(volume.url, step.item.path);
        job.destination = fileURL(run->libraryRoot, step.destination);
        job.size = step.item.size;
        run->jobs.append(job);
        const QString key = jobKey(job);
        run->cardPaths.insert(key, step.item.path);
        run->libraryPaths.insert(key, step.destination);
    }
    cancelVerify();
    run->flag = std::make_shared<CancelFlag>();
    m_importCancel = run->flag;
    m_cardPulledDuringImport = false;
    assign(m_lastImport, std::optional<kelvast::BatchCopyReport>(), &CardSession::lastImportChanged);
    assign(m_importProgress, std::optional<kelvast::BatchProgress>(), &CardSession::importProgressChanged);
    setImporting(true);

    QPointer<CardSession> self(this);
    QPointer<LibraryStore> store(library);
    const QString cacheFile = SupportFile::url(QStringLiteral("fingerprints"), run->libraryRoot);
    importPool().start([self, store, run, cacheFile, copied = m_environment.copied] {
        // Both roots are held to the volumes they lie on now: a disk that
        // goes away leaves its mount point, and nothing may land there.
        const kelvast::ChosenFolder cardRoot{run->volumeRoot,
                                             kelvast::VolumeCheck::identityOf(run->volumeRoot).value_or(QString())};
        if (run->libraryVolume.isEmpty())
            run->libraryVolume =
                kelvast::VolumeCheck::identityToRecord(run->libraryRoot, kelvast::VolumeCheck::Choice::found)
                    .value_or(QString());
        const kelvast::ChosenFolder libraryRoot{run->libraryRoot, run->libraryVolume};
        QList<kelvast::CopyJob> jobs = run->jobs;
        for (kelvast::CopyJob& job : jobs)
            job.target = libraryRoot;
        const std::shared_ptr<CancelFlag> flag = run->flag;
        const kelvast::BatchCopyReport report = kelvast::BatchCopier::run(
            jobs, kelvast::BatchCopier::copiesAtOnce,
            [self, flag, copied](const kelvast::BatchProgress& progress) {
                if (copied)
                    copied(progress);
                onGuiThread([self, flag, progress] {
                    if (self)
                        self->importProgressArrived(flag, progress);
                });
            },
            [flag, cardRoot, libraryRoot] { return importShouldStop(*flag, cardRoot, libraryRoot); });
        // The copies stop, or fail for want of their sources, when the card
        // leaves, often before the volume monitor sees it go: the session
        // remembers it so that the card's going is told as a pull during
        // its import.
        if (report.copied.size() < jobs.size()) {
            run->cardWentAway = kelvast::VolumeCheck::isGone(cardRoot)
                || std::any_of(report.failed.cbegin(), report.failed.cend(), [](const kelvast::CopyFailure& failure) {
                                    return !QFileInfo::exists(failure.job.source);
                                });
        }
        if (!report.verified.isEmpty()) {
            std::map<QString, kelvast::Fingerprint> verified;
            for (auto it = report.verified.cbegin(); it != report.verified.cend(); ++it)
                verified.emplace(it.key(), it.value());
            try {
                kelvast::FingerprintStore::update(
                    cacheFile, [&](kelvast::FingerprintCache& cache) { cache.record(verified, run->libraryRoot); });
            } catch (...) {
                // A cache that cannot be written only costs a later re-read.
            }
        }
        onGuiThread([self, store, run, report] {
            if (self) {
                self->finishImport(run, report);
            } else if (store) {
                // The session went while it imported: the copies stand and
                // the library shows them.
                store->refresh();
            }
        });
    });
}

void CardSession::importProgressArrived(const std::shared_ptr<CancelFlag>& run, const kelvast::BatchProgress& progress)
{
    // A report that comes after its import ended (or from an earlier one)
    // never brings the progress back.
    if (!m_isImporting || m_importCancel != run)
        return;
    assign(m_importProgress, std::optional(progress), &CardSession::importProgressChanged);
}

void CardSession::finishImport(const std::shared_ptr<ImportRun>& run, const kelvast::BatchCopyReport& report)
{
    const bool stopped = run->flag->isCancelled();
    m_cardPulledDuringImport = run->cardWentAway;
    setImporting(false);
    assign(m_importProgress, std::optional<kelvast::BatchProgress>(), &CardSession::importProgressChanged);
    m_importCancel.reset();
    assign(m_lastImport, std::optional(report), &CardSession::lastImportChanged);
    setCopyFailed(importFailed(report, stopped));

    QSet<RelativePath> copiedVerified = m_copiedVerified;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const kelvast::CopyJob& job : report.copied) {
        const auto fingerprint = report.verified.constFind(job.destination);
        if (fingerprint == report.verified.cend())
            continue;
        const QString key = jobKey(job);
        const auto cardPath = run->cardPaths.constFind(key);
        if (cardPath == run->cardPaths.cend())
            continue;
        copiedVerified.insert(*cardPath);
        const auto libraryPath = run->libraryPaths.constFind(key);
        if (libraryPath == run->libraryPaths.cend())
            continue;
        m_knownPlaces.insert(*cardPath, *libraryPath);
        m_checkedAt.insert(*cardPath, now);
        m_copiedFingerprints.insert(*libraryPath, *fingerprint);
    }
    assign(m_copiedVerified, copiedVerified, &CardSession::copiedVerifiedChanged);
    setChosenTripFolder(std::nullopt);
    // The new generation of the library brings a new comparison, in which
    // the copies stand as already there and checked.
    library->refresh();
}

// ---- content check ------------------------------------------------------------------------

std::pair<CardSession::Verification, std::optional<RelativePath>>
CardSession::compareCardFile(const QString& cardFile, const QList<std::pair<RelativePath, QString>>& candidates)
{
    Verification verdict = Verification::different;
    for (const auto& [path, file] : candidates) {
        try {
            // Size, QuickXorHash and XXH3-128 of one read of each file: the
            // QuickXorHash alone misses blocks swapped 160 bytes apart.
            if (kelvast::ContentComparer::isIdentical(cardFile, file))
                return {Verification::identical, path};
        } catch (...) {
            verdict = Verification::unreadable;
        }
    }
    return {verdict, std::nullopt};
}

void CardSession::verify()
{
    if (!library->folder())
        return;
    const QString root = *library->folder();
    auto run = std::make_shared<VerifyRun>();
    const kelvast::ImportCheck::SizeIndex sizes(library->files());
    for (const ImportCheckResult& result : std::as_const(m_results)) {
        if (!result.isAlreadyThere() || !result.path)
            continue;
        CheckEntry entry;
        entry.cardPath = result.item.path;
        entry.cardFile = fileURL(volume.url, result.item.path);
        entry.candidates.append({*result.path, fileURL(root, *result.path)});
        for (const RelativePath& candidate : sizes.candidates(result.item))
            if (candidate != *result.path)
                entry.candidates.append({candidate, fileURL(root, candidate)});
        run->entries.append(entry);
    }
    cancelVerify();
    setContentChecks({});
    setVerifyProgress(VerifyProgress{0, run->entries.size()});
    run->flag = std::make_shared<CancelFlag>();
    run->number = ++m_verifyRuns;
    m_verifyTask = run->flag;
    verifyNext(run);
}

void CardSession::cancelVerify()
{
    if (m_verifyTask)
        m_verifyTask->cancel();
    m_verifyTask.reset();
    setVerifyProgress(std::nullopt);
}

void CardSession::verifyNext(const std::shared_ptr<VerifyRun>& run)
{
    if (run->flag->isCancelled() || run->next >= run->entries.size()) {
        endVerify();
        return;
    }
    const CheckEntry entry = run->entries.at(run->next);
    QPointer<CardSession> self(this);
    QThreadPool::globalInstance()->start(
        [self, run, entry] {
            const auto outcome = compareCardFile(entry.cardFile, entry.candidates);
            onGuiThread([self, run, outcome] {
                if (self)
                    self->recordVerdict(run, outcome.first, outcome.second);
            });
        },
        QThread::HighPriority);
}

void CardSession::recordVerdict(const std::shared_ptr<VerifyRun>& run, Verification verdict,
                                const std::optional<RelativePath>& matched)
{
    // A check that a newer one replaced writes nothing into it.
    if (run->number != m_verifyRuns)
        return;
    const CheckEntry& entry = run->entries.at(run->next);
    kelvast::CardSafety::Contents checks = m_contentChecks;
    checks.insert(entry.cardPath, verdict);
    setContentChecks(checks);
    m_checkedAt.insert(entry.cardPath, QDateTime::currentDateTimeUtc());
    if (matched)
        m_knownPlaces.insert(entry.cardPath, *matched);
    run->next += 1;
    // A stopped check still records the file that was in flight, but its
    // progress stays gone.
    if (!run->flag->isCancelled())
        setVerifyProgress(VerifyProgress{run->next, run->entries.size()});
    if (verdict != Verification::identical && onVerified)
        onVerified();
    verifyNext(run);
}

void CardSession::endVerify()
{
    setVerifyProgress(std::nullopt);
    replan();
    if (onVerified)
        onVerified();
}

CardSessionPointer::CardSessionPointer(CardSession* session) : m_session(session), m_object(session)
{}

} // namespace quorvel
