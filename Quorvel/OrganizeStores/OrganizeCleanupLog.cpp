#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeStores/StoreDocuments.h"
#include "core/KelvastError.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "files/Posix.h"
#include "library/OrganizeCloudOnly.h"
#include "library/OrganizeJournal.h"
#include "library/OrganizeRelocation.h"
#include "platform/Trash.h"
#include "platform/UserAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <variant>

namespace quorvel {

using kelvast::OrganizeCleanup::Outcome;

namespace detail_organizecleanuplog {

/// A protocol name split into the date part and its number (1 for the
/// plain name, n for "_n"); other names keep their whole stem and 1.
std::pair<QString, qint64> nameKey(const QString& name)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*Z)_([0-9]{1,9})\\.json$"));
    if (const QRegularExpressionMatch match = numbered.match(name); match.hasMatch())
        return {match.captured(1), match.captured(2).toLongLong()};
    return {name.chopped(5), 1};
}

/// Newest first: by date part, then by number, both descending.
bool newerName(const QString& a, const QString& b)
{
    const auto ka = nameKey(a);
    const auto kb = nameKey(b);
    const int order = kelvast::unicode::compareCodePoints(ka.first, kb.first);
    return order != 0 ? order > 0 : ka.second > kb.second;
}

/// The same cleanup at an earlier or later checkpoint: started in the same
/// second, and the done steps of one begin with those of the other.
bool sameRun(const Outcome& a, const Outcome& b)
{
    if (a.date.toSecsSinceEpoch() != b.date.toSecsSinceEpoch())
        return false;
    const Outcome& shorter = a.done.size() <= b.done.size() ? a : b;
    const Outcome& longer = &shorter == &a ? b : a;
    return std::equal(shorter.done.cbegin(), shorter.done.cend(), longer.done.cbegin());
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

/// The table of editing programs: the names the organize screens show, in
/// their order, with the file names their programs run under on Linux. Only
/// DaVinci Resolve is made for Linux; the others never run here.
const QList<kelvast::platform::UserAccount::Program>& editors()
{
    static const QList<kelvast::platform::UserAccount::Program> table{
        {QStringLiteral("DaVinci Resolve"), {QStringLiteral("resolve")}},
        {QStringLiteral("Lightroom"), {}},
        {QStringLiteral("Premiere Pro"), {}},
        {QStringLiteral("Final Cut Pro"), {}},
    };
    return table;
}

/// "yyyy-MM-ddTHH-mm-ss.zzzZ", UTC.
const QString& journalStamp()
{
    static const QString format = QStringLiteral("yyyy-MM-dd'T'HH-mm-ss.zzz'Z'");
    return format;
}

/// What a journal's name tells: the date it carries and whether it is an
/// undo's.
struct JournalName {
    QDateTime date;
    bool undo = false;
};

/// Reads a journal's name: a run's "2026-03-14T09-26-53.120Z.jsonl" (UTC to
/// the millisecond) or an undo's "2026-03-14T09-26-53Z.rueckgabe.jsonl" (by
/// its protocol's date, whole seconds); absent for any other name.
std::optional<JournalName> journalName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4}-[0-9]{2}-[0-9]{2})T([0-9]{2}-[0-9]{2}-[0-9]{2})(?:(\\.[0-9]{3})Z|Z(\\.rueckgabe))\\.jsonl$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const bool undo = match.capturedLength(4) > 0;
    const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    const QTime time = undo ? QTime::fromString(match.captured(2), QStringLiteral("HH-mm-ss"))
                            : QTime::fromString(match.captured(2) + match.captured(3), QStringLiteral("HH-mm-ss.zzz"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return JournalName{QDateTime(date, time, Qt::UTC), undo};
}

/// The journal of the undo of the cleanup that started at `date`.
QString undoJournalFile(const QDateTime& date)
{
    return OrganizeCleanupLog::journalFolder() + QLatin1Char('/') + OrganizeCleanupLog::fileName(date).chopped(5)
        + QStringLiteral(".rueckgabe.jsonl");
}

/// A journal left by a run or an undo that never ended, as read on the
/// worker: for a run the records of what happened, for an undo those of
/// the steps it took back.
struct LeftJournal {
    QString file;
    QDateTime date;
    QList<kelvast::OrganizeCleanup::Done> records;
    bool undo = false;
    /// A journal with a header: the run told whole from it and the disk.
    std::optional<kelvast::OrganizeJournal::Recovered> recovered;
    std::optional<kelvast::OrganizeJournal::Header> header;
    /// A journal whose run ended: it only goes.
    bool ended = false;
};

/// The records of a journal that an undo can still take back: a move that
/// did not happen is left out by the reader; so is a step whose item is no
/// longer in the Trash (restored or deleted from it since).
QList<kelvast::OrganizeCleanup::Done> undoableRecords(const QString& journal)
{
    using Kind = kelvast::OrganizeCleanup::Action::Kind;
    QList<kelvast::OrganizeCleanup::Done> records;
    for (kelvast::OrganizeCleanup::Done& done : kelvast::OrganizeCleanup::DoneJournal::read(journal)) {
        const Kind kind = done.action.kind;
        if ((kind == Kind::trash || kind == Kind::trashDuplicate || kind == Kind::transfer) && !exists(done.now))
            continue;
        records.append(std::move(done));
    }
    return records;
}

} // namespace detail_organizecleanuplog

