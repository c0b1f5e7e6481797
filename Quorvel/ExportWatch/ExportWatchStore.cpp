/*
 * Finds new or changed media files in the watched folders, matches them to library originals and
 * files the result. check() drives a pass: newFiles lists, readFacts reads in the background,
 * recognise matches and writes the ledger, file copies and links, report announces, finish ends
 * it. A shared Running carries the pass's data and promise from step to step, and m_isChecking
 * keeps passes from overlapping. The seen book, keyed by path and stamp, decides what is read
 * again; the ledger remembers contents by digest. Steps that resume after a wait ask for the model
 * anew, because it may be gone.
 */
#include "Quorvel/ExportWatch/ExportWatchStore.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Assignments/AssignmentWaits.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "core/GermanFormat.h"
#include "core/Json.h"
#include "core/MediaKind.h"
#include "core/RunDetached.h"
#include "files/EditSignalReader.h"
#include "files/FileFingerprinter.h"
#include "files/FolderOverlap.h"
#include "files/MediaMetadataReader.h"
#include "files/PerceptualHasher.h"
#include "files/PixelSizeReader.h"
#include "files/StatStamp.h"
#include "files/VideoFrameSampler.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QPromise>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace quorvel {

namespace detail_exportwatchstore {

using kelvast::Json;
using kelvast::RelativePath;
using kelvast::tasks::ExportLedger;

// The same two names that foldersKey() and copyKey() return; a key renamed there has to be renamed
// here as well.
const kelvast::platform::DefaultsKeys::Registration registration({
    QStringLiteral("watchedExportFolders"),
    QStringLiteral("exportCopyIntoLibrary"),
});

// The picker for stores that have none of their own. It is handed out by reference so that
// setStandardPicker() can replace it, and is empty until then, in which case chooseFolders() does
// nothing.
ExportWatchStore::FolderPicker& standardPicker()
{
    static ExportWatchStore::FolderPicker picker;
    return picker;
}

/// The stamp as the seen book keeps it.
ExportWatchStore::Seen::Entry seenEntryOf(const kelvast::StatStamp::Stamp& stamp)
{
    return ExportWatchStore::Seen::Entry{stamp.size, stamp.modified};
}

// Dividing as a double keeps the milliseconds: 1500 ms become 1.5 s. The result is compared with a
// stamp's `modified` in readFacts().
double secondsOf(const QDateTime& moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

Json seenToJson(const ExportWatchStore::Seen& seen)
{
    Json files = Json::object();
    for (auto it = seen.files.cbegin(); it != seen.files.cend(); ++it) {
        Json entry = Json::object();
        entry["size"] = it->size;
        // A missing time is left out rather than written as null, because seenFromJson() rejects a
        // "modified" that is present but no number.
        if (it->modified)
            entry["modified"] = *it->modified;
        files[it.key().toStdString()] = std::move(entry);
    }
    Json root = Json::object();
    root["files"] = std::move(files);
    return root;
}

/// Strict: a missing "files", a file without an integer "size" or with a
/// "modified" that is no number fails the whole book.
ExportWatchStore::Seen seenFromJson(const Json& root)
{
    ExportWatchStore::Seen seen;
    const Json& files = root.at("files");
    if (!files.is_object())
        throw kelvast::DecodingError(QStringLiteral("files"));
    for (auto it = files.begin(); it != files.end(); ++it) {
        const Json& value = it.value();
        ExportWatchStore::Seen::Entry entry;
        if (!value.is_object() || !value.contains("size") || !value.at("size").is_number_integer())
            throw kelvast::DecodingError(QStringLiteral("size"));
        entry.size = value.at("size").get<qint64>();
        if (value.contains("modified")) {
            // Whole numbers pass as well as fractions: both 1700 and 1700.5 load as a time.
            if (!value.at("modified").is_number())
                throw kelvast::DecodingError(QStringLiteral("modified"));
            entry.modified = value.at("modified").get<double>();
        }
        seen.files.insert(QString::fromStdString(it.key()), entry);
    }
    return seen;
}

/// The watched folder a ledger entry or a reference is placed under: its
/// standardised path, and that path with the separator that must follow it.
QString prefixOf(const QString& standardized)
{
    // The separator keeps a folder from claiming its neighbour's files: "/a/Export" becomes
    // "/a/Export/", which "/a/Export2/x.jpg" does not start with. The file system root "/" already
    // ends in one and gets no second.
    return standardized.endsWith(QLatin1Char('/')) ? standardized : standardized + QLatin1Char('/');
}

} // namespace detail_exportwatchstore

// ---- the running pieces of one check ------------------------------------------

struct ExportWatchStore::Running {
    // Behind the future that check() returned; finish() completes it.
    QPromise<void> promise;
    QList<NewFile> fresh;
    /// Every adventure's original candidates, adventures in library order.
    QList<kelvast::OriginalCandidate> originals;
    /// Original → the first adventure that holds it.
    QHash<kelvast::RelativePath, kelvast::Trip> tripOf;
    // The library folder as it was when the pass began. Copies go there even if the setting
    // changes while files are being read.
    QString library;
    // The files with both an original and an adventure; copying, linking and the report work from
    // this list.
    QList<Found> found;
};

// The state of one copy run, handed from one copyNext() call to the next.
struct ExportWatchStore::Copying {
    QPromise<qint64> promise;
    // Each adventure once, in the order of its first file. The hash below has no order, so the
    // sequence is kept separately.
    QStringList adventures;
    QHash<QString, QStringList> files;
    QString library;
    qsizetype next = 0;
    qint64 copied = 0;
};

struct ExportWatchStore::Linking {
    // One note for one assignment. An original used by two of the user's assignments gives two
    // jobs with the same line.
    struct Job {
        QUuid id;
        // Empty when the file lies outside the workflow's export folder; the line is then logged
        // without adding an export.
        std::optional<kelvast::RelativePath> exportPath;
        QString line;
    };
    QPromise<void> promise;
    QList<Job> jobs;
    qsizetype next = 0;
};

// ---- construction -------------------------------------------------------------------

ExportWatchStore::Readers ExportWatchStore::Readers::standard()
{
    // The file readers are plain functions so that the second constructor can be given others in
    // their place.
    Readers readers;
    readers.signals_ = [](const QString& file) { return kelvast::EditSignalReader::read(file); };
    readers.hash = [](const QString& file) { return kelvast::PerceptualHasher::hash(file); };
    // A fingerprint that throws becomes an empty digest, since this runs inside the background
    // step. record() then leaves the file out of the ledger.
    readers.digest = [](const QString& file) -> std::optional<QString> {
        try {
            return kelvast::FileFingerprinter::fingerprint(file).digest;
        } catch (...) {
            return std::nullopt;
        }
    };
    readers.pixels = [](const QString& file) { return kelvast::PixelSizeReader::read(file); };
    // Empty both for a file without readable metadata and for metadata without a capture time.
    readers.captured = [](const QString& file) -> std::optional<QDateTime> {
        const std::optional<kelvast::MediaMetadata> metadata = kelvast::MediaMetadataReader::read(file);
        return metadata ? metadata->captured : std::nullopt;
    };
    readers.duration = [](const QString& file) { return kelvast::VideoFrameSampler::duration(file); };
    return readers;
}

ExportWatchStore::ExportWatchStore(QObject* parent)
    : ExportWatchStore(
        Readers::standard(), [] { return QDateTime::currentDateTimeUtc(); }, parent)
{}

// Restores the stored folders, copy switch, seen book and ledger, but starts nothing. Until
// start() supplies a model, check() returns at once and the loop stays idle.
ExportWatchStore::ExportWatchStore(Readers readers, Clock clock, QObject* parent)
    : QObject(parent), m_readers(std::move(readers)), m_clock(std::move(clock))
{
    using namespace detail_exportwatchstore;
    const kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    // Stored values that are not text, or are empty text, are skipped, so one bad element does not
    // cost the rest of the list.
    for (const QVariant& folder : defaults.array(foldersKey()).value_or(QVariantList{}))
        if (folder.typeId() == QMetaType::QString && !folder.toString().isEmpty())
            m_folders.append(folder.toString());
    m_copiesIntoLibrary = defaults.boolean(copyKey()).value_or(false);
    // When nothing can be loaded the seen book stays empty, and every file in the folders counts
    // as new in the next pass. The ledger still holds back contents it already knows.
    if (const std::optional<Seen> seen = SupportFile::load<Seen>(
            seenFile(), [](const QByteArray& bytes) { return seenFromJson(kelvast::json::parse(bytes)); }))
        m_seen = *seen;
    if (const std::optional<ExportLedger> ledger = SupportFile::load<ExportLedger>(
            ledgerFile(), [](const QByteArray& bytes) { return kelvast::json::parse(bytes).get<ExportLedger>(); }))
        m_ledger = *ledger;
    // Single shot, because finish() starts it again: the interval counts from the end of a pass,
    // and a long pass cannot pile up further ones.
    m_loop.setSingleShot(true);
    m_loop.setInterval(loopMilliseconds);
    connect(&m_loop, &QTimer::timeout, this, [this] { check(); });
}

ExportWatchStore::~ExportWatchStore() = default;

// What has been looked at, by path and stamp. The ledger file below holds what was found, by
// content.
QString ExportWatchStore::seenFile()
{
    return SupportFile::supportFolder() + QStringLiteral("/exporte-gesehen.json");
}

QString ExportWatchStore::ledgerFile()
{
    return SupportFile::supportFolder() + QStringLiteral("/exporte.json");
}

QString ExportWatchStore::foldersKey()
{
    return QStringLiteral("watchedExportFolders");
}

QString ExportWatchStore::copyKey()
{
    return QStringLiteral("exportCopyIntoLibrary");
}

QString ExportWatchStore::overlapMessage()
{
    return QStringLiteral(
        "Der Export-Ordner darf nicht in der Bibliothek oder im Backup liegen und sie nicht enthalten.");
}

// ---- state ----------------------------------------------------------------------------

void ExportWatchStore::setCopiesIntoLibrary(bool copies)
{
    // Written before the member changes, so that a receiver of the signal already finds the new
    // value in the defaults.
    kelvast::platform::Defaults::standard().setBool(copyKey(), copies);
    assign(m_copiesIntoLibrary, copies, &ExportWatchStore::copiesIntoLibraryChanged);
}

// Changes the list in memory only; add() and remove() follow it with saveFolders().
void ExportWatchStore::setFolders(const QStringList& folders)
{
    assign(m_folders, folders, &ExportWatchStore::foldersChanged);
}

void ExportWatchStore::setChecking(bool checking)
{
    assign(m_isChecking, checking, &ExportWatchStore::isCheckingChanged);
}

void ExportWatchStore::saveFolders() const
{
    QVariantList paths;
    for (const QString& folder : m_folders)
        paths.append(folder);
    kelvast::platform::Defaults::standard().setArray(foldersKey(), paths);
}

void ExportWatchStore::saveLedger() const
{
    // The ledger is converted to JSON here and now, so a change made after this call needs another
    // save.
    SupportFile::saveSoon(kelvast::Json(m_ledger), ledgerFile());
}

void ExportWatchStore::saveSeen() const
{
    SupportFile::saveSoon(detail_exportwatchstore::seenToJson(m_seen), seenFile());
}

ExportWatchModel* ExportWatchStore::liveModel() const
{
    // The plain pointer cannot tell that its object is gone, so m_modelObject is asked instead.
    // Callers fetch the model anew after each wait and treat null as the end of their work.
    return m_modelObject ? m_model : nullptr;
}

qint64 ExportWatchStore::unplannedExports() const
{
    // Read in place: the count is asked for on every status refresh.
    if (!m_ledger.postingSince)
        return 0;
    // Collects the contents used by all assignments, the team's as well as the user's own. Without
    // a live model the set stays empty and no export is taken off the count.
    QSet<QString> used;
    if (ExportWatchModel* model = liveModel())
        for (const AssignmentEntry& entry : model->assignments().entries())
            kelvast::tasks::ExportLedger::addUsedContent(entry.assignment, used);
    return m_ledger.unplannedExcept(used).size();
}

// ---- running ----------------------------------------------------------------------------

void ExportWatchStore::start(ExportWatchModel* model)
{
    // Connects the store to its model, adds the application's activation as a trigger and asks for
    // the first pass. Call it once, as each call adds another connection to the application.
    m_model = model;
    m_modelObject = model ? model->exportWatchModelObject() : nullptr;
    m_started = true;
    // The cast gives null without a GUI application. The loop and explicit calls then remain as
    // triggers.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checkSoon();
        });
    checkSoon();
}

