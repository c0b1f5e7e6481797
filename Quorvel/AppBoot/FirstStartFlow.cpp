/*
 * Leads the user through the pending first-start steps and ends by starting the model. A StepTrail
 * holds the position and the answers. The screen's moves go through setTrail, which turns a
 * forward move off the data step into a take-over while its copy is still due. The copy runs from
 * startTakeover through runTakeover on a worker thread to applyOutcome, which stores a report or a
 * problem text and then looks for settings among the copied files. m_busy is set for the length of
 * the copy, and changed() tells the screen to read the state again.
 */
#include "Quorvel/AppBoot/FirstStartFlow.h"

#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "files/SettingsTakeover.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

namespace detail_firststartflow {
// Shared by the settings step's row and the extra row in summaryRows, so both say the same.
const QString settingsStillMissing = QStringLiteral("Fehlen noch: Heimatzeit, Backup und OneDrive stellst du neu ein");
}

// The boot object becomes the QObject parent and so deletes the flow. Steps and stored places are
// read once here; a place stored later does not appear in m_places.
FirstStartFlow::FirstStartFlow(AppBoot& boot)
    : QObject(&boot), m_boot(&boot), m_steps(boot.firstSteps()), m_places(storedFolderPlaces()),
      m_destination(SupportFile::supportFolder())
{
    QList<kelvast::StepTrail::Step> trailSteps;
    for (const Step step : m_steps)
        trailSteps.append(trailStep(step));
    m_trail = kelvast::StepTrail(trailSteps, QStringLiteral("Fertig"));
    // A replaceable function: startTakeover also accepts an empty one and then skips the check.
    otherInstanceRunning = [] { return AppBoot::anotherInstanceRunning(); };
    connect(&m_prompt, &GrantPrompt::problemChanged, this, &FirstStartFlow::changed);
}

QString FirstStartFlow::mark(Step step)
{
    switch (step) {
    case Step::data:
        return QStringLiteral("Daten");
    case Step::settings:
        return QStringLiteral("Einstellungen");
    case Step::library:
        return QStringLiteral("Bibliothek");
    case Step::backup:
        return QStringLiteral("Backup");
    case Step::exports:
        return QStringLiteral("Export-Ordner");
    }
    // The switch has no default, so a compiler can warn about a step added without a mark.
    return {};
}

QString FirstStartFlow::question(Step step)
{
    switch (step) {
    case Step::data:
        return QStringLiteral("Nimmst du deine Daten mit?");
    case Step::settings:
        return QStringLiteral("Nimmst du deine Einstellungen mit?");
    case Step::library:
        return QStringLiteral("Darf Quorvel an deine Bibliothek?");
    case Step::backup:
        return QStringLiteral("Darf Quorvel an dein Backup?");
    case Step::exports:
        return QStringLiteral("Darf Quorvel deinen Export-Ordner sehen?");
    }
    return {};
}

kelvast::StepTrail::Step FirstStartFlow::trailStep(Step step)
{
    // The id must stay the toString form: currentStep parses it back, and isAnswered and answer
    // look steps up by it.
    return {kelvast::FirstStartPlan::toString(step), mark(step), question(step), isOptional(step)};
}

bool FirstStartFlow::isAnswered(Step step) const
{
    return m_trail.answered.contains(kelvast::FirstStartPlan::toString(step));
}

void FirstStartFlow::answer(Step step, bool answered)
{
    m_trail.answer(kelvast::FirstStartPlan::toString(step), answered);
}

std::optional<FirstStartFlow::Step> FirstStartFlow::currentStep() const
{
    const std::optional<kelvast::StepTrail::Step> step = m_trail.current();
    if (!step)
        return std::nullopt;
    return kelvast::FirstStartPlan::stepFromString(step->id);
}

QString FirstStartFlow::advanceTitle() const
{
    if (!currentStep())
        return QStringLiteral("Quorvel öffnen");
    return m_trail.advanceTitle();
}

bool FirstStartFlow::canAdvance() const
{
    // On the summary there is no current step, so the trail is not asked and only a running copy
    // blocks the button.
    return !m_busy && (!currentStep() || m_trail.canAdvance());
}

