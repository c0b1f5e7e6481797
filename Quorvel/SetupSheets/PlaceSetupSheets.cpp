/*
 * Runs four small setup dialogs, for the library, the backup disk, OneDrive and the export folder,
 * each with one question page and a summary page. The shared base owns the stepper and a trail
 * holding the single step; each sheet supplies the two pages and what finishing does. Pages are
 * built afresh on request, so the choice lives in the sheet: a page's change signal is copied
 * there and answer() passes the new state to the stepper. Constructors must seed the choice and
 * the trail before calling build(), which hands both on. The finish request ends in finishing(),
 * which gives the choice to the models and then closes through leave().
 */
#include "Quorvel/SetupSheets/PlaceSetupSheets.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/SetupSteps/BackupChoiceStep.h"
#include "Quorvel/SetupSteps/ExportFolderStep.h"
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"
#include "Quorvel/SetupSteps/OneDriveStep.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/WorkflowStore/WorkflowReadingsModel.h"
#include "core/PlatformWords.h"
#include "library/SetupFlow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::StepTrail;

namespace detail_placesetupsheets {

// Shared by the four sheets; the height differs and comes from each constructor: 600, 640, 560 and
// 560.
constexpr double sheetWidth = 780;

void onGuiThread()
{
    // Needs a living application object. Q_ASSERT vanishes in release builds, so this finds wrong
    // callers during development but doesn't stop them in the field.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
}

StepTrail::Step libraryStep()
{
    // The library step the onboarding asks too.
    for (const StepTrail::Step& step : kelvast::SetupFlow::library())
        if (step.id == QLatin1String("library"))
            return step;
    // Fallback when the flow lists no such step. The id must stay "library", because the sheet's
    // constructor answers the trail under that id.
    return {QStringLiteral("library"), QStringLiteral("Bibliothek"), QStringLiteral("Wo liegen deine Fotos?"), false};
}

QString folderName(const QString& path)
{
    // QFileInfo gives an empty file name for a path ending in a slash, so those go first:
    // "/Volumes/Fotos//" becomes "/Volumes/Fotos" and yields "Fotos". The size check keeps a bare
    // "/" from being cut to nothing; its name is empty.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return QFileInfo(trimmed).fileName();
}

} // namespace detail_placesetupsheets

// ---- What the four share ---------------------------------------------------

PlaceSetupSheet::PlaceSetupSheet(const SetupFaces& faces, std::function<void()> dismiss, StepTrail::Step step,
                                 const QString& kicker, const QString& finishTitle, double height,
                                 StepEnvironment environment, QWidget* parent)
    : QWidget(parent), m_model(faces), m_environment(std::move(environment)), m_trail({step}, QStringLiteral("Fertig")),
      m_dismiss(std::move(dismiss)), m_stepID(step.id), m_kicker(kicker), m_finishTitle(finishTitle), m_height(height)
{
    setWindowTitle(kicker);
}

void PlaceSetupSheet::build()
{
    // Called at the end of each derived constructor rather than in the base's, since the pages
    // come from question() and summary() of the derived class, which can't be reached while the
    // base is still being constructed.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stepper = new StepperSheet(
        m_kicker, m_trail, m_finishTitle, QStringLiteral("Passt das so?"), detail_placesetupsheets::sheetWidth,
        m_height,
        [this](const std::optional<StepTrail::Step>& step) -> QWidget* {
            // A step means the question page, no step means the summary. Each call makes a new
            // widget, so anything a page must remember has to be in the sheet before the page
            // goes.
            return step ? question(nullptr) : summary(nullptr);
        },
        this);
    m_stepper->setCanCancel(true);
    m_stepper->setProblem(m_problem);
    layout->addWidget(m_stepper);
    // Brings the user's moves in the stepper back into the sheet's copy. Without it the next
    // answer() would compare and set a trail with an outdated position.
    connect(m_stepper, &StepperSheet::trailChanged, this, [this](const StepTrail& trail) { m_trail = trail; });
    connect(m_stepper, &StepperSheet::finishRequested, this, &PlaceSetupSheet::finish);
    connect(m_stepper, &StepperSheet::cancelRequested, this, &PlaceSetupSheet::cancel);
}

QWidget* PlaceSetupSheet::body() const
{
    // The page on show right now, so each step() cast below gives null while the summary is up.
    return m_stepper ? m_stepper->body() : nullptr;
}

