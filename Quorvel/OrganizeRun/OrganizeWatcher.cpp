/*
 * Timers ask whether a weekly survey of the chosen places is due; a due one runs on a worker and
 * then joins the same queue as the records callers hand in. The path is checkIfDue, runCheck,
 * enqueue, recordNext, workOut and applyRecord, with the survey and workOut off the GUI thread. A
 * record stays at the head of m_records while it is worked out, which starts the others in turn
 * and lets applyRecord recognise its own. The open steps and the last check are mirrored to the
 * user defaults, so the weekly rhythm survives a restart.
 */
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/OrganizeRun/OrganizeSettings.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizeStand.h"
#include "library/OrganizeStrategy.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace quorvel {

namespace detail_organizewatcher {

using kelvast::platform::Defaults;

// The watcher's own keys.
const kelvast::platform::DefaultsKeys::Registration watcherKeys({
    QStringLiteral("organizeOpenSteps"),
    QStringLiteral("organizeLastCheck"),
});

const QString openStepsKey = QStringLiteral("organizeOpenSteps");
const QString lastCheckKey = QStringLiteral("organizeLastCheck");

// The timer ticks hourly although a check is due weekly, so a drive that was absent at one tick
// can be found at a later one.
constexpr int hourMs = 3600 * 1000;
constexpr int startWaitMs = 90 * 1000;

/// The desktop's pictures folder in the home folder, when it is there.
std::optional<QString> picturesFolder(const QString& home)
{
    const QList<kelvast::platform::UserFolders::Area> areas = kelvast::platform::UserFolders::areas(home);
    const QString pictures = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    if (areas.isEmpty() || areas.first().path != pictures)
        return std::nullopt;
    return areas.first().path;
}

} // namespace detail_organizewatcher

OrganizeWatcher::OrganizeWatcher(QObject* parent) : QObject(parent)
{
    using namespace detail_organizewatcher;
    const Defaults& defaults = Defaults::standard();
    // Stored values are clamped before narrowing to int: -5 becomes 0 and 5000000000 becomes
    // INT_MAX. A missing value counts as 0.
    m_openSteps = int(std::clamp<qint64>(defaults.integer(openStepsKey).value_or(0), 0, INT_MAX));
    m_lastCheck = defaults.date(lastCheckKey);

    isMountRoot = [](const QString& path) { return kelvast::OrganizeCleanup::isMountRoot(path); };
    survey = [](const QList<kelvast::OrganizeScanner::Source>& sources, const QStringList& guarded,
                const std::optional<QString>& library) {
        return kelvast::OrganizeScanner::survey(sources, guarded, library,
                                                [](const kelvast::OrganizeScanner::Progress&) {});
    };

    m_hourly.setInterval(hourMs);
    m_hourly.setSingleShot(false);
    m_startWait.setInterval(startWaitMs);
    m_startWait.setSingleShot(true);
    // Both timers belong to the watcher: nothing fires once it is gone.
    connect(&m_hourly, &QTimer::timeout, this,
            [this] { QMetaObject::invokeMethod(this, &OrganizeWatcher::checkIfDue, Qt::QueuedConnection); });
    connect(&m_startWait, &QTimer::timeout, this, &OrganizeWatcher::checkIfDue);
}

OrganizeWatcher::~OrganizeWatcher() = default;

void OrganizeWatcher::start()
{
    m_started = true;
    addSetUpRoot();
    m_hourly.stop();
    m_hourly.start();
    m_startWait.stop();
    m_startWait.start();
}

// Compares cleaned paths, so /Volumes/Bild/ and /Volumes/Bild are the same volume. The mount test
// decides when the monitor's list has no match.
bool OrganizeWatcher::isVolume(const QString& path) const
{
    const QString cleaned = QDir::cleanPath(path);
    if (mountedVolumes) {
        for (const QString& volume : mountedVolumes())
            if (QDir::cleanPath(volume) == cleaned)
                return true;
    }
    return isMountRoot && isMountRoot(cleaned);
}

