/*
 * Carries a cleanup plan from the user's choice through the run to its undo. The setters hold the
 * plan, the chosen parts and the exclusions; start() copies what it needs into a Work, asks for
 * folder access and runs the engine on a detached task, which reaches the model through calls
 * queued to the GUI thread: report() during the run and finish() at its end. A journal is written
 * alongside and closed after the log has saved the outcome. From then on detail(), liveScore() and
 * relocation() read m_result, and undoAll() hands its outcome back to the log.
 */
#include "Quorvel/OrganizeRun/OrganizeRunModel.h"

#include "library/OrganizeJournal.h"

#include "core/GermanFormat.h"
#include "core/KelvastError.h"
#include "core/RunDetached.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace quorvel {

namespace detail_organizerunmodel {

using kelvast::OrganizeCleanup::Action;
using kelvast::OrganizeCleanup::Outcome;

using kelvast::GermanFormat::counted;

// Begins with a blank so that detail() can append it to a finished sentence; with nothing skipped
// it is empty and the sentence stays as it is.
QString skippedSuffix(const Outcome& outcome)
{
    const qint64 skipped = outcome.skipped.size();
    if (skipped == 0)
        return {};
    if (skipped == 1)
        return QStringLiteral(" 1 Eintrag blieb liegen.");
    return QLatin1Char(' ') + QString::number(skipped) + QStringLiteral(" Einträge blieben liegen.");
}

// Counts done entries, not actions: an action that left three entries counts three times here, but
// once in distinctActions().
qint64 doneOfKind(const Outcome& outcome, Action::Kind kind)
{
    return std::count_if(outcome.done.cbegin(), outcome.done.cend(),
                         [kind](const auto& done) { return done.action.kind == kind; });
}

/// How many different actions the done entries (of one kind, when given) belong to.
qint64 distinctActions(const Outcome& outcome, std::optional<Action::Kind> kind = std::nullopt)
{
    QSet<QString> ids;
    for (const auto& done : outcome.done)
        if (!kind || done.action.kind == *kind)
            ids.insert(done.action.id());
    return ids.size();
}

// Empty pieces are dropped, so a leading or doubled slash adds none: "/a//b" gives "a" and "b".
// Joining the pieces again therefore yields a path without its leading slash.
QStringList pieces(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Each count adds its phrase only when it is above zero, and without any phrase the sentence says
// that there was nothing to do. Trashed files are counted per entry, moved folders per action.
QString repairSentence(const Outcome& outcome)
{
    QStringList parts;
    if (const qint64 trashed = doneOfKind(outcome, Action::Kind::trashDuplicate))
        parts.append(counted(trashed, QStringLiteral("Datei"), QStringLiteral("Dateien"))
                     + QStringLiteral(" im Papierkorb"));
    if (const qint64 moved = distinctActions(outcome, Action::Kind::move))
        parts.append(counted(moved, QStringLiteral("Ordner"), QStringLiteral("Ordner"))
                     + QStringLiteral(" an ihrem Platz"));
    // Empty folders are recognized by the action's junk kind; its action kind is not looked at.
    const qint64 empty = std::count_if(outcome.done.cbegin(), outcome.done.cend(), [](const auto& done) {
        return done.action.junk == kelvast::OrganizeJunk::Kind::emptyFolders;
    });
    if (empty)
        parts.append(counted(empty, QStringLiteral("leerer Ordner weg"), QStringLiteral("leere Ordner weg"),
                             kelvast::GermanFormat::Digits::plain));
    return (parts.isEmpty() ? QStringLiteral("Nichts zu tun") : parts.join(QStringLiteral(", "))) + QLatin1Char('.');
}

// Counts each action once, by the first of its done entries, and asks the disk what lies at the
// new place. Only an existing non-folder from an action that does not merge counts as a file; a
// merge, or a path that is gone by now, counts as a folder. The sentence can therefore differ
// between two calls when the disk has changed.
QString sortSentence(const Outcome& outcome)
{
    QSet<QString> seen;
    qint64 folders = 0;
    qint64 files = 0;
    for (const auto& done : outcome.done) {
        if (seen.contains(done.action.id()))
            continue;
        seen.insert(done.action.id());
        const QFileInfo now(done.now);
        if (now.exists() && !now.isDir() && done.action.merges != true)
            ++files;
        else
            ++folders;
    }
    QStringList parts;
    if (folders)
        parts.append(counted(folders, QStringLiteral("Ordner"), QStringLiteral("Ordner")));
    if (files)
        parts.append(counted(files, QStringLiteral("Datei"), QStringLiteral("Dateien")));
    return (parts.isEmpty() ? QStringLiteral("Nichts") : parts.join(QStringLiteral(" und ")))
        + QStringLiteral(" einsortiert.");
}

// Catalogs are told apart by the first three pieces of their target: "/a/b/c/d" and "/a/b/c/e"
// both give "a/b/c" and count as one, while "/a/b/x/d" makes a second. Done entries without a
// target are left out.
QString catalogsSentence(const Outcome& outcome)
{
    QSet<QString> folders;
    for (const auto& done : outcome.done)
        if (done.action.target)
            folders.insert(pieces(*done.action.target).mid(0, 3).join(QLatin1Char('/')));
    const qint64 count = folders.size();
    return counted(count, QStringLiteral("Katalog liegt"), QStringLiteral("Kataloge liegen"),
                   kelvast::GermanFormat::Digits::plain)
        + QStringLiteral(" unter Lightroom/Katalog.");
}

/// The result of a run that could not begin: every action left as it was,
/// with the sentence why.
kelvast::OrganizeRun::Result notStarted(const kelvast::OrganizeRun::Work& work, const QString& reason)
{
    kelvast::OrganizeRun::Result result;
    // The date goes into the total and into each part, so what is saved carries the date its
    // journal is named by.
    if (work.date)
        result.outcome.date = *work.date;
    for (auto it = work.actions.cbegin(); it != work.actions.cend(); ++it) {
        Outcome part;
        part.date = result.outcome.date;
        for (const Action& action : it.value())
            part.skipped.append(kelvast::OrganizeCleanup::Skipped{action, QStringLiteral("Ging nicht: ") + reason});
        // A chosen part with an empty list stays out of result.parts, and finish() then marks it
        // as skipped.
        if (part.skipped.isEmpty())
            continue;
        result.outcome.skipped.append(part.skipped);
        result.parts.insert(it.key(), part);
    }
    return result;
}

} // namespace detail_organizerunmodel

// Begins with the real engine, the system trash and all parts chosen. start() copies engine and
// trash, so a change to them reaches only the next run.
OrganizeRunModel::OrganizeRunModel(OrganizeCleanupLog& log, QObject* parent)
    : QObject(parent), engine(kelvast::OrganizeRun::perform), trash(kelvast::OrganizeCleanup::systemTrash()), m_log(log)
{
    for (const Part part : kelvast::OrganizeRun::allParts())
        m_chosen.insert(part);
}

// The shared ownership matters: start() takes a strong reference through weak_from_this(). For a
// model not held by a shared_ptr that reference is null, and the run does not keep the model
// alive.
std::shared_ptr<OrganizeRunModel> OrganizeRunModel::create(OrganizeCleanupLog& log)
{
    return std::make_shared<OrganizeRunModel>(log);
}

OrganizeRunModel::~OrganizeRunModel() = default;

// ---- properties -------------------------------------------------------------

void OrganizeRunModel::setPlan(const std::optional<kelvast::OrganizeCleanup::Plan>& plan)
{
    if (plan == m_plan)
        return;
    m_plan = plan;
    emit planChanged();
}

void OrganizeRunModel::setChosen(const QSet<Part>& chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    emit chosenChanged();
}

void OrganizeRunModel::setExcluded(const QSet<QString>& excluded)
{
    if (excluded == m_excluded)
        return;
    m_excluded = excluded;
    emit excludedChanged();
}

void OrganizeRunModel::setStates(const QMap<Part, State>& states)
{
    if (states == m_states)
        return;
    m_states = states;
    emit statesChanged();
}

// Has no comparison like the other setters: each call emits, even for an equal result.
void OrganizeRunModel::setResult(const std::optional<kelvast::OrganizeRun::Result>& result)
{
    m_result = result;
    emit resultChanged();
}

void OrganizeRunModel::setRunning(bool running)
{
    if (running == m_isRunning)
        return;
    m_isRunning = running;
    emit isRunningChanged();
}

void OrganizeRunModel::setUndone(const std::optional<QString>& undone)
{
    if (undone == m_undone)
        return;
    m_undone = undone;
    emit undoneChanged();
}

void OrganizeRunModel::setStartScore(int score)
{
    if (score == m_startScore)
        return;
    m_startScore = score;
    emit startScoreChanged();
}

void OrganizeRunModel::setCurrent(const std::optional<QString>& current)
{
    if (current == m_current)
        return;
    m_current = current;
    emit currentChanged();
}

void OrganizeRunModel::setMirror(const std::optional<QString>& mirror)
{
    if (mirror == m_mirror)
        return;
    m_mirror = mirror;
    emit mirrorChanged();
}

void OrganizeRunModel::setFollowsCloud(bool follows)
{
    if (follows == m_followsCloud)
        return;
    m_followsCloud = follows;
    emit followsCloudChanged();
}

void OrganizeRunModel::setVolumes(const QStringList& volumes)
{
    if (volumes == m_volumes)
        return;
    m_volumes = volumes;
    emit volumesChanged();
}

// ---- reading ----------------------------------------------------------------

bool OrganizeRunModel::hasWork(Part part) const
{
    // Neither the choice nor the exclusions count here: a part whose actions have all been taken
    // out still has work.
    if (!m_plan)
        return false;
    const kelvast::OrganizeCleanup::Plan& plan = *m_plan;
    switch (part) {
    case Part::folders:
        return plan.drive.has_value() && !plan.folders().isEmpty();
    case Part::mac:
        // This part stands for the copying as well, so a plan that only copies gives it work too.
        return !kelvast::OrganizeRun::actions(Part::mac, plan).isEmpty()
            || !kelvast::OrganizeRun::actions(Part::copy, plan).isEmpty();
    case Part::mirror: {
        // Mirror work is derived from the library part: it takes at least one move there, and
        // something that follows it, a mirror folder or the cloud.
        if (!m_mirror && !m_followsCloud)
            return false;
        const auto library = kelvast::OrganizeRun::actions(Part::library, plan);
        return std::any_of(library.cbegin(), library.cend(), [](const auto& action) {
            return action.kind == kelvast::OrganizeCleanup::Action::Kind::move;
        });
    }
    default:
        return !kelvast::OrganizeRun::actions(part, plan).isEmpty();
    }
}

// Keeps the order of allParts(), whatever order the set of chosen parts has. progress() divides by
// the length of this list.
QList<OrganizeRunModel::Part> OrganizeRunModel::activeParts() const
{
    QList<Part> active;
    for (const Part part : kelvast::OrganizeRun::allParts())
        if (m_chosen.contains(part) && hasWork(part))
            active.append(part);
    return active;
}

// start() itself tests only the plan and the running flag; whether there is anything to do is
// asked here.
bool OrganizeRunModel::canStart() const
{
    return m_plan && !m_isRunning && !activeParts().isEmpty();
}

// The same filtered list that start() hands to the engine, so a count taken from it matches what
// would run. A part that is not chosen gives an empty list, even when the plan has actions for it.
QList<kelvast::OrganizeCleanup::Action> OrganizeRunModel::actions(Part part) const
{
    if (!m_plan || !m_chosen.contains(part))
        return {};
    return without(kelvast::OrganizeRun::actions(part, *m_plan), m_excluded);
}

QList<kelvast::OrganizeCleanup::Action> OrganizeRunModel::without(QList<kelvast::OrganizeCleanup::Action> actions,
                                                                  const QSet<QString>& excluded)
{
    if (excluded.isEmpty())
        return actions;
    // An action's identifier ends in "|" and its path, so a path that ends
    // no taken-out identifier after one of its "|" is not taken out: only
    // the others have their identifier made and looked up.
    QSet<QStringView> tails;
    // Each "|" opens a tail, because a path may hold one itself: an identifier ending in "|/a|b"
    // gives the tails "/a|b" and "b", and the first is the path. The views point into the strings
    // of `excluded`, which has to stay unchanged while they are in use.
    for (const QString& id : excluded)
        for (qsizetype bar = id.indexOf(u'|'); bar >= 0; bar = id.indexOf(u'|', bar + 1))
            tails.insert(QStringView(id).sliced(bar + 1));
    actions.removeIf([&](const kelvast::OrganizeCleanup::Action& action) {
        // The tail is only a quick first test and can match by chance, as "b" from the example
        // would for another action with that path. The full identifier decides.
        return tails.contains(QStringView(action.path)) && excluded.contains(action.id());
    });
    return actions;
}

// No value for a part missing from the map; start() and finish() enter all parts.
std::optional<OrganizeRunModel::State> OrganizeRunModel::state(Part part) const
{
    const auto found = m_states.constFind(part);
    if (found == m_states.cend())
        return std::nullopt;
    return *found;
}

// The mean over the active parts, where a done or skipped part counts 1, a waiting one 0 and a
// running one its share. With four active parts, one done, one at 5 of 10 and two waiting, that is
// (1 + 0.5) / 4 = 0.375. A result makes it 1 whatever the states say; without a result or active
// parts it is 0.
double OrganizeRunModel::progress() const
{
    const QList<Part> active = activeParts();
    if (active.isEmpty() || m_result)
        return m_result ? 1.0 : 0.0;
    double sum = 0;
    for (const Part part : active) {
        const std::optional<State> current = state(part);
        if (!current)
            continue;
        switch (current->kind) {
        case State::Kind::running:
            // A total of 0 counts as no progress yet and keeps the division from running into
            // zero.
            sum += current->total == 0 ? 0.0 : double(current->current) / double(current->total);
            break;
        case State::Kind::done:
        case State::Kind::skipped:
            sum += 1;
            break;
        case State::Kind::waiting:
            break;
        }
    }
    return std::min(1.0, sum / double(active.size()));
}

// Climbs from the start score towards 100 with the progress: a start of 60 at progress 0.375 gives
// 60 + int(0.375 * 40) = 75. While the run lasts it stops at 99, because 100 is reserved for a
// result with nothing skipped. A result with skipped entries shows 99, or the start score when
// that was already 100 or more.
int OrganizeRunModel::liveScore() const
{
    if (m_result) {
        if (m_result->outcome.skipped.isEmpty())
            return 100;
        return m_startScore >= 100 ? m_startScore : 99;
    }
    if (!m_isRunning)
        return m_startScore;
    const int gained = int(progress() * double(100 - m_startScore));
    return std::min(99, m_startScore + gained);
}

// An empty relocation until there is both a result and a library; otherwise built afresh from the
// outcome on each call.
kelvast::OrganizeRelocation OrganizeRunModel::relocation(const std::optional<QString>& library) const
{
    if (!m_result || !library)
        return {};
    return kelvast::OrganizeRelocation(m_result->outcome, *library);
}

// Keeps the last three pieces: "/a/b/c/d" becomes "b/c/d". With fewer than three the start index
// is held at 0, so "/a/b" becomes "a/b".
QString OrganizeRunModel::shortPath(const QString& path)
{
    const QStringList parts = detail_organizerunmodel::pieces(path);
    return parts.mid(std::max<qsizetype>(0, parts.size() - 3)).join(QLatin1Char('/'));
}

// Gives the sentence for one part after a run, and an empty string before. Folders are answered
// from createFailed and created; the other parts from their Outcome in result.parts, with the note
// on skipped entries appended.
QString OrganizeRunModel::detail(Part part) const
{
    using namespace detail_organizerunmodel;
    if (!m_result)
        return {};
    const kelvast::OrganizeRun::Result& result = *m_result;
    if (part == Part::folders) {
        if (result.createFailed)
            return QStringLiteral("Anlegen ging nicht.");
        // An empty `created` and a 0 are different answers: the first reads as skipped, the second
        // as folders that were there already. The failure is tested before both.
        if (!result.created)
            return QStringLiteral("Übersprungen.");
        if (*result.created == 0)
            return QStringLiteral("Die Ordner gab es schon.");
        return counted(*result.created, QStringLiteral("Ordner"), QStringLiteral("Ordner"))
            + QStringLiteral(" angelegt.");
    }
    const auto found = result.parts.constFind(part);
    if (found == result.parts.cend()) {
        // A mirror without an entry is not called skipped while the cloud follows, since its moves
        // are still to come with the next OneDrive sync.
        if (part == Part::mirror && m_followsCloud && m_chosen.contains(Part::mirror) && hasWork(Part::mirror))
            return QStringLiteral("OneDrive zieht beim nächsten Abgleich nach.");
        return QStringLiteral("Übersprungen.");
    }
    const Outcome& outcome = *found;
    const qint64 done = outcome.done.size();
    QString sentence;
    switch (part) {
    // Answered above; the case keeps the switch complete.
    case Part::folders:
        break;
    case Part::repair:
        sentence = repairSentence(outcome);
        break;
    case Part::copy: {
        qint64 files = 0;
        // Adds up files rather than entries, as one entry can stand for several; an entry without
        // a file count adds 0.
        for (const auto& entry : outcome.done)
            files += entry.files.value_or(0);
        sentence = counted(files, QStringLiteral("Aufnahme"), QStringLiteral("Aufnahmen"))
            + QStringLiteral(" kopiert und geprüft.");
        break;
    }
    case Part::mac:
        sentence = counted(done, QStringLiteral("Datei"), QStringLiteral("Dateien"))
            + QStringLiteral(" im Papierkorb, ") + kelvast::GermanFormat::bytes(outcome.bytes())
            + QStringLiteral(". Jede liegt geprüft auf der Platte.");
        break;
    case Part::trash:
        sentence = counted(done, QStringLiteral("Eintrag"), QStringLiteral("Einträge"))
            + QStringLiteral(" im Papierkorb, ") + kelvast::GermanFormat::bytes(outcome.bytes()) + QLatin1Char('.');
        break;
    case Part::catalogs:
        sentence = catalogsSentence(outcome);
        break;
    case Part::library: {
        sentence =
            counted(distinctActions(outcome, Action::Kind::move), QStringLiteral("Ordner"), QStringLiteral("Ordner"))
            + QStringLiteral(" umgezogen");
        if (const qint64 twins = doneOfKind(outcome, Action::Kind::trashDuplicate))
            sentence += QStringLiteral(", ")
                + counted(twins, QStringLiteral("Doppelte im Papierkorb"), QStringLiteral("Doppelte im Papierkorb"),
                          kelvast::GermanFormat::Digits::plain);
        sentence += QLatin1Char('.');
        break;
    }
    case Part::sort:
        sentence = sortSentence(outcome);
        break;
    case Part::notes:
        sentence = counted(done, QStringLiteral("Ordner"), QStringLiteral("Ordner"))
            + QStringLiteral(" mit Notiz angelegt. Die Aufnahmen bleiben in OneDrive.");
        break;
    case Part::mirror:
        // Counts actions of any kind here, each once.
        sentence = QStringLiteral("Backup: ")
            + counted(distinctActions(outcome), QStringLiteral("Ordner"), QStringLiteral("Ordner"))
            + QStringLiteral(" nachgezogen.");
        if (m_followsCloud)
            sentence += QStringLiteral(" OneDrive zieht beim nächsten Abgleich nach.");
        break;
    }
    return sentence + skippedSuffix(outcome);
}

// ---- running ----------------------------------------------------------------

void OrganizeRunModel::start(const QStringList& protectedPaths, const std::optional<QString>& library,
                             const Access& access, std::function<void()> onFinished)
{
    // The order in this method matters: the work is put together first, then access is asked for,
    // and only once it is granted does the model change. A refusal returns with the states as they
    // were and without calling onFinished.
    if (!m_plan || m_isRunning)
        return;
    const kelvast::OrganizeCleanup::Plan& plan = *m_plan;
    QMap<Part, QList<kelvast::OrganizeCleanup::Action>> perPart;
    // A chosen part gets an entry even when its list is empty, so contains() further down asks for
    // the choice, not for work. Folders stay out because they travel in work.folders.
    for (const Part part : kelvast::OrganizeRun::allParts())
        if (part != Part::folders && m_chosen.contains(part))
            perPart.insert(part, actions(part));
    const bool makeFolders = m_chosen.contains(Part::folders) && hasWork(Part::folders);

    kelvast::OrganizeRun::Work work;
    work.drive = plan.drive;
    if (makeFolders)
        work.folders = plan.folders();
    // Filled whether or not the folders are to be made, unlike work.folders.
    work.keep = plan.folders();
    work.actions = perPart;
    work.protectedPaths = protectedPaths;
    work.library = library;
    work.mirror = m_mirror;
    work.volumes = m_volumes;
    // The run's journal is named by its date, which its protocol carries.
    work.date = QDateTime::currentDateTimeUtc();
    const QString journal = OrganizeCleanupLog::journalFile(*work.date);
    kelvast::OrganizeJournal::Header header;
    header.date = *work.date;
    header.caller = kelvast::OrganizeJournal::Caller::run;
    header.library = library;
    header.protectedPaths = protectedPaths;
    header.volumes = m_volumes;
    header.startScore = m_startScore;

    // Gathers the places named by the actions, plus the drive when folders are made or the repair
    // is chosen, and the mirror folder when its part is chosen and has work.
    QStringList roots;
    for (const auto& list : perPart)
        for (const auto& action : list) {
            roots.append(action.place);
            if (action.targetPlace)
                roots.append(*action.targetPlace);
            if (action.keepPlace)
                roots.append(*action.keepPlace);
        }
    if (plan.drive && (makeFolders || perPart.contains(Part::repair)))
        roots.append(*plan.drive);
    if (m_mirror && perPart.contains(Part::mirror) && hasWork(Part::mirror))
        roots.append(*m_mirror);
    // Each place is asked for once, in an order that does not depend on the parts.
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());

