#pragma once

// The application's view of the OneDrive order check: whether the OneDrive
// folder that mirrors the library follows the library's folder order, and
// what is still to do there. It turns the protection controller's latest
// compare, the OneDrive service's queue of server-side moves and its quota
// into one summary, computed on a pool thread and cached under the key of
// its inputs. It hands the planned moves to the OneDrive service, asks for
// a fresh compare once the moves have made the listing outdated, and turns
// the notes for folders that lie only in OneDrive into organize actions.
// One instance, owned by the application model; all state on the GUI thread.

#include "KelvastCloud/CloudRelocation.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OrganizeCloudCheck.h"
#include "library/OrganizeCleanup.h"
#include "sync/SyncScope.h"
#include "sync/UnionPlanner.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelvast {
class OneDriveService;
}

namespace quorvel {

class Protection;

class OrganizeCloudModel : public QObject {
    Q_OBJECT
public:
    using Summary = kelvast::OrganizeCloudCheck::Summary;

    /// The inputs a summary was computed from. The two large inputs (the
    /// library inventory and the OneDrive listing) enter only through the
    /// date of the compare that produced them.
    struct Key {
        /// The protection controller's last compare.
        QDateTime checked;
        /// The mirror folder: the chosen one, else the default one.
        QString mirror;
        kelvast::SyncScope scope;
        kelvast::CloudRelocationQueue relocations;
        std::optional<kelvast::DriveQuota> quota;
        bool operator==(const Key&) const = default;
    };

    /// Copies of everything the check reads, handed to the pool thread.
    struct CheckInputs {
        kelvast::Listing library;
        kelvast::RemoteInventory drive;
        QString mirror;
        std::optional<kelvast::SyncPlan> plan;
        kelvast::CloudRelocationQueue relocations;
        std::optional<kelvast::DriveQuota> quota;
        std::optional<QDateTime> listedAt;
    };
    using Check = std::function<Summary(const CheckInputs&)>;

    OrganizeCloudModel(Protection& protection, kelvast::OneDriveService& oneDrive, QObject* parent = nullptr);
    ~OrganizeCloudModel() override;

    /// The last stored result; absent until a check has succeeded and
    /// whenever the inputs are missing.
    const std::optional<Summary>& summary() const { return m_summary; }
    /// A check is computing.
    bool isChecking() const { return m_checking > 0; }
    /// The inputs `summary` was computed from.
    const std::optional<Key>& checkedKey() const { return m_checkedKey; }
    /// A fresh compare is wanted once moves have made the listing outdated.
    bool comparesAfterMoves() const { return m_comparesAfterMoves; }
    void setComparesAfterMoves(bool wanted) { m_comparesAfterMoves = wanted; }

    /// The current inputs: absent unless OneDrive is connected, the
    /// controller's plans belong to the current library, and it has compared
    /// and holds an OneDrive listing.
    std::optional<Key> key() const;
    /// OneDrive is connected.
    bool isAvailable() const;
    /// The summary's mirror folder, else the chosen one, else the default one.
    QString mirrorFolder() const;
    /// The controller's compare of library, backup and OneDrive runs.
    bool isComparing() const;

    /// The summary for the current inputs, computed on a pool thread only
    /// when they differ from those of the stored summary; resolves on the
    /// GUI thread. A refresh for the inputs of a check still computing
    /// shares that check. A result whose inputs changed meanwhile is dropped
    /// (the future then gives the summary stored at that time).
    QFuture<std::optional<Summary>> refresh();
    /// Queues the summary's moves in OneDrive when there are any and OneDrive
    /// is connected, and marks that a compare follows once they are done.
    void moveInOneDrive();
    /// The note actions for the library folders whose recordings lie only in
    /// OneDrive, after a refresh; empty without a library path or a summary.
    QFuture<QList<kelvast::OrganizeCleanup::Action>> cloudOnlyNotes(const std::optional<QString>& library);
    /// Carries out the pending move jobs again (callers set
    /// `comparesAfterMoves` first); `done` follows on the GUI thread.
    void retryMoves(std::function<void()> done = {});

    Protection& protection() const { return *m_protection; }
    kelvast::OneDriveService& oneDrive() const { return *m_oneDrive; }

    /// Computes a summary; runs on a pool thread. `OrganizeCloudCheck::check`
    /// unless a test installs another.
    Check check;
    /// "Now" for the note actions, read once per call.
    std::function<QDateTime()> now;

signals:
    void summaryChanged();
    void isCheckingChanged();
    /// Something `key()`, `isAvailable()`, `mirrorFolder()` or
    /// `isComparing()` read may have changed.
    void inputsChanged();

private:
    struct InFlight;
    void setSummary(const std::optional<Summary>& summary);
    void beginChecking();
    void endChecking();
    void apply(const std::shared_ptr<InFlight>& flight, const std::optional<Summary>& computed);

    Protection* m_protection;
    kelvast::OneDriveService* m_oneDrive;
    std::optional<Summary> m_summary;
    int m_checking = 0;
    std::optional<Key> m_checkedKey;
    bool m_comparesAfterMoves = false;
    /// The newest check still computing, shared by refreshes of its key.
    std::shared_ptr<InFlight> m_inFlight;
};

/// Over the five fields in order; an absent quota as one 0 marker, a present
/// one as a 1 marker followed by total, used and deleted.
size_t qHash(const OrganizeCloudModel::Key& key, size_t seed = 0);

} // namespace quorvel