QList<kelvast::OrganizeScanner::Source> OrganizeWatcher::sources() const
{
    using kelvast::OrganizeScanner;
    QList<OrganizeScanner::Source> found;
    if (OrganizeSettings::includesMac()) {
        const QString home = kelvast::platform::UserFolders::realHome();
        const std::optional<QString> pictures = detail_organizewatcher::picturesFolder(home);
        // The pictures folder is tested for access, yet the source handed to the survey is the
        // whole home folder.
        if (pictures && FolderAccess::canRead(*pictures)) {
            OrganizeScanner::Source mac;
            mac.url = home;
            mac.name = kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"));
            mac.kind = kelvast::OrganizePlace::Kind::mac;
            found.append(mac);
        }
    }
    // A QSet has no fixed order; sorting keeps the survey order, and the drive named in the
    // notice, the same from check to check.
    QStringList drives = OrganizeSettings::drives().values();
    std::sort(drives.begin(), drives.end());
    for (const QString& path : drives) {
        // An unplugged drive leaves its empty mount folder behind: that is
        // no drive to survey.
        if (!FolderAccess::canRead(path) || !isVolume(path))
            continue;
        OrganizeScanner::Source drive;
        drive.url = path;
        // With a trailing slash fileName would be empty, so the path is cleaned first:
        // /Volumes/Bild/ gives Bild. The root / has no file name even then and keeps its path as
        // the name.
        drive.name = QFileInfo(QDir::cleanPath(path)).fileName();
        if (drive.name.isEmpty())
            drive.name = path;
        drive.kind = kelvast::OrganizePlace::Kind::drive;
        found.append(drive);
    }
    return found;
}

void OrganizeWatcher::addSetUpRoot()
{
    OrganizeSettings::addDrive(OrganizeSettings::storedSetUpRoot());
}

// Each early return leaves m_lastCheck as it was, so the next tick asks again.
void OrganizeWatcher::checkIfDue()
{
    if (!OrganizeSettings::watches() || m_isChecking)
        return;
    if (m_lastCheck) {
        const qint64 since = m_lastCheck->secsTo(now());
        // A last check more than a day ahead comes from a wrong clock or an
        // old copy of the settings: waiting for it could take years.
        const bool farAhead = since < -86'400;
        // In seconds, 600000 is below 604800 and waits, while 604800 is due. A last check one hour
        // ahead (-3600) waits too; one two days ahead (-172800) counts as far ahead and no longer
        // holds the check back.
        if (!farAhead && since < checkInterval)
            return;
    }
    const QList<kelvast::OrganizeScanner::Source> found = sources();
    const bool hasDrive = std::any_of(found.cbegin(), found.cend(), [](const auto& source) {
        return source.kind == kelvast::OrganizePlace::Kind::drive;
    });
    if (!hasDrive)
        return;
    const kelvast::OrganizeTemplate::ID templateId = OrganizeSettings::templateID();
    // Set before the queued call, so another checkIfDue that arrives before runCheck starts is
    // turned away.
    setChecking(true);
    const QStringList guarded = protectedPaths ? protectedPaths() : QStringList();
    const std::optional<QString> library = libraryPath ? libraryPath() : std::nullopt;
    QMetaObject::invokeMethod(
        this, [this, found, guarded, library, templateId] { runCheck(found, guarded, library, templateId); },
        Qt::QueuedConnection);
}

void OrganizeWatcher::runCheck(const QList<kelvast::OrganizeScanner::Source>& sources,
                               const QStringList& protectedPaths, const std::optional<QString>& library,
                               kelvast::OrganizeTemplate::ID templateId)
{
    // The hook is copied so the worker does not reach into the watcher, which may be destroyed
    // while a long survey runs.
    auto surveyOf = survey;
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::background,
        [surveyOf, sources, protectedPaths, library] { return surveyOf(sources, protectedPaths, library); },
        [this, sources, templateId](const kelvast::OrganizeScanner::Survey& found) {
            // The check counts as running until its record is applied.
            enqueue(found, templateId, true, [this, sources](int before) {
                setChecking(false);
                // By now update has stored the new count, and before is the one it replaced. Going
                // from 0 to 2 or from 3 to 5 posts a notice; 3 to 3 and 5 to 0 stay silent.
                if (m_openSteps > 0 && m_openSteps != before)
                    Notifier::shared().postOrganizeNotice(noticeTitle(m_openSteps), noticeBody(sources));
            });
        });
}

