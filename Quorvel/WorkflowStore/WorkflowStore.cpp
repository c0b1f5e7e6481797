/*
 * Holds the page state in memory and offers the zone, hour, listing and copy operations as static
 * functions. The whole-value setters go through assign(), which signals only a real difference;
 * the per-adventure setters build a changed hash and hand it to them. The home zone is read from
 * the defaults on the GUI thread and from a locked mirror elsewhere, which the constructor first
 * fills. A copy starts in copyEditedExports(), which settles the library's volume on the GUI
 * thread, and goes on in copyEditedExportsNow() on the pool, which checks, fingerprints, picks
 * destinations and runs one batch.
 */
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/Calendar.h"
#include "core/MediaKind.h"
#include "core/RelativePath.h"
#include "files/BatchCopier.h"
#include "files/ExistingVersion.h"
#include "files/FileFingerprinter.h"
#include "platform/Defaults.h"
#include "platform/DefaultsChanges.h"
#include "platform/DefaultsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <functional>
#include <system_error>

namespace quorvel {

namespace detail_workflowstore {

// Repeats the texts of exportFolderKey(), homeTimeZoneKey() and homeHourKey(). A key renamed there
// has to be renamed here as well.
const kelvast::platform::DefaultsKeys::Registration registration({
    QStringLiteral("exportFolder"),
    QStringLiteral("homeTimeZone"),
    QStringLiteral("homeHour"),
});

/// The home zone text as the GUI thread last read it, for other threads
/// (the defaults store belongs to the GUI thread).
struct ZoneMirror {
    QMutex mutex;
    std::optional<QString> text;
};

ZoneMirror& zoneMirror()
{
    // A local static is built on first use, and the language makes that first use safe to race, so
    // whichever thread asks first finds a finished mutex.
    static ZoneMirror mirror;
    return mirror;
}

void mirrorZone(const std::optional<QString>& text)
{
    ZoneMirror& mirror = zoneMirror();
    const QMutexLocker lock(&mirror.mutex);
    mirror.text = text;
}

bool isGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to compare with, so the caller counts
    // as being on it and homeTimeZone() reads the defaults directly.
    return app == nullptr || QThread::currentThread() == app->thread();
}

kelvast::WorkflowState decodeWorkflow(const QByteArray& bytes)
{
    // Has no fallback of its own: load() hands it to the support-file reader and puts an empty
    // state in place of an absent result.
    return kelvast::json::parse(bytes).get<kelvast::WorkflowState>();
}

QString decodedName(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

/// The direct entries of a folder in listing order; nothing when it cannot be listed.
QList<std::filesystem::directory_entry> entriesOf(const std::filesystem::path& folder)
{
    QList<std::filesystem::directory_entry> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return {};
    // The error_code form of increment() reports a failure instead of throwing. A listing that
    // breaks off midway therefore gives the entries gathered up to then, not an empty list.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return entries;
        entries.append(*it);
    }
    return entries;
}

bool isMediaName(const QString& path)
{
    // Judges the last path element alone, so dots in folder names do not count:
    // "/x/clip.mov/notes.txt" is judged as "notes.txt". A name that makes no relative path, or has
    // no extension, is no media.
    const std::optional<kelvast::RelativePath> name = kelvast::RelativePath::make(QFileInfo(path).fileName());
    const std::optional<QString> extension = name ? name->fileExtension() : std::nullopt;
    if (!extension)
        return false;
    const std::optional<kelvast::MediaKind> kind = kelvast::mediakind::fromFileExtension(*extension);
    return kind == kelvast::MediaKind::photo || kind == kelvast::MediaKind::video;
}

} // namespace detail_workflowstore

using namespace detail_workflowstore;

WorkflowStore::WorkflowStore(QObject* parent) : QObject(parent)
{
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    if (const std::optional<QString> folder = defaults.string(exportFolderKey()))
        m_exportFolder = *folder;
    // Fills the mirror before another thread can need it; until then such a thread would find no
    // text and fall back to Berlin.
    mirrorZone(defaults.string(homeTimeZoneKey()));
    // The mirror is renewed before homeChanged() goes out, so work that a listener starts on
    // another thread already finds the new zone. The hour has no mirror and only causes the
    // signal.
    connect(&defaults, &kelvast::platform::Defaults::changed, this, [this, &defaults](const QString& key) {
        if (key == homeTimeZoneKey())
            mirrorZone(defaults.string(key));
        if (key == homeTimeZoneKey() || key == homeHourKey())
            emit homeChanged();
    });
}

WorkflowStore::~WorkflowStore() = default;

