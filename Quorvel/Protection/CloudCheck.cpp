/*
 * Compares nothing itself: it runs the OneDrive listing, keeps the results and the plan it is
 * given, and works out from that plan which transfers are open. The answers narrow the plan by the
 * scope, then by the upload admission, and for the open uploads also by the moves queued in
 * OneDrive. Both counts are kept together with the scope and admission they were made under and
 * are made again when either differs. The listing goes through replaceable hooks, which the
 * constructor points at the OneDrive service.
 */
#include "Quorvel/Protection/CloudCheck.h"

#include "core/Saturating.h"
#include "core/Unicode.h"
#include "files/BatchCopier.h"
#include "platform/Defaults.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace quorvel {

// ---- the upload admission -------------------------------------------------------

CloudUploadAdmission CloudUploadAdmission::of(const kelvast::CloudRouting& routing,
                                              const std::function<kelvast::CloudRouting::Context()>& context)
{
    CloudUploadAdmission admission;
    admission.routing = routing;
    // The adventure's sides always hold the personal side or not whatever the
    // context; only a rule that adds the personal side can change the answer.
    bool readsRatings = false;
    bool readsMaterial = false;
    for (const kelvast::UploadRule& rule : routing.rules) {
        if (!rule.realms.count(kelvast::Realm::personal))
            continue;
        readsRatings = readsRatings || rule.scope.kind == kelvast::UploadRule::Scope::Kind::starred;
        readsMaterial = readsMaterial || rule.scope.kind == kelvast::UploadRule::Scope::Kind::assignments;
    }
    // The context is fetched at most once, and not at all when no rule needs it. With a starred
    // rule alone the ratings are kept and assignmentMaterial stays empty, so a change in the
    // material leaves the admission equal and the kept counts valid.
    if ((readsRatings || readsMaterial) && context) {
        kelvast::CloudRouting::Context now = context();
        if (readsRatings)
            admission.context.ratings = std::move(now.ratings);
        if (readsMaterial)
            admission.context.assignmentMaterial = std::move(now.assignmentMaterial);
    }
    return admission;
}

bool CloudUploadAdmission::admits(kelvast::Side from, const kelvast::RelativePath& source) const
{
    // Whatever does not start on the local side is a copy back into the library, which the routing
    // has no say in.
    if (from != kelvast::Side::local)
        return true;
    return routing.realms(source, context).count(kelvast::Realm::personal) > 0;
}

// ---- the cloud check ------------------------------------------------------------

CloudCheck::CloudCheck(kelvast::OneDriveService& oneDrive, QObject* parent)
    : QObject(parent), m_oneDrive(&oneDrive), m_scope(loadScope(kelvast::SyncScope::cloudDefaultsKey))
{
    // This hook is called without a check, and an empty std::function throws when called, so a
    // replacement must be callable. uploadSignals, by contrast, may be empty.
    cloudUploadAdmission = [] { return CloudUploadAdmission{}; };
    uploadSignals = [] { return kelvast::UploadSignals{}; };
    // The OneDrive calls of a listing: the connection's own.
    kelvast::OneDriveService* cloud = m_oneDrive;
    // The lambdas hold the service and not this object; list() guards against this object being
    // gone.
    runCloudRelocations = [cloud](std::function<void()> done) { cloud->runRelocations(std::move(done)); };
    refreshCloudInventory = [cloud](std::function<void(const ListingProgress&)> progress,
                                    std::function<void(const Listing&)> done) {
        cloud->refreshSnapshot(
            [progress](const kelvast::DriveRefreshProgress& report) {
                if (!progress)
                    return;
                if (const auto* catching = std::get_if<kelvast::DriveRefreshProgress::CatchingUp>(&report.value))
                    progress({catching->received, catching->since});
                else
                    progress({std::get<kelvast::DriveRefreshProgress::ListingFiles>(report.value).found, std::nullopt});
            },
            [done](kelvast::OneDriveService::Result<kelvast::DriveRefresh> result) {
                // A result with neither inventory nor error still gives a text, so a failed
                // listing has a reason to show.
                if (result.value)
                    done(Listing(std::move(result.value->inventory)));
                else
                    done(Listing(result.error ? kelvast::BatchCopier::reasonText(result.error)
                                              : QStringLiteral("unbekannter Fehler")));
            });
    };
    // A queued or finished move in OneDrive changes which uploads it holds back.
    connect(m_oneDrive, &kelvast::OneDriveService::relocationsChanged, this, [this] { m_openUploads.reset(); });
    // Set directly rather than through setHeldUntil, which would write the value just read back to
    // the defaults.
    m_heldUntil = kelvast::platform::Defaults::standard().date(heldUntilKey);
}