using namespace detail_organizecleanuplog;

OrganizeCleanupLog::OrganizeCleanupLog(QObject* parent)
    : QObject(parent), trash(kelvast::OrganizeCleanup::systemTrash())
{}

QString OrganizeCleanupLog::folder()
{
    return StoreDocuments::path(QStringLiteral("ordnen-protokolle"));
}

QString OrganizeCleanupLog::singleFile()
{
    return StoreDocuments::path(QStringLiteral("ordnen-aufraeumen.json"));
}

QString OrganizeCleanupLog::fileName(const QDateTime& date)
{
    return QLocale::c().toString(date.toUTC(), QStringLiteral("yyyy-MM-dd'T'HH-mm-ss'Z'")) + QStringLiteral(".json");
}

std::optional<Outcome> OrganizeCleanupLog::load(const QString& file) const
{
    if (m_unreadable.contains(file))
        return std::nullopt;
    std::optional<Outcome> outcome = StoreDocuments::load<Outcome>(file);
    if (!outcome && exists(file))
        m_unreadable.insert(file);
    return outcome;
}

bool OrganizeCleanupLog::save(const Outcome& outcome)
{
    if (outcome.done.isEmpty())
        return false;
    // A folder of the program's own: private (a failure shows in the save).
    (void)kelvast::posix::makeFolders(QFile::encodeName(folder()).toStdString(), 0700);
    const QString plain = fileName(outcome.date);
    const QString stem = plain.chopped(5);
    for (int number = 1; number < 10000; ++number) {
        const QString file = folder() + QLatin1Char('/')
            + (number == 1 ? plain : stem + QLatin1Char('_') + QString::number(number) + ".json");
        // A free name, or this run's own file from an earlier checkpoint.
        if (exists(file)) {
            const std::optional<Outcome> stored = load(file);
            if (!stored || !sameRun(*stored, outcome))
                continue;
        }
        m_unreadable.remove(file);
        // Written in the call, not handed to the file writer: the run's
        // journal goes only once its protocol is on the disk, and the next
        // free name is found by looking at the folder.
        return StoreDocuments::save(outcome, file);
    }
    return false;
}

QString OrganizeCleanupLog::journalFolder()
{
    return StoreDocuments::path(QStringLiteral("ordnen-journal"));
}

QString OrganizeCleanupLog::journalFile(const QDateTime& date)
{
    return journalFolder() + QLatin1Char('/') + QLocale::c().toString(date.toUTC(), journalStamp())
        + QStringLiteral(".jsonl");
}

void OrganizeCleanupLog::makeJournalFolder()
{
    const QString folder = journalFolder();
    if (QFileInfo(folder).isDir())
        return;
    (void)kelvast::posix::makeFolders(QFile::encodeName(folder).toStdString(), 0700);
}

bool OrganizeCleanupLog::closeJournal(const QString& journal, const Outcome& outcome, bool saved)
{
    if (!saved && !outcome.done.isEmpty())
        return false;
    if (QFile::remove(journal) || !exists(journal))
        return true;
    // A journal that cannot go says that its run is a protocol: the next
    // start takes nothing from it.
    ended(journal);
    return false;
}

void OrganizeCleanupLog::ended(const QString& journal)
{
    kelvast::OrganizeJournal::markEnded(journal);
}

QFuture<qint64> OrganizeCleanupLog::recoverJournals(const QDateTime& before)
{
    auto promise = std::make_shared<QPromise<qint64>>();
    promise->start();
    QFuture<qint64> answer = promise->future();
    kelvast::whenFinished(this, recoverRuns(before), [promise](const QFuture<Recovery>& done) {
        const Recovery recovery = done.resultCount() > 0 ? done.result() : Recovery{};
        for (const RecoveredRun& run : recovery.runs)
            finishRecovered(run);
        promise->addResult(recovery.undoable);
        promise->finish();
    });
    return answer;
}

