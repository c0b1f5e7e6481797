/*
 * Moves data between the live stores and the exchange folder, in two halves around one background
 * job. `sync` collects what it needs on the GUI thread, the job reads the inbox and writes the
 * sheet, and `finishRun` passes the entries to `takeInbox`, which starts an intake when there is
 * something to apply or expire. `applyNext` then works through the planned changes in order, and
 * `finishIntake` records them and writes receipt and sheet. `m_working` covers the first half and
 * `m_applying` the second; both are touched only outside the background jobs, so plain flags are
 * enough. Every run that starts file work needs its flag cleared before the next can begin.
 */
#include "Quorvel/WorkbenchBridge/WorkbenchBridge.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "tasks/WorkbenchApply.h"
#include "tasks/WorkbenchOutbox.h"
#include "unsplash/UnsplashAttribution.h"

#include "core/ErrorMessage.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QMetaType>
#include <QPointer>
#include <QPromise>
#include <QVariant>

#include <variant>

namespace quorvel {

namespace WX = kelvast::tasks::WorkbenchExchange;
using kelvast::platform::Defaults;
using kelvast::tasks::Assignment;
using kelvast::tasks::ContentDraft;
using kelvast::tasks::DraftState;

namespace detail_workbenchbridge {

const QString doneKey = QStringLiteral("workbenchDoneByLibrary");
const QString legacyKey = QStringLiteral("workbenchInboxApplied");

// Must stay below the two keys: objects of one source file are initialised from top to bottom, and
// this one reads both strings.
const kelvast::platform::DefaultsKeys::Registration registration({doneKey, legacyKey});

/// The library's done map in the stored form, or absent when it has another form.
std::optional<WX::DoneMap> doneMapOf(const QVariant& value)
{
    // All or nothing: one value that is not a date and time rejects the whole map, so callers
    // never work with half of a damaged record.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    WX::DoneMap done;
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QDateTime)
            return std::nullopt;
        done.insert(it.key(), it.value().toDateTime());
    }
    return done;
}

QVariantMap storedMaps()
{
    return Defaults::standard().dictionary(doneKey).value_or(QVariantMap());
}

// Elements that are not strings are skipped one by one, unlike in the done map. This file only
// reads the key; the ids go into the inbox plan next to the receipt.
QSet<QString> legacyIDs()
{
    QSet<QString> ids;
    for (const QVariant& value : Defaults::standard().array(legacyKey).value_or(QVariantList()))
        if (value.typeId() == QMetaType::QString)
            ids.insert(value.toString());
    return ids;
}

// A future that is finished from the start lets `applyNext` continue in its loop without a round
// through the event loop.
QFuture<WorkbenchBridge::Result> readyResult(WorkbenchBridge::Result result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

/// The result of a service's store call, on the context's thread once the
/// call has finished; never delivered once the context is gone.
template <typename T, typename Judge>
QFuture<WorkbenchBridge::Result> resultOf(QObject* context, const QFuture<T>& stored, Judge judge)
{
    // Shared because a QPromise can be moved but not copied, and it has to outlive this call
    // inside the continuation.
    auto promise = std::make_shared<QPromise<WorkbenchBridge::Result>>();
    promise->start();
    kelvast::whenFinished(context, stored, [promise, judge = std::move(judge)](const QFuture<T>& finished) {
        promise->addResult(judge(finished));
        promise->finish();
    });
    return promise->future();
}

} // namespace detail_workbenchbridge

/// What a run's file job found.
struct WorkbenchBridge::FileRun {
    QString library;
    // Start of the run, taken before the file job. It dates the written sheet and caps the phone's
    // last contact.
    QDateTime at;
    Sheet sheet;
    std::optional<PairingKey> key;
    QList<InboxEntry> entries;
    Receipt receipt;
    /// The latest change time of the trusted entries.
    std::optional<QDateTime> latestTrusted;
};

/// The apply task's state between two changes.
struct WorkbenchBridge::Intake {
    Plan plan;
    QList<InboxEntry> entries;
    Receipt receipt;
    PairingKey key;
    QString library;
    // Index of the change being applied. It moves on only when that change's result has been
    // taken, so it also tells which id the result belongs to.
    qsizetype next = 0;
    // Starts with the plan's expired ids, so those are recorded like applied changes without ever
    // being applied.
    QList<QUuid> applied;
    QList<QUuid> waiting;
    QStringList notes;
};

