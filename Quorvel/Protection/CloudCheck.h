#pragma once
// The cloud check: how the library stands against the personal OneDrive. It
// holds the last listings of the drive and of the library's OneDrive folder,
// the plan against the library, the cloud scope, the upload admission and
// hold, why OneDrive could not be listed and whether uploads wait for another
// network, and answers which uploads are still open. The protection
// controller owns one, hands it what its compare pass found and coordinates
// it with the other places.

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/RemoteInventory.h"
#include "Quorvel/Protection/ProtectionSupport.h"
#include "sync/CloudRouting.h"
#include "sync/SyncScope.h"
#include "sync/UnionPlanner.h"
#include "sync/UploadPriority.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace quorvel {

/// Which transfers of the personal OneDrive plan may run: the uploads of
/// the files the routing sends to the personal side, and every copy back
/// into the library. It holds only what its answers depend on besides the
/// transfer, so two equal admissions answer alike for every transfer: the
/// pending count kept with the cloud plan is made again only when the
/// admission differs from the one it was counted with.
struct CloudUploadAdmission {
    kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
    /// What the rules that add the personal side read (see `of`).
    kelvast::CloudRouting::Context context;

    /// The admission by `routing`. `context` is asked only when a rule
    /// that adds the personal side reads it, and only that part is kept
    /// (a rule that adds other sides only never changes the answer).
    static CloudUploadAdmission of(const kelvast::CloudRouting& routing,
                                   const std::function<kelvast::CloudRouting::Context()>& context);
    bool admits(kelvast::Side from, const kelvast::RelativePath& source) const;
    bool admits(const kelvast::Transfer& transfer) const { return admits(transfer.from, transfer.source); }

    bool operator==(const CloudUploadAdmission&) const = default;
};

class CloudCheck : public QObject {
    Q_OBJECT
public:
    static inline const QString heldUntilKey = QStringLiteral("cloudHeldUntil");
    /// Seven days: the upload groups look this far ahead for due dates.
    static constexpr double uploadHorizon = 604800;

    /// What the OneDrive side of a compare pass found.
    struct Outcome {
        enum class Kind { listed, failed, none };
        Kind kind = Kind::none;
        kelvast::RemoteInventory listed;
        QString failure;
    };
    /// A OneDrive listing under way: a full listing of `count` items so far,
    /// or a catch-up of `count` changes since `since`.
    struct ListingProgress {
        qint64 count = 0;
        std::optional<QDateTime> since;
    };
    /// The result of a OneDrive listing: the inventory, or why it failed
    /// (the error's description).
    using Listing = std::variant<kelvast::RemoteInventory, QString>;
    /// Folders whose recordings lie only in OneDrive.
    struct OnlyFolder {
        QString folder;
        qint64 files = 0;
        qint64 bytes = 0;
        bool operator==(const OnlyFolder&) const = default;
    };

    /// Reads the stored cloud scope and hold from the standard user
    /// defaults; lists and moves through `oneDrive` unless the hooks are
    /// replaced.
    explicit CloudCheck(kelvast::OneDriveService& oneDrive, QObject* parent = nullptr);

    bool isConnected() const { return m_oneDrive->isConnected(); }
    const kelvast::SyncScope& scope() const { return m_scope; }
    /// Every assignment writes the folder set under "cloudScope".
    void setScope(const kelvast::SyncScope& scope);
    /// The OneDrive inventory narrowed to the library's OneDrive folder.
    const std::optional<kelvast::RemoteInventory>& remote() const { return m_remote; }
    /// The whole OneDrive as last listed.
    const std::optional<kelvast::RemoteInventory>& drive() const { return m_drive; }
    const std::optional<kelvast::ListingPlan>& plan() const { return m_plan; }
    std::optional<QString> problem() const { return m_problem; }
    bool waitsForWiFi() const { return m_waitsForWiFi; }