QFuture<OrganizeCleanupLog::Recovery> OrganizeCleanupLog::recoverRuns(const QDateTime& before)
{
    auto promise = std::make_shared<QPromise<Recovery>>();
    promise->start();
    QFuture<Recovery> answer = promise->future();
    const QString folder = journalFolder();
    const QDateTime cutoff = before.toUTC();
    // Reading the records checks every moved item on its disk: a worker's job.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::utility,
        [folder, cutoff] {
            QList<LeftJournal> left;
            const QStringList names = QDir(folder).entryList({QStringLiteral("*.jsonl")}, QDir::Files);
            QList<LeftJournal> undos;
            for (const QString& name : names) {
                const QString file = folder + QLatin1Char('/') + name;
                const std::optional<JournalName> journal = journalName(name);
                if (!journal)
                    continue;
                // A run or an undo of this process that began at or after
                // the cutoff is still going.
                if (!journal->undo) {
                    if (journal->date >= cutoff)
                        continue;
                    const kelvast::OrganizeJournal::Contents contents = kelvast::OrganizeJournal::read(file);
                    if (!contents.header) {
                        // An older journal: done entries only.
                        left.append(LeftJournal{file, journal->date, undoableRecords(file), false, {}, {}, false});
                        continue;
                    }
                    LeftJournal run{file, contents.header->date, {}, false, {}, {}, false};
                    run.header = contents.header;
                    if (contents.ended) {
                        run.ended = true;
                    } else if (!kelvast::OrganizeJournal::placesPresent(contents)) {
                        continue; // its library or drive is not there: kept for the next start
                    } else {
                        run.recovered = kelvast::OrganizeJournal::recover(contents, kelvast::platform::Trash::find);
                    }
                    left.append(std::move(run));
                } else if (QFileInfo(file).lastModified().toUTC() < cutoff) {
                    QList<kelvast::OrganizeCleanup::Done> back = kelvast::OrganizeCleanup::DoneJournal::records(file);
                    back.removeIf([](const kelvast::OrganizeCleanup::Done& done) {
                        return !kelvast::OrganizeCleanup::isTakenBack(done);
                    });
                    undos.append(LeftJournal{file, journal->date, back, true, {}, {}, false});
                }
            }
            std::sort(left.begin(), left.end(),
                      [](const LeftJournal& a, const LeftJournal& b) { return a.date < b.date; });
            // The undos after the runs: an undo takes back what a run's
            // protocol holds.
            left.append(undos);
            return left;
        },
        [this, promise](const QList<LeftJournal>& left) {
            Recovery recovery;
            for (const LeftJournal& journal : left) {
                if (journal.ended) {
                    QFile::remove(journal.file);
                    continue;
                }
                if (journal.recovered) {
                    const Outcome& outcome = journal.recovered->outcome;
                    if (!outcome.done.isEmpty() && !saveRecovered(outcome))
                        continue; // kept for the next start
                    if (!outcome.done.isEmpty()) {
                        ++recovery.undoable;
                        recovery.runs.append(
                            RecoveredRun{outcome, journal.header->library, journal.header->startScore, journal.file});
                    } else {
                        closeJournal(journal.file, outcome, true);
                    }
                    continue;
                }
                const std::optional<bool> added =
                    journal.undo ? dropTakenBack(journal.date, journal.records) : adopt(journal.date, journal.records);
                if (!added)
                    continue; // kept for the next start
                QFile::remove(journal.file);
                if (*added)
                    ++recovery.undoable;
            }
            if (recovery.undoable > 0)
                emit protocolsChanged();
            promise->addResult(recovery);
            promise->finish();
        });
    return answer;
}

bool OrganizeCleanupLog::saveRecovered(const Outcome& outcome)
{
    // The run's last checkpoint (same second, every step of it in the
    // recovered run) gives way to the whole run.
    const QSet<kelvast::OrganizeCleanup::Done> all(outcome.done.cbegin(), outcome.done.cend());
    for (const QString& file : filesOf(outcome.date)) {
        const std::optional<Outcome> stored = load(file);
        if (!stored || stored->date.toSecsSinceEpoch() != outcome.date.toSecsSinceEpoch())
            continue;
        if (std::all_of(stored->done.cbegin(), stored->done.cend(),
                        [&all](const kelvast::OrganizeCleanup::Done& done) { return all.contains(done); })) {
            m_unreadable.remove(file);
            return StoreDocuments::save(outcome, file);
        }
    }
    return save(outcome);
}

