// What the brand service reaches through its weak reference to the
// application model: the assignment service, the idea searches over the
// library, the ratings and the Unsplash matches, and the post-date swap
// through the model's undoable assignment change.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/UnsplashService/UnsplashService.h"

#include "tasks/FeedPreview.h"
#include "tasks/PostLock.h"
#include "tasks/ShootIdeas.h"

#include "core/RunDetached.h"

#include <QDateTime>
#include <QPromise>
#include <QSet>
#include <QUndoCommand>
#include <QUndoStack>

#include <memory>
#include <utility>

namespace quorvel {

namespace detail_appmodelbrands {

using kelvast::tasks::Assignment;
using kelvast::tasks::ContentDraft;

const QString swapActionName = QStringLiteral("Posttermine tauschen");

QFuture<QList<ContentDraft>> noIdeas()
{
    QPromise<QList<ContentDraft>> promise;
    promise.start();
    promise.addResult(QList<ContentDraft>());
    promise.finish();
    return promise.future();
}

QFuture<void> swapDone()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

/// The download count of every matched path; of two matches of one path,
/// the larger count.
BrandService::Downloads matchedDownloads(const QList<UnsplashMatch>& matches)
{
    BrandService::Downloads downloads;
    for (const UnsplashMatch& match : matches) {
        if (!match.downloads || *match.downloads < BrandService::unsplashMinimumDownloads)
            continue;
        const auto found = downloads.find(match.path);
        if (found == downloads.end())
            downloads.insert(match.path, *match.downloads);
        else if (*found < *match.downloads)
            *found = *match.downloads;
    }
    return downloads;
}

/// Whether an undoable change ended stored.
bool changed(const QFuture<bool>& done)
{
    return !done.isCanceled() && done.resultCount() > 0 && QFuture<bool>(done).result();
}

/// The newest step of the stack when it is a step of the swap; null otherwise.
const QUndoCommand* newestSwapStep(const QUndoStack* stack)
{
    if (!stack || stack->index() == 0)
        return nullptr;
    const QUndoCommand* newest = stack->command(stack->index() - 1);
    return newest && newest->text() == swapActionName ? newest : nullptr;
}

/// The change that gives a post its planned time.
AssignmentService::Change postAtChange(std::optional<QDateTime> postAt)
{
    return [postAt](Assignment& assignment, const QString&) { assignment.postAt = postAt; };
}

} // namespace detail_appmodelbrands

void BrandService::attach(AppModel* model)
{
    m_model = model;
}

AppModel* BrandService::model() const
{
    return m_model.data();
}

AssignmentService* BrandService::assignmentService() const
{
    return m_model ? &m_model->assignments() : nullptr;
}

QList<UnsplashMatch> BrandService::unpostedUnsplashMatches() const
{
    if (!m_model)
        return {};
    return m_model->unsplash().unpostedMatches(unsplashMinimumDownloads);
}

// --- Shoot ideas and archive treasures ------------------------------------------------

QFuture<QList<BrandService::ContentDraft>> BrandService::proposeShootIdeas(kelvast::Trip trip,
                                                                           std::optional<BrandProfile> brand)
{
    using namespace detail_appmodelbrands;
    if (!m_model)
        return noIdeas();
    if (!brand) {
        const QList<BrandProfile> active = activeBrands();
        if (!active.isEmpty())
            brand = active.first();
    }
    const kelvast::tasks::Shoot shoot{trip.folder, trip.title, shootItems(trip, m_model->ratings())};
    QList<ContentDraft> proposed =
        kelvast::tasks::ShootIdeas::drafts(shoot, brand ? &*brand : nullptr, QDateTime::currentDateTimeUtc());
    const QString title = trip.title;
    // One idea is worded like several.
    return storeIdeas(
        std::move(proposed),
        QStringLiteral("In „") + title
            + QStringLiteral("“ ist noch nichts ab 4 Sternen bewertet. Bewerte erst, dann gibt es Ideen."),
        [title](qsizetype stored) {
            return QString::number(stored) + QStringLiteral(" Ideen für „") + title
                + QStringLiteral("“ liegen im Eingang der Aufträge.");
        });
}

QFuture<QList<BrandService::ContentDraft>> BrandService::searchArchive(std::optional<Downloads> downloads)
{
    using namespace detail_appmodelbrands;
    if (!m_model)
        return noIdeas();
    const Downloads popular = downloads ? std::move(*downloads) : matchedDownloads(unpostedUnsplashMatches());
    // How often each path was posted, from one pass over the board rather
    // than one board query per file.
    const QHash<kelvast::RelativePath, qint64> posted = postedUsage(m_model->assignments().board());
    const QList<kelvast::tasks::ArchiveSignal> archive =
        archiveSignals(m_model->library().trips(), m_model->ratings(), posted, popular);
    // Whatever any draft holds, also a rejected one, is proposed already.
    QSet<kelvast::RelativePath> proposedBefore;
    for (const ContentDraft& draft : m_drafts)
        for (const kelvast::RelativePath& path : draft.material)
            proposedBefore.insert(path);
    const QList<BrandProfile> active = activeBrands();
    QList<ContentDraft> proposed = kelvast::tasks::ArchiveTreasures::drafts(
        archive, active.isEmpty() ? nullptr : &active.first(), QDateTime::currentDateTimeUtc(), proposedBefore,
        popularDownloadCount, archiveDraftLimit);
    return storeIdeas(
        std::move(proposed),
        QStringLiteral("Kein neuer Archiv-Schatz: nichts mit 5 Sternen, nie gepostet und älter als ein Jahr."),
        [](qsizetype stored) {
            if (stored == 1)
                return QStringLiteral("Ein Archiv-Schatz liegt im Eingang.");
            return QString::number(stored) + QStringLiteral(" Archiv-Schätze liegen im Eingang.");
        });
}

// --- Post-date swap ----------------------------------------------------------------------

QFuture<void> BrandService::swapPostDates(QUuid firstID, QUuid secondID)
{
    using namespace detail_appmodelbrands;
    const QPointer<AppModel> model = m_model;
    if (!model)
        return swapDone();
    AssignmentService& assignments = model->assignments();
    const std::optional<AssignmentEntry> first = assignments.entry(firstID);
    if (!first)
        return swapDone();
    const std::optional<AssignmentEntry> second = assignments.entry(secondID);
    if (!second)
        return swapDone();
    const std::optional<std::pair<Assignment, Assignment>> swapped =
        kelvast::tasks::FeedPreview::swappedDates(first->assignment, second->assignment);
    if (!swapped)
        return swapDone();
    // A post whose release is under way may not change its date; the store
    // would refuse the second change after the first was made.
    if (first->assignment.isReleased() || second->assignment.isReleased()) {
        setMessage(kelvast::tasks::PostLock::message());
        return swapDone();
    }
    const std::optional<QDateTime> firstBefore = first->assignment.postAt;
    const std::optional<QDateTime> firstAfter = swapped->first.postAt;
    const std::optional<QDateTime> secondAfter = swapped->second.postAt;
    const QString sentence = kelvast::tasks::FeedPreview::swapSentence(first->assignment, second->assignment);

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    // The failed change has put its sentence on the assignment service's
    // status line; the swap shows it in place of its own.
    const auto tellFailure = [this, model] {
        if (model && model->assignments().message())
            setMessage(model->assignments().message());
    };
    kelvast::whenFinished(this, model->changeAssignment(firstID, swapActionName, postAtChange(firstAfter)),
                          [this, model, promise, firstID, secondID, firstBefore, secondAfter, sentence,
                           tellFailure](const QFuture<bool>& firstDone) {
                              if (!model || !changed(firstDone)) {
                                  tellFailure();
                                  promise->finish();
                                  return;
                              }
                              const QUndoCommand* firstStep = newestSwapStep(model->undoManager());
                              kelvast::whenFinished(
                                  this, model->changeAssignment(secondID, swapActionName, postAtChange(secondAfter)),
                                  [this, model, promise, firstID, firstBefore, firstStep, sentence,
                                   tellFailure](const QFuture<bool>& secondDone) {
                                      if (!model) {
                                          promise->finish();
                                          return;
                                      }
                                      if (changed(secondDone)) {
                                          setMessage(sentence);
                                          promise->finish();
                                          return;
                                      }
                                      // Half a swap would leave both posts on one date: the
                                      // first change is taken back by its own undo step, and
                                      // that step is not left to be redone.
                                      tellFailure();
                                      QUndoStack* stack = model->undoManager();
                                      if (stack && firstStep && newestSwapStep(stack) == firstStep) {
                                          stack->undo();
                                          // Pushing an obsolete command drops the steps to redo
                                          // and deletes the command at once.
                                          auto drop = new QUndoCommand();
                                          drop->setObsolete(true);
                                          stack->push(drop);
                                      } else {
                                          // No step of its own on top (no undo stack, or another
                                          // step came in between): the old date is written back.
                                          kelvast::whenFinished(
                                              this, model->assignments().update(firstID, postAtChange(firstBefore)),
                                              [promise](const QFuture<Assignment>&) { promise->finish(); });
                                          return;
                                      }
                                      promise->finish();
                                  });
                          });
    return result;
}

} // namespace quorvel