void ExportWatchStore::checkSoon()
{
    // Queued, so the pass begins from the event loop after the caller has returned; start() and
    // add() thus complete their own changes first. If the store is destroyed before that, Qt
    // discards the call.
    QMetaObject::invokeMethod(
        this, [this] { check(); }, Qt::QueuedConnection);
}

void ExportWatchStore::restartLoop()
{
    // Before start() the timer is left alone. On a running timer, start() begins the interval
    // anew, so a pass triggered by hand pushes the next automatic one back.
    if (m_started)
        m_loop.start();
}

// Runs one pass. The future finishes when copying, linking and the report are done, or at once
// when no pass can run. A caller who comes during a pass gets a finished future of its own, not
// that of the running pass.
QFuture<void> ExportWatchStore::check()
{
    auto running = std::make_shared<Running>();
    running->promise.start();
    const QFuture<void> future = running->promise.future();
    ExportWatchModel* model = liveModel();
    // A trigger during a check is dropped, not queued.
    if (!model || m_isChecking) {
        running->promise.finish();
        return future;
    }
    LibraryStore& library = model->library();
    // While the originals are not loaded, new files would match nothing and still be entered as
    // seen, and so would not be looked at again. The pass is put off to the next loop instead.
    if (m_folders.isEmpty() || library.state() != LibraryStore::State::ready || !model->edited().isReady()
        || !library.folder()) {
        running->promise.finish();
        restartLoop();
        return future;
    }
    // From here on every path has to end in finish(); otherwise the flag stays set and later
    // checks return without doing anything.
    setChecking(true);
    running->fresh = newFiles(usableFolders());
    if (running->fresh.isEmpty()) {
        finish(running);
        return future;
    }
    running->library = *library.folder();
    for (const kelvast::Trip& trip : library.trips()) {
        for (const kelvast::OriginalCandidate& candidate : model->edited().originals(trip)) {
            running->originals.append(candidate);
            // The first adventure wins: if A and then B list x.jpg, the candidate stands twice in
            // `originals`, but the file is placed under A.
            if (!running->tripOf.contains(candidate.path))
                running->tripOf.insert(candidate.path, trip);
        }
    }
    // The background step gets copies of the file list, the readers and the time and does not
    // touch the store. The second function works on the store's members again.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::utility,
        [files = running->fresh, readers = m_readers, now = m_clock()] { return readFacts(files, readers, now); },
        [this, running](const QList<Read>& read) { recognise(running, read); });
    return future;
}