SummaryCard* PlaceSetupSheet::summaryCard() const
{
    QWidget* shown = body();
    if (!shown)
        return nullptr;
    // The card may be the page itself or sit somewhere inside it.
    if (auto* card = qobject_cast<SummaryCard*>(shown))
        return card;
    return shown->findChild<SummaryCard*>();
}

void PlaceSetupSheet::answer(bool answered)
{
    detail_placesetupsheets::onGuiThread();
    // Before build() there is no stepper and just the sheet's copy changes; build() then passes it
    // on. Later the stepper is touched only when its trail differs, so picking another folder in
    // an already answered step needn't reset it.
    m_trail.answer(m_stepID, answered);
    if (m_stepper && !(m_stepper->trail() == m_trail))
        m_stepper->setTrail(m_trail);
}

void PlaceSetupSheet::change()
{
    detail_placesetupsheets::onGuiThread();
    // The stepper moves with the step-change spring.
    if (m_stepper)
        m_stepper->jump(0);
}

void PlaceSetupSheet::setProblem(const std::optional<QString>& problem)
{
    // Kept in the sheet as well, so finishing() can read it back through problem() and build() can
    // hand over one set earlier.
    m_problem = problem;
    if (m_stepper)
        m_stepper->setProblem(m_problem);
}

void PlaceSetupSheet::finish()
{
    detail_placesetupsheets::onGuiThread();
    finishing();
}

void PlaceSetupSheet::cancel()
{
    detail_placesetupsheets::onGuiThread();
    leave();
}

void PlaceSetupSheet::leave() const
{
    if (m_dismiss)
        m_dismiss();
}

// ---- Library ---------------------------------------------------------------

LibrarySetupSheet::LibrarySetupSheet(const SetupFaces& faces, std::function<void()> dismiss, QWidget* parent,
                                     StepEnvironment environment)
    : PlaceSetupSheet(faces, std::move(dismiss), detail_placesetupsheets::libraryStep(), QStringLiteral("Bibliothek"),
                      QStringLiteral("Als Bibliothek nehmen"), 600, std::move(environment), parent)
{
    setObjectName(QStringLiteral("LibrarySetupSheet"));
    // The library in use is the first answer.
    if (const LibraryReadingsModel* library = m_model.library()) {
        if (const std::optional<QString> folder = library->folder()) {
            const LibraryLocation location(*folder);
            QString drive = location.driveName;
            // The location names the internal drive in the form used inside a sentence, "diesem
            // Mac"; standing alone it has to read "Dieser Mac". Both sides go through
            // PlatformWords, so the comparison also holds where the platform's wording differs.
            if (drive == kelvast::PlatformWords::word(QStringLiteral("diesem Mac")))
                drive = kelvast::PlatformWords::word(QStringLiteral("Dieser Mac"));
            m_pending = PendingLibrary{location.url, location.folderName, drive};
            m_trail.answer(QStringLiteral("library"), true);
        }
    }
    build();
}

LibraryChoiceStep* LibrarySetupSheet::step() const
{
    return qobject_cast<LibraryChoiceStep*>(body());
}

QWidget* LibrarySetupSheet::question(QWidget* parent)
{
    auto* step = new LibraryChoiceStep(m_model.faces(), parent, m_environment);
    // Restores the choice after a return from the summary. It comes before the connection, so
    // restoring doesn't run through answer() as if the user had picked something.
    step->setPending(m_pending);
    connect(step, &LibraryChoiceStep::pendingChanged, this, [this, step] {
        m_pending = step->pending();
        answer(m_pending.has_value());
    });
    return step;
}

QWidget* LibrarySetupSheet::summary(QWidget* parent)
{
    // The empty callback leaves this card without a way into change(), unlike the backup and
    // OneDrive cards.
    return new SummaryCard(m_pending ? m_pending->title : QString(),
                           m_pending ? std::optional<QString>(m_pending->detail) : std::nullopt,
                           QStringLiteral("externaldrive.fill"), {}, {}, std::nullopt, parent);
}

void LibrarySetupSheet::finishing()
{
    // Without a choice or a places model nothing is stored, yet the sheet still closes; the backup
    // sheet stays open in that case.
    if (SetupPlacesModel* places = m_model.places(); places && m_pending)
        places->chooseLibrary(m_pending->url);
    leave();
}

// ---- Backup ----------------------------------------------------------------