// The host is kept as a reference and has to outlive the bridge.
WorkbenchBridge::WorkbenchBridge(Host& host, QObject* parent) : QObject(parent), m_host(host)
{}

WorkbenchBridge::~WorkbenchBridge() = default;

// ---- the sheet ----------------------------------------------------------------

QList<WX::StockLine> WorkbenchBridge::unsplashLines(const std::optional<UnsplashSnapshot>& snapshot)
{
    QList<WX::StockLine> lines;
    if (!snapshot)
        return lines;
    // A match whose photo is not in the snapshot still gets its line, just without a link.
    for (const UnsplashMatch& match : snapshot->matches) {
        std::optional<QUrl> link;
        if (const auto photo = snapshot->photo(match.photoID))
            link = kelvast::unsplash::UnsplashAttribution::link(photo->pageURL);
        lines.append(WX::StockLine(match.path, match.badge(), link));
    }
    return lines;
}

WorkbenchBridge::Sheet WorkbenchBridge::sheet(const QDateTime& now)
{
    AssignmentService& assignments = m_host.assignments();
    const bool sharesTeam = m_host.sharesTeam();
    QList<WX::Entry> entries;
    entries.reserve(assignments.entries().size());
    // Solo assignments go in whoever they are assigned to. Team assignments go in only while the
    // team is shared and the assignee equals the user's own address in that scope, trimmed and in
    // lower case; one without an assignee is left out.
    for (const AssignmentEntry& entry : assignments.entries()) {
        const Assignment& assignment = entry.assignment;
        if (assignment.archived)
            continue; // the sheet leaves them out
        if (entry.scope.isSolo()) {
            std::optional<QString> name;
            if (assignment.assignee)
                name = assignments.personName(assignment.assignee, entry.scope);
            entries.append(WX::Entry(assignment, false, std::nullopt, name));
        } else if (sharesTeam && assignment.assignee
                   && *assignment.assignee == assignments.myAddress(entry.scope).trimmed().toLower()) {
            entries.append(WX::Entry(assignment, true, assignments.title(entry.scope),
                                     assignments.personName(assignment.assignee, entry.scope)));
        }
    }
    // Number of edited versions by the original's path: an original with three versions gives its
    // path the value 3.
    QMap<QString, qint64> versions;
    const kelvast::EditedVersionIndex& index = m_host.edited().index();
    for (const kelvast::RelativePath& path : index.originalsWithVersions())
        versions.insert(path.string(), index.versions(path).size());
    BrandService& brands = m_host.brands();
    Sheet made(now, assignments.myAddress(AssignmentScope::solo()), m_host.hasTeam(), std::move(entries),
               brands.brands(), brands.drafts(), versions, unsplashLines(m_host.unsplashSnapshot()), {}, sharesTeam);
    made.checkedAt = now;
    // Asking for the key may create and store one, so even building a sheet can have that effect.
    if (const std::optional<PairingKey> key = m_host.workbenchKey())
        made.pairingCheck = key->check();
    return made;
}

// ---- one run ------------------------------------------------------------------