void ExportWatchStore::finish(const std::shared_ptr<Running>& running)
{
    // The flag is cleared before the promise finishes, so code waiting on the future can ask for
    // another pass straight away.
    setChecking(false);
    restartLoop();
    running->promise.finish();
}

// Lists the files whose stamp differs from the seen book, without opening their contents. A file
// seen with size 100 and now at 120 is new, and so is one of equal size with another modification
// time.
QList<ExportWatchStore::NewFile> ExportWatchStore::newFiles(const QStringList& folders) const
{
    QList<NewFile> fresh;
    for (const QString& folder : folders) {
        // The seen entries of an unreadable folder are kept, so its unchanged files are not read
        // again once the folder, say on an external drive, is back.
        if (!FolderAccess::canRead(folder))
            continue;
        for (const QString& file : WorkflowStore::mediaFiles(folder)) {
            const Seen::Entry entry = detail_exportwatchstore::seenEntryOf(kelvast::StatStamp::read(file));
            const auto known = m_seen.files.constFind(file);
            if (known != m_seen.files.cend() && *known == entry)
                continue;
            fresh.append(NewFile{file, entry});
        }
    }
    return fresh;
}

// Gives one result per file, in the same order. Unsettled means the next pass tries again; settled
// without input means seen but not matched; settled with input goes on to matching. It works on
// its arguments alone, as it runs in the background.
QList<ExportWatchStore::Read> ExportWatchStore::readFacts(const QList<NewFile>& files, const Readers& readers,
                                                          const QDateTime& now)
{
    // The latest modification time that still counts as settled. If settleSeconds were 10 and now
    // were 1000, a file of 995 would wait and one of 990 would be read.
    const double youngest = detail_exportwatchstore::secondsOf(now) - settleSeconds;
    QList<Read> result;
    result.reserve(files.size());
    for (const NewFile& file : files) {
        Read read{file, true, std::nullopt, {}};
        // An editing program may still be writing it (a video render takes
        // minutes): a file modified just now is left for the next check.
        if (file.entry.modified && *file.entry.modified > youngest) {
            read.settled = false;
            result.append(read);
            continue;
        }
        const std::optional<kelvast::RelativePath> name = kelvast::RelativePath::make(QFileInfo(file.path).fileName());
        // Such a file stays settled without input: it is entered as seen and not tried again until
        // its stamp changes.
        if (!name) {
            result.append(read);
            continue;
        }
        kelvast::EditedVersionBuilder::Input input;
        input.path = *name;
        input.signals_ = readers.signals_(file.path);
        input.hash = readers.hash(file.path);
        read.facts.digest = readers.digest(file.path);
        read.facts.pixels = readers.pixels(file.path);
        read.facts.captured = readers.captured(file.path);
        const std::optional<QString> extension = name->fileExtension();
        const std::optional<kelvast::MediaKind> kind =
            extension ? kelvast::mediakind::fromFileExtension(*extension) : std::nullopt;
        // The duration stays empty for a still image and for an extension that gives no media
        // kind.
        if (kind == kelvast::MediaKind::video)
            read.facts.duration = readers.duration(file.path);
        read.input = std::move(input);
        // What was read belongs to the state the listing saw only when the
        // file still has it now.
        if (detail_exportwatchstore::seenEntryOf(kelvast::StatStamp::read(file.path)) != file.entry) {
            // Unsettled, the file gets neither a ledger entry nor a seen entry, so the next pass
            // reads it afresh. A render that grew from 10 MB to 12 MB during the reading ends up
            // here.
            read.settled = false;
            read.input.reset();
            read.facts = {};
        }
        result.append(read);
    }
    return result;
}