std::optional<bool> OrganizeCleanupLog::adopt(const QDateTime& date,
                                              const QList<kelvast::OrganizeCleanup::Done>& records)
{
    if (records.isEmpty())
        return false;
    // The run's last checkpoint: a protocol of the same second that shares
    // a step with the journal. Its steps stay as they are (with the steps it
    // left out); the journal adds those that came after.
    for (const QString& file : filesOf(date)) {
        const std::optional<Outcome> stored = load(file);
        if (!stored || stored->date.toSecsSinceEpoch() != date.toSecsSinceEpoch())
            continue;
        const QSet<kelvast::OrganizeCleanup::Done> known(stored->done.cbegin(), stored->done.cend());
        if (std::none_of(records.cbegin(), records.cend(),
                         [&known](const kelvast::OrganizeCleanup::Done& done) { return known.contains(done); }))
            continue;
        Outcome merged = *stored;
        for (const kelvast::OrganizeCleanup::Done& done : records)
            if (!known.contains(done))
                merged.done.append(done);
        if (merged == *stored)
            return false;
        m_unreadable.remove(file);
        return StoreDocuments::save(merged, file) ? std::optional<bool>(true) : std::nullopt;
    }
    Outcome recovered;
    recovered.date = date;
    recovered.done = records;
    return save(recovered) ? std::optional<bool>(true) : std::nullopt;
}

std::optional<bool> OrganizeCleanupLog::dropTakenBack(const QDateTime& date,
                                                      const QList<kelvast::OrganizeCleanup::Done>& records)
{
    if (records.isEmpty())
        return false;
    // The protocol the undo worked on: of the same second, holding a step
    // it took back. What is back leaves it; the rest stays to be undone.
    const QSet<kelvast::OrganizeCleanup::Done> back(records.cbegin(), records.cend());
    for (const QString& file : filesOf(date)) {
        const std::optional<Outcome> stored = load(file);
        if (!stored || stored->date.toSecsSinceEpoch() != date.toSecsSinceEpoch())
            continue;
        Outcome rest = *stored;
        rest.done.removeIf([&back](const kelvast::OrganizeCleanup::Done& done) { return back.contains(done); });
        if (rest.done.size() == stored->done.size())
            continue;
        if (rest.done.isEmpty())
            return QFile::remove(file) ? std::optional<bool>(true) : std::nullopt;
        m_unreadable.remove(file);
        return StoreDocuments::save(rest, file) ? std::optional<bool>(true) : std::nullopt;
    }
    return false;
}

std::optional<OrganizeCleanupLog::Stored> OrganizeCleanupLog::latest() const
{
    QStringList names = QDir(folder()).entryList({QStringLiteral("*.json")}, QDir::Files);
    // Copies the loader kept of damaged protocols are no protocols.
    names.removeIf([](const QString& name) { return name.contains(QLatin1String(".defekt-")); });
    std::sort(names.begin(), names.end(), newerName);
    QStringList candidates;
    for (const QString& name : names)
        candidates.append(folder() + QLatin1Char('/') + name);
    candidates.append(singleFile());
    for (const QString& file : candidates)
        if (std::optional<Outcome> outcome = load(file); outcome && !outcome->done.isEmpty())
            return Stored{file, std::move(*outcome)};
    return std::nullopt;
}

QStringList OrganizeCleanupLog::filesOf(const QDateTime& date) const
{
    const QString plain = fileName(date);
    QStringList names = QDir(folder()).entryList({plain.chopped(5) + QStringLiteral("*.json")}, QDir::Files);
    names.removeIf([&plain](const QString& name) { return name != plain && nameKey(name).first != plain.chopped(5); });
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return newerName(b, a); });
    QStringList files;
    for (const QString& name : names)
        files.append(folder() + QLatin1Char('/') + name);
    return files;
}

void OrganizeCleanupLog::remove(const Outcome& outcome) const
{
    for (const QString& file : filesOf(outcome.date))
        if (const std::optional<Outcome> stored = load(file); stored && sameRun(*stored, outcome)) {
            QFile::remove(file);
            return;
        }
    // Stored under another name, or the older single file.
    if (const std::optional<Stored> newest = latest(); newest && newest->outcome == outcome)
        QFile::remove(newest->file);
}