    std::optional<QDateTime> heldUntil() const { return m_heldUntil; }
    /// Every assignment writes "cloudHeldUntil" (absent removes it).
    void setHeldUntil(const std::optional<QDateTime>& until);
    bool isHeld(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    /// The folders of the plan whose files lie only in OneDrive (first two
    /// path levels), newest text first.
    QList<OnlyFolder> onlyFolders() const;
    /// The plan's transfers within the scope that the admission lets through.
    std::optional<QList<kelvast::Transfer>> pendingUploads() const;
    /// How many transfers `pendingUploads()` gives and their bytes; needs a
    /// plan. Counted once and kept until the plan, the scope or the
    /// admission changes.
    ProtectionPendingCount pendingCount();
    /// The plan within `scope` as a run may carry it out: the copies back
    /// into the library, and the uploads the admission lets through and no
    /// pending OneDrive move holds back. Needs a plan.
    kelvast::ListingPlan admittedPlan(const kelvast::SyncScope& scope) const;
    /// The uploads still open: the plan's transfers from the computer's side
    /// within the scope that the admission lets through and no pending
    /// OneDrive move holds back. Empty unless OneDrive is connected and a
    /// plan exists.
    kelvast::ListingPlan openUploads() const;
    /// How many uploads `openUploads()` gives and their bytes, worked out
    /// once and kept until the plan, the scope, the admission or the queue
    /// of OneDrive moves changes.
    ProtectionPendingCount openUploadCount() const;
    QList<kelvast::UploadPriority::Group> uploadGroups(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    /// OneDrive can be listed now.
    bool canList() const { return isConnected() && refreshCloudInventory; }
    /// Carries out the queued moves inside OneDrive, then catches up with the
    /// changes since the last listing or lists the whole drive: `progress` as
    /// it goes, `done` once, both on the GUI thread while this object exists.
    void list(std::function<void(const ListingProgress&)> progress, std::function<void(const Outcome&)> done);
    /// OneDrive signed out: the listings, the plan, the problem and the
    /// wait for another network go.
    void forget();

    /// The upload admission now; asked once for each answer that needs it.
    std::function<CloudUploadAdmission()> cloudUploadAdmission;
    std::function<kelvast::UploadSignals()> uploadSignals;
    /// The OneDrive calls of a listing, as the OneDrive connection offers
    /// them; each answers on the GUI thread. Carries out the queued moves
    /// inside OneDrive, then `done`.
    std::function<void(std::function<void()> done)> runCloudRelocations;
    /// Catches up with the changes since the last listing or lists the whole
    /// drive; `progress` as it goes, `done` once.
    std::function<void(std::function<void(const ListingProgress&)> progress, std::function<void(const Listing&)> done)>
        refreshCloudInventory;

    // Each notifies only when the value really changes.
    void setRemote(const std::optional<kelvast::RemoteInventory>& remote)
    {
        assign(m_remote, remote, &CloudCheck::remoteChanged);
    }
    void setDrive(const std::optional<kelvast::RemoteInventory>& drive)
    {
        assign(m_drive, drive, &CloudCheck::driveChanged);
    }
    void setPlan(const std::optional<kelvast::ListingPlan>& plan)
    {
        m_pending.reset();
        m_openUploads.reset();
        assign(m_plan, plan, &CloudCheck::planChanged);
    }
    void setProblem(const std::optional<QString>& text) { assign(m_problem, text, &CloudCheck::problemChanged); }
    void setWaitsForWiFi(bool waits) { assign(m_waitsForWiFi, waits, &CloudCheck::waitsForWiFiChanged); }
    /// Drop the plan or a listing without telling anyone (the owner tells
    /// with the other results it drops); true when there was one.
    bool forgetPlan();
    bool forgetRemote();
    bool forgetDrive();

signals:
    void scopeChanged();
    void remoteChanged();
    void driveChanged();
    void planChanged();
    void problemChanged();
    void waitsForWiFiChanged();
    void heldUntilChanged();

private:
    /// The open uploads, with the scope and admission they were taken
    /// under; needs a plan.
    struct KeptOpenUploads {
        kelvast::SyncScope scope;
        CloudUploadAdmission admission;
        kelvast::ListingPlan uploads;
        ProtectionPendingCount count;
    };
    const KeptOpenUploads& keptOpenUploads() const;
    template <typename T> void assign(T& member, const T& value, void (CloudCheck::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }

    kelvast::OneDriveService* m_oneDrive;
    kelvast::SyncScope m_scope;
    std::optional<kelvast::RemoteInventory> m_remote;
    std::optional<kelvast::RemoteInventory> m_drive;
    std::optional<kelvast::ListingPlan> m_plan;
    std::optional<QString> m_problem;
    bool m_waitsForWiFi = false;
    std::optional<QDateTime> m_heldUntil;
    /// The pending transfers of the plan counted once, with the scope and the
    /// admission they were counted under; dropped when the plan changes.
    struct KeptCount {
        kelvast::SyncScope scope;
        CloudUploadAdmission admission;
        ProtectionPendingCount count;
    };
    std::optional<KeptCount> m_pending;
    /// Dropped when the plan or the queue of OneDrive moves changes.
    mutable std::optional<KeptOpenUploads> m_openUploads;
};

} // namespace quorvel