// Turns the readings into records, decides which ones count as recognised, and writes the ledger
// and the seen book before any copying or linking begins.
void ExportWatchStore::recognise(const std::shared_ptr<Running>& running, const QList<Read>& read)
{
    QList<kelvast::EditedVersionBuilder::Input> inputs;
    // Runs parallel to `inputs`: of A settled, B unsettled and C settled, both hold A and C. The
    // pointers refer into `read`, which stays unchanged for the whole call.
    QList<const Read*> readable;
    for (const Read& one : read) {
        if (one.settled && one.input) {
            inputs.append(*one.input);
            readable.append(&one);
        }
    }
    const QList<kelvast::EditedVersion> records = kelvast::EditedVersionBuilder::records(inputs, running->originals);
    // Records and files are paired by index, so the builder's results are taken to be in input
    // order. The smaller count keeps both accesses in range.
    const qsizetype pairs = std::min(records.size(), readable.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        kelvast::EditedVersion record = records[i];
        const Read& one = *readable[i];
        bool recognised = false;
        switch (record.verdict.kind) {
        case kelvast::EditVerdict::Kind::unclear: {
            // An unclear record gets a second try with the matcher. A hit makes it an edited
            // version with the match's original and confidence; without one it stays unrecognised.
            const kelvast::VersionCandidate candidate{one.input->path, one.input->signals_, one.input->hash};
            if (const std::optional<kelvast::VersionMatch> match =
                    kelvast::VersionMatcher::match(candidate, running->originals)) {
                record.verdict = kelvast::EditVerdict::edited();
                record.original = match->original;
                record.confidence = match->confidence;
                recognised = true;
            }
            break;
        }
        case kelvast::EditVerdict::Kind::edited:
            // An edited file whose original is unknown cannot be placed under an adventure and so
            // does not count as recognised.
            recognised = record.original.has_value();
            break;
        // Not reported as a version, yet still passed to the ledger below.
        case kelvast::EditVerdict::Kind::original:
            break;
        }
        std::optional<kelvast::Trip> trip;
        if (record.original) {
            const auto it = running->tripOf.constFind(*record.original);
            if (it != running->tripOf.cend())
                trip = *it;
        }
        // Filing needs both: the original for the assignments and the adventure for the copy and
        // the notice.
        if (recognised && trip)
            running->found.append(Found{one.file.path, record, *trip});
        // `this->` is needed because the local `record` hides the method. Unrecognised files are
        // passed too, with whatever original and adventure are known.
        this->record(one.file.path, one.facts, record.original, trip);
    }
    // Saved once after the loop; record() itself changes the ledger only in memory.
    saveLedger();
    // Every settled file is seen, also one that was not recognised or could
    // not be read: it is looked at again only once it changes.
    for (const Read& one : read)
        if (one.settled)
            m_seen.files.insert(one.file.path, one.file.entry);
    saveSeen();
    // With nothing recognised, or no model to file with, the pass ends here. Ledger and seen book
    // are already on their way to disk.
    if (running->found.isEmpty() || !liveModel()) {
        finish(running);
        return;
    }
    file(running);
}

