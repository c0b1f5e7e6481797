#pragma once
// The copy counts: how many copies each library file has over every place
// (the backup disk, OneDrive and the further inventories), the verdict on
// "is everything kept twice?" and the figures behind the departure check.
// They are worked out on a pool thread from what the places hold at the
// moment they are asked for; the newest request wins.

#include "Quorvel/Protection/ProtectionSupport.h"

#include "core/QuickXorHash.h"
#include "core/RelativePath.h"
#include "sync/CopyStatus.h"
#include "sync/DepartureCheck.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace quorvel {

class CopyCounts : public QObject {
    Q_OBJECT
public:
    explicit CopyCounts(QObject* parent = nullptr);

    /// The fingerprints found on the backup drive; none before a comparison.
    const std::optional<QSet<kelvast::Fingerprint>>& backupContents() const { return m_backupContents; }
    /// The fingerprints found in the personal OneDrive; none before a comparison.
    const std::optional<QSet<kelvast::Fingerprint>>& oneDriveContents() const { return m_oneDriveContents; }
    /// Copy count per library file over every place; none before the first comparison.
    const std::optional<QHash<kelvast::RelativePath, qint64>>& copies() const { return m_copies; }
    std::optional<qint64> copyCount(const kelvast::RelativePath& path) const;
    const kelvast::CopyStatus& status() const { return m_status; }
    /// The departure figures as last counted, without a measured speed;
    /// absent before the first comparison.
    const std::optional<kelvast::DepartureCheck>& departureBasis() const { return m_departure; }
    /// The counts, the verdict and the departure figures are being worked
    /// out on a pool thread; they are assigned here when done.
    bool isCounting() const { return m_pending; }

    /// Fills in what the places hold now: the library's files and inventory
    /// always, the backup, OneDrive and further inventories when the request
    /// `recount`s. Set by the owner before the first request.
    std::function<void(CountInputs& inputs)> gather;

    /// Counts the places again (a pending recount is never lost to a later
    /// verdict request).
    void recount() { request(true); }
    /// Works the verdict and the departure figures out again on the counts now.
    void updateStatus() { request(false); }
    /// Runs `then` once the counts asked for are assigned (now when none are due).
    void afterCounts(std::function<void()> then);

    // Each notifies only when the value really changes.
    void setBackupContents(const std::optional<QSet<kelvast::Fingerprint>>& contents);
    void setOneDriveContents(const std::optional<QSet<kelvast::Fingerprint>>& contents);
    void setCopies(const std::optional<QHash<kelvast::RelativePath, qint64>>& copies);
    /// Drops the counts without telling anyone (the caller tells
    /// `copiesChanged` with the other results it drops); true when there were
    /// counts to drop.
    bool forgetCopies();

signals:
    /// What the places hold or the copy counts changed.
    void copiesChanged();
    void statusChanged();
    /// The figures behind the departure check changed.
    void departureChanged();

private:
    /// Works the counts out on a pool thread from the values now; an older
    /// result is dropped.
    void request(bool recount);
    void assign(quint64 asked, quint64 revision, const Counts& counts);

    std::optional<QSet<kelvast::Fingerprint>> m_backupContents;
    std::optional<QSet<kelvast::Fingerprint>> m_oneDriveContents;
    std::optional<QHash<kelvast::RelativePath, qint64>> m_copies;
    kelvast::CopyStatus m_status;
    std::optional<kelvast::DepartureCheck> m_departure;
    /// The inventories the sets were built from, to reuse a set whose
    /// inventory did not change.
    std::optional<kelvast::Listing> m_backupCounted;
    std::optional<kelvast::Listing> m_driveCounted;
    quint64 m_request = 0;
    /// Raised by every assignment from outside, so a count made on older
    /// values tells what changed against the values now.
    quint64 m_revision = 0;
    bool m_pending = false;
    bool m_recountPending = false;
    QList<std::function<void()>> m_after;
};

} // namespace quorvel