BackupSetupSheet::BackupSetupSheet(const SetupFaces& faces, std::function<void()> dismiss,
                                   std::optional<QString> drivePath, QWidget* parent, StepEnvironment environment)
    : PlaceSetupSheet(
        faces, std::move(dismiss),
        {QStringLiteral("backup"), QStringLiteral("Platte"), QStringLiteral("Wohin kommt die zweite Kopie?"), false},
        QStringLiteral("Backup einrichten"), QStringLiteral("Backup einrichten"), 640, std::move(environment), parent),
      m_drivePath(std::move(drivePath))
{
    setObjectName(QStringLiteral("BackupSetupSheet"));
    // A disk offered from outside opens on the summary with its proposal,
    // as long as that disk is still one of those on offer.
    if (m_model && m_drivePath) {
        // The same library value goes into the list of disks and into the proposal, so both are
        // worked out against one library. It may be unset.
        const LibraryReadingsModel* readings = m_model.library();
        const std::optional<QString> library = readings ? readings->folder() : std::nullopt;
        for (const kelvast::SetupFlow::Drive& drive : m_model.places()->backupDrives(library))
            if (drive.path == *m_drivePath) {
                m_pending = PendingBackup(drive, library);
                m_trail.answer(QStringLiteral("backup"), true);
                // The trail has one step at index 0, so 1 is the summary. If no path matches,
                // neither line runs and the sheet opens on the unanswered question.
                m_trail.go(1);
                break;
            }
    }
    build();
}

BackupChoiceStep* BackupSetupSheet::step() const
{
    return qobject_cast<BackupChoiceStep*>(body());
}

QWidget* BackupSetupSheet::question(QWidget* parent)
{
    auto* step = new BackupChoiceStep(m_model.faces(), std::nullopt, parent, m_environment);
    step->setPending(m_pending);
    connect(step, &BackupChoiceStep::pendingChanged, this, [this, step] {
        m_pending = step->pending();
        answer(m_pending.has_value());
    });
    return step;
}

QWidget* BackupSetupSheet::summary(QWidget* parent)
{
    return new SummaryCard(
        m_pending ? m_pending->title : QString(), m_pending ? std::optional<QString>(m_pending->detail) : std::nullopt,
        QStringLiteral("externaldrive.badge.checkmark"), {}, [this](int) { change(); }, std::nullopt, parent);
}

void BackupSetupSheet::finishing()
{
    if (!m_model || !m_pending)
        return;
    // A returned text means the disk was refused: it is shown, the sheet stays open and the choice
    // is kept, so the user can go back and pick another. No text means success.
    if (const std::optional<QString> refusal = m_model.places()->useAsBackup(*m_pending)) {
        setProblem(refusal);
        return;
    }
    // Taking the folder into use hands it to the protection, which starts
    // its compare pass right then: a second start here would only repeat it.
    setProblem(std::nullopt);
    leave();
}

// ---- OneDrive --------------------------------------------------------------

OneDriveSetupSheet::OneDriveSetupSheet(const SetupFaces& faces, std::function<void()> dismiss, QWidget* parent)
    : PlaceSetupSheet(
        faces, std::move(dismiss),
        {QStringLiteral("onedrive"), QStringLiteral("Anmelden"), QStringLiteral("Mit welchem Microsoft-Konto?"), false},
        QStringLiteral("OneDrive verbinden"), QStringLiteral("Fertig"), 560, StepEnvironment::standard(), parent),
      m_oneDrive(faces.oneDrive)
{
    setObjectName(QStringLiteral("OneDriveSetupSheet"));
    if (m_model && m_oneDrive) {
        m_trail.answer(QStringLiteral("onedrive"), m_oneDrive->oneDriveReading().connected);
        // Signing in or out while the sheet is open changes the answer. A change arriving before
        // build() is fine, since answer() copes without a stepper.
        m_oneDrive->connectConnectionChanges(this, [this] { followConnection(); });
    }
    build();
}

void OneDriveSetupSheet::showEvent(QShowEvent* event)
{
    PlaceSetupSheet::showEvent(event);
    // Reads the connection again at each showing, so the answer fits that moment even if no change
    // was signalled.
    followConnection();
}

void OneDriveSetupSheet::followConnection()
{
    // Works both ways: a lost connection takes the answer back.
    if (m_model && m_oneDrive)
        answer(m_oneDrive->oneDriveReading().connected);
}

OneDriveStep* OneDriveSetupSheet::step() const
{
    return qobject_cast<OneDriveStep*>(body());
}