/// One record asked for: the survey and what it is judged by, read when the
/// record was asked for.
struct OrganizeWatcher::Recording {
    kelvast::OrganizeScanner::Survey survey;
    kelvast::OrganizeTemplate::ID templateId = kelvast::OrganizeTemplate::ID::ssd;
    bool automatic = false;
    QStringList guarded;
    std::optional<QString> library;
    std::function<void(int)> applied;
    /// The history store the record was worked out for; set on the GUI
    /// thread before each start.
    QPointer<OrganizeHistoryStore> store;
};

/// What the pool worked out for a record.
struct OrganizeWatcher::Recorded {
    int openSteps = 0;
    /// The history it was worked out over; none without a store.
    std::optional<kelvast::OrganizeHistory> basis;
    /// That history with the check's entry; none when the same survey was
    /// recorded already.
    std::optional<kelvast::OrganizeHistory> history;
    QList<kelvast::OrganizeHistory::News> news;
};

// The basis comes by value, so the pool works on its own history. Without one the steps are still
// counted, and history and news stay empty.
OrganizeWatcher::Recorded OrganizeWatcher::workOut(const Recording& recording,
                                                   std::optional<kelvast::OrganizeHistory> basis)
{
    const kelvast::OrganizeScanner::Survey& survey = recording.survey;
    const kelvast::OrganizeStrategy strategy =
        kelvast::OrganizeStrategy::make(survey.places, survey.duplicates, recording.templateId, recording.guarded,
                                        recording.library, survey.strays, survey.library, survey.catalogs);
    const kelvast::OrganizeCleanup::Plan plan =
        kelvast::OrganizeCleanup::plan(survey, recording.templateId, recording.guarded, recording.library, {});
    Recorded recorded;
    // Steps of the kind habit are left out: a strategy of four steps with one habit counts as 3
    // open steps.
    recorded.openSteps = int(std::count_if(strategy.steps.cbegin(), strategy.steps.cend(), [](const auto& step) {
        return step.kind != kelvast::OrganizeStrategy::Step::Kind::habit;
    }));
    if (basis) {
        const std::optional<kelvast::OrganizeHistory::Entry> last = basis->lastCheck();
        // The finish time identifies a survey: recording the same one again right after adds no
        // entry, yet its step count is still returned and applied.
        if (!last || last->date != survey.finished) {
            // The copy takes the new entry, because applyRecord compares the untouched basis with
            // the store's current history.
            kelvast::OrganizeHistory changed = *basis;
            recorded.news = changed.record(strategy, plan, survey.library, survey.finished, recording.automatic);
            recorded.history = std::move(changed);
        }
    }
    recorded.basis = std::move(basis);
    return recorded;
}

void OrganizeWatcher::record(const kelvast::OrganizeScanner::Survey& survey, kelvast::OrganizeTemplate::ID templateId,
                             bool automatic)
{
    enqueue(survey, templateId, automatic, {});
}

void OrganizeWatcher::enqueue(const kelvast::OrganizeScanner::Survey& survey, kelvast::OrganizeTemplate::ID templateId,
                              bool automatic, std::function<void(int before)> applied)
{
    auto recording = std::make_shared<Recording>();
    recording->survey = survey;
    recording->templateId = templateId;
    recording->automatic = automatic;
    recording->guarded = protectedPaths ? protectedPaths() : QStringList();
    recording->library = libraryPath ? libraryPath() : std::nullopt;
    recording->applied = std::move(applied);
    m_records.append(std::move(recording));
    // A size of 1 means the queue was idle. Otherwise the record ahead starts the next one when it
    // has been applied.
    if (m_records.size() == 1)
        recordNext();
}

