/*
 * Carries the merge of one adventure into another from the choice of target to the undo. A target
 * leads to makePlan, which compares both folders on the thread pool; start then runs the finished
 * plan on the pool, and finish records the outcome that undo later takes back. m_stage gates these
 * steps, so start needs the planned stage and progress counts only while running. State changes on
 * the GUI thread, where worker reports arrive as queued calls. A request number keeps late plans
 * out, and hooks can replace the outside effects.
 */
#include "Quorvel/AdventurePage/AdventureMergeModel.h"

#include "Quorvel/NightOrganize/WriteAccess.h"
#include "Quorvel/OrganizeStores/LibraryMoveModel.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "core/GermanFormat.h"
#include "core/RelativePath.h"
#include "core/RunDetached.h"
#include "library/OrganizeJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPointer>

#include <utility>

namespace quorvel {

namespace detail_adventuremergemodel {

using kelvast::AdventureMerge::Move;

/// "1 Foto" / "<n> Fotos" and so on, the parts joined with ", " and " und ".
QString summaryFor(const kelvast::Trip& source, const QList<Move>& moves)
{
    enum class Kind { photo, video };
    QHash<QString, Kind> kinds;
    kinds.reserve(source.photos.size() + source.videos.size());
    for (const kelvast::LibraryFile& file : source.photos)
        kinds.insert(file.path.toString(), Kind::photo);
    for (const kelvast::LibraryFile& file : source.videos)
        kinds.insert(file.path.toString(), Kind::video);
    qint64 photos = 0;
    qint64 videos = 0;
    qint64 others = 0;
    const QString prefix = source.folder + QLatin1Char('/');
    for (const Move& move : moves) {
        const auto found = kinds.constFind(prefix + move.from);
        if (found == kinds.constEnd())
            ++others;
        else if (*found == Kind::photo)
            ++photos;
        else
            ++videos;
    }
    QStringList parts;
    if (photos >= 1)
        parts << (photos == 1 ? QStringLiteral("1 Foto")
                              : kelvast::GermanFormat::number(photos) + QStringLiteral(" Fotos"));
    if (videos >= 1)
        parts << (videos == 1 ? QStringLiteral("1 Video")
                              : kelvast::GermanFormat::number(videos) + QStringLiteral(" Videos"));
    // "weitere" needs something before it to refer to: three others alone read "3 Dateien".
    if (others >= 1)
        parts << kelvast::GermanFormat::number(others) + QLatin1Char(' ')
                + (photos + videos > 0 ? QStringLiteral("weitere ") : QString())
                + (others == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien"));
    if (parts.isEmpty())
        return QStringLiteral("Nichts");
    if (parts.size() == 1)
        return parts.first();
    // The last part leaves the list before the join, so it gets " und " in place of a comma.
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

} // namespace detail_adventuremergemodel

// The first likely candidate, in the order the search returned them, becomes the target at once.
// When none is likely the target stays unset, and makePlan and start do nothing until setTarget
// names one.
AdventureMergeModel::AdventureMergeModel(kelvast::Trip source, const QList<kelvast::Trip>& trips,
                                         const kelvast::Calendar& calendar, QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    m_candidates = kelvast::AdventureMerge::candidates(m_source, trips, calendar);
    for (const Candidate& candidate : std::as_const(m_candidates))
        if (candidate.isLikely()) {
            m_target = candidate.folder;
            break;
        }
}

std::shared_ptr<AdventureMergeModel>
AdventureMergeModel::create(kelvast::Trip source, const QList<kelvast::Trip>& trips, const kelvast::Calendar& calendar)
{
    // Shared ownership matters here: start takes a strong reference through weak_from_this, which
    // yields null for a model that no shared pointer owns. Such a model is not kept alive during
    // its run.
    return std::make_shared<AdventureMergeModel>(std::move(source), trips, calendar);
}

void AdventureMergeModel::setCandidates(const QList<Candidate>& candidates)
{
    if (m_candidates == candidates)
        return;
    m_candidates = candidates;
    emit candidatesChanged();
}

void AdventureMergeModel::setTarget(const std::optional<QString>& target)
{
    if (m_target == target)
        return;
    // Everything that belonged to the old target goes before anyone hears of
    // the new one: a late plan for it is dropped, its plan and the
    // confirmation are cleared, and without a target nothing is read.
    m_target = target;
    // Raising the number is enough to invalidate a plan still being computed, because its callback
    // compares the number it was started with.
    ++m_planRequest;
    const bool planGoes = m_plan.has_value();
    m_plan.reset();
    m_planSummary.reset();
    m_planDestinations.reset();
    const bool confirmationGoes = std::exchange(m_confirmed, false);
    // Changing to another target while planning leaves the stage at planning; only removing the
    // target returns it to choosing. After a change in the planned stage that stage also stays,
    // but start refuses because m_plan is empty.
    const bool readingEnds = !m_target && m_stage.which == Stage::Case::planning;
    if (readingEnds)
        m_stage = Stage::choosing();
    // The signals come after all fields are set, so a slot that reads the model here already finds
    // the old plan and the confirmation gone.
    emit targetChanged();
    if (planGoes)
        emit planChanged();
    if (confirmationGoes)
        emit confirmedChanged();
    if (readingEnds)
        emit stageChanged();
}

// The cached summary and destinations describe the old plan and must go with it. Until makePlan
// fills them again, moveSentence and planDestinations derive both from the plan itself.
void AdventureMergeModel::setPlan(const std::optional<Plan>& plan)
{
    if (m_plan == plan)
        return;
    m_plan = plan;
    m_planSummary.reset();
    m_planDestinations.reset();
    emit planChanged();
}

void AdventureMergeModel::setStage(const Stage& stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    emit stageChanged();
}

void AdventureMergeModel::setOutcome(const std::optional<Outcome>& outcome)
{
    if (m_outcome == outcome)
        return;
    m_outcome = outcome;
    emit outcomeChanged();
}

void AdventureMergeModel::setUndone(const std::optional<QString>& undone)
{
    if (m_undone == undone)
        return;
    m_undone = undone;
    emit undoneChanged();
}

void AdventureMergeModel::setConfirmed(bool confirmed)
{
    if (m_confirmed == confirmed)
        return;
    m_confirmed = confirmed;
    emit confirmedChanged();
}

// ---- planning -----------------------------------------------------------------

QList<kelvast::AdventureMerge::File> AdventureMergeModel::files(const kelvast::AdventureMerge::Listing& listing,
                                                                const kelvast::Trip& trip)
{
    using kelvast::AdventureMerge::File;
    // The listing gives paths below the trip's folder, while the facts are keyed by library path,
    // so each path is prefixed before the lookup. A path that makes no valid RelativePath, or has
    // no facts, still yields an entry with its path and size, because the plan has to account for
    // it.
    QList<File> result;
    result.reserve(listing.files.size());
    const QString prefix = trip.folder + QLatin1Char('/');
    for (const auto& [path, size] : listing.files) {
        File file;
        file.path = path;
        file.size = size;
        if (const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::make(prefix + path)) {
            const auto facts = trip.facts.constFind(*relative);
            if (facts != trip.facts.constEnd()) {
                if (facts->kind == kelvast::MediaKind::photo)
                    file.kind = File::Kind::photo;
                else if (facts->kind == kelvast::MediaKind::video)
                    file.kind = File::Kind::video;
                file.camera = facts->camera;
                if (facts->device)
                    file.brand = kelvast::label(*facts->device);
                file.isEdited = facts->isEdited;
            }
        }
        result.push_back(std::move(file));
    }
    return result;
}

// Reads both folders from disk, so makePlan calls it on the thread pool. It works only on its
// arguments and touches no model state.
AdventureMergeModel::Plan AdventureMergeModel::computePlan(const QString& library, const kelvast::Trip& source,
                                                           const kelvast::Trip& target)
{
    const QDir root(library);
    const kelvast::AdventureMerge::Listing from = kelvast::AdventureMerge::list(root.filePath(source.folder));
    const kelvast::AdventureMerge::Listing to = kelvast::AdventureMerge::list(root.filePath(target.folder));
    Plan plan = kelvast::AdventureMerge::plan(files(from, source), files(to, target));
    // What stays behind concerns the source alone; the target's listing contributes only its
    // files.
    plan.stays = from.stays;
    return plan;
}

void AdventureMergeModel::makePlan(const QString& library, const QList<kelvast::Trip>& trips)
{
    if (!m_target)
        return;
    // The target is copied because the callback must compare it with whatever m_target holds by
    // then.
    const QString wanted = *m_target;
    const auto found = std::find_if(trips.cbegin(), trips.cend(),
                                    [&wanted](const kelvast::Trip& trip) { return trip.folder == wanted; });
    // A target missing from the given trips leaves stage and plan untouched, since the stage
    // changes only after this check.
    if (found == trips.cend())
        return;
    setStage(Stage::planning());
    const quint64 request = ++m_planRequest;
    struct Planned {
        Plan plan;
        QString summary;
        QList<std::pair<QString, int>> destinations;
    };
    // The worker gets copies of the library path, both trips and the plan hook, so changes to the
    // model meanwhile cannot reach it. Counting the summary there as well keeps that work off the
    // GUI thread.
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [library, source = m_source, target = *found, compute = hooks.plan] {
            Planned planned{compute ? compute(library, source, target) : computePlan(library, source, target), {}, {}};
            planned.summary = detail_adventuremergemodel::summaryFor(source, planned.plan.moves);
            planned.destinations = planned.plan.destinations();
            return planned;
        },
        [this, request, wanted](const Planned& planned) {
            // A result for another target, or one that arrives after the run
            // began (or ended), changes nothing.
            if (request != m_planRequest || m_target != wanted || m_stage.which != Stage::Case::planning) {
                emit planDropped();
                return;
            }
            // The summary and the destinations are known before anyone
            // reads the new plan.
            if (m_plan != planned.plan) {
                // An equal plan is not announced again, but the stage below still moves on to
                // planned.
                m_plan = planned.plan;
                m_planSummary = planned.summary;
                m_planDestinations = planned.destinations;
                emit planChanged();
            }
            // The stage follows the plan, so a listener that hears of the planned stage can
            // already read the plan and its texts.
            setStage(Stage::planned());
        });
}

// ---- the run --------------------------------------------------------------------

AdventureMergeModel::Hooks AdventureMergeModel::resolved(LibraryMoveModel& app) const
{
    // Works on a copy: hooks that were set win, and the gaps are filled with the real services
    // while the member stays as it was. The defaults hold a guarded pointer and test it at each
    // call, because a run or an undo can outlast the move model.
    Hooks done = hooks;
    LibraryMovePointer model(&app);
    if (!done.run)
        done.run = kelvast::AdventureMerge::run;
    if (!done.access)
        done.access = [](const QStringList& paths) { return writeAccess(paths); };
    // With the move model gone this returns false, which finish passes on to closeJournal as a
    // protocol not saved.
    if (!done.saveLog)
        done.saveLog = [model](const Outcome& outcome) { return model && model->saveOrganizeProtocol(outcome); };
    if (!done.lastCheckScore)
        done.lastCheckScore = [model]() -> std::optional<int> {
            return model ? model->lastOrganizeScore() : std::nullopt;
        };
    if (!done.record)
        done.record = [model](const Outcome& outcome, int score) {
            if (model)
                model->recordOrganizeRun(outcome, score);
        };
    if (!done.followUp)
        done.followUp = [model](const kelvast::OrganizeRelocation& relocation) {
            if (model)
                model->followRelocation(relocation);
        };
    if (!done.undo)
        done.undo = [model](const Outcome& outcome, const Access& access, const std::optional<QString>& library) {
            // A ready future with an empty sentence lets undo finish normally; m_undone then stays
            // empty.
            if (!model)
                return QFuture<std::optional<QString>>(QtFuture::makeReadyFuture(std::optional<QString>()));
            return model->undoOrganizeRun(outcome, access, library);
        };
    if (!done.trash)
        done.trash = kelvast::OrganizeCleanup::systemTrash();
    return done;
}

// Needs a plan, a target, a library folder and the planned stage. These checks and the request for
// write access come before any change, so a refusal leaves the model planned and start can be
// called again. The backup folder joins the run only when it is reachable now.
void AdventureMergeModel::start(LibraryMoveModel& app)
{
    if (!m_plan || !m_target)
        return;
    const std::optional<QString> folder = app.organizeLibraryFolder();
    if (!folder || m_stage.which != Stage::Case::planned)
        return;
    const QString library = *folder;
    const std::optional<QString> mirror = app.reachableBackupFolder();

    const Hooks use = resolved(app);
    QStringList paths{library};
    if (mirror)
        paths << *mirror;
    if (!use.access(paths))
        return;
    // The write access granted on Linux is the file system's own: nothing to
    // hold open during the run.
    const QStringList protectedPaths = paths;
    // Checkpoints and the completion use the hooks resolved here, even if the public hooks are
    // changed during the run.
    m_running = use;
    // Leaving the planned stage makes a second start return early. The total counts moves and
    // doubles: 12 moves and 3 doubles begin at 0 of 15.
    setStage(Stage::running(0, m_plan->moves.size() + m_plan->doubles.size()));

    // The run holds the model (when it is shared) until its completion steps
    // are done; reports reach the model on the GUI thread, in the order the
    // run made them, and only while it exists.
    std::shared_ptr<AdventureMergeModel> keep = weak_from_this().lock();
    QPointer<AdventureMergeModel> self(this);
    // Reports are posted to the application object, which does not depend on this model's
    // lifetime. The guarded pointer is tested only inside the queued call, on the GUI thread.
    QObject* gui = QCoreApplication::instance();
    auto progress = [gui, self](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            gui,
            [self, done, total] {
                if (self)
                    self->progressed(done, total);
            },
            Qt::QueuedConnection);
    };
    auto checkpoint = [gui, self](const Outcome& outcome) {
        QMetaObject::invokeMethod(
            gui,
            [self, outcome] {
                if (self)
                    self->checkpointReached(outcome);
            },
            Qt::QueuedConnection);
    };
    // The merge keeps a journal as every cleanup does, named by its date; a
    // merge broken off is recorded at the next start.
    const QDateTime date = QDateTime::currentDateTimeUtc();
    kelvast::OrganizeJournal::Header header;
    header.date = date;
    m_journal = OrganizeCleanupLog::journalFile(date);
    header.caller = kelvast::OrganizeJournal::Caller::merge;
    header.library = library;
    header.protectedPaths = protectedPaths;
    if (const std::optional<int> score = use.lastCheckScore ? use.lastCheckScore() : std::nullopt)
        header.startScore = *score;
    // The plan, folder names and hooks are passed as copies, so the worker reads no members of the
    // model. The closure is mutable so that it can move its strong reference onward instead of
    // copying it.
    kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                         [gui, self, keep = std::move(keep), run = use.run, plan = *m_plan, library,
                          source = m_source.folder, target = *m_target, mirror, protectedPaths, trash = use.trash,
                          progress, checkpoint, header](const kelvast::DetachedStop&) mutable {
                             Outcome outcome;
                             try {
                                 OrganizeCleanupLog::makeJournalFolder();
                                 // The writer lives only within the try block. It is therefore
                                 // gone before the completion step is posted, and finish closes a
                                 // journal that no writer still holds.
                                 kelvast::OrganizeJournal::Writer journal(OrganizeCleanupLog::journalFile(header.date),
                                                                          header);
                                 outcome = run(plan, library, source, target, mirror, protectedPaths, trash, progress,
                                               checkpoint, journal.sink(), header.date);
                             } catch (const kelvast::KelvastError& error) {
                                 // Without its journal the merge does not begin.
                                 outcome.date = header.date;
                                 // Each planned action is listed as skipped with the error's
                                 // message, so finish receives an ordinary outcome and the stage
                                 // still reaches finished.
                                 for (const kelvast::OrganizeCleanup::Action& action :
                                      kelvast::AdventureMerge::actions(plan, library, source, target))
                                     outcome.skipped.append({action, QStringLiteral("Ging nicht: ") + error.message()});
                             }
                             // The strong reference moves into this queued call. Were it left in
                             // the worker's closure, the last one could go on a pool thread and
                             // destroy the model there instead of on the GUI thread.
                             QMetaObject::invokeMethod(
                                 gui,
                                 [self, keep = std::move(keep), outcome = std::move(outcome), library]() mutable {
                                     if (self)
                                         self->finish(outcome, library);
                                     // Released only after finish has returned, so the model
                                     // outlives its own completion even if every other owner has
                                     // let go.
                                     keep.reset();
                                 },
                                 Qt::QueuedConnection);
                         });
}