QString OneDriveSetupSheet::shownFolder() const
{
    // A folder picked in this sheet wins over the one in use; m_folder stays unset until the step
    // reports a change.
    if (m_folder)
        return *m_folder;
    if (!m_model || !m_oneDrive)
        return {};
    return m_oneDrive->oneDriveReading().folder();
}

QWidget* OneDriveSetupSheet::question(QWidget* parent)
{
    auto* step = new OneDriveStep(m_model ? m_oneDrive.data() : nullptr, parent);
    // Only a folder picked here is put back; otherwise the step keeps its own starting value.
    if (m_folder)
        step->setFolder(m_folder);
    connect(step, &OneDriveStep::folderChanged, this, [this, step] { m_folder = step->folder(); });
    return step;
}

QWidget* OneDriveSetupSheet::summary(QWidget* parent)
{
    std::optional<QString> email;
    if (m_model && m_oneDrive)
        email = m_oneDrive->oneDriveReading().email;
    // The callback's index is ignored, as there is just one question to return to.
    return new SummaryCard(
        QStringLiteral("OneDrive"), email, QStringLiteral("cloud.fill"),
        {SummaryCard::Row{QStringLiteral("Ordner"), shownFolder(), 0}}, [this](int) { change(); }, std::nullopt,
        parent);
}

void OneDriveSetupSheet::finishing()
{
    if (!m_model)
        return leave();
    if (m_oneDrive) {
        const QString inUse = m_oneDrive->oneDriveReading().folder();
        // Writes only a real change: with "Fotos" in use and "Fotos" picked, chooseFolder() isn't
        // called.
        if (m_folder && *m_folder != inUse)
            m_oneDrive->chooseFolder(*m_folder);
    }
    // After the folder change, so the comparison is asked for with the new folder already chosen.
    // It runs even when the folder stayed the same.
    if (SetupPlacesModel* places = m_model.places())
        places->compareCopies();
    leave();
}

// ---- Export folder ---------------------------------------------------------

ExportFolderSheet::ExportFolderSheet(const SetupFaces& faces, std::function<void()> dismiss, QWidget* parent,
                                     StepEnvironment environment)
    : PlaceSetupSheet(
        faces, std::move(dismiss),
        {QStringLiteral("folder"), QStringLiteral("Ordner"), QStringLiteral("Wohin exportierst du?"), false},
        QStringLiteral("Export-Ordner"), QStringLiteral("Export-Ordner nehmen"), 560, std::move(environment), parent)
{
    setObjectName(QStringLiteral("ExportFolderSheet"));
    if (const WorkflowReadingsModel* workflow = m_model.workflow()) {
        // Order of preference: the stored folder, then the environment's suggestion if it supplies
        // one, then the general default. A suggestion counts as an answer just as a stored folder
        // does.
        if (const std::optional<QString>& stored = workflow->exportFolder())
            m_pending = *stored;
        else
            m_pending = m_environment.exportSuggestion ? m_environment.exportSuggestion()
                                                       : SetupChoices::suggestedExportFolder();
        m_trail.answer(QStringLiteral("folder"), true);
    }
    build();
}

ExportFolderStep* ExportFolderSheet::step() const
{
    return qobject_cast<ExportFolderStep*>(body());
}

QWidget* ExportFolderSheet::question(QWidget* parent)
{
    auto* step = new ExportFolderStep(m_model.faces(), parent, m_environment);
    step->setPending(m_pending);
    connect(step, &ExportFolderStep::pendingChanged, this, [this, step] {
        m_pending = step->pending();
        answer(m_pending.has_value());
    });
    return step;
}

QWidget* ExportFolderSheet::summary(QWidget* parent)
{
    // Title is the last path part, detail the full path: "/Volumes/Fotos/Export/" shows as
    // "Export" above the whole path.
    return new SummaryCard(m_pending ? detail_placesetupsheets::folderName(*m_pending) : QString(), m_pending,
                           QStringLiteral("tray.and.arrow.down"), {}, {}, std::nullopt, parent);
}

void ExportFolderSheet::finishing()
{
    if (!m_model || !m_pending)
        return;
    // The result is set either way, so a success also clears the message of an earlier failed try;
    // the sheet closes only when no problem is left.
    setProblem(m_model.places()->useExportFolder(*m_pending));
    if (!problem())
        leave();
}

} // namespace quorvel