void WorkbenchBridge::sync(Sheet sheet, const QString& library)
{
    if (m_applying || m_working)
        return;
    const QDateTime at = now();
    const QString folder = SupportFile::standardizedPath(library);
    // Skips the inbox as well as the sheet. With a sheet written at 12:00:00, the same content for
    // the same folder is skipped at 12:00:59 and goes through again at 12:01:00. Changed content
    // or another folder goes through at once.
    if (m_written && m_written->library == folder && m_written->sheet == sheet.content()
        && m_written->at.msecsTo(at) < skipSeconds * 1000)
        return;
    // The cursor carries its state from run to run for one folder, so another library starts with
    // a new one. The folder is absent at first, which makes the first run create a cursor too.
    if (m_cursorFolder != folder) {
        m_cursor = InboxCursor();
        m_cursorFolder = folder;
        ++m_cursorsMade;
    }
    FileRun run;
    run.library = folder;
    run.at = at;
    // Key and done map are fetched here because the job below must not touch the host or the
    // bridge; it works on its own copies.
    run.key = m_host.workbenchKey();
    run.sheet = std::move(sheet);
    DoneMap done;
    if (run.key) {
        done = localDone(folder);
        ++m_inboxReads;
    } else {
        // Without a key the inbox is not read, so the confirmation is built from no entries and an
        // empty receipt.
        run.sheet.appliedInbox = WX::confirmed({}, Receipt());
    }
    // Set before the job starts, so a second call that arrives meanwhile returns at the top.
    m_working = true;
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::utility,
        [run = std::move(run), done]() mutable {
            if (run.key) {
                // Inbox and receipt come before the sheet is written, because the sheet carries
                // the confirmation made from both.
                run.entries = WX::inboxEntries(run.library, run.key);
                run.receipt = WX::macReceipt(run.library, *run.key, done);
                for (const InboxEntry& entry : std::as_const(run.entries)) {
                    // Entries that are not trusted must not count as contact with the paired
                    // phone.
                    if (!entry.trusted)
                        continue;
                    for (const InboxChange& change : entry.changes)
                        if (!run.latestTrusted || change.at > *run.latestTrusted)
                            run.latestTrusted = change.at;
                }
                run.sheet.appliedInbox = WX::confirmed(run.entries, run.receipt);
            }
            try {
                WX::writeSheet(run.sheet, run.library);
            } catch (...) {
                // The next run tries again; the phone keeps the sheet it has.
            }
            return run;
        },
        [this](const FileRun& run) { finishRun(run); });
}

// Emits `runFinished` itself only when no intake was started. An intake is still marked as
// applying here even if all its changes finished at once, since its final write reports back
// later; it then emits the signal, so a run does not announce its end twice.
void WorkbenchBridge::finishRun(const FileRun& run)
{
    m_working = false;
    m_written = Written{run.sheet.content(), run.library, run.at};
    if (run.key) {
        if (run.latestTrusted) {
            const std::optional<QDateTime> last = m_host.lastPhone();
            // The contact only moves forward and never past the start of the run. If the phone's
            // clock is ahead and its latest change says 12:10 in a run begun at 12:00, 12:00 is
            // stored.
            if (!last || *run.latestTrusted > *last)
                m_host.setLastPhone(std::min(*run.latestTrusted, run.at));
        }
        takeInbox(run.entries, run.receipt, *run.key, run.library);
    }
    if (!m_applying)
        emit runFinished();
}

QString WorkbenchBridge::untrustedText(const QString& device, qint64 changes)
{
    return WorkbenchDeviceRequest{device, changes}.message();
}

// ---- the done maps ------------------------------------------------------------

WorkbenchBridge::DoneMap WorkbenchBridge::storedDone(const QString& library) const
{
    return detail_workbenchbridge::doneMapOf(
               detail_workbenchbridge::storedMaps().value(SupportFile::standardizedPath(library)))
        .value_or(DoneMap());
}

// The library's own entry wins over the others. Where two other libraries hold the same change,
// the first in key order gives the time. A map in a wrong form is passed over and does not spoil
// the rest.
WorkbenchBridge::DoneMap WorkbenchBridge::localDone(const QString& library) const
{
    const QString own = SupportFile::standardizedPath(library);
    const QVariantMap maps = detail_workbenchbridge::storedMaps();
    DoneMap done = detail_workbenchbridge::doneMapOf(maps.value(own)).value_or(DoneMap());
    for (auto it = maps.cbegin(); it != maps.cend(); ++it) {
        if (it.key() == own)
            continue;
        const std::optional<DoneMap> other = detail_workbenchbridge::doneMapOf(it.value());
        if (!other)
            continue;
        for (auto change = other->cbegin(); change != other->cend(); ++change)
            if (!done.contains(change.key()))
                done.insert(change.key(), change.value());
    }
    return done;
}

// Reads all maps, replaces this library's entry as a whole and writes everything back. Ids missing
// from `done` therefore vanish from this entry.
void WorkbenchBridge::rememberDone(const DoneMap& done, const QString& library)
{
    QVariantMap maps = detail_workbenchbridge::storedMaps();
    QVariantMap entry;
    for (auto it = done.cbegin(); it != done.cend(); ++it)
        entry.insert(it.key(), it.value());
    maps.insert(SupportFile::standardizedPath(library), entry);
    Defaults::standard().setDictionary(detail_workbenchbridge::doneKey, maps);
}

// ---- the intake ---------------------------------------------------------------