void FirstStartFlow::setTrail(const kelvast::StepTrail& trail)
{
    // The current step comes from the stored trail, not from the proposed one. Say the data step
    // is at position 0 and the proposal is at 1 or 3: with takeOver chosen and no report, m_trail
    // stays at 0 and the copy is started. Once m_report is set, the same proposal is stored.
    if (trail.position > m_trail.position && currentStep() == Step::data && m_choice == DataChoice::takeOver
        && !m_report) {
        startTakeover();
        // The screen shows the stored trail again.
        emit changed();
        return;
    }
    // An unchanged trail emits nothing, which ends the loop when a screen writes back the trail it
    // has just been told about.
    if (trail == m_trail)
        return;
    m_trail = trail;
    emit changed();
}

void FirstStartFlow::choose(DataChoice choice)
{
    // Choosing takeOver counts as an answer at once, before a file is copied. What holds the step
    // until the copy is done is the missing m_report in setTrail.
    m_choice = choice;
    m_prompt.setProblem(std::nullopt);
    answer(Step::data, true);
    emit changed();
}

void FirstStartFlow::advance()
{
    // The move is tried on a copy, because setTrail compares the proposal with the stored trail.
    // Moving m_trail directly would pass by the take-over check.
    kelvast::StepTrail next = m_trail;
    if (next.advance())
        setTrail(next);
}

void FirstStartFlow::goBack()
{
    kelvast::StepTrail next = m_trail;
    if (next.back())
        setTrail(next);
}

void FirstStartFlow::startTakeover()
{
    const std::optional<QString> folder = AppBoot::oldDataFolder();
    // Ends without a problem text when there is no earlier folder, and keeps a second call from
    // starting another copy beside the running one.
    if (!folder || m_busy)
        return;
    if (otherInstanceRunning && otherInstanceRunning()) {
        m_prompt.setProblem(QStringLiteral("Beende zuerst die alte App. Dann noch einmal."));
        return;
    }
    if (FolderAccess::isReadable(*folder)) {
        runTakeover(*folder);
        return;
    }
    // The permission lasts for this run only: nothing is remembered.
    const AccessPlace place{Step::data, *folder};
    const QString granted = *folder;
    m_prompt.ask(granted, place.explanation(), place.readsOnly(), std::nullopt, false,
                 [this, granted] { runTakeover(granted); });
}

void FirstStartFlow::runTakeover(const QString& folder)
{
    // The data step loses its answer while the copy runs. applyOutcome gives it back on success
    // and on failure, so after a failure the forward button starts another attempt.
    m_busy = true;
    answer(Step::data, false);
    m_prompt.setProblem(std::nullopt);
    emit changed();
    // The worker gets its own copies of the paths and the time and touches no member, so a later
    // setDestination does not change a running copy.
    const QString destination = m_destination;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Errors cross the future as the take-over's own exceptions.
    const QFuture<kelvast::DataTakeover::Report> running =
        QtConcurrent::run([folder, destination, now] { return kelvast::DataTakeover::run(folder, destination, now); });
    // No model exists yet: the copy reports to the boot object, and reaches
    // the flow only while it still exists.
    const QPointer<FirstStartFlow> flow(this);
    kelvast::whenFinished(m_boot, running, [flow](const QFuture<kelvast::DataTakeover::Report>& done) {
        if (flow)
            flow->applyOutcome(done);
    });
}

void FirstStartFlow::applyOutcome(const QFuture<kelvast::DataTakeover::Report>& done)
{
    using Problem = kelvast::DataTakeover::Problem;
    m_busy = false;
    answer(Step::data, true);
    try {
        // result() rethrows what the worker threw. The assignment is then skipped and m_report
        // stays as it was, which keeps setTrail holding the step.
        m_report = done.result();
        adoptCopiedSettings();
    } catch (const Problem& problem) {
        if (problem.problemCase() == Problem::Case::notTheDataFolder) {
            m_prompt.setProblem(QStringLiteral("Das ist nicht der Ordner mit deinen Daten. Gemeint ist „")
                                + kelvast::DataTakeover::folderName() + QStringLiteral("“."));
        } else if (problem.problemCase() == Problem::Case::alreadyDone) {
            // Data that was taken over before counts as success: the report is read from the
            // destination, and the step can be left.
            m_report = kelvast::DataTakeover::report(m_destination);
            adoptCopiedSettings();
        } else {
            m_prompt.setProblem(QStringLiteral("Das Übernehmen ist nicht fertig geworden. Deine alten Daten sind "
                                               "unverändert. Versuch es noch einmal."));
        }
    } catch (...) {
        // A file-system error or anything else: the copy did not finish.
        m_prompt.setProblem(QStringLiteral(
            "Das Übernehmen ist nicht fertig geworden. Deine alten Daten sind unverändert. Versuch es noch einmal."));
    }
    // Both signals come after m_busy, the answer and the report are settled, so a listener sees
    // the final state.
    emit changed();
    emit takeoverFinished();
}