void CloudCheck::setScope(const kelvast::SyncScope& scope)
{
    // Stored first, so listeners of scopeChanged find the new scope in the defaults. The kept
    // counts need no reset here, because they are compared with m_scope when next asked for.
    storeScope(kelvast::SyncScope::cloudDefaultsKey, scope);
    assign(m_scope, scope, &CloudCheck::scopeChanged);
}

void CloudCheck::setHeldUntil(const std::optional<QDateTime>& until)
{
    if (until)
        kelvast::platform::Defaults::standard().setDate(heldUntilKey, *until);
    else
        kelvast::platform::Defaults::standard().remove(heldUntilKey);
    assign(m_heldUntil, until, &CloudCheck::heldUntilChanged);
}

bool CloudCheck::isHeld(const QDateTime& now) const
{
    // The end itself is no longer held: with a hold until 12:00, a call at 12:00 gives false. A
    // hold that has run out stays stored until setHeldUntil replaces it.
    return m_heldUntil && *m_heldUntil > now;
}

bool CloudCheck::forgetPlan()
{
    // m_openUploads may stay: its readers check m_plan first, and setPlan drops it before a new
    // plan arrives.
    m_pending.reset();
    if (!m_plan)
        return false;
    m_plan.reset();
    return true;
}

bool CloudCheck::forgetRemote()
{
    if (!m_remote)
        return false;
    m_remote.reset();
    return true;
}

bool CloudCheck::forgetDrive()
{
    if (!m_drive)
        return false;
    m_drive.reset();
    return true;
}

void CloudCheck::forget()
{
    // Each setter notifies at once, so a listener of driveChanged can still see the old plan. The
    // scope and the hold are left as they are.
    setDrive(std::nullopt);
    setRemote(std::nullopt);
    setPlan(std::nullopt);
    setProblem(std::nullopt);
    setWaitsForWiFi(false);
}

// ---- the listing ----------------------------------------------------------------

void CloudCheck::list(std::function<void(const ListingProgress&)> progress, std::function<void(const Outcome&)> done)
{
    // The calls below can answer after this object is destroyed; the pointer is then null and
    // `done` is not called.
    QPointer<CloudCheck> self(this);
    const auto listed = [self, done = std::move(done)](const Listing& listing) {
        if (!self)
            return;
        if (const auto* inventory = std::get_if<kelvast::RemoteInventory>(&listing))
            done({Outcome::Kind::listed, *inventory, {}});
        else
            done({Outcome::Kind::failed,
                  {},
                  QStringLiteral("OneDrive war nicht erreichbar: ") + std::get<QString>(listing)});
    };
    const auto list = [self, progress = std::move(progress), listed] {
        // The hook is looked up only after the moves have finished. If it is empty by then, the
        // pass ends as failed, so `done` still follows.
        if (self && self->refreshCloudInventory)
            self->refreshCloudInventory(progress, listed);
        else if (self)
            listed(QStringLiteral("Die Verbindung zu OneDrive ist getrennt."));
    };
    if (runCloudRelocations)
        runCloudRelocations(list);
    else
        list();
}

// ---- what is still open ---------------------------------------------------------

QList<CloudCheck::OnlyFolder> CloudCheck::onlyFolders() const
{
    if (!m_plan)
        return {};
    QHash<QString, OnlyFolder> groups;
    const kelvast::ListingPlan& plan = *m_plan;
    // Uploads fill the plan's first uploadCount() places, so starting there leaves the files that
    // lie only in OneDrive.
    for (qsizetype i = plan.uploadCount(); i < plan.size(); ++i) {
        const QStringList pieces = plan.source(i).string().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // "2024/Harz/Tag 1/a.mp4" is counted under "2024/Harz". A file with fewer folders above it
        // is its own group: "2024/a.mp4" stays "2024/a.mp4".
        const QString key = pieces.mid(0, 2).join(QLatin1Char('/'));
        OnlyFolder& group = groups[key];
        group.folder = key;
        ++group.files;
        group.bytes = kelvast::saturatingAdd(group.bytes, plan.fingerprint(i).size);
    }
    QList<OnlyFolder> result = groups.values();
    // A QHash has no fixed order, so the sort gives one: descending by text, "2025/Alpen" before
    // "2024/Harz".
    std::sort(result.begin(), result.end(), [](const OnlyFolder& a, const OnlyFolder& b) {
        return kelvast::unicode::compareCodePoints(a.folder, b.folder) > 0;
    });
    return result;
}

