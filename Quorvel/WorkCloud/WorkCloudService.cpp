/*
 * Keeps the work side's routing and target and brings the library to that target in two steps:
 * `refresh` lists the remote folder and plans against it, `copy` then carries out the plan. One
 * run goes at a time, guarded by the phase. The slow part works off the GUI thread on copies, and
 * its results are applied back in the service's thread. A change of routing or target during a run
 * marks it, so that its result is dropped and `onChange` is called again once it ends.
 */
#include "Quorvel/WorkCloud/WorkCloudService.h"

#include "KelvastCloud/OneDriveClient.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/DefaultsRecords.h"
#include "core/RunDetached.h"
#include "files/BatchCopier.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

namespace quorvel {

using kelvast::CloudRouting;
using kelvast::CloudTarget;
using kelvast::RemoteInventory;
using kelvast::SyncPlan;

WorkCloudService::WorkCloudService(kelvast::platform::Defaults* defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults ? defaults : &kelvast::platform::Defaults::standard())
{
    const QDateTime at = QDateTime::currentDateTimeUtc();
    // A missing or undecodable routing falls back to the standard one, while the target below
    // simply stays empty. Nothing is signalled here, as nobody can be connected yet.
    m_routing = decodeDefaultsJSON<CloudRouting>(
                    CloudRouting::defaultsKey, *m_defaults,
                    [](const QByteArray& bytes) { return CloudRouting::decoded(bytes); }, at)
                    .value_or(CloudRouting::standard());
    m_target = decodeDefaultsJSON<CloudTarget>(
        CloudTarget::workDefaultsKey(), *m_defaults, [](const QByteArray& bytes) { return CloudTarget::decode(bytes); },
        at);
    // Defaults that the owner can replace. `copy` calls `libraryThere` from its worker, so a
    // replacement must bear being called off the GUI thread.
    libraryVolume = [] { return LibraryStore::recordedVolume(); };
    libraryThere = [](const QString& folder, const std::optional<QString>& volume) {
        return LibraryStore::isPresent(folder, volume);
    };
}

WorkCloudService::~WorkCloudService()
{
    // A run still under way stops before its next file.
    if (m_stale)
        m_stale->store(true);
}

// The field is set before the signal goes out, so a slot already reads the new value. An equal
// value tells nothing.
template <typename T> void WorkCloudService::assign(T& field, const T& value, void (WorkCloudService::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

void WorkCloudService::setPhase(const Phase& phase)
{
    assign(m_phase, phase, &WorkCloudService::phaseChanged);
}

// An equal routing emits no `routingChanged`, but is still stored, drops the plan, marks a running
// run and calls `onChange`.
void WorkCloudService::setRouting(const CloudRouting& routing)
{
    const bool differs = routing != m_routing;
    m_routing = routing;
    if (differs)
        emit routingChanged();
    saveRouting();
}

void WorkCloudService::saveRouting()
{
    CloudRouting::store(*m_defaults, m_routing);
    noteChange();
    // The plan was made for the routing before.
    assign(m_plan, std::optional<SyncPlan>{}, &WorkCloudService::planChanged);
    if (onChange)
        onChange();
}

// Changes the value in memory only; the stored record is written by `storeTarget`.
void WorkCloudService::setTarget(const std::optional<CloudTarget>& target)
{
    if (target != m_target)
        noteChange();
    assign(m_target, target, &WorkCloudService::targetChanged);
}

void WorkCloudService::storeTarget()
{
    if (m_target)
        m_defaults->setData(CloudTarget::workDefaultsKey(), m_target->encode());
    else
        m_defaults->remove(CloudTarget::workDefaultsKey());
}

// Does nothing when idle, since there is no result to spoil. The flag stops a copy before its next
// transfer; a listing doesn't ask it, runs to its end and has its result dropped.
void WorkCloudService::noteChange()
{
    if (m_phase.kind == Phase::Kind::idle)
        return;
    m_changedDuringRun = true;
    if (m_stale)
        m_stale->store(true);
}

void WorkCloudService::choose(const QString& accountID, const kelvast::DriveLocation& drive, const QString& folder,
                              const std::optional<QString>& driveName)
{
    // A folder that can't be cleaned leaves the present target, listing and plan as they were.
    const std::optional<QString> cleaned = CloudTarget::cleanFolder(folder);
    if (!cleaned)
        return;
    CloudTarget chosen;
    chosen.realm = kelvast::Realm::work;
    chosen.accountID = accountID;
    chosen.drive = drive;
    chosen.folder = *cleaned;
    chosen.driveName = driveName.value_or(QString());
    noteChange();
    assign(m_target, std::optional<CloudTarget>(chosen), &WorkCloudService::targetChanged);
    storeTarget();
    // Listing, plan and error belong to the target before. Without both listing and plan `copy`
    // returns at once, so nothing planned for the old folder can go to the new one.
    assign(m_remote, std::optional<RemoteInventory>{}, &WorkCloudService::remoteChanged);
    assign(m_plan, std::optional<SyncPlan>{}, &WorkCloudService::planChanged);
    assign(m_lastError, std::optional<QString>{}, &WorkCloudService::lastErrorChanged);
    if (onChange)
        onChange();
}

void WorkCloudService::forget(const QString& accountID)
{
    // Signing out another account must not cost the target its listing and plan.
    if (!m_target || m_target->accountID != accountID)
        return;
    noteChange();
    assign(m_target, std::optional<CloudTarget>{}, &WorkCloudService::targetChanged);
    m_defaults->remove(CloudTarget::workDefaultsKey());
    assign(m_remote, std::optional<RemoteInventory>{}, &WorkCloudService::remoteChanged);
    assign(m_plan, std::optional<SyncPlan>{}, &WorkCloudService::planChanged);
    assign(m_lastError, std::optional<QString>{}, &WorkCloudService::lastErrorChanged);
    if (onChange)
        onChange();
}

// Null without a target or without a `client` callable; both runs then report that nobody is
// signed in.
std::shared_ptr<const kelvast::OneDriveClient> WorkCloudService::clientOfTarget() const
{
    return m_target && client ? client(m_target->accountID, m_target->drive) : nullptr;
}

void WorkCloudService::finishRun()
{
    // Mark and flag are cleared before the idle phase is told, because a slot on that signal may
    // start the next run, whose own flag would otherwise be reset here. `onChange` comes last, as
    // a refresh it starts needs the idle phase.
    const bool again = std::exchange(m_changedDuringRun, false);
    m_stale.reset();
    setPhase(Phase::idle());
    // The change's own refresh returned at once while the run went on.
    if (again && onChange)
        onChange();
}

// Lists the target and plans against it. `done` is called on every path, also when no listing took
// place: at once without a target, without a client or during another run, otherwise after the
// result was applied.
void WorkCloudService::refresh(const kelvast::Listing& library, std::function<void()> done)
{
    const auto finished = [&done] {
        if (done)
            done();
    };
    if (!m_target || m_phase.kind != Phase::Kind::idle)
        return finished();
    const std::shared_ptr<const kelvast::OneDriveClient> drive = clientOfTarget();
    if (!drive) {
        assign(m_lastError, std::optional<QString>(notSignedInText()), &WorkCloudService::lastErrorChanged);
        return finished();
    }
    setPhase(Phase::listing());
    ++m_run;
    m_changedDuringRun = false;
    m_stale = std::make_shared<std::atomic_bool>(false);

    // Taken here so that the worker touches no member; `started` also tells afterwards whether the
    // target is still the same.
    const CloudTarget started = *m_target;
    const CloudRouting routing = m_routing;
    const CloudRouting::Context facts = context ? context() : CloudRouting::Context{};
    struct Listed {
        std::optional<RemoteInventory> remote;
        SyncPlan plan;
        QString problem;
    };
    // Listing and planning off the GUI thread: both can hold a few hundred
    // thousand files.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [drive, started, routing, facts, library]() -> Listed {
            Listed listed;
            try {
                listed.remote = drive->inventory(started.folder, listingConcurrency, [](qint64) {});
                listed.plan = routing.plan(library, kelvast::Realm::work, listed.remote->inventory, facts);
            } catch (...) {
                // Planning can fail after the listing succeeded. The callback tells success by
                // `remote` alone, so it must be empty for a listing without a plan.
                listed.remote.reset();
                listed.problem = kelvast::BatchCopier::reasonText(std::current_exception());
            }
            return listed;
        },
        [this, started, done](const Listed& listed) {
            // What was made for another target or routing is dropped.
            const bool current = !m_changedDuringRun && m_target == started;
            // A failed listing leaves the earlier listing, plan and time of the last check in
            // place and only sets the error.
            if (!listed.remote) {
                if (current)
                    assign(m_lastError, std::optional<QString>(unreachableText(listed.problem)),
                           &WorkCloudService::lastErrorChanged);
            } else if (current) {
                assign(m_remote, listed.remote, &WorkCloudService::remoteChanged);
                assign(m_plan, std::optional<SyncPlan>(listed.plan), &WorkCloudService::planChanged);
                assign(m_lastError, std::optional<QString>{}, &WorkCloudService::lastErrorChanged);
                assign(m_lastChecked, std::optional<QDateTime>(now()), &WorkCloudService::lastCheckedChanged);
            }
            // Before `done`, so that this run is over for the caller; `onChange` may by then have
            // started the next one.
            finishRun();
            if (done)
                done();
        });
}

// Carries out the plan of the last `refresh`. Without a target, listing or open transfers, or
// during another run, it only calls `done`. `isCancelled` is asked from the worker and must bear
// that.
void WorkCloudService::copy(const QString& localRoot, const kelvast::UploadSignals& uploadSignals,
                            std::function<bool()> isCancelled, std::function<void()> done)
{
    const auto finished = [&done] {
        if (done)
            done();
    };
    if (!m_target || !m_plan || !m_remote || m_plan->transfers.isEmpty() || m_phase.kind != Phase::Kind::idle)
        return finished();
    const std::shared_ptr<const kelvast::OneDriveClient> drive = clientOfTarget();
    if (!drive) {
        assign(m_lastError, std::optional<QString>(notSignedInText()), &WorkCloudService::lastErrorChanged);
        return finished();
    }
    const CloudTarget started = *m_target;
    const SyncPlan plan = *m_plan;
    // Only the order of work follows the priorities. What remains is later taken from `plan`, so
    // the kept plan holds its own order.
    const SyncPlan ordered = kelvast::UploadPriority::ordered(plan, uploadSignals, now(), horizon);
    const kelvast::CloudSyncRunner runner(drive, localRoot, started.folder, *m_remote);
    // Progress is posted and can arrive late. If a later copy is already running, the phase alone
    // would let an old count through; the run number tells them apart.
    const quint64 run = ++m_run;
    m_changedDuringRun = false;
    // The worker shares this flag, so it stays readable after `finishRun` let go of it or the
    // service was destroyed.
    const std::shared_ptr<std::atomic_bool> stale = m_stale = std::make_shared<std::atomic_bool>(false);
    setPhase(Phase::copying(0, int(ordered.transfers.size())));

    QPointer<WorkCloudService> weak(this);
    auto progress = [weak, run](const kelvast::CloudSyncProgress& now) {
        // Posted to the application, which outlives the service.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, run, now] {
                // Checked when the posted call runs, not when it is sent, since the service can
                // end or move on in between.
                if (!weak || weak->m_run != run || weak->m_phase.kind != Phase::Kind::copying)
                    return;
                weak->setPhase(Phase::copying(now.doneFiles, now.totalFiles));
            },
            Qt::QueuedConnection);
    };
    // Asked before every transfer: the caller's stop, a change of target
    // or routing, or a library that no longer lies on its volume (an
    // unplugged disk can leave its mount point behind as an empty folder).
    const std::optional<QString> volume = libraryVolume ? libraryVolume() : std::nullopt;
    // Holds copies of the callables and the volume read at the start, so that the check needs no
    // access to the service.
    auto cancelled = [isCancelled = std::move(isCancelled), stale, there = libraryThere, localRoot, volume] {
        return (isCancelled && isCancelled()) || stale->load() || (there && !there(localRoot, volume));
    };
    struct Ran {
        kelvast::CloudSyncReport report;
        RemoteInventory remote;
        SyncPlan rest;
    };
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [runner, ordered, plan, progress, cancelled, remote = *m_remote]() -> Ran {
            // With 5 transfers planned and 3 done, the 3 enter the copied inventory with their
            // fingerprints and the other 2 form the new plan.
            Ran ran{runner.run(ordered, progress, cancelled, {}), remote, {}};
            // The listing follows the report instead of listing again; the
            // plan keeps what was not done.
            for (const kelvast::Transfer& transfer : ran.report.done)
                ran.remote.inventory.insert(transfer.destination, transfer.fingerprint);
            const QSet<kelvast::Transfer> done(ran.report.done.cbegin(), ran.report.done.cend());
            for (const kelvast::Transfer& transfer : plan.transfers)
                if (!done.contains(transfer))
                    ran.rest.transfers.append(transfer);
            return ran;
        },
        [this, started, done](const Ran& ran) {
            // The report is kept even for a run that was overtaken by a change, as its transfers
            // did take place.
            assign(m_lastReport, std::optional<kelvast::CloudSyncReport>(ran.report),
                   &WorkCloudService::lastReportChanged);
            // A run whose target or routing changed meanwhile applies
            // nothing: the plan stays dropped until the next listing.
            if (!m_changedDuringRun && m_target == started && m_remote) {
                if (!ran.report.done.isEmpty()) {
                    m_remote = ran.remote;
                    emit remoteChanged();
                }
                // After a complete run the plan is present with 0 transfers, which differs from a
                // dropped plan: the target was compared and nothing is left.
                assign(m_plan, std::optional<SyncPlan>(ran.rest), &WorkCloudService::planChanged);
            }
            finishRun();
            if (done)
                done();
        });
}

} // namespace quorvel
