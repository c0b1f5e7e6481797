// Putting what the user picked elsewhere into an existing assignment:
// material references, a cover suggestion and a crop suggestion. Each goes
// through the change path and reports in one sentence in `message`.

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Assignments/AssignmentWaits.h"

#include "core/GermanFormat.h"

#include <QDateTime>

namespace quorvel {

namespace detail_assignmentadoption {

using kelvast::tasks::Assignment;

// Wraps a title in German quotation marks, low at the start and high at the end, for the status
// sentences below.
QString quoted(const QString& title)
{
    return QStringLiteral("„") + title + QStringLiteral("“");
}

} // namespace detail_assignmentadoption

// Adds the references through `update` and derives the status sentence from the growth of the
// entry's material list. An empty list or an unknown id ends at once without touching the message,
// unlike the two adoptions below, where an unknown id surfaces as the error of `update`.
QFuture<void> AssignmentService::addMaterial(QList<kelvast::RelativePath> paths, QUuid id)
{
    using namespace detail_assignmentadoption;
    if (paths.isEmpty())
        return assignment_waits::finished();
    const std::optional<AssignmentEntry> known = entry(id);
    if (!known)
        return assignment_waits::finished();
    // Taken before the write, because `update` replaces the entry and the old count would be gone
    // afterwards.
    const qsizetype before = known->assignment.material.size();
    return assignment_waits::then(
        this, update(id, [paths](Assignment& record, const QString&) { record.addMaterial(paths); }),
        [this, id, before](const QFuture<Assignment>& done) {
            // A failed write never reached `put`, so the entry still shows the old material and
            // must not be counted.
            if (const std::optional<QString> failed = assignment_waits::failure(done)) {
                setMessage(failed);
                return;
            }
            // Looked up again instead of reusing `known`, which is a copy from before the write.
            // The entry can have left the list by now; then nothing is reported.
            const std::optional<AssignmentEntry> now = entry(id);
            if (!now)
                return;
            const qsizetype after = now->assignment.material.size();
            const QString title = quoted(now->assignment.title);
            // Growth from 5 to 7 references reports 2 files, however many paths were handed in. No
            // growth gives the sentence that everything was already there.
            setMessage(after > before ? kelvast::GermanFormat::files(after - before) + QStringLiteral(" in ") + title
                               + QStringLiteral(" (nur Verweise).")
                                      : QStringLiteral("Schon alles in ") + title + QStringLiteral("."));
        });
}

// Hands the cover to the record inside the change path, so it is applied to the record the
// repository passes in and not to the copy in the entry list. The user's address comes from
// `update`, which looks it up for the assignment's scope, and the time is taken when the change
// runs.
QFuture<void> AssignmentService::adoptCover(kelvast::tasks::BriefingCover cover, std::optional<QString> safeZoneProfile,
                                            QUuid id)
{
    using namespace detail_assignmentadoption;
    return assignment_waits::then(this,
                                  update(id,
                                         [cover, safeZoneProfile](Assignment& record, const QString& me) {
                                             record.adoptCover(cover, safeZoneProfile, me,
                                                               QDateTime::currentDateTimeUtc());
                                         }),
                                  [this, id](const QFuture<Assignment>& done) {
                                      if (const std::optional<QString> failed = assignment_waits::failure(done)) {
                                          setMessage(failed);
                                          return;
                                      }
                                      // By now `update` has put the written record back, so the
                                      // title quoted is the stored one.
                                      if (const std::optional<AssignmentEntry> now = entry(id))
                                          setMessage(QStringLiteral("Cover-Vorschlag in ")
                                                     + quoted(now->assignment.title) + QStringLiteral(" übernommen."));
                                  });
}

// Works like `adoptCover`, with the aspect named in the confirmation as well.
QFuture<void> AssignmentService::adoptCrop(kelvast::tasks::BriefingCrop crop, std::optional<QString> safeZoneProfile,
                                           QUuid id)
{
    using namespace detail_assignmentadoption;
    // Kept apart from the crop because the confirmation runs after the write and needs only this
    // text.
    const QString aspect = crop.aspect();
    return assignment_waits::then(this,
                                  update(id,
                                         [crop, safeZoneProfile](Assignment& record, const QString& me) {
                                             record.adoptCrop(crop, safeZoneProfile, me,
                                                              QDateTime::currentDateTimeUtc());
                                         }),
                                  [this, id, aspect](const QFuture<Assignment>& done) {
                                      if (const std::optional<QString> failed = assignment_waits::failure(done)) {
                                          setMessage(failed);
                                          return;
                                      }
                                      if (const std::optional<AssignmentEntry> now = entry(id))
                                          setMessage(QStringLiteral("Ausschnitt ") + aspect + QStringLiteral(" in ")
                                                     + quoted(now->assignment.title) + QStringLiteral(" übernommen."));
                                  });
}

} // namespace quorvel
