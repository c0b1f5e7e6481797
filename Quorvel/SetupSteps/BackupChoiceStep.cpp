/*
 * Offers the places for a second copy as cards and holds the selected one as a pending value for
 * its host. Changes to the disks, the library folder, the backup folder, the pending value or the
 * problem sentence lead to rebuild(), which redraws the cards from current state instead of
 * patching them. A drive card sets its proposal directly, while the last card goes through the
 * folder panel and the model's check first. Hosts learn of a new choice through pendingChanged().
 */
#include "Quorvel/SetupSteps/BackupChoiceStep.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

BackupChoiceStep::BackupChoiceStep(const SetupFaces& faces, std::optional<QString> libraryURL, QWidget* parent,
                                   StepEnvironment environment)
    : QWidget(parent), m_model(faces), m_libraryURL(std::move(libraryURL)), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("BackupChoiceStep"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    m_cards = new StepCards(220, this);
    stack->addWidget(m_cards);
    m_empty = makeLabel(QStringLiteral("Steck die zweite Platte an, dann steht sie hier."), Font::text(14),
                        Palette::inkMuted(), this);
    m_empty->setObjectName(QStringLiteral("emptyLine"));
    m_empty->setWordWrap(true);
    stack->addWidget(m_empty);
    m_problemLine = makeLabel(QString(), Font::text(13), Palette::alert(), this);
    m_problemLine->setObjectName(QStringLiteral("problemLine"));
    m_problemLine->setWordWrap(true);
    stack->addWidget(m_problemLine);
    stack->addStretch(1);

    if (m_model) {
        // The grid follows the disks as they come and go, the library and
        // the backup folder in use.
        m_model.places()->connectMonitorChanges(this, [this] { rebuild(); });
        if (LibraryReadingsModel* library = m_model.library())
            library->connectFolderChanges(this, [this] { rebuild(); });
        m_model.places()->connectBackupChanges(this, [this] { rebuild(); });
    }
    // The connections report only later changes, so the first set of cards has to be drawn here,
    // also when there is no model.
    rebuild();
}

std::optional<QString> BackupChoiceStep::library() const
{
    // A library folder given at construction wins for good. A change of the library in use then
    // still redraws the cards, but against the given folder.
    if (m_libraryURL)
        return m_libraryURL;
    const LibraryReadingsModel* library = m_model.library();
    return library ? library->folder() : std::nullopt;
}

QList<kelvast::SetupFlow::Drive> BackupChoiceStep::drives() const
{
    return m_model ? m_model.places()->backupDrives(library()) : QList<kelvast::SetupFlow::Drive>{};
}

bool BackupChoiceStep::isCurrentBackup(const QString& url) const
{
    const SetupPlacesModel* places = m_model.places();
    const std::optional<QString> current = places ? places->backupFolder() : std::nullopt;
    // The comparison goes through sameFolder() instead of comparing the strings here. With no
    // backup folder set, the answer is no.
    return current && SetupChoices::sameFolder(*current, url);
}

void BackupChoiceStep::setPending(const std::optional<PendingBackup>& pending)
{
    // Setting the same value again ends here, so a host that writes the value back on
    // pendingChanged() starts no loop. On a real change the cards are redrawn before the signal
    // goes out.
    if (m_pending == pending)
        return;
    m_pending = pending;
    rebuild();
    emit pendingChanged();
}

QList<ChoiceCard*> BackupChoiceStep::cardWidgets() const
{
    return m_cards->cards();
}

void BackupChoiceStep::chooseInFinder()
{
    if (!m_model || !m_environment.chooseFolder)
        return;
    const std::optional<QString> current = m_model.places()->backupFolder();
    const std::optional<QString> picked = m_environment.chooseFolder(StepPanel{
        current ? *current : (m_environment.disksFolder ? m_environment.disksFolder() : QString()),
        QStringLiteral("Wähl einen Ordner auf einer zweiten Platte. Quorvel legt dort eine vollständige Kopie an."),
        QStringLiteral("Als Backup nehmen"), true});
    if (!picked || picked->isEmpty() || !m_model)
        return;
    SetupPlacesModel* places = m_model.places();
    if (!places)
        return;
    // The grant is recorded ahead of the check, so it is remembered for a folder that is then
    // refused as well. A refusal leaves the earlier pending choice as it was.
    places->rememberFolderGrant(*picked);
    if (const std::optional<QString> refusal = places->checkBackupFolder(*picked)) {
        m_problem = refusal;
        rebuild();
        return;
    }
    m_problem.reset();
    const LibraryLocation location(*picked);
    const std::optional<PendingBackup> chosen =
        PendingBackup(*picked, location.folderName, location.driveLabel(), false);
    // setPending() returns early for an equal value. Picking the same folder again after a refusal
    // would then leave the old problem line on screen, hence the direct rebuild.
    if (m_pending == chosen)
        rebuild();
    else
        setPending(chosen);
}

void BackupChoiceStep::rebuild()
{
    m_cards->clear();
    const std::optional<QString> libraryFolder = library();
    const QList<kelvast::SetupFlow::Drive> shown = drives();
    bool driveSelected = false;
    for (const kelvast::SetupFlow::Drive& drive : shown) {
        const PendingBackup proposal(drive, libraryFolder);
        // Selection is decided by the proposed folder, not by the disk: another folder on the same
        // disk does not mark this card.
        const bool selected = m_pending && m_pending->url == proposal.url;
        driveSelected = driveSelected || selected;
        const QString detail = drive.available
            ? kelvast::GermanFormat::bytes(*drive.available) + QStringLiteral(" frei")
            : QStringLiteral("angesteckt");
        // The callback keeps its own copy of the drive, since the loop variable is gone by the
        // time of a click, but asks for the library folder afresh.
        m_cards->add(drive.name, detail, QStringLiteral("externaldrive.badge.checkmark"), selected,
                     [this, drive] { setPending(PendingBackup(drive, library())); });
    }
    // A disk's own proposal that exists already is no "other place": only
    // one card shows as chosen.
    const bool otherSelected =
        m_pending && !m_pending->createsFolder && !isCurrentBackup(m_pending->url) && !driveSelected;
    // For example, a pending folder picked in the panel that is neither a drive's proposal nor the
    // backup in use marks this card. If it equals a proposal, driveSelected is true and only the
    // drive card is marked.
    m_cards->add(QStringLiteral("Anderer Ort …"),
                 QStringLiteral("Einen Ordner im ") + kelvast::PlatformWords::word(QStringLiteral("Finder"))
                     + QStringLiteral(" wählen"),
                 QStringLiteral("folder"), otherSelected, [this] { chooseInFinder(); });
    m_empty->setVisible(shown.isEmpty());
    m_problemLine->setText(m_problem.value_or(QString()));
    m_problemLine->setVisible(m_problem.has_value());
}

} // namespace quorvel