void AdventureMergeModel::progressed(qint64 done, qint64 total)
{
    // A progress report outside the running stage is ignored; otherwise it would put the model
    // back to running.
    if (m_stage.which != Stage::Case::running)
        return;
    setStage(Stage::running(done, total));
}

void AdventureMergeModel::checkpointReached(const Outcome& outcome)
{
    if (m_running.saveLog)
        m_running.saveLog(outcome);
}

// The order carries meaning: the protocol is saved first, because closing the journal depends on
// whether that worked. The run is then recorded and the relocation followed up, before listeners
// hear of the outcome.
void AdventureMergeModel::finish(const Outcome& outcome, const QString& library)
{
    const Hooks use = m_running;
    const bool saved = use.saveLog && use.saveLog(outcome);
    // The journal goes once the protocol holds the whole merge.
    if (!m_journal.isEmpty())
        OrganizeCleanupLog::closeJournal(m_journal, outcome, saved);
    m_journal.clear();
    const std::optional<int> score = use.lastCheckScore ? use.lastCheckScore() : std::nullopt;
    // Without an earlier check the run is recorded with a score of 100.
    if (use.record)
        use.record(outcome, score.value_or(100));
    if (use.followUp)
        use.followUp(kelvast::OrganizeRelocation(outcome, library));
    // The outcome is set before the stage, so whoever reacts to the finished stage can show it and
    // offer undo, which needs m_outcome.
    setOutcome(outcome);
    setStage(Stage::finished());
}

