#pragma once

// The one way between assignment and shot-wish records and their files.
// Each record is a JSON file of its own, named after its id, in a folder of
// a metadata store: the personal store or the shared folder of a team
// project. A change is a read-modify-write that relies on the store's eTags
// to notice another writer and then starts again on the newer content;
// deleting is a mark on the record, no file is ever removed.
//
// The repository is a plain value: it holds no lock and nothing between
// calls. Every call blocks on the store and runs off the GUI thread.

#include "tasks/Assignment.h"
#include "tasks/FolderRepository.h"
#include "tasks/ShotRequest.h"

#include "team/ProjectLayout.h"
#include "team/TeamMetadataStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <stop_token>

namespace kelvast::tasks {

class AssignmentRepository {
public:
    /// Everything of one load.
    struct Snapshot {
        /// By `created`, equal dates by title (plain text order).
        QList<team::Versioned<Assignment>> assignments;
        /// By `created`, equal dates by text.
        QList<team::Versioned<ShotRequest>> shotRequests;
        /// The names (not paths) of the files that vanished or do not
        /// decode, of both folders, in plain text order.
        QStringList problems;

        bool operator==(const Snapshot&) const = default;
    };

    /// Changes a record in place; may throw, which ends the change without a
    /// write. It runs once per attempt, each time on the newest content, so
    /// it must touch nothing outside the record.
    using Change = std::function<void(Assignment&)>;
    using ShotChange = std::function<void(ShotRequest&)>;

    AssignmentRepository(std::shared_ptr<const team::TeamMetadataStore> store, QString assignmentsFolder,
                         QString shotRequestsFolder);

    /// The personal layout: assignments in the store's root, shot wishes in
    /// "shotwuensche".
    static AssignmentRepository solo(std::shared_ptr<const team::TeamMetadataStore> store);
    /// A team project: both in the project's ".kelvast" folder.
    static AssignmentRepository team(std::shared_ptr<const team::TeamMetadataStore> store,
                                     const team::ProjectLayout& layout);

    const std::shared_ptr<const team::TeamMetadataStore>& store() const { return m_store; }
    /// Store-relative; empty for the store's root.
    const QString& assignmentsFolder() const { return m_assignmentsFolder; }
    const QString& shotRequestsFolder() const { return m_shotRequestsFolder; }

    /// Writes of one change before it gives up; below 1 counts as 1.
    int attempts = 5;

    /// The store path of an assignment's file: the folder, "/" and the
    /// upper-case id + ".json".
    QString file(const QUuid& id) const;
    QString shotFile(const QUuid& id) const;

    /// What earlier loads decoded, for loads that follow: kept by the caller
    /// as long as it loads from the same store.
    struct Memo {
        records::RecordMemo<Assignment> assignments;
        records::RecordMemo<ShotRequest> shotRequests;
    };

    /// Reads every record file of both folders, one after the other. A store
    /// error ends the load; a file that vanished or does not decode becomes a
    /// problem. Deleted assignments only with `includingDeleted`. With a
    /// memo, a file whose store stamp is unchanged is taken from it.
    Snapshot loadAll(bool includingDeleted = false, std::stop_token stop = {}, Memo* memo = nullptr) const;

    /// Writes a new file; the store's conflict when one exists already (not
    /// retried). The record comes back with the eTag written.
    team::Versioned<Assignment> create(const Assignment& assignment, std::stop_token stop = {}) const;
    team::Versioned<ShotRequest> create(const ShotRequest& request, std::stop_token stop = {}) const;

    /// Reads, changes and writes back under the read's eTag, starting again at
    /// once while another writer got in between, up to `attempts` writes;
    /// then TeamStoreError::conflict with the file's path. Refused before any
    /// write: a missing file (AssignmentError::notFound), a record of a newer
    /// schema (newerSchema) and a change that touches a post whose release
    /// is under way (postLocked). Returns the record as written.
    Assignment update(const QUuid& id, const Change& change, std::stop_token stop = {}) const;
    /// The same for a shot wish; a schema above `ShotRequest::currentSchema`
    /// is refused, there is no post lock.
    ShotRequest updateShotRequest(const QUuid& id, const ShotChange& change, std::stop_token stop = {}) const;
    /// Sets the deletion mark by `update`; the file stays.
    Assignment markDeleted(const QUuid& id, const QDateTime& at, std::stop_token stop = {}) const;
    /// Clears the deletion mark by `update`.
    Assignment restore(const QUuid& id, std::stop_token stop = {}) const;

private:
    std::shared_ptr<const team::TeamMetadataStore> m_store;
    QString m_assignmentsFolder;
    QString m_shotRequestsFolder;
};

} // namespace kelvast::tasks