    if (!access)
        return;
    std::optional<QStringList> opened = access(roots);
    if (!opened)
        return;

    setRunning(true);
    // All parts are entered as waiting, including those not chosen; progress() looks only at the
    // active ones.
    QMap<Part, State> waiting;
    for (const Part part : kelvast::OrganizeRun::allParts())
        waiting.insert(part, State::waiting());
    setStates(waiting);

    // The run holds the model (when it is shared) until `onFinished` has
    // returned; every report goes to the GUI thread through the application
    // object, in the order the engine made it, and finds the model there
    // only while it exists.
    std::shared_ptr<OrganizeRunModel> keep = weak_from_this().lock();
    QPointer<OrganizeRunModel> self(this);
    QPointer<OrganizeCleanupLog> log(&m_log);
    QObject* gui = QCoreApplication::instance();
    // Copies, so that the task reads neither member from the model while the GUI thread may change
    // it.
    const Engine run = engine;
    const kelvast::OrganizeCleanup::TrashOperation toTrash = trash;

    // The text is made from the captured perPart, without touching the model. state.current counts
    // from 1: a value of 1 names the entry at index 0, and 0 or a value beyond the list gives no
    // text.
    auto progressHandler = [gui, self, perPart](Part part, const State& state) {
        std::optional<QString> text;
        if (state.kind == State::Kind::running) {
            const auto entry = perPart.constFind(part);
            if (entry != perPart.cend() && state.current >= 1 && state.current <= entry->size()) {
                const auto& action = entry->at(state.current - 1);
                text = shortPath(action.path);
                if (action.target)
                    *text += QStringLiteral(" → ") + shortPath(*action.target);
            }
        }
        QMetaObject::invokeMethod(
            gui,
            [self, part, state, text] {
                if (self)
                    self->report(part, state, text);
            },
            Qt::QueuedConnection);
    };
    // Goes to the log and not through the model, so interim outcomes are saved even when the model
    // is gone.
    auto checkpointHandler = [gui, log](const kelvast::OrganizeCleanup::Outcome& outcome) {
        QMetaObject::invokeMethod(
            gui,
            [log, outcome] {
                if (log)
                    log->save(outcome);
            },
            Qt::QueuedConnection);
    };

    kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                         [=, opened = std::move(*opened), onFinished = std::move(onFinished),
                          keep = std::move(keep)](const kelvast::DetachedStop&) mutable {
                             // Nothing is moved unless its record can be kept: without a journal
                             // the run does not begin.
                             kelvast::OrganizeRun::Result result;
                             try {
                                 OrganizeCleanupLog::makeJournalFolder();
                                 // The writer lives only in this block and is gone before the call
                                 // queued below closes the journal.
                                 kelvast::OrganizeJournal::Writer record(journal, header);
                                 result = run(work, toTrash, progressHandler, checkpointHandler, record.sink());
                             } catch (const kelvast::KelvastError& error) {
                                 result = detail_organizerunmodel::notStarted(work, error.message());
                             }
                             // finish() comes before onFinished, so the callback finds the result
                             // and final states in place. The run's own reference to the model is
                             // dropped last and on the GUI thread, where the model may then be
                             // destroyed.
                             QMetaObject::invokeMethod(
                                 gui,
                                 [self, log, result, makeFolders, journal, opened = std::move(opened),
                                  onFinished = std::move(onFinished), keep = std::move(keep)]() mutable {
                                     // Folder access on Linux is the file system's own: nothing
                                     // to close around the run.
                                     opened.clear();
                                     if (self)
                                         self->finish(result, makeFolders, journal);
                                     else if (log)
                                         OrganizeCleanupLog::closeJournal(journal, result.outcome,
                                                                          log->save(result.outcome));
                                     if (onFinished)
                                         onFinished();
                                     keep.reset();
                                 },
                                 Qt::QueuedConnection);
                         });
}