QString WorkflowStore::exportFolderKey()
{
    return QStringLiteral("exportFolder");
}

QString WorkflowStore::homeTimeZoneKey()
{
    return QStringLiteral("homeTimeZone");
}

// ---- the workflow file ------------------------------------------------------

void WorkflowStore::load(const QString& library)
{
    const QString url = SupportFile::url(QStringLiteral("workflow"), library);
    // Loading the same library again keeps the post plans in memory, including any set through
    // setLegacy(), and does not look at the disk. This also holds after a read that gave nothing,
    // because m_file is set before the reading.
    if (m_file == url)
        return;
    m_file = url;
    setLegacy(SupportFile::load<kelvast::WorkflowState>(
                  url, std::function<kelvast::WorkflowState(const QByteArray&)>(decodeWorkflow))
                  .value_or(kelvast::WorkflowState{}));
}

// ---- fields -------------------------------------------------------------------

void WorkflowStore::setLegacy(const kelvast::WorkflowState& legacy)
{
    assign(m_legacy, legacy, &WorkflowStore::legacyChanged);
}

void WorkflowStore::setShownStage(const ShownStages& shown)
{
    assign(m_shownStage, shown, &WorkflowStore::shownStageChanged);
}

void WorkflowStore::setShownStage(const QString& adventure, kelvast::WorkflowStage stage)
{
    // Works on a copy, since assign() compares the new hash with the member. Changed in place, the
    // two would be equal and no signal would go out.
    ShownStages shown = m_shownStage;
    shown.insert(adventure, stage);
    setShownStage(shown);
}

namespace detail_workflowstore {

/// One adventure's entry of a per-adventure hash; none when it has none.
template <typename Value> std::optional<Value> entryOf(const QHash<QString, Value>& entries, const QString& adventure)
{
    const auto found = entries.constFind(adventure);
    // Gives a copy of the value, so the result stays valid when the hash changes later.
    return found == entries.constEnd() ? std::nullopt : std::optional<Value>(*found);
}

/// The hash with the adventure's entry set, or removed for none.
template <typename Value>
QHash<QString, Value> withEntry(QHash<QString, Value> entries, const QString& adventure,
                                const std::optional<Value>& value)
{
    // The hash comes in by value, which leaves the caller's member untouched for the comparison in
    // assign(). Removing an entry that does not exist changes nothing, so clearing an adventure
    // that was never narrowed stays silent.
    if (value)
        entries.insert(adventure, *value);
    else
        entries.remove(adventure);
    return entries;
}

} // namespace detail_workflowstore

std::optional<kelvast::WorkflowStage> WorkflowStore::shownStageOf(const QString& adventure) const
{
    return entryOf(m_shownStage, adventure);
}

void WorkflowStore::connectShownStageChanges(QObject* context, std::function<void()> changed)
{
    // The first connection copies the callback and the last one may move it; the other way round,
    // the second would receive an emptied function.
    connect(this, &WorkflowStore::shownStageChanged, context, changed);
    connect(this, &WorkflowStore::summitShownChanged, context, std::move(changed));
}

std::optional<QDateTime> WorkflowStore::shownDayOf(const QString& adventure) const
{
    return entryOf(m_shownDay, adventure);
}

void WorkflowStore::setShownDayOf(const QString& adventure, const std::optional<QDateTime>& day)
{
    setShownDay(withEntry(m_shownDay, adventure, day));
}

std::optional<kelvast::TripDevices::Pick> WorkflowStore::shownDeviceOf(const QString& adventure) const
{
    return entryOf(m_shownDevice, adventure);
}

void WorkflowStore::setShownDeviceOf(const QString& adventure, const std::optional<kelvast::TripDevices::Pick>& device)
{
    setShownDevice(withEntry(m_shownDevice, adventure, device));
}

void WorkflowStore::connectNarrowingChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &WorkflowStore::shownDayChanged, context, changed);
    connect(this, &WorkflowStore::shownDeviceChanged, context, std::move(changed));
}

void WorkflowStore::connectAestheticsChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &WorkflowStore::aestheticsChanged, context, std::move(changed));
}

void WorkflowStore::connectExportFolderChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &WorkflowStore::exportFolderChanged, context, std::move(changed));
}

void WorkflowStore::setSummitShown(const QSet<QString>& shown)
{
    assign(m_summitShown, shown, &WorkflowStore::summitShownChanged);
}

void WorkflowStore::setShownDay(const ShownDays& shown)
{
    assign(m_shownDay, shown, &WorkflowStore::shownDayChanged);
}