void OrganizeWatcher::recordNext()
{
    if (m_records.isEmpty())
        return;
    const std::shared_ptr<Recording> recording = m_records.first();
    // The store and its history are read at the start rather than in enqueue, because the record
    // before may just have written a new entry.
    recording->store = history;
    std::optional<kelvast::OrganizeHistory> basis;
    if (history)
        basis = history->history();
    const kelvast::TaskPriority priority =
        recording->automatic ? kelvast::TaskPriority::background : kelvast::TaskPriority::userInitiated;
    // A watcher that is gone hears nothing of its records (the result goes
    // to a receiver it owns).
    kelvast::runDetachedThen(
        this, priority,
        [recording, basis = std::move(basis)]() mutable { return workOut(*recording, std::move(basis)); },
        [this, recording](const Recorded& recorded) { applyRecord(recording, recorded); });
}

// Writes the history, updates the count, runs the callback and starts the next record, in that
// order. A result over an outdated history leaves its record at the head, so recordNext picks the
// same one again.
void OrganizeWatcher::applyRecord(const std::shared_ptr<Recording>& recording, const Recorded& recorded)
{
    // Drops a result whose record is no longer the head, for example a second run of one that was
    // already applied.
    if (m_records.isEmpty() || m_records.first() != recording)
        return;
    // Null when there was no store or it was destroyed meanwhile; the open steps and the time are
    // then still kept.
    OrganizeHistoryStore* store = recording->store;
    if (store && recorded.basis && store->history() != *recorded.basis) {
        // Something else was recorded meanwhile (a cleanup run): work the
        // check out again over the history as it is now, so neither is lost.
        recordNext();
        return;
    }
    m_records.removeFirst();
    if (store && recorded.history) {
        store->setHistory(*recorded.history);
        store->setNews(recorded.news);
        store->save();
    }
    const int before = m_openSteps;
    const QDateTime& finished = recording->survey.finished;
    // An invalid finish time clears the last check, so the next tick finds no week to wait for.
    update(recorded.openSteps, finished.isValid() ? std::optional<QDateTime>(finished) : std::nullopt);
    if (recording->applied)
        recording->applied(before);
    recordNext();
}

// The signals go out before the defaults are written, and a slot of openStepsChanged still sees
// the old last check. Both values are stored even when neither changed.
void OrganizeWatcher::update(int openSteps, const std::optional<QDateTime>& lastCheck)
{
    if (openSteps != m_openSteps) {
        m_openSteps = openSteps;
        emit openStepsChanged();
    }
    if (lastCheck != m_lastCheck) {
        m_lastCheck = lastCheck;
        emit lastCheckChanged();
    }
    auto& defaults = kelvast::platform::Defaults::standard();
    defaults.setInteger(detail_organizewatcher::openStepsKey, openSteps);
    if (lastCheck)
        defaults.setDate(detail_organizewatcher::lastCheckKey, *lastCheck);
    else
        defaults.remove(detail_organizewatcher::lastCheckKey);
}

void OrganizeWatcher::setChecking(bool checking)
{
    if (checking == m_isChecking)
        return;
    m_isChecking = checking;
    emit isCheckingChanged();
}

QString OrganizeWatcher::noticeTitle(int openSteps)
{
    const QString count =
        openSteps == 1 ? QStringLiteral("1 Schritt") : QString::number(openSteps) + QStringLiteral(" Schritte");
    return QStringLiteral("Ordnen: ") + count + QStringLiteral(" offen");
}

// Names the first drive in the list and leaves further ones unmentioned. Without a drive the
// general wording stays.
QString OrganizeWatcher::noticeBody(const QList<kelvast::OrganizeScanner::Source>& sources)
{
    QString name = QStringLiteral("deiner SSD");
    for (const auto& source : sources) {
        if (source.kind == kelvast::OrganizePlace::Kind::drive) {
            name = source.name;
            break;
        }
    }
    return QStringLiteral("Auf „") + name
        + QStringLiteral("“ liegt wieder etwas nicht an seinem Platz. Ein Klick zeigt den Weg.");
}

} // namespace quorvel