// Enters one file in the ledger under its content digest, once per content: the same export under
// a second name adds nothing.
void ExportWatchStore::record(const QString& url, const ExportFacts& facts,
                              const std::optional<kelvast::RelativePath>& original,
                              const std::optional<kelvast::Trip>& trip)
{
    using namespace detail_exportwatchstore;
    // The digest is the entry's identity, so a file without one cannot be noted.
    if (!facts.digest)
        return;
    const QString path = SupportFile::standardizedPath(url);
    std::optional<QString> root;
    QString prefix;
    // The first folder in list order wins. With "/a" and "/a/b" both watched, "/a/b/x.jpg" is
    // placed under whichever was added first.
    for (const QString& folder : m_folders) {
        const QString standardized = SupportFile::standardizedPath(folder);
        if (path.startsWith(prefixOf(standardized))) {
            root = standardized;
            prefix = prefixOf(standardized);
            break;
        }
    }
    // Possible when the folder was removed while its files were being read; nothing is noted then.
    if (!root)
        return;
    // With the prefix "/exp/" of 5 characters, "/exp/rom/a.jpg" leaves "rom/a.jpg".
    const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::make(path.mid(prefix.size()));
    if (!relative)
        return;
    // The first sighting of a content stays; nothing changes then.
    for (const ExportLedger::Entry& known : m_ledger.entries)
        if (known.ref.contentHash == *facts.digest)
            return;
    ExportLedger::Entry entry;
    // The entry keeps an id of the root instead of its path. url() finds the folder again by
    // computing the same id for each watched folder.
    entry.ref = kelvast::tasks::ExportRef{ExportLedger::rootID(*root), *relative, *facts.digest};
    // The moment of this pass by the store's clock, not the file's modification time.
    entry.firstSeen = m_clock();
    entry.original = original;
    if (trip)
        entry.adventureID = trip->folder;
    if (facts.pixels) {
        entry.pixelWidth = facts.pixels->width;
        entry.pixelHeight = facts.pixels->height;
    }
    entry.captureDate = facts.captured;
    entry.duration = facts.duration;
    m_ledger.record(entry);
    emit ledgerChanged();
}