void WorkflowStore::setShownDevice(const ShownDevices& shown)
{
    assign(m_shownDevice, shown, &WorkflowStore::shownDeviceChanged);
}

void WorkflowStore::setAesthetics(const Aesthetics& aesthetics)
{
    assign(m_aesthetics, aesthetics, &WorkflowStore::aestheticsChanged);
}

void WorkflowStore::mergeAesthetics(const Aesthetics& scores)
{
    // Inserts straight into the member without assign(). With a = 1 held, merging a = 2 and b = 3
    // leaves a = 2 and b = 3, and an empty merge still signals.
    for (auto it = scores.cbegin(); it != scores.cend(); ++it)
        m_aesthetics.insert(it.key(), it.value());
    emit aestheticsChanged();
}

void WorkflowStore::setExportFolder(const std::optional<QString>& folder)
{
    // The field and its signal come before the write to the defaults, so a directly connected
    // listener should take the folder from exportFolder(), not from the stored key.
    assign(m_exportFolder, folder, &WorkflowStore::exportFolderChanged);
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    if (folder)
        defaults.setString(exportFolderKey(), *folder);
    else
        defaults.remove(exportFolderKey());
}

// ---- home time zone -------------------------------------------------------------

std::optional<QString> WorkflowStore::storedHomeTimeZone()
{
    return kelvast::platform::Defaults::standard().string(homeTimeZoneKey());
}

void WorkflowStore::setHomeTimeZone(const QString& identifier)
{
    kelvast::platform::Defaults::standard().setString(homeTimeZoneKey(), identifier);
}

QMetaObject::Connection WorkflowStore::connectHomeTimeZoneChanges(QObject* context, std::function<void()> changed)
{
    // Listens to the defaults and not to homeChanged(), so it needs no store object and stays
    // quiet when only the hour changes. The returned connection lets the caller end it before the
    // context goes.
    return kelvast::platform::connectKeyChanges(context, {homeTimeZoneKey()}, std::move(changed));
}

QTimeZone WorkflowStore::homeTimeZone()
{
    // Each call on the GUI thread also refreshes the mirror, so other threads get the latest text
    // read here even if no store exists.
    if (isGuiThread()) {
        const std::optional<QString> stored = kelvast::platform::Defaults::standard().string(homeTimeZoneKey());
        mirrorZone(stored);
        return homeTimeZone(stored);
    }
    std::optional<QString> stored;
    {
        // The block ends the lock once the text is copied out; looking up the zone then happens
        // without holding up other threads.
        ZoneMirror& mirror = zoneMirror();
        const QMutexLocker lock(&mirror.mutex);
        stored = mirror.text;
    }
    return homeTimeZone(stored);
}

QTimeZone WorkflowStore::homeTimeZone(const std::optional<QString>& stored)
{
    // A zone has to pass both Calendar and QTimeZone, since an identifier accepted by one could
    // still be unusable in the other. A rejected text moves on to the next choice instead of
    // giving an invalid zone.
    const auto known = [](const QString& id) -> std::optional<QTimeZone> {
        if (id.isEmpty() || !kelvast::Calendar::create(id))
            return std::nullopt;
        QTimeZone zone(id.toUtf8());
        if (!zone.isValid())
            return std::nullopt;
        return zone;
    };
    if (stored)
        if (const std::optional<QTimeZone> zone = known(*stored))
            return *zone;
    if (const std::optional<QTimeZone> berlin = known(QStringLiteral("Europe/Berlin")))
        return *berlin;
    return QTimeZone::systemTimeZone();
}

int WorkflowStore::homeHour()
{
    return homeHour(kelvast::platform::Defaults::standard().integer(homeHourKey()));
}

int WorkflowStore::homeHour(const std::optional<qint64>& stored)
{
    constexpr int fallback = 19;
    // Both ends are included: 6 and 23 are kept, while 5 and 24 give 19. The check comes before
    // the narrowing to int, so a huge stored number cannot wrap into the range.
    if (!stored || *stored < 6 || *stored > 23)
        return fallback;
    return int(*stored);
}

QString WorkflowStore::homeHourKey()
{
    return QStringLiteral("homeHour");
}

// ---- export folders ---------------------------------------------------------------