std::optional<QList<kelvast::Transfer>> CloudCheck::pendingUploads() const
{
    if (!m_plan)
        return std::nullopt;
    // The result also holds the copies back into the library, since the admission lets them
    // through. Uploads held back by a queued move are not taken out here, unlike in admittedPlan.
    const CloudUploadAdmission admission = cloudUploadAdmission();
    return m_scope.apply(*m_plan)
        .toSyncPlan()
        .filtered([&admission](const kelvast::Transfer& transfer) { return admission.admits(transfer); })
        .transfers;
}

ProtectionPendingCount CloudCheck::pendingCount()
{
    CloudUploadAdmission admission = cloudUploadAdmission();
    if (!m_pending || m_pending->scope != m_scope || m_pending->admission != admission) {
        const ProtectionPendingCount counted = countTransfers(
            m_scope.apply(*m_plan), [&admission](kelvast::Side from, const kelvast::RelativePath& source) {
                return admission.admits(from, source);
            });
        // The admission is moved only now because the counting above still reads it through a
        // reference.
        m_pending = KeptCount{m_scope, std::move(admission), counted};
    }
    return m_pending->count;
}

kelvast::ListingPlan CloudCheck::admittedPlan(const kelvast::SyncScope& scope) const
{
    const kelvast::OneDriveService* oneDrive = m_oneDrive;
    const kelvast::ListingPlan scoped = scope.apply(*m_plan);
    const CloudUploadAdmission admission = cloudUploadAdmission();
    // The index belongs to `scoped`, not to m_plan, so side, source and destination must all be
    // read from `scoped`.
    return scoped.filtered([&scoped, &admission, oneDrive](qsizetype i) {
        return admission.admits(scoped.from(i), scoped.source(i))
            && (scoped.from(i) == kelvast::Side::remote || !oneDrive->relocationHoldsBack(scoped.destination(i)));
    });
}

const CloudCheck::KeptOpenUploads& CloudCheck::keptOpenUploads() const
{
    // Asked on every call, even when the kept result stands, because only the comparison shows
    // whether the admission changed.
    CloudUploadAdmission admission = cloudUploadAdmission();
    if (!m_openUploads || m_openUploads->scope != m_scope || m_openUploads->admission != admission) {
        kelvast::ListingPlan admitted = admittedPlan(m_scope);
        // The uploads come first in a plan; the copies back into the library go.
        const qsizetype uploads = admitted.uploadCount();
        // The number of uploads is taken before the plan is moved from. With 5 transfers of which
        // 3 are uploads, places 0 to 2 stay.
        admitted = std::move(admitted).filtered([uploads](qsizetype i) { return i < uploads; });
        ProtectionPendingCount count;
        count.files = admitted.size();
        // A negative size counts as 0 and the sum stops at the limit instead of overflowing.
        for (qsizetype i = 0; i < admitted.size(); ++i)
            count.bytes = kelvast::saturatingAdd(count.bytes, std::max<qint64>(admitted.fingerprint(i).size, 0));
        m_openUploads = KeptOpenUploads{m_scope, std::move(admission), std::move(admitted), count};
    }
    // The reference holds only until m_openUploads is next replaced or dropped, so the callers
    // return copies.
    return *m_openUploads;
}

kelvast::ListingPlan CloudCheck::openUploads() const
{
    if (!isConnected() || !m_plan)
        return {};
    return keptOpenUploads().uploads;
}

ProtectionPendingCount CloudCheck::openUploadCount() const
{
    if (!isConnected() || !m_plan)
        return {};
    return keptOpenUploads().count;
}

QList<kelvast::UploadPriority::Group> CloudCheck::uploadGroups(const QDateTime& now) const
{
    if (!isConnected() || !m_plan)
        return {};
    kelvast::SyncPlan pending;
    // These are the transfers of pendingUploads(), so copies back and uploads held back by a move
    // are handed to the grouping as well.
    pending.transfers = pendingUploads().value_or(QList<kelvast::Transfer>{});
    return kelvast::UploadPriority::groups(pending, uploadSignals ? uploadSignals() : kelvast::UploadSignals{}, now,
                                           uploadHorizon);
}

} // namespace quorvel