// ---- filing ------------------------------------------------------------------------------

void ExportWatchStore::file(const std::shared_ptr<Running>& running)
{
    // The common second half of both routes, with and without copies. It holds `running` and so
    // keeps the pass's data alive across the waits.
    const auto linkAndReport = [this, running](qint64 copied) {
        ExportWatchModel* model = liveModel();
        if (!model) {
            finish(running);
            return;
        }
        // The copies appear in the library before the assignments are noted.
        if (copied > 0)
            model->library().refresh();
        // The report and the end of the pass wait until all assignment notes are through.
        kelvast::whenFinished(this, linkAssignments(running->found), [this, running, copied](const QFuture<void>&) {
            report(running->found, copied);
            finish(running);
        });
    };
    if (!m_copiesIntoLibrary) {
        linkAndReport(0);
        return;
    }
    kelvast::whenFinished(this, copyIntoLibrary(running->found, running->library),
                          [linkAndReport](const QFuture<qint64>& copied) {
                              // A cancelled or empty future has no result to ask for, so it counts
                              // as 0 copies; linking and the report go ahead all the same.
                              linkAndReport(!copied.isCanceled() && copied.resultCount() > 0 ? copied.result() : 0);
                          });
}

QFuture<qint64> ExportWatchStore::copyIntoLibrary(const QList<Found>& found, const QString& library)
{
    auto copying = std::make_shared<Copying>();
    copying->promise.start();
    copying->library = library;
    for (const Found& one : found) {
        // This test has to come before files[...] below, which creates the key: in the other order
        // no adventure would ever be listed. Files for A, B, A give the adventures A, B with two
        // files and one.
        if (!copying->files.contains(one.trip.folder))
            copying->adventures.append(one.trip.folder);
        copying->files[one.trip.folder].append(one.url);
    }
    const QFuture<qint64> future = copying->promise.future();
    copyNext(copying);
    return future;
}

void ExportWatchStore::copyNext(const std::shared_ptr<Copying>& copying)
{
    // Also the way out for an empty list, which yields 0.
    if (copying->next == copying->adventures.size()) {
        copying->promise.addResult(copying->copied);
        copying->promise.finish();
        return;
    }
    // The index moves on before the wait, so the call made from the continuation takes the next
    // adventure.
    const QString adventure = copying->adventures[copying->next++];
    // One adventure after the other: each copy runs two files at a time.
    kelvast::whenFinished(
        this, WorkflowStore::copyEditedExports(copying->files.value(adventure), adventure, copying->library),
        [this, copying](const QFuture<EditedCopyCounts>& counts) {
            // A copy that was cancelled or gave no counts adds nothing, and the remaining
            // adventures are still copied.
            if (!counts.isCanceled() && counts.resultCount() > 0)
                copying->copied += counts.result().copied;
            copyNext(copying);
        });
}

// The file's path below the export folder, or nothing without such a folder or outside it. For the
// root "/out", "/out/a/b.jpg" gives "a/b.jpg", while "/outer/b.jpg" gives nothing.
std::optional<kelvast::RelativePath> ExportWatchStore::exportPath(const QString& file,
                                                                  const std::optional<QString>& root)
{
    if (!root || root->isEmpty())
        return std::nullopt;
    const QString prefix = detail_exportwatchstore::prefixOf(SupportFile::standardizedPath(*root));
    const QString path = SupportFile::standardizedPath(file);
    if (!path.startsWith(prefix))
        return std::nullopt;
    return kelvast::RelativePath::make(path.mid(prefix.size()));
}

// Collects all notes first and then works through them one by one in linkNext(). The future
// finishes even if the model disappears on the way.
QFuture<void> ExportWatchStore::linkAssignments(const QList<Found>& found)
{
    auto linking = std::make_shared<Linking>();
    linking->promise.start();
    const QFuture<void> future = linking->promise.future();
    ExportWatchModel* model = liveModel();
    if (!model) {
        linking->promise.finish();
        return future;
    }
    // The one export folder of the workflow settings; the watched folders
    // play no part in where an assignment's exports lie.
    const std::optional<QString> root = model->workflow().exportFolder();
    for (const Found& one : found) {
        if (!one.record.original)
            continue;
        const std::optional<kelvast::RelativePath> path = exportPath(one.url, root);
        const QString line = QStringLiteral("Fassung „") + QFileInfo(one.url).fileName() + QStringLiteral("“ zu ")
            + one.record.original->name() + QStringLiteral(": ") + one.record.verdict.label();
        // Team assignments belong to the project; only the user's own are noted.
        for (const AssignmentEntry& entry : model->assignments().entriesUsing(*one.record.original))
            if (entry.scope.isSolo())
                linking->jobs.append(Linking::Job{entry.id(), path, line});
    }
    linkNext(linking);
    return future;
}

