#include "Quorvel/AppBoot/FirstStartFlow.h"

#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "files/SettingsTakeover.h"
#include "platform/Defaults.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

namespace detail_firststartflow {
const QString settingsStillMissing = QStringLiteral("Fehlen noch: Heimatzeit, Backup und OneDrive stellst du neu ein");
}

FirstStartFlow::FirstStartFlow(AppBoot& boot)
    : QObject(&boot), m_boot(&boot), m_steps(boot.firstSteps()), m_places(storedFolderPlaces()),
      m_destination(SupportFile::supportFolder())
{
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
    return {};
}

std::optional<FirstStartFlow::Step> FirstStartFlow::currentStep() const
{
    if (m_position < 0 || m_position >= qsizetype(m_steps.size()))
        return std::nullopt;
    return m_steps[size_t(m_position)];
}

QString FirstStartFlow::advanceTitle() const
{
    const std::optional<Step> step = currentStep();
    if (!step)
        return QStringLiteral("Quorvel öffnen");
    if (isOptional(*step) && !isAnswered(*step))
        return QStringLiteral("Überspringen");
    return QStringLiteral("Weiter");
}

bool FirstStartFlow::canAdvance() const
{
    const std::optional<Step> step = currentStep();
    return !m_busy && (!step || isOptional(*step) || isAnswered(*step));
}

void FirstStartFlow::choose(DataChoice choice)
{
    m_choice = choice;
    m_answered.insert(Step::data);
    m_prompt.setProblem(std::nullopt);
    emit changed();
}

void FirstStartFlow::advance()
{
    const std::optional<Step> step = currentStep();
    if (!step || m_busy)
        return;
    if (!isOptional(*step) && !isAnswered(*step))
        return;
    if (*step == Step::data && m_choice == DataChoice::takeOver && !m_report) {
        startTakeover();
        return;
    }
    ++m_position;
    emit changed();
}

void FirstStartFlow::goBack()
{
    if (m_position <= 0 || m_busy)
        return;
    --m_position;
    emit changed();
}

void FirstStartFlow::startTakeover()
{
    const std::optional<QString> folder = AppBoot::oldDataFolder();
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
    const AccessPlace place{Step::data, *folder};
    const QString granted = *folder;
    m_prompt.ask(granted, place.explanation(), true, std::nullopt, false, [this, granted] { runTakeover(granted); });
}

void FirstStartFlow::runTakeover(const QString& folder)
{
    m_busy = true;
    m_answered.erase(Step::data);
    m_prompt.setProblem(std::nullopt);
    emit changed();
    const QString destination = m_destination;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QFuture<TakeoverOutcome> running = QtConcurrent::run([folder, destination, now] {
        TakeoverOutcome outcome;
        try {
            outcome.report = kelvast::DataTakeover::run(folder, destination, now);
        } catch (const kelvast::DataTakeover::Problem& problem) {
            outcome.notTheDataFolder = problem.problemCase() == kelvast::DataTakeover::Problem::Case::notTheDataFolder;
            outcome.alreadyDone = problem.problemCase() == kelvast::DataTakeover::Problem::Case::alreadyDone;
        } catch (const std::exception&) {
            // Reported below as an unfinished take-over.
        }
        return outcome;
    });
    kelvast::whenFinished(this, running, [this](const QFuture<TakeoverOutcome>& done) {
        applyOutcome(done.resultCount() > 0 ? done.result() : TakeoverOutcome{});
    });
}

void FirstStartFlow::applyOutcome(const TakeoverOutcome& outcome)
{
    m_busy = false;
    m_answered.insert(Step::data);
    if (outcome.report) {
        m_report = outcome.report;
        adoptCopiedSettings();
    } else if (outcome.notTheDataFolder) {
        m_prompt.setProblem(QStringLiteral("Das ist nicht der Ordner mit deinen Daten. Gemeint ist „")
                            + kelvast::DataTakeover::folderName() + QStringLiteral("“."));
    } else if (outcome.alreadyDone) {
        m_report = kelvast::DataTakeover::report(m_destination);
        adoptCopiedSettings();
    } else {
        m_prompt.setProblem(QStringLiteral(
            "Das Übernehmen ist nicht fertig geworden. Deine alten Daten sind unverändert. Versuch es noch einmal."));
    }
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
    m_settingsMissing = !m_settingsImported && AppBoot::settingsWaiting();
    emit changed();
}

void FirstStartFlow::importSettings()
{
    const std::optional<QString> file = AppBoot::oldPreferencesFile();
    if (!file)
        return;
    // Without a readable file there is nothing a panel could change here:
    // the import reports that it cannot read it.
    importSettingsFile(*file);
}

bool FirstStartFlow::importSettingsFile(const QString& file)
{
    if (AppBoot::importSettings(file)) {
        m_settingsImported = true;
        m_settingsMissing = false;
        m_answered.insert(Step::settings);
        m_prompt.setProblem(std::nullopt);
        emit changed();
        return true;
    }
    m_prompt.setProblem(QStringLiteral("Die Einstellungen ließen sich nicht lesen. Die alte Datei ist unverändert."));
    return false;
}

void FirstStartFlow::grant(const AccessPlace& place)
{
    m_prompt.ask(place.url, place.explanation(), place.readsOnly(), std::nullopt, true, [this] { refreshGranted(); });
}

void FirstStartFlow::refreshGranted()
{
    for (const AccessPlace& place : m_places) {
        if (FolderAccess::canRead(place.url)) {
            m_granted.insert(place.step);
            m_answered.insert(place.step);
        }
    }
    emit changed();
}

void FirstStartFlow::finish()
{
    if (!m_report && m_choice == DataChoice::fresh)
        kelvast::platform::Defaults::standard().setBool(QStringLiteral("umstiegAbgelehnt"), true);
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
    if (m_report && !hasSettingsStep && (m_settingsImported || m_settingsMissing))
        rows.append({QStringLiteral("Einstellungen"),
                     m_settingsImported ? QStringLiteral("Übernommen") : settingsStillMissing});
    return rows;
}

} // namespace quorvel
