#pragma once

// The work side of cloud backup: one folder in a OneDrive or SharePoint
// library of a work account, and the one routing of the application that
// decides for every recording whether it goes to the personal side, the
// work side or both. The service keeps the target and the routing in the
// user defaults ("cloudWorkTarget", "cloudRouting"), lists the work folder,
// plans the uploads the routing sends there and copies them with the
// verified cloud run. It never deletes, moves or overwrites anything in the
// cloud.
//
// Everything lives on the GUI thread. The listing, the planning and the
// copy run leave it on workers that take copies of what they need; their
// results come back queued and are applied only while the target and the
// routing are the ones the work started with. A change of either during a
// copy run stops the run before its next file (the new routing may no
// longer send those files to the work side), and once the service is idle
// again it asks for the refresh that the change could not start.

#include "KelvastCloud/CloudSyncRunner.h"
#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/DriveLocation.h"
#include "KelvastCloud/RemoteInventory.h"
#include "sync/CloudRouting.h"
#include "sync/UnionPlanner.h"
#include "sync/UploadPriority.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kelvast {
class OneDriveClient;
namespace platform {
class Defaults;
}
} // namespace kelvast

namespace quorvel {

class WorkCloudService : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { idle, listing, copying };
        Kind kind = Kind::idle;
        /// Files done and files in the run, while copying.
        int done = 0;
        int total = 0;

        static Phase idle() { return {}; }
        static Phase listing() { return {Kind::listing, 0, 0}; }
        static Phase copying(int done, int total) { return {Kind::copying, done, total}; }
        bool operator==(const Phase&) const = default;
    };

    using Client = std::function<std::shared_ptr<const kelvast::OneDriveClient>(const QString& accountID,
                                                                                const kelvast::DriveLocation& drive)>;
    /// Whether the library folder is still there (on the volume recorded
    /// for it); called from the copy run's worker.
    using LibraryCheck = std::function<bool(const QString& folder, const std::optional<QString>& volume)>;

    /// The upload horizon of the copy run's order: seven days.
    static constexpr double horizon = 604800.0;
    /// Folders listed at once.
    static constexpr int listingConcurrency = 8;

    static QString notSignedInText() { return QStringLiteral("Das Arbeitskonto ist nicht angemeldet."); }
    static QString unreachableText(const QString& reason)
    {
        return QStringLiteral("Arbeit war nicht erreichbar: ") + reason;
    }

    /// Reads routing and target from `defaults` (the standard store when
    /// none is given); damaged values are set aside and the standard
    /// routing, or no target, is used.
    explicit WorkCloudService(kelvast::platform::Defaults* defaults = nullptr, QObject* parent = nullptr);
    ~WorkCloudService() override;

    const kelvast::CloudRouting& routing() const { return m_routing; }
    /// Puts the routing in force and stores it (also when equal; observers
    /// hear of it only when it differs).
    void setRouting(const kelvast::CloudRouting& routing);
    /// Stores the current routing, drops the plan and tells `onChange`.
    void saveRouting();

    const std::optional<kelvast::CloudTarget>& target() const { return m_target; }
    bool hasTarget() const { return m_target.has_value(); }
    /// Changes the target in memory only: nothing is stored or cleared and
    /// `onChange` is not told.
    void setTarget(const std::optional<kelvast::CloudTarget>& target);

    const Phase& phase() const { return m_phase; }
    const std::optional<kelvast::RemoteInventory>& remote() const { return m_remote; }
    const std::optional<kelvast::SyncPlan>& plan() const { return m_plan; }
    const std::optional<kelvast::CloudSyncReport>& lastReport() const { return m_lastReport; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const std::optional<QDateTime>& lastChecked() const { return m_lastChecked; }

    /// The Graph client of a signed-in work account; none answers null.
    Client client;
    /// The facts per file the routing needs.
    std::function<kelvast::CloudRouting::Context()> context;
    /// Told after the target or the routing changed.
    std::function<void()> onChange;
    /// The clock of `lastChecked` and the copy order.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    /// The volume recorded for the library folder, read on the GUI thread
    /// when a copy run starts.
    std::function<std::optional<QString>()> libraryVolume;
    /// The library presence rule of the copy run.
    LibraryCheck libraryThere;

    /// Sets and stores a work target; a folder that cleans to nothing
    /// changes nothing.
    void choose(const QString& accountID, const kelvast::DriveLocation& drive, const QString& folder,
                const std::optional<QString>& driveName);
    /// Removes the target when it belongs to `accountID`.
    void forget(const QString& accountID);

    /// Lists the work folder and plans its uploads from `library`; `done`
    /// follows on the GUI thread once the listing is applied or dropped, or
    /// at once when nothing is started.
    virtual void refresh(const kelvast::Listing& library, std::function<void()> done = {});
    /// Runs the plan into the work folder from `localRoot`; `done` follows
    /// on the GUI thread when the run is over, or at once when nothing runs.
    virtual void copy(const QString& localRoot, const kelvast::UploadSignals& uploadSignals,
                      std::function<bool()> isCancelled, std::function<void()> done = {});

signals:
    void routingChanged();
    void targetChanged();
    void phaseChanged();
    void remoteChanged();
    void planChanged();
    void lastReportChanged();
    void lastErrorChanged();
    void lastCheckedChanged();

protected:
    kelvast::CloudRouting m_routing;
    std::optional<kelvast::CloudTarget> m_target;
    std::optional<kelvast::RemoteInventory> m_remote;

private:
    template <typename T> void assign(T& field, const T& value, void (WorkCloudService::*changed)());
    void setPhase(const Phase& phase);
    void storeTarget();
    /// The target or the routing changed: a run under way is stale.
    void noteChange();
    /// Back to idle after a run; asks for the refresh a change during the
    /// run could not start.
    void finishRun();
    std::shared_ptr<const kelvast::OneDriveClient> clientOfTarget() const;

    kelvast::platform::Defaults* m_defaults;
    Phase m_phase;
    std::optional<kelvast::SyncPlan> m_plan;
    std::optional<kelvast::CloudSyncReport> m_lastReport;
    std::optional<QString> m_lastError;
    std::optional<QDateTime> m_lastChecked;

    /// Counts the runs; a queued progress report of another run is ignored.
    quint64 m_run = 0;
    /// Set on the GUI thread when target or routing change during a run;
    /// the copy run's cancel check reads it.
    std::shared_ptr<std::atomic_bool> m_stale;
    bool m_changedDuringRun = false;
};

} // namespace quorvel