QFuture<QString> OrganizeCleanupLog::undo(const Outcome& outcome)
{
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> answer = promise->future();
    const kelvast::OrganizeCleanup::TrashOperation toTrash = trash;
    // The files move on a worker; the protocol goes on the GUI thread.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [outcome, toTrash, journal = undoJournalFile(outcome.date)] {
            // The undo moves the user's files too: each step is in its
            // journal before it is taken back.
            using Answer = std::variant<kelvast::OrganizeCleanup::UndoResult, QString>;
            try {
                makeJournalFolder();
                kelvast::OrganizeCleanup::DoneJournal record(journal);
                return Answer(kelvast::OrganizeCleanup::undo(
                    outcome, toTrash, kelvast::OrganizeCloudOnly::noteUndo(toTrash), record.recorder()));
            } catch (const kelvast::KelvastError& error) {
                return Answer(error.message());
            }
        },
        [this, outcome, promise, journal = undoJournalFile(outcome.date)](
            const std::variant<kelvast::OrganizeCleanup::UndoResult, QString>& answer) {
            // Without its journal the undo did not begin: the protocol stays.
            if (const auto* result = std::get_if<kelvast::OrganizeCleanup::UndoResult>(&answer)) {
                remove(outcome);
                QFile::remove(journal);
                promise->addResult(sentence(*result));
            } else {
                promise->addResult(std::get<QString>(answer));
            }
            promise->finish();
        });
    return answer;
}

QStringList OrganizeCleanupLog::places(const Outcome& outcome)
{
    QStringList places;
    for (const kelvast::OrganizeCleanup::Done& done : outcome.done) {
        places.append(done.action.place);
        if (done.action.keepPlace)
            places.append(*done.action.keepPlace);
        if (done.action.targetPlace)
            places.append(*done.action.targetPlace);
    }
    places.removeDuplicates();
    std::sort(places.begin(), places.end(),
              [](const QString& a, const QString& b) { return kelvast::unicode::compareCodePoints(a, b) < 0; });
    return places;
}

QFuture<std::optional<QString>> OrganizeCleanupLog::undo(const Outcome& outcome, const Access& access,
                                                         const std::optional<QString>& library,
                                                         OrganizeFollowUp* followUp)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> answer = promise->future();
    // Folder access on Linux is the file system's own: once the places are
    // granted there is nothing to open or close around the undo.
    if (!access || !access(places(outcome))) {
        promise->addResult(std::nullopt);
        promise->finish();
        return answer;
    }
    QPointer<OrganizeFollowUp> carry(followUp);
    kelvast::whenFinished(this, undo(outcome), [outcome, library, carry, promise](const QFuture<QString>& undone) {
        if (undone.resultCount() > 0) {
            if (library && carry)
                carry->apply(kelvast::OrganizeRelocation(outcome, *library).inverse());
            promise->addResult(std::optional<QString>(undone.result()));
        }
        promise->finish();
    });
    return answer;
}

OrganizeCleanupLog::Access OrganizeCleanupLog::writeAccess(std::function<void(const QString&)> refused)
{
    return [refused = std::move(refused)](const QStringList& places) -> std::optional<QStringList> {
        QStringList granted;
        for (const QString& place : places) {
            if (!FolderAccess::isSandboxed()) {
                if (!FolderAccess::isWritable(place))
                    return std::nullopt;
                granted.append(place);
                continue;
            }
            const FolderAccess::Answer answer =
                FolderAccess::shared().requestWritableGrant(place, accessMessage(place));
            switch (answer.kind) {
            case FolderAccess::Answer::Kind::granted:
                granted.append(answer.url);
                break;
            case FolderAccess::Answer::Kind::refused:
                if (refused)
                    refused(answer.message);
                return std::nullopt;
            case FolderAccess::Answer::Kind::cancelled:
                return std::nullopt;
            }
        }
        return granted;
    };
}

QString OrganizeCleanupLog::accessMessage(const QString& place)
{
    return QStringLiteral("Zum Aufräumen braucht Quorvel Schreibrecht für „") + QFileInfo(place).fileName()
        + QStringLiteral("“. Es legt nur in den Papierkorb und verschiebt nur auf derselben Platte.");
}

QString OrganizeCleanupLog::sentence(const kelvast::OrganizeCleanup::UndoResult& result)
{
    const QLocale c = QLocale::c();
    if (!result.failed.isEmpty())
        return c.toString(result.restored) + QStringLiteral(" zurück, ") + c.toString(result.failed.size())
            + QStringLiteral(" gingen nicht (schon aus dem Papierkorb gelöscht?).");
    if (result.restored == 1)
        return QStringLiteral("1 Schritt ist zurückgenommen.");
    return c.toString(result.restored) + QStringLiteral(" Schritte sind zurückgenommen.");
}

QStringList OrganizeCleanupLog::runningMediaEditors(const QString& processes)
{
    return kelvast::platform::UserAccount::runningPrograms(editors(), kelvast::platform::UserAccount::userId(),
                                                           processes);
}

} // namespace quorvel
