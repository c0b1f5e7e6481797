#pragma once

// After an organize run has moved files and folders of the library, every
// stored reference to a library path follows them: the sidebar arrangement,
// the collections, planned adventures and campaign projects, the ratings,
// adventure notes and kept reject suggestions, the backup and cloud scopes,
// the cloud routing, the fingerprint caches, the personal assignments and
// shot wishes, and the OneDrive mirror. The undo of a cleanup passes the
// inverse relocation, so the references move back.
//
// `apply` runs on the GUI thread. Each store carries and saves its own data;
// no step depends on another's success and nothing stops the pass early.
// Three parts go on after it returns: the rewrite of the fingerprint caches
// (files of hundreds of megabytes) on a worker under the fingerprint store's
// lock, the rewrite of the assignments and shot wishes one after another on
// the GUI thread, and a second library refresh four seconds later.
//
// The follow-up reaches the stores through `Stores`, which the central
// model implements over the stores it owns (tests pass recording fakes).

#include "KelvastCloud/CloudRelocation.h"
#include "Quorvel/Assignments/AssignmentEntry.h"
#include "library/OrganizeRelocation.h"
#include "sync/CloudRouting.h"
#include "sync/SyncScope.h"
#include "tasks/Assignment.h"
#include "tasks/ShotRequest.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

namespace quorvel {

class OrganizeFollowUp : public QObject {
    Q_OBJECT
public:
    /// The stores the follow-up carries, each member on its own store.
    class Stores {
    public:
        virtual ~Stores() = default;

        // Each carries its own list, tells its observers and saves.
        virtual void relocateArrangement(const kelvast::OrganizeRelocation& relocation) = 0;
        virtual void relocateCollections(const kelvast::OrganizeRelocation& relocation) = 0;
        virtual void relocateFolders(const kelvast::OrganizeRelocation& relocation) = 0;
        virtual void relocatePlannedAdventures(const kelvast::OrganizeRelocation& relocation) = 0;
        virtual void relocateProjects(const kelvast::OrganizeRelocation& relocation) = 0;
        virtual void relocateAdventureNotes(const kelvast::OrganizeRelocation& relocation) = 0;
        virtual void relocateRejects(const kelvast::OrganizeRelocation& relocation) = 0;

        /// The ratings given in the window: path text → rating.
        virtual QHash<QString, qint64> ownRatings() const = 0;
        /// Sets them and saves them (into the library's file, when there is one).
        virtual void setOwnRatings(const QHash<QString, qint64>& ratings) = 0;

        virtual kelvast::SyncScope backupScope() const = 0;
        virtual void setBackupScope(const kelvast::SyncScope& scope) = 0;
        virtual kelvast::SyncScope cloudScope() const = 0;
        virtual void setCloudScope(const kelvast::SyncScope& scope) = 0;

        virtual kelvast::CloudRouting routing() const = 0;
        virtual void setRouting(const kelvast::CloudRouting& routing) = 0;

        /// The support folder that holds the fingerprint caches.
        virtual QString supportFolder() const = 0;
        virtual std::optional<QString> libraryFolder() const = 0;
        virtual std::optional<QString> backupFolder() const = 0;

        virtual QList<AssignmentEntry> assignments() const = 0;
        virtual QList<ShotEntry> shots() const = 0;
        /// Changes the assignment through the repository of its scope; the
        /// change runs on the freshly read record (on a pool thread).
        virtual QFuture<void> updateAssignment(QUuid id, std::function<void(kelvast::tasks::Assignment&)> change) = 0;
        virtual QFuture<void> updateShot(QUuid id, std::function<void(kelvast::tasks::ShotRequest&)> change) = 0;
        virtual std::optional<QString> assignmentMessage() const = 0;
        virtual void setAssignmentMessage(const QString& message) = 0;

        /// Hands folder moves to the OneDrive mirror (queued only while
        /// connected).
        virtual void queueOneDriveRelocation(const QList<kelvast::CloudRelocation::Move>& moves) = 0;

        virtual void refreshLibrary() = 0;
    };

    /// Runs `run` once after `delay` on the thread of `context`.
    using Later = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> run)>;

    /// What goes on after `apply` has returned; each future finishes when
    /// its part is done. Cancelling `refresh` refreshes the library at once.
    struct Started {
        QFuture<void> fingerprints;
        QFuture<void> assignments;
        QFuture<void> refresh;
    };

    /// The wait before the second library refresh.
    static constexpr std::chrono::milliseconds refreshDelay{4000};

    explicit OrganizeFollowUp(Stores& stores, QObject* parent = nullptr);
    ~OrganizeFollowUp() override;

    /// Carries every stored library path along the relocation. An empty
    /// relocation only refreshes the library, now and after `refreshDelay`.
    Started apply(const kelvast::OrganizeRelocation& relocation);

    /// The timer of the second refresh; tests replace it.
    Later later;

    // The pure parts of the steps, for the stores' binding and the tests.
    /// The scope with the carried path of every listed folder added (the old
    /// ones stay); the scope itself when it lists none.
    static kelvast::SyncScope widened(const kelvast::SyncScope& scope, const kelvast::OrganizeRelocation& relocation);
    /// The routing with every adventure rule whose path moved pointed at the
    /// adventure folder of the carried path; ids and realms stay.
    static kelvast::CloudRouting carried(const kelvast::CloudRouting& routing,
                                         const kelvast::OrganizeRelocation& relocation);

private:
    Started carry(const kelvast::OrganizeRelocation& relocation);
    QFuture<void> rewriteFingerprints(const kelvast::OrganizeRelocation& relocation);
    QFuture<void> rewriteAssignments(const kelvast::OrganizeRelocation& relocation);
    QFuture<void> refreshLater();

    Stores& m_stores;
};

} // namespace quorvel
