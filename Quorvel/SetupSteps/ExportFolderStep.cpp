/*
 * Offers the folder the editing programs export to as a few cards, which are cleared and made
 * again on every change. A clicked card or a folder from the panel goes through setPending, which
 * redraws the cards and then signals the host; a change of the export folder in the workflow model
 * redraws them as well. Each redraw reads the folder in use, the proposal and the pending choice
 * afresh, so the cards hold no state of their own.
 */
#include "Quorvel/SetupSteps/ExportFolderStep.h"

#include "Quorvel/AppModel/SetupChoices.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/WorkflowStore/WorkflowReadingsModel.h"
#include "core/PlatformWords.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace quorvel {

ExportFolderStep::ExportFolderStep(const SetupFaces& faces, QWidget* parent, StepEnvironment environment)
    : QWidget(parent), m_model(faces), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("ExportFolderStep"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_cards = new StepCards(220, this);
    stack->addWidget(m_cards);
    stack->addStretch(1);
    if (WorkflowReadingsModel* workflow = m_model.workflow())
        workflow->connectExportFolderChanges(this, [this] { rebuild(); });
    rebuild();
}

// A function given by the environment goes before the computed default, which lets a host replace
// the proposal without touching the cards.
QString ExportFolderStep::suggestion() const
{
    return m_environment.exportSuggestion ? m_environment.exportSuggestion() : SetupChoices::suggestedExportFolder();
}

// Setting the same choice again neither redraws nor signals, so a host may write back the value it
// was just told without starting a loop.
void ExportFolderStep::setPending(const std::optional<QString>& pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    rebuild();
    emit pendingChanged();
}

QList<ChoiceCard*> ExportFolderStep::cardWidgets() const
{
    return m_cards->cards();
}

void ExportFolderStep::chooseInFinder()
{
    if (!m_environment.chooseFolder)
        return;
    const WorkflowReadingsModel* workflow = m_model.workflow();
    const std::optional<QString> inUse = workflow ? workflow->exportFolder() : std::nullopt;
    // The panel starts at the folder in use, else at the disks folder, else with an empty path.
    const std::optional<QString> picked = m_environment.chooseFolder(StepPanel{
        inUse ? *inUse : (m_environment.disksFolder ? m_environment.disksFolder() : QString()),
        QStringLiteral(
            "Wähl den Ordner, in den du aus Lightroom, DaVinci oder Edits exportierst. Quorvel liest ihn nur."),
        QStringLiteral("Als Export-Ordner nehmen"), true});
    if (!picked || picked->isEmpty())
        return;
    if (SetupPlacesModel* places = m_model.places())
        places->rememberFolderGrant(*picked);
    setPending(*picked);
}

void ExportFolderStep::rebuild()
{
    m_cards->clear();
    const QString suggested = suggestion();
    const WorkflowReadingsModel* workflow = m_model.workflow();
    const std::optional<QString> inUse = workflow ? workflow->exportFolder() : std::nullopt;
    const auto same = [](const QString& a, const QString& b) { return SetupChoices::sameFolder(a, b); };
    const auto name = [](const QString& folder) { return SetupChoices::folderName(folder); };
    // If the folder in use is the proposed one, the proposal's card stands for both and no "jetzt"
    // card is added.
    const bool inUseElsewhere = inUse && !same(*inUse, suggested);
    if (inUseElsewhere) {
        const QString folder = *inUse;
        m_cards->add(name(folder), QStringLiteral("jetzt"), QStringLiteral("tray.and.arrow.down"),
                     m_pending && same(*m_pending, folder), [this, folder] { setPending(folder); });
    }
    // Named after the folders it makes: the desktop's pictures folder may be
    // "Bilder", "Pictures" or any name the user gave it.
    m_cards->add(SetupChoices::folderTrail(suggested),
                 QFileInfo::exists(suggested) ? QStringLiteral("Gibt es schon") : QStringLiteral("Wird angelegt"),
                 QStringLiteral("tray.and.arrow.down"), m_pending && same(*m_pending, suggested),
                 [this, suggested] { setPending(suggested); });
    // With proposal P, folder in use U and pending X, neither earlier card matches, so the last
    // card takes X's name and is selected. With U pending it keeps its neutral label; with nothing
    // pending no card is selected, not even the one in use.
    const bool other = m_pending && !same(*m_pending, suggested) && !(inUse && same(*m_pending, *inUse));
    m_cards->add(other ? name(*m_pending) : QStringLiteral("Anderer Ordner …"),
                 QStringLiteral("Im ") + kelvast::PlatformWords::word(QStringLiteral("Finder"))
                     + QStringLiteral(" wählen"),
                 QStringLiteral("folder"), other, [this] { chooseInFinder(); });
}

} // namespace quorvel
