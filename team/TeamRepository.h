#pragma once

// The one place that reads and writes the records of a team project: the
// project file and the post files, each read with its eTag and written back
// only while nobody changed it in between. A change that lost the race is
// applied again, at once, to a fresh copy (up to `attempts` tries).
//
// Every operation blocks on the store and runs off the GUI thread; so does a
// change function, which must depend only on the record it is given (it may
// run several times). The repository keeps nothing between calls and may be
// copied and used from several threads at once.

#include "team/ProjectLayout.h"
#include "team/TeamMetadataStore.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"

#include <QList>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace kelvast::team {

class TeamRepository {
public:
    /// Changes a record in place; throws to leave the file as it is.
    using PostChange = std::function<void(TeamPost&)>;
    using ProjectChange = std::function<void(TeamProject&)>;

    /// Every post file of the project that could be read, and the names of
    /// those that vanished or could not be decoded.
    struct PostListing {
        /// By the time of the first log line (none first), then by title.
        QList<Versioned<TeamPost>> posts;
        /// File names as listed, in plain text order.
        QStringList problems;

        bool operator==(const PostListing&) const = default;
    };

    static constexpr int defaultAttempts = 5;

    TeamRepository(std::shared_ptr<const TeamMetadataStore> store, ProjectLayout layout);

    const TeamMetadataStore& store() const { return *m_store; }
    const std::shared_ptr<const TeamMetadataStore>& sharedStore() const { return m_store; }
    const ProjectLayout& layout() const { return m_layout; }
    /// How many tries a read-modify-write may take (at least one is made).
    int attempts() const { return m_attempts; }
    void setAttempts(int attempts) { m_attempts = attempts; }

    /// The project record; absent when there is no project file.
    std::optional<Versioned<TeamProject>> loadProject(std::stop_token stop = {}) const;
    /// Creates the project file; TeamStoreError::conflict when one exists
    /// (the drive store counts identical bytes as done).
    Versioned<TeamProject> createProject(const TeamProject& project, std::stop_token stop = {}) const;
    /// Read, change, write under the eTag read. A missing project file is a
    /// TeamStoreError::conflict; a file of a newer schema TeamError::newerSchema;
    /// a file with values that cannot be read TeamError::unreadableFields.
    /// Nothing is written in those cases or when the change throws.
    TeamProject updateProject(const ProjectChange& change, std::stop_token stop = {}) const;

    /// Creates the post's file; TeamStoreError::conflict when one exists.
    Versioned<TeamPost> create(const TeamPost& post, std::stop_token stop = {}) const;
    /// The post; absent when its file does not exist.
    std::optional<Versioned<TeamPost>> loadPost(const QUuid& id, std::stop_token stop = {}) const;
    /// As `updateProject`, for a post file; a missing one is
    /// TeamError::postNotFound.
    TeamPost update(const QUuid& id, const PostChange& change, std::stop_token stop = {}) const;

    /// Reads the ".json" files of the posts folder one after another. A file
    /// that cannot be decoded (or vanished) becomes a problem; a failing
    /// read fails the whole load.
    PostListing loadPostsReportingProblems(std::stop_token stop = {}) const;
    QList<Versioned<TeamPost>> loadPosts(std::stop_token stop = {}) const;

private:
    std::shared_ptr<const TeamMetadataStore> m_store;
    ProjectLayout m_layout;
    int m_attempts = defaultAttempts;
};

} // namespace kelvast::team