QSet<QUuid> WorkbenchBridge::knownIDs() const
{
    // Archived assignments count here although the sheet leaves them out, so changes to them find
    // a known id.
    QSet<QUuid> known;
    for (const AssignmentEntry& entry : m_host.assignments().entries())
        known.insert(entry.id());
    for (const ContentDraft& draft : m_host.brands().drafts())
        known.insert(draft.id);
    return known;
}

void WorkbenchBridge::takeInbox(const QList<InboxEntry>& entries, const Receipt& receipt, const PairingKey& key,
                                const QString& library)
{
    const Plan plan = m_cursor.plan(entries, receipt, knownIDs(), detail_workbenchbridge::legacyIDs(), now());
    // At most one device is reported per run, and none while an earlier request is still open.
    // Among the devices not reported yet, the lowest name by code points is chosen: of "a" and "B"
    // it is "B". The other has to wait for a later run.
    if (!m_host.untrusted()) {
        std::optional<QString> first;
        for (auto it = plan.untrusted.cbegin(); it != plan.untrusted.cend(); ++it)
            if (!m_reportedUntrusted.contains(it.key())
                && (!first || kelvast::unicode::compareCodePoints(it.key(), *first) < 0))
                first = it.key();
        if (first) {
            m_reportedUntrusted.insert(*first);
            m_host.setUntrusted(WorkbenchDeviceRequest{*first, plan.untrusted.value(*first)});
        }
    }
    // Expired changes alone are enough to start an intake, because they still have to be recorded.
    if (plan.changes.isEmpty() && plan.expired.isEmpty())
        return;
    m_applying = true;
    auto intake = std::make_shared<Intake>(Intake{plan, entries, receipt, key, library, 0, plan.expired, {}, {}});
    applyNext(intake);
}

void WorkbenchBridge::applyNext(const std::shared_ptr<Intake>& intake)
{
    // Has to be called exactly once per change and in order, as it finds the change through
    // `next`. A waiting change gives no note.
    const auto take = [](Intake& run, const Result& result) {
        const QUuid id = run.plan.changes.at(run.next).id;
        ++run.next;
        if (result.waiting) {
            run.waiting.append(id);
            return;
        }
        run.applied.append(id);
        if (result.note)
            run.notes.append(*result.note);
    };
    // A change starts only after the one before is settled, so two changes to the same assignment
    // build on each other. Finished futures are handled in the loop; for an unfinished one the
    // function returns and is called again later. If the second of three has to be stored, the
    // continuation takes its result and re-enters with `next` at 2.
    while (intake->next < intake->plan.changes.size()) {
        QFuture<Result> result = applyChange(intake->plan.changes.at(intake->next));
        if (!result.isFinished()) {
            kelvast::whenFinished(this, result, [this, intake, take](const QFuture<Result>& done) {
                if (done.resultCount() == 0)
                    return;
                take(*intake, done.result());
                applyNext(intake);
            });
            return;
        }
        take(*intake, result.result());
    }
    finishIntake(intake);
}

void WorkbenchBridge::finishIntake(const std::shared_ptr<Intake>& intake)
{
    const QDateTime at = now();
    // The record goes into the defaults before any file is written, so it survives a drive that is
    // removed now.
    intake->receipt.record(intake->applied, intake->waiting, at);
    rememberDone(intake->receipt.done, intake->library);
    if (const std::optional<QString> text = WX::summary(intake->notes))
        m_host.showToast(*text, QStringLiteral("iphone"));
    // The ids are collected again because applying changes may have altered the stores since the
    // plan was made.
    m_cursor.settle(knownIDs());
    // Built anew from the live stores, so it already shows the changes just applied.
    Sheet fresh = sheet(at);
    fresh.appliedInbox = WX::confirmed(intake->entries, intake->receipt);
    m_written = Written{fresh.content(), intake->library, at};
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::utility,
        [receipt = intake->receipt, key = intake->key, library = intake->library, fresh] {
            // A failed write is answered by the next run: the done map holds the record.
            try {
                // Receipt and sheet are tried separately: a receipt that cannot be written does
                // not keep the sheet from being written.
                WX::writeReceipt(receipt, key, library);
            } catch (...) {
            }
            try {
                WX::writeSheet(fresh, library);
            } catch (...) {
            }
            return true;
        },
        [this](bool) {
            // Released only after both writes, so that no new run reads or writes the exchange
            // folder in between.
            m_applying = false;
            emit runFinished();
        });
}

