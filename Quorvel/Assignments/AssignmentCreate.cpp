/*
 * Stores a new assignment and, for a team scope, first gives it a folder name of its own and tries
 * to create its edited folder. Names and drive are settled before any waiting; folder and record
 * are then written in two pool tasks, one after the other. The entry joins the list only after the
 * record is stored, and the returned future finishes last.
 */
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Assignments/AssignmentWaits.h"

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/TeamUIError.h"
#include "Quorvel/Team/TeamService.h"
#include "team/ProjectLayout.h"
#include "team/TeamProjectState.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace quorvel {

QFuture<void> AssignmentService::create(kelvast::tasks::Assignment assignment, AssignmentScope scope)
{
    using kelvast::tasks::AssignmentRepository;
    const std::optional<AssignmentRepository> repository = this->repository(scope);
    if (!repository)
        return assignment_waits::failed(kelvast::TeamUIError(
            scope.isSolo() ? QStringLiteral("Erst eine Bibliothek wählen, Aufträge gehören zu ihr.")
                           : QStringLiteral("Das Konto ist nicht angemeldet.")));

    std::shared_ptr<const kelvast::OneDriveClient> drive;
    QString editedFolder;
    // A scope without a connection skips this block: the assignment keeps the folder it came with,
    // and `drive` stays null.
    if (const std::optional<kelvast::team::TeamConnection> known = connection(scope)) {
        const quorvel::TeamService* team = teamService();
        // Names in use come from this scope's entries and from the project's posts, if its state
        // is known, so the new folder collides with neither.
        QStringList taken;
        for (const AssignmentEntry& entry : std::as_const(m_entries))
            if (entry.scope == scope)
                taken.append(entry.assignment.folder);
        if (const std::shared_ptr<const kelvast::team::TeamProjectState> state = team->state(*known))
            for (const kelvast::team::TeamPost& post : state->posts)
                taken.append(post.folder);
        assignment.folder = kelvast::team::ProjectLayout::uniqueFolderName(assignment.title, taken);
        drive = team->oneDriveClient(known->accountID, known->drive);
        editedFolder = kelvast::team::ProjectLayout(known->root).editedFolder(assignment.folder);
    }

    // The edited folder first (a refusal is ignored), then the file; the
    // entry is appended to the list as it is after the last wait.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    // Without a drive this returns at once, but it still runs, so both kinds of scope take the
    // same path to the write below.
    const auto folderWork = [drive, editedFolder] {
        if (!drive)
            return;
        try {
            drive->ensureFolder(editedFolder, {});
        } catch (const std::exception&) {
            // The assignment is stored all the same.
        }
    };
    // The folder task's outcome is not looked at; the record is written in either case.
    kelvast::whenFinished(this, QtConcurrent::run(folderWork),
                          [this, promise, repository = *repository, assignment, scope](const QFuture<void>&) {
                              const auto write = [repository, assignment] { repository.create(assignment); };
                              kelvast::whenFinished(
                                  this, QtConcurrent::run(write),
                                  [this, promise, assignment, scope](const QFuture<void>& written) {
                                      try {
                                          // The future is finished, so this only rethrows the
                                          // store's error, which is passed on to the caller's
                                          // future; no entry is added then.
                                          QFuture<void>(written).waitForFinished(); // the store's error, if any
                                      } catch (...) {
                                          promise->setException(std::current_exception());
                                          promise->finish();
                                          return;
                                      }
                                      // Appended before the promise finishes, so whoever waits on
                                      // the future finds the entry in place.
                                      appendEntry(AssignmentEntry{scope, assignment});
                                      promise->finish();
                                  });
                          });
    return result;
}

} // namespace quorvel