void ExportWatchStore::linkNext(const std::shared_ptr<Linking>& linking)
{
    ExportWatchModel* model = liveModel();
    // Without a model the remaining jobs are dropped, but the promise is finished regardless,
    // because file() waits on it to end the pass.
    if (!model || linking->next == linking->jobs.size()) {
        linking->promise.finish();
        return;
    }
    const Linking::Job job = linking->jobs[linking->next++];
    AssignmentService& service = model->assignments();
    // Held weakly, since the service may be gone by the time the update has finished.
    const QPointer<AssignmentService> weakService(&service);
    const QFuture<kelvast::tasks::Assignment> updated = service.update(
        job.id, [path = job.exportPath, line = job.line](kelvast::tasks::Assignment& record, const QString& me) {
            // A path already among the exports is not added twice, as when a file was exported
            // again under the same name. The log line is written in either case.
            if (path && !record.exports.contains(*path))
                record.exports.append(*path);
            record.log(line, me, QDateTime::currentDateTimeUtc());
        });
    kelvast::whenFinished(this, updated, [this, linking, weakService](const QFuture<kelvast::tasks::Assignment>& done) {
        // A failed update leaves its message with the service and does not stop the jobs after it.
        if (const std::optional<QString> failed = assignment_waits::failure(done))
            if (weakService)
                weakService->setMessage(failed);
        linkNext(linking);
    });
}

// Posts one notice per adventure and joins their lines into the summary for the settings and the
// toast.
void ExportWatchStore::report(const QList<Found>& found, qint64 copied)
{
    // Adventures in ascending order of their id.
    QMap<QString, QList<const Found*>> groups;
    for (const Found& one : found)
        groups[one.trip.folder].append(&one);
    QStringList lines;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // first() is valid because a group comes into being only when a file is appended to it.
        const QString& title = it->first()->trip.title;
        const qsizetype count = it->size();
        // One file gives "Eine neue Fassung für Rom", three give "3 neue Fassungen für Rom".
        const QString line = count == 1
            ? QStringLiteral("Eine neue Fassung für ") + title
            : kelvast::GermanFormat::number(count) + QStringLiteral(" neue Fassungen für ") + title;
        const QString body = copied > 0
            ? QStringLiteral("Zugeordnet und nach „") + title
                + QStringLiteral("/bearbeitet“ kopiert. Der Export bleibt, wo er ist.")
            : QStringLiteral("Dem Original zugeordnet. Im Export-Ordner bleibt alles, wie es ist.");
        Notifier::shared().postVersionsNotice(line, body, it.key());
        lines.append(line);
    }
    const QString summary = lines.join(QStringLiteral(" · "));
    // Reached only with recognised files, so a pass that finds nothing leaves the earlier summary
    // standing.
    assign(m_lastReport, std::optional<QString>(summary), &ExportWatchStore::lastReportChanged);
    if (ExportWatchModel* model = liveModel())
        model->showToast(summary, QStringLiteral("wand.and.stars"), false);
}

// ---- folders -----------------------------------------------------------------------------

std::optional<QString> ExportWatchStore::problem(const QString& folder) const
{
    // The folders an export folder must not overlap. One that is not set is left out, and without
    // a live model the list is empty, so there is nothing to conflict with.
    QStringList others;
    if (ExportWatchModel* model = liveModel()) {
        if (const std::optional<QString> library = model->library().folder())
            others.append(*library);
        if (const std::optional<QString> backup = model->protection().backupFolder())
            others.append(*backup);
    }
    if (kelvast::FolderOverlap::firstConflict(folder, others))
        return overlapMessage();
    return std::nullopt;
}

