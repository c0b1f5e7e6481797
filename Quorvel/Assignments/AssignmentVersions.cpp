// The finished files of assignments: listing the edited folder, recording
// the new versions found there, and uploading a finished file into a team
// project.

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Assignments/AssignmentWaits.h"
#include "Quorvel/Team/TeamUpload.h"

#include "KelvastCloud/OneDriveClient.h"
#include "Quorvel/Team/TeamService.h"
#include "tasks/VersionDetection.h"
#include "team/ProjectLayout.h"
#include "team/TeamProjectState.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <filesystem>
#include <system_error>

namespace quorvel {

namespace detail_assignmentversions {

using kelvast::tasks::Assignment;

// Shown whenever no listing could be had, whether the id is unknown, the drive is missing or the
// folder could not be read.
const QString unreadableFolder = QStringLiteral("Der Bearbeitet-Ordner ist gerade nicht lesbar.");
const QString notSignedIn = QStringLiteral("Das Konto ist nicht angemeldet.");

/// The names directly in a local folder, in the order the file system
/// gives them; none when it cannot be read.
std::optional<QStringList> localNames(const QString& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    // The error code overload turns a missing or locked folder into "none" here instead of an
    // exception. An empty folder gives an empty list, which callers treat as a successful look.
    if (error)
        return std::nullopt;
    QStringList names;
    for (const std::filesystem::directory_entry& entry : entries) {
        names.append(QFile::decodeName(QByteArray::fromStdString(entry.path().filename().native())));
    }
    return names;
}

} // namespace detail_assignmentversions

// Finds where a team assignment's finished files live: the drive client of the connected account
// plus the path of the edited folder. It gives nothing without a team service, a known connection
// or a client for that account, so callers need just this one check before they touch the drive.
std::optional<AssignmentService::TeamFolder>
AssignmentService::teamEditedFolder(const kelvast::tasks::Assignment& assignment, const AssignmentScope& scope) const
{
    const quorvel::TeamService* team = teamService();
    const std::optional<kelvast::team::TeamConnection> known = connection(scope);
    if (!team || !known)
        return std::nullopt;
    std::shared_ptr<const kelvast::OneDriveClient> drive = team->oneDriveClient(known->accountID, known->drive);
    if (!drive)
        return std::nullopt;
    // The assignment's own folder name is the fallback. When the assignment is linked to a team
    // post and the loaded project state holds that post, the post's folder wins, because listing
    // and upload must both use the folder the post names.
    QString folderName = assignment.folder;
    if (assignment.teamPostID)
        if (const std::shared_ptr<const kelvast::team::TeamProjectState> state = team->state(*known))
            for (const kelvast::team::TeamPost& post : state->posts)
                if (post.id == *assignment.teamPostID) {
                    folderName = post.folder;
                    break;
                }
    // The shared pointer travels with the path, so background work that copies the TeamFolder
    // keeps the client alive until it is done.
    return TeamFolder{std::move(drive), kelvast::team::ProjectLayout(known->root).editedFolder(folderName)};
}

// Lists the edited folder off the calling thread, from the local export folder for a solo
// assignment and from the team drive otherwise. Both ways report "cannot be read" as an empty
// optional, so callers handle one kind of failure.
QFuture<std::optional<QStringList>> AssignmentService::editedFileNames(kelvast::tasks::Assignment assignment,
                                                                       AssignmentScope scope)
{
    using namespace detail_assignmentversions;
    using Names = std::optional<QStringList>;
    if (scope.isSolo()) {
        const std::optional<QString> exports = exportFolder();
        if (!exports)
            return assignment_waits::finished<Names>(std::nullopt);
        // The path is put together before the work starts, so the background task holds its own
        // string and does not reach back into the service.
        const QString folder = *exports + u'/' + assignment.folder;
        return kelvast::runDetached(kelvast::TaskPriority::utility,
                                    [folder](const kelvast::DetachedStop&) { return localNames(folder); });
    }
    const std::optional<TeamFolder> target = teamEditedFolder(assignment, scope);
    if (!target)
        return assignment_waits::finished<Names>(std::nullopt);
    // The drive call blocks and may throw. It runs on the pool with its own copy of the target,
    // and a thrown error becomes "none" like an unreadable local folder.
    return QtConcurrent::run([target = *target]() -> Names {
        try {
            return target.drive->fileNames(target.path);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

// Lists many local folders in one background task. The answer has one element per input, in the
// same order: for the folders "a", none, "b" the second element is none and the third still
// belongs to "b". Without an export folder all elements are none.
QFuture<QList<std::optional<QStringList>>>
AssignmentService::localEditedFileNames(QList<std::optional<QString>> folders)
{
    using namespace detail_assignmentversions;
    return kelvast::runDetached(kelvast::TaskPriority::utility,
                                [exports = exportFolder(), folders = std::move(folders)](const kelvast::DetachedStop&) {
                                    QList<std::optional<QStringList>> listed;
                                    listed.reserve(folders.size());
                                    for (const std::optional<QString>& folder : folders)
                                        listed.append(exports && folder ? localNames(*exports + u'/' + *folder)
                                                                        : std::nullopt);
                                    return listed;
                                });
}

// Looks for new versions on request and reports each outcome as a message. The steps are chained:
// list the folder, note the known version numbers, let the store record the names, then compare.
// The returned future finishes after the last step.
QFuture<void> AssignmentService::checkNewVersions(QUuid id)
{
    using namespace detail_assignmentversions;
    const std::optional<AssignmentEntry> known = entry(id);
    if (!known) {
        setMessage(unreadableFolder);
        return assignment_waits::finished();
    }
    return assignment_waits::then(
        this, editedFileNames(known->assignment, known->scope),
        [this, id, known = *known](const QFuture<std::optional<QStringList>>& listed) {
            const std::optional<QStringList> names = listed.result();
            if (!names) {
                setMessage(unreadableFolder);
                return assignment_waits::finished();
            }
            // Noted after the listing and before the update, since the update adds the very
            // numbers that are to be announced. If the entry vanished during the listing, the copy
            // from the start of the call stands in.
            QSet<qint64> before;
            for (const kelvast::tasks::AssignmentVersion& version : entry(id).value_or(known).assignment.versions)
                before.insert(version.number);
            return assignment_waits::then(
                this,
                update(id,
                       [names = *names](Assignment& record, const QString&) {
                           record.recordVersions(names, QDateTime::currentDateTimeUtc());
                       }),
                [this, id, before](const QFuture<Assignment>& done) {
                    // A store error ends in the message; the returned future itself still finishes
                    // normally, so callers don't see the failure there.
                    if (const std::optional<QString> failed = assignment_waits::failure(done)) {
                        setMessage(failed);
                        return;
                    }
                    // The entry as it is now; the record written when it is gone.
                    const Assignment now = entry(id) ? entry(id)->assignment : done.result();
                    // New is what was not in the set: with 1 and 2 noted before and 1, 2 and 3 on
                    // the record now, just the label of version 3 is named.
                    QStringList labels;
                    for (const kelvast::tasks::AssignmentVersion& version : now.versions)
                        if (!before.contains(version.number))
                            labels.append(version.label());
                    setMessage(labels.isEmpty()
                                   ? QStringLiteral("Keine neue Version.")
                                   : QStringLiteral("Neu: ") + labels.join(QStringLiteral(", ")) + QStringLiteral("."));
                });
        });
}

// The quiet counterpart of checkNewVersions: it skips assignments that are neither in progress nor
// in review, and says nothing about an unreadable folder or an unchanged one.
QFuture<void> AssignmentService::recordNewVersions(QUuid id)
{
    const std::optional<AssignmentEntry> known = entry(id);
    if (!known)
        return assignment_waits::finished();
    const kelvast::tasks::AssignmentStatus status = known->assignment.status;
    if (status != kelvast::tasks::AssignmentStatus::inProgress && status != kelvast::tasks::AssignmentStatus::review)
        return assignment_waits::finished();
    return assignment_waits::then(
        this, editedFileNames(known->assignment, known->scope),
        [this, id, known = *known](const QFuture<std::optional<QStringList>>& listed) {
            const std::optional<QStringList> names = listed.result();
            if (!names)
                return assignment_waits::finished();
            // Compared with the versions as they are now; the change finds
            // them again on the record it reads.
            const QList<kelvast::tasks::AssignmentVersion> existing = entry(id).value_or(known).assignment.versions;
            // This first comparison spares the store an update when the folder holds nothing new.
            if (kelvast::tasks::VersionDetection::newVersions(*names, existing, QDateTime::currentDateTimeUtc())
                    .isEmpty())
                return assignment_waits::finished();
            return assignment_waits::then(this,
                                          update(id,
                                                 [names = *names](kelvast::tasks::Assignment& record, const QString&) {
                                                     record.recordVersions(names, QDateTime::currentDateTimeUtc());
                                                 }),
                                          [this](const QFuture<kelvast::tasks::Assignment>& done) {
                                              if (const std::optional<QString> failed = assignment_waits::failure(done))
                                                  setMessage(failed);
                                          });
        });
}

// Uploads a finished file into the team's edited folder, then runs checkNewVersions so that the
// upload is recorded through the same path as a file put there by hand.
QFuture<void> AssignmentService::uploadVersion(QString file, QUuid id)
{
    using namespace detail_assignmentversions;
    const std::optional<AssignmentEntry> known = entry(id);
    // An unknown id, an assignment outside a team and a connection without a drive client all
    // leave the target empty and end with the same message.
    const std::optional<TeamFolder> target =
        known && known->scope.isTeam() ? teamEditedFolder(known->assignment, known->scope) : std::nullopt;
    if (!target) {
        setMessage(notSignedIn);
        return assignment_waits::finished();
    }
    return assignment_waits::then(this, uploadFinishedFile(this, target->drive, file, target->path),
                                  [this, id](const QFuture<std::optional<QString>>& done) {
                                      // The upload reports failure as a sentence in its result,
                                      // and none means success. After a failure the folder is not
                                      // listed again, so the message stays visible.
                                      if (const std::optional<QString> failed = done.result()) {
                                          setMessage(failed);
                                          return assignment_waits::finished();
                                      }
                                      // Clears an older message first; checkNewVersions then sets
                                      // its own once the listing is through.
                                      setMessage(std::nullopt);
                                      return checkNewVersions(id);
                                  });
}

} // namespace quorvel