QFuture<WorkbenchBridge::Result> WorkbenchBridge::applyChange(const InboxChange& change)
{
    if (std::holds_alternative<WX::Change::AcceptDraft>(change.change.kind)
        || std::holds_alternative<WX::Change::RejectDraft>(change.change.kind))
        return applyDraftChange(change);
    return applyAssignmentChange(change);
}

QFuture<WorkbenchBridge::Result> WorkbenchBridge::applyAssignmentChange(const InboxChange& change)
{
    AssignmentService& assignments = m_host.assignments();
    const std::optional<QUuid> id = change.change.assignmentID();
    if (!id)
        return detail_workbenchbridge::readyResult(Result::waits());
    // An assignment that is not loaded makes the change wait instead of counting as done.
    const std::optional<AssignmentEntry> entry = assignments.entry(*id);
    if (!entry)
        return detail_workbenchbridge::readyResult(Result::waits());
    const bool team = !entry->scope.isSolo();
    const QString by = assignments.myAddress(entry->scope);
    // The change is tried on a copy first, which tells its outcome without touching the store.
    Assignment trial = entry->assignment;
    WX::Outcome outcome;
    try {
        outcome = WX::apply(change.change, trial, team, by, change.at);
    } catch (...) {
        // A change that cannot be applied counts as done without a note; waiting would only offer
        // it again.
        return detail_workbenchbridge::readyResult(Result::done());
    }
    // Nothing would be stored for these outcomes, so the service is not called and the toast gets
    // no line.
    if (outcome.kind == WX::Outcome::Kind::unchanged || outcome.kind == WX::Outcome::Kind::stale)
        return detail_workbenchbridge::readyResult(Result::done());
    const std::optional<QString> note = WX::note(change.change, outcome, entry->assignment.title);
    // Applies the change a second time, now to the assignment the service hands in. Everything is
    // captured by value, since the step may run after this function has returned.
    AssignmentService::Change step = [phone = change.change, team, by, at = change.at](Assignment& assignment,
                                                                                       const QString&) {
        WX::apply(phone, assignment, team, by, at);
    };
    // The service may be gone by the time the store call finishes, so the continuation checks
    // before using it.
    QPointer<AssignmentService> service(&assignments);
    return detail_workbenchbridge::resultOf(
        this, assignments.update(*id, step), [service, note](const QFuture<Assignment>& stored) {
            try {
                // Called only for its exception: a failed store call throws here.
                stored.result();
            } catch (...) {
                // Kept waiting, so a later run offers it again
                // within the waiting limit.
                if (service)
                    service->setMessage(kelvast::errorMessage(std::current_exception()));
                return Result::waits();
            }
            return Result::done(note);
        });
}

QFuture<WorkbenchBridge::Result> WorkbenchBridge::applyDraftChange(const InboxChange& change)
{
    BrandService& brands = m_host.brands();
    const std::optional<QUuid> draftID = change.change.draftID();
    const std::optional<ContentDraft> draft = draftID ? brands.draft(*draftID) : std::nullopt;
    if (!draft)
        return detail_workbenchbridge::readyResult(Result::waits());
    // A draft that is no longer open has been decided already, so the phone's decision is settled
    // without effect or note.
    if (draft->state() != DraftState::open)
        return detail_workbenchbridge::readyResult(Result::done());
    // Made before the service is called, while the draft is still open, and copied into the
    // continuations.
    const std::optional<QString> note = WX::note(change.change, WX::Outcome::changed(), draft->title);
    if (const auto* accept = std::get_if<WX::Change::AcceptDraft>(&change.change.kind)) {
        return detail_workbenchbridge::resultOf(this, brands.accept(draft->id, accept->assignment),
                                                [note](const QFuture<Assignment>& made) {
                                                    try {
                                                        made.result();
                                                    } catch (...) {
                                                        // Not shown; the draft stays open and the change waits.
                                                        return Result::waits();
                                                    }
                                                    return Result::done(note);
                                                });
    }
    // The brand service tells its own success or failure.
    return detail_workbenchbridge::resultOf(this, brands.reject(draft->id),
                                            [note](const QFuture<void>&) { return Result::done(note); });
}

} // namespace quorvel
