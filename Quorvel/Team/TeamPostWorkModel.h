#pragma once

// What the team post sheet, the share sheet and the project strip do with a
// team project's posts: change a post, fetch its raw material, show its work
// folder, upload an edited file, publish it or record it as published, share an assignment as a new
// post, read a project again, and the team's transfer lines and message of
// the moment. The team's own connection for the planning views
// (`TeamPlanConnection`) implements it over the team service, which does the
// work; the views reach it only through this surface.

#include "core/ModelPointer.h"
#include "team/TeamConnection.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace kelvast::tasks {
class Assignment;
}

namespace quorvel {

/// The team's work as the team screens show it now.
struct TeamWorkReading {
    /// The line of a running transfer ("Lade hoch: …", "Hole: …"), keyed by
    /// the assignment or post whose material moves.
    QHash<QUuid, QString> transfers;
    /// The last status sentence the team screens show.
    std::optional<QString> message;
};

class TeamPostWorkModel {
public:
    /// A change of a post record in place by the acting member (my
    /// address); throws to leave the post as it is. Runs off the GUI thread.
    using PostChange = std::function<void(kelvast::team::TeamPost& post, const QString& me)>;

    /// The object behind the surface, held weakly by the views; the context
    /// of the work they start.
    virtual QObject* teamPostWorkObject() = 0;
    /// The transfers and the message now; `connectWorkChanges` tells their changes.
    virtual TeamWorkReading workReading() const = 0;
    /// Forgets the team's message of the moment.
    virtual void clearTeamMessage() = 0;
    /// Calls `changed` on each change of the transfer lines or of the
    /// message while `context` lives.
    virtual void connectWorkChanges(QObject* context, std::function<void()> changed) = 0;
    /// Changes the post under its eTag with my address as the acting member;
    /// whether it was saved. A failure is told in the message.
    virtual QFuture<bool> updatePost(const kelvast::team::TeamPost& post,
                                     const kelvast::team::TeamConnection& connection, PostChange change) = 0;
    /// Fetches the post's raw material into its work folder; tells in the message.
    virtual QFuture<void> fetchRaw(const kelvast::team::TeamPost& post,
                                   const kelvast::team::TeamConnection& connection) = 0;
    /// The folder (ending in "/") in the library into which the post's
    /// material is fetched; none without a library folder.
    virtual std::optional<QString> workFolder(const kelvast::team::TeamPost& post,
                                              const kelvast::team::TeamConnection& connection) const = 0;
    /// Shows the post's work folder in the file manager; nothing without a
    /// library folder.
    virtual void revealWorkFolder(const kelvast::team::TeamPost& post,
                                  const kelvast::team::TeamConnection& connection) = 0;
    /// Uploads an edited file for the post into its folder for edited files.
    virtual QFuture<void> uploadEdited(const QString& file, const kelvast::team::TeamPost& post,
                                       const kelvast::team::TeamConnection& connection) = 0;
    /// Records by hand that the post was published ("Hand"); whether it was saved.
    virtual QFuture<bool> confirmPublished(const kelvast::team::TeamPost& post,
                                           const kelvast::team::TeamConnection& connection) = 0;
    /// Publishes the post now through Edits with its edited files.
    virtual QFuture<void> publishNow(const kelvast::team::TeamPost& post,
                                     const kelvast::team::TeamConnection& connection) = 0;
    /// Uploads the material and shares it as a new team post; true exactly
    /// when the post was created.
    virtual QFuture<bool> sharePost(const kelvast::tasks::Assignment& assignment, const QStringList& files,
                                    const kelvast::team::TeamConnection& connection,
                                    const std::optional<kelvast::team::TeamMember>& assignee,
                                    const std::optional<QDateTime>& due,
                                    const QList<kelvast::team::TeamPlatform>& platforms) = 0;
    /// Reads the connection's project again; never fails.
    virtual QFuture<void> refreshProject(const kelvast::team::TeamConnection& connection) = 0;
    /// Opens the sheet of the post.
    virtual void showPost(const QUuid& connectionID, const QUuid& postID) = 0;
    /// Opens the sheet that adds a member to the project.
    virtual void startAddingMember(const QUuid& connectionID) = 0;

protected:
    ~TeamPostWorkModel() = default;
};

/// The post work surface held so that it reads null once its object is gone.
using TeamPostWorkPointer = kelvast::ModelPointer<TeamPostWorkModel, &TeamPostWorkModel::teamPostWorkObject>;

} // namespace quorvel