void FirstStartFlow::adoptCopiedSettings()
{
    if (m_settingsImported)
        return;
    const QString copied = m_destination + QLatin1Char('/') + kelvast::SettingsTakeover::fileName();
    if (QFileInfo::exists(copied))
        importSettingsFile(copied);
    // A successful importSettingsFile has set m_settingsImported by now. With no copied file and
    // settings still waiting, m_settingsMissing becomes true and the summary says so.
    m_settingsMissing = !m_settingsImported && AppBoot::settingsWaiting();
    emit changed();
}

void FirstStartFlow::importSettings()
{
    const std::optional<QString> file = AppBoot::oldPreferencesFile();
    if (!file)
        return;
    if (FolderAccess::isReadable(*file)) {
        importSettingsFile(*file);
        return;
    }
    const AccessPlace place{Step::settings, *file};
    // This local hides the member function answer() until the end of the method; the step is
    // marked in importSettingsFile instead.
    const FolderAccess::Answer answer = m_prompt.access().requestFileGrant(*file, place.explanation());
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::granted:
        importSettingsFile(answer.url);
        break;
    case FolderAccess::Answer::Kind::refused:
        m_prompt.setProblem(answer.message);
        break;
    // Cancelling leaves the step unanswered and an earlier problem text in place.
    case FolderAccess::Answer::Kind::cancelled:
        break;
    }
}

bool FirstStartFlow::importSettingsFile(const QString& file)
{
    if (AppBoot::importSettings(file)) {
        m_settingsImported = true;
        m_settingsMissing = false;
        answer(Step::settings, true);
        m_prompt.setProblem(std::nullopt);
        emit changed();
        return true;
    }
    // The flags and the step's answer stay unchanged on failure, so the import can be tried again.
    m_prompt.setProblem(QStringLiteral("Die Einstellungen ließen sich nicht lesen. Die alte Datei ist unverändert."));
    return false;
}

void FirstStartFlow::grant(const AccessPlace& place)
{
    m_prompt.ask(place.url, place.explanation(), place.readsOnly(), std::nullopt, true, [this] { refreshGranted(); });
}

// Checks all places, not just the one asked for. A place that cannot be read now keeps an earlier
// grant, since nothing is removed from m_granted.
void FirstStartFlow::refreshGranted()
{
    for (const AccessPlace& place : m_places) {
        // Only ever added: one grant of a whole disk can answer several steps.
        if (FolderAccess::canRead(place.url)) {
            m_granted.insert(place.step);
            answer(place.step, true);
        }
    }
    emit changed();
}

void FirstStartFlow::finish()
{
    // Somebody who copied the data, went back and then chose fresh has a report, so no refusal is
    // stored. The same holds when no choice was made.
    if (!m_report && m_choice == DataChoice::fresh)
        AppBoot::declineTakeover();
    m_boot->startModel();
}

QList<std::pair<QString, QString>> FirstStartFlow::summaryRows() const
{
    using detail_firststartflow::settingsStillMissing;
    QList<std::pair<QString, QString>> rows;
    bool hasSettingsStep = false;
    for (const Step step : m_steps) {
        QString value;
        switch (step) {
        case Step::data:
            // The report decides here, not m_choice: after a finished copy the row shows the file
            // count even if fresh was chosen later.
            value = m_report ? kelvast::GermanFormat::number(m_report->files) + QStringLiteral(" Dateien übernommen")
                             : QStringLiteral("Neu angefangen, die alten Daten bleiben liegen");
            break;
        case Step::settings:
            hasSettingsStep = true;
            value = m_settingsImported ? QStringLiteral("Übernommen") : settingsStillMissing;
            break;
        case Step::library:
        case Step::backup:
        case Step::exports:
            value = m_granted.count(step) ? QStringLiteral("Erlaubt")
                                          : QStringLiteral("Fragt Quorvel auf „Heute“ noch einmal");
            break;
        }
        rows.append({mark(step), value});
    }
    // Settings that came with the copied data have no step of their own, so they get a row here.
    // With a settings step the loop has already added one, and a second would repeat it.
    if (m_report && !hasSettingsStep && (m_settingsImported || m_settingsMissing))
        rows.append({QStringLiteral("Einstellungen"),
                     m_settingsImported ? QStringLiteral("Übernommen") : settingsStillMissing});
    return rows;
}

} // namespace quorvel