void OrganizeRunModel::report(Part part, const State& state, const std::optional<QString>& text)
{
    // A report that arrives when no run is on is dropped, so it cannot overwrite the final states
    // set by finish().
    if (!m_isRunning)
        return;
    if (state != this->state(part)) {
        m_states.insert(part, state);
        emit statesChanged();
    }
    // A report without text leaves the last entry showing instead of clearing it.
    if (text)
        setCurrent(text);
}

void OrganizeRunModel::finish(const kelvast::OrganizeRun::Result& result, bool createdFolders, const QString& journal)
{
    // The changes are signalled one after another: running, states, result. A slot on
    // isRunningChanged still sees the states of the run and not yet its result, so code that needs
    // the result belongs on resultChanged.
    setRunning(false);
    QMap<Part, State> final;
    for (const Part part : kelvast::OrganizeRun::allParts()) {
        // Done means that the part has an entry in the result, not that each of its actions went
        // through; skipped entries show in the sentence from detail().
        const bool done = part == Part::folders ? createdFolders : result.parts.contains(part);
        final.insert(part, done ? State::done() : State::skipped());
    }
    setStates(final);
    setResult(result);
    // The journal goes once the protocol holds the whole run.
    OrganizeCleanupLog::closeJournal(journal, result.outcome, m_log.save(result.outcome));
}

// Runs one undo at a time, and none after an undo that has given its sentence. The log gets
// neither a library nor a follow-up from here, unlike in OrganizeRoad::undoCleanup().
void OrganizeRunModel::undoAll(const Access& access)
{
    if (!m_result || m_undone || m_undoing)
        return;
    m_undoing = true;
    QPointer<OrganizeRunModel> self(this);
    const QFuture<std::optional<QString>> undo = m_log.undo(m_result->outcome, access, std::nullopt, nullptr);
    const auto answer = [self](const QFuture<std::optional<QString>>& answered) {
        if (!self)
            return;
        self->m_undoing = false;
        // The answer can be missing on two levels: a cancelled future has no result to read, and a
        // result can be an empty optional, as for a refused access. In both cases m_undone stays
        // empty and, with m_undoing cleared, undoAll() can be called again.
        if (!answered.isCanceled() && answered.resultCount() > 0 && answered.result())
            self->setUndone(*answered.result());
    };
    // A refused access answers at once: the model is free for another try.
    if (undo.isFinished())
        answer(undo);
    else
        kelvast::whenFinished(this, undo, answer);
}

} // namespace quorvel