QStringList WorkflowStore::mediaFiles(const std::optional<QString>& folder)
{
    if (!folder)
        return {};
    QStringList listed;
    for (const std::filesystem::directory_entry& entry : entriesOf(QFile::encodeName(*folder).toStdString())) {
        std::error_code error;
        // A link is taken as the entry it is, never followed into a folder.
        const bool isFolder = std::filesystem::is_directory(entry.symlink_status(error));
        // Goes down one level only: "trip/a.jpg" is listed, "trip/day/b.jpg" is not. An entry
        // whose status cannot be read is taken as a file and left to the name check below.
        if (!error && isFolder) {
            for (const std::filesystem::directory_entry& inner : entriesOf(entry.path()))
                listed.append(decodedName(inner.path()));
        } else {
            listed.append(decodedName(entry.path()));
        }
    }
    QStringList media;
    for (const QString& path : listed)
        if (isMediaName(path))
            media.append(path);
    return media;
}

// ---- copying edited exports ---------------------------------------------------------

QFuture<EditedCopyCounts> WorkflowStore::copyEditedExports(const QStringList& files, const QString& adventure,
                                                           const QString& library)
{
    // The volume the library store recorded for the library it keeps; the
    // defaults are read here, on the GUI thread.
    const std::optional<QString> kept = kelvast::platform::Defaults::standard().string(LibraryStore::folderKey());
    std::optional<QString> volume;
    // Both paths are standardized first, so two spellings of one folder still match. For any other
    // library the recorded volume says nothing, and the identity is looked up in the task instead.
    if (kept && SupportFile::standardizedPath(*kept) == SupportFile::standardizedPath(library))
        volume = LibraryStore::recordedVolume();
    // Everything is captured by value, because the caller's references may be gone by the time the
    // pool runs the task.
    return QtConcurrent::run([files, adventure, library, volume] {
        const kelvast::ChosenFolder chosen{
            library,
            volume ? *volume
                   : kelvast::VolumeCheck::identityToRecord(library, kelvast::VolumeCheck::Choice::found)
                         .value_or(QString())};
        return copyEditedExportsNow(files, adventure, chosen);
    });
}

EditedCopyCounts WorkflowStore::copyEditedExportsNow(const QStringList& files, const QString& adventure,
                                                     const kelvast::ChosenFolder& library)
{
    EditedCopyCounts counts;
    // The adventure id may come from a file others write (a team project's
    // assignment): only a plain path below the library is taken, and only
    // while the library's disk is the one it was chosen on.
    const std::optional<kelvast::RelativePath> folder = kelvast::RelativePath::strict(adventure);
    // Stands before any disk work, so a refusal leaves no folder behind. Three files then give
    // failed = 3 and zero in the other counts.
    if (!folder || !kelvast::VolumeCheck::liesOnVolume(library.path, library.volume)) {
        counts.failed = files.size();
        return counts;
    }
    const QString target = library.path + QLatin1Char('/') + folder->string() + QStringLiteral("/bearbeitet");
    const kelvast::ExistingVersion::FingerprintOf fingerprintOf = [](const QString& path) {
        return kelvast::FileFingerprinter::fingerprint(path);
    };
    QList<kelvast::CopyJob> jobs;
    for (const QString& file : files) {
        kelvast::Fingerprint fingerprint;
        // One unreadable file is counted and passed over; the rest still get their turn.
        try {
            fingerprint = kelvast::FileFingerprinter::fingerprint(file);
        } catch (...) {
            ++counts.failed;
            continue;
        }
        const QString preferred = target + QLatin1Char('/') + QFileInfo(file).fileName();
        const kelvast::ExistingVersion::Decision decision =
            kelvast::ExistingVersion::destination(fingerprint, preferred, fingerprintOf);
        if (decision.kind == kelvast::ExistingVersion::Decision::Kind::useExisting) {
            ++counts.alreadyThere;
            continue;
        }
        // An overlay on the other counts, not a separate outcome: the same file is counted again
        // as copied or failed once the batch has run.
        if (decision.url != preferred)
            ++counts.underOtherName;
        jobs.append(kelvast::CopyJob{file, decision.url, fingerprint.size, fingerprint, library});
    }
    // When all files failed or were already there, the target folder is not even created.
    if (jobs.isEmpty())
        return counts;
    // A folder that cannot be made fails the copies one by one.
    QDir().mkpath(target);
    const kelvast::BatchCopyReport report = kelvast::BatchCopier::run(
        jobs, kelvast::BatchCopier::copiesAtOnce, [](const kelvast::BatchProgress&) {}, [] { return false; });
    // Example: of five files one is unreadable, one is already there and three become jobs. If two
    // of those arrive and one fails, the result is copied 2, alreadyThere 1 and failed 2, the
    // earlier failure included.
    counts.copied = report.copied.size();
    // Copies that never started (the disk went away meanwhile) did not arrive either.
    counts.failed += report.failed.size() + report.notStarted.size();
    return counts;
}

} // namespace quorvel
