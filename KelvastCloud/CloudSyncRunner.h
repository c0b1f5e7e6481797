#pragma once

// Carries out a planned list of transfers between a local folder tree (the
// library, or another local root) and one cloud target, one at a time.
// Uploads go through any CloudDestination, downloads through the target's
// CloudDownloader (only the OneDrive client has one). The run itself never
// deletes, overwrites or hashes: every destination refuses an occupied name
// and verifies what it stored, and the run relies on that. It decides the
// order of work (the plan's, or one the caller gives before every
// transfer), the outcome of every transfer with its German sentence, the
// progress figures, and when to stop early (cancelled, or the sign-in has
// expired). Every transfer of the plan ends in exactly one list of the
// report.

#include "KelvastCloud/CloudDestination.h"
#include "KelvastCloud/CloudDownloader.h"
#include "KelvastCloud/RemoteInventory.h"
#include "sync/UnionPlanner.h"

#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace kelvast {

struct CloudSyncProgress {
    int doneFiles = 0;
    int totalFiles = 0;
    qint64 doneBytes = 0;
    qint64 totalBytes = 0;

    bool operator==(const CloudSyncProgress&) const = default;
};

/// A transfer that did not happen, and why, in German.
struct CloudTransferProblem {
    Transfer transfer;
    QString reason;

    bool operator==(const CloudTransferProblem&) const = default;
};

size_t qHash(const CloudTransferProblem& problem, size_t seed = 0);

struct CloudSyncReport {
    /// Carried out and verified, in the order of work.
    QList<Transfer> done;
    /// Attempted and not successful.
    QList<CloudTransferProblem> failed;
    /// Uploads not attempted because the target refuses a name on the path.
    QList<CloudTransferProblem> skipped;
    /// Left when the run stopped early, in the order they would have run.
    QList<Transfer> notStarted;
    /// The provider's content hash of each uploaded content.
    QHash<Fingerprint, QString> providerHashes;
    /// The run stopped because the sign-in was missing or refused.
    bool signInRefused = false;

    bool operator==(const CloudSyncReport&) const = default;
};

class CloudSyncRunner {
public:
    using Progress = std::function<void(const CloudSyncProgress&)>;
    /// Gets the transfers still to do (the next one first); may answer them
    /// in another order. Any answer that is not a reordering of exactly
    /// those transfers is ignored.
    using Reorder = std::function<std::optional<QList<Transfer>>(const QList<Transfer>&)>;
    /// Told of each transfer the moment it has been carried out and
    /// verified, before the next one begins.
    using Arrived = std::function<void(const Transfer&)>;

    /// `downloads` defaults to the destination itself when it can download
    /// (the OneDrive client); otherwise downloads fail as not findable. Only
    /// the item identifiers of `remote` are kept.
    CloudSyncRunner(std::shared_ptr<const CloudDestination> destination, QString localRoot, QString remoteRoot,
                    const RemoteInventory& remote, std::shared_ptr<const CloudDownloader> downloads = nullptr);

    /// Works the plan and reports every transfer. Never throws. Blocks: run
    /// it on a worker. `progress`, `isCancelled` and `reorder` are called on
    /// the calling thread, one at a time; `isCancelled` and `stop` are also
    /// handed to every transfer. `arrived` is called there too.
    CloudSyncReport run(const SyncPlan& plan, const Progress& progress, const std::function<bool()>& isCancelled,
                        std::stop_token stop, const Reorder& reorder = {}, const Arrived& arrived = {}) const;

    /// The German sentence for a failed transfer, naming `place`.
    static QString problemText(const std::exception_ptr& error, const QString& place);
    /// An expired or missing sign-in: the run stops after it.
    static bool isSignInProblem(const std::exception_ptr& error);
    /// Same length and every transfer as often in `candidate` as in `original`.
    static bool isPermutation(const QList<Transfer>& candidate, const QList<Transfer>& original);

    const CloudDestination& destination() const { return *m_destination; }
    const QString& localRoot() const { return m_localRoot; }
    const QString& remoteRoot() const { return m_remoteRoot; }
    const QHash<RelativePath, QString>& itemIDs() const { return m_itemIDs; }

private:
    std::shared_ptr<const CloudDestination> m_destination;
    std::shared_ptr<const CloudDownloader> m_downloads;
    QString m_localRoot;
    QString m_remoteRoot;
    QHash<RelativePath, QString> m_itemIDs;
};

} // namespace kelvast