// Splits the watched folders for this pass. The test is repeated each time because library or
// backup may have moved since a folder was added; an overlapping folder stays in the list and is
// merely not read.
QStringList ExportWatchStore::usableFolders()
{
    QStringList paused;
    QStringList usable;
    for (const QString& folder : m_folders)
        (problem(folder) ? paused : usable).append(folder);
    assign(m_paused, paused, &ExportWatchStore::pausedChanged);
    for (const QString& folder : paused) {
        // The notice appears once per pause and not again in every pass.
        if (m_announcedPause.contains(folder))
            continue;
        m_announcedPause.insert(folder);
        AppNotices::shared().addMessage(QStringLiteral("Der Export-Ordner „") + QFileInfo(folder).fileName()
                                        + QStringLiteral("“ überschneidet sich mit der Bibliothek oder dem Backup. ")
                                        + QStringLiteral("Quorvel liest dort nicht, bis du ihn entfernst oder die "
                                                         "Bibliothek woanders liegt."));
    }
    // A folder that no longer overlaps is announced again when it does later.
    m_announcedPause.intersect(QSet<QString>(paused.cbegin(), paused.cend()));
    return usable;
}

void ExportWatchStore::add(const QString& folder)
{
    // Both sides are compared in standardised form, because paths loaded from the defaults are
    // kept as they were stored.
    const QString standardized = SupportFile::standardizedPath(folder);
    for (const QString& watched : m_folders)
        if (SupportFile::standardizedPath(watched) == standardized)
            return;
    // A new folder that overlaps is refused outright, whereas one already watched is only paused
    // by usableFolders().
    if (const std::optional<QString> refusal = problem(standardized)) {
        AppNotices::shared().addMessage(*refusal);
        return;
    }
    setFolders(m_folders + QStringList{standardized});
    saveFolders();
    checkSoon();
}

// The seen book and the ledger keep their entries, so adding the folder again does not read its
// unchanged files anew. Until then url() finds no place for its exports.
void ExportWatchStore::remove(const QString& folder)
{
    const QString standardized = SupportFile::standardizedPath(folder);
    QStringList kept;
    for (const QString& watched : m_folders)
        if (SupportFile::standardizedPath(watched) != standardized)
            kept.append(watched);
    setFolders(kept);
    saveFolders();
}

void ExportWatchStore::setStandardPicker(FolderPicker picker)
{
    detail_exportwatchstore::standardPicker() = std::move(picker);
}

void ExportWatchStore::chooseFolders()
{
    // A picker set on this store goes before the shared one.
    const FolderPicker& picker = m_picker ? m_picker : detail_exportwatchstore::standardPicker();
    if (!picker)
        return;
    FolderPanel panel;
    // Opens at the folder added last, or at the pictures folder when none is watched yet.
    panel.startFolder =
        m_folders.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : m_folders.last();
    panel.message = QStringLiteral(
        "Wähl den Ordner, in den Lightroom, DaVinci oder Capture One exportieren. Quorvel liest dort nur.");
    panel.prompt = QStringLiteral("Beobachten");
    for (const QString& folder : picker(panel)) {
        // Tested before the grant is remembered, so a refused folder leaves none behind; the other
        // chosen folders are still taken.
        if (const std::optional<QString> refusal = problem(folder)) {
            AppNotices::shared().addMessage(*refusal);
            continue;
        }
        FolderAccess::shared().rememberGrant(folder, true, std::nullopt);
        add(folder);
    }
}

// ---- the ledger ------------------------------------------------------------------------

void ExportWatchStore::startPosting(const QDateTime& at)
{
    // The first call settles the start; later calls leave it as it is.
    if (m_ledger.postingSince)
        return;
    // 1,209,600 seconds are 14 days of 86,400, so the period begins two weeks before the call:
    // started on the 20th, it reaches back to the 6th.
    m_ledger.postingSince = at.addSecs(-1'209'600);
    emit ledgerChanged();
    saveLedger();
}

// One signal and one save cover the whole list, however many hashes it holds.
void ExportWatchStore::markNeverPost(const QStringList& hashes)
{
    for (const QString& hash : hashes)
        m_ledger.neverPost.insert(hash);
    emit ledgerChanged();
    saveLedger();
}

// Finds the place of a ledger reference on this machine. It needs a live model with a library
// folder, even for a reference into a watched folder.
std::optional<QString> ExportWatchStore::url(const kelvast::tasks::ExportRef& ref) const
{
    ExportWatchModel* model = liveModel();
    if (!model)
        return std::nullopt;
    const std::optional<QString> library = model->library().folder();
    if (!library)
        return std::nullopt;
    std::optional<QString> base;
    // "library" is a reserved root name; any other value is the id of a watched folder.
    if (ref.root == QLatin1String("library")) {
        base = *library;
    } else {
        for (const QString& folder : m_folders) {
            const QString standardized = SupportFile::standardizedPath(folder);
            // The id is computed from the standardised path, as record() did when it made the
            // entry; an unstandardised path could give another id.
            if (kelvast::tasks::ExportLedger::rootID(standardized) == ref.root) {
                base = standardized;
                break;
            }
        }
    }
    // No watched folder has this id any more, for instance after it was removed.
    if (!base)
        return std::nullopt;
    return ref.path.url(*base);
}

} // namespace quorvel