// One undo at a time, and none after one has delivered its sentence. The hooks are resolved afresh
// here, since the caller may pass another move model than the run had.
void AdventureMergeModel::undo(LibraryMoveModel& app)
{
    if (!m_outcome || m_undone || m_undoing)
        return;
    const Hooks use = resolved(app);
    m_undoing = true;
    kelvast::whenFinished(this, use.undo(*m_outcome, use.access, app.organizeLibraryFolder()),
                          [this](const QFuture<std::optional<QString>>& future) {
                              // Cleared before the result is looked at, so an undo that ends
                              // without a sentence can be tried again.
                              m_undoing = false;
                              std::optional<QString> sentence;
                              try {
                                  if (!future.isCanceled() && future.resultCount() > 0)
                                      sentence = future.result();
                              } catch (const std::exception& error) {
                                  sentence = QString::fromUtf8(error.what());
                              }
                              if (sentence)
                                  setUndone(sentence);
                          });
}

// ---- texts ------------------------------------------------------------------------

QString AdventureMergeModel::summary(const QList<kelvast::AdventureMerge::Move>& moves) const
{
    return detail_adventuremergemodel::summaryFor(m_source, moves);
}

QList<std::pair<QString, int>> AdventureMergeModel::planDestinations() const
{
    if (!m_plan)
        return {};
    // The cached list from makePlan is preferred; a plan set through setPlan has none, so its
    // destinations are computed on each call.
    return m_planDestinations ? *m_planDestinations : m_plan->destinations();
}

QString AdventureMergeModel::moveSentence(const QString& targetTitle) const
{
    if (!m_plan)
        return {};
    QString place = targetTitle;
    const QList<std::pair<QString, int>> destinations = planDestinations();
    // A single destination is named exactly: title "Alpen" and destination "Fotos" give
    // "Alpen/Fotos". An empty destination is left out, which avoids a trailing slash, and with
    // several destinations only the title appears.
    if (destinations.size() == 1) {
        QStringList parts;
        for (const QString& part : {targetTitle, destinations.first().first})
            if (!part.isEmpty())
                parts << part;
        place = parts.join(QLatin1Char('/'));
    }
    // The verb follows the number of moves, as the summary does: "1 Foto zieht", "2 Fotos ziehen".
    const QString verb = m_plan->moves.size() == 1 ? QStringLiteral("zieht") : QStringLiteral("ziehen");
    const QString what = m_planSummary ? *m_planSummary : summary(m_plan->moves);
    return what + QLatin1Char(' ') + verb + QStringLiteral(" von „") + m_source.title + QStringLiteral("“ nach „")
        + place + QStringLiteral("“.");
}

} // namespace quorvel
