/*
 * Offers folders that may hold the user's photos as cards and keeps the one chosen as the pending
 * choice. Showing the step starts a search of the disks in the background; its result lands in
 * m_found and redraws the cards. The cards are derived from the library folder in use, the folders
 * found and the pending choice, so a change of one of these must be followed by rebuild to become
 * visible.
 */
#include "Quorvel/SetupSteps/LibraryChoiceStep.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "core/PlatformWords.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorvel {

LibraryChoiceStep::LibraryChoiceStep(const SetupFaces& faces, QWidget* parent, StepEnvironment environment)
    : QWidget(parent), m_model(faces), m_environment(std::move(environment))
{
    setObjectName(QStringLiteral("LibraryChoiceStep"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    m_cards = new StepCards(220, this);
    stack->addWidget(m_cards);

    m_searchingRow = new QWidget(this);
    m_searchingRow->setObjectName(QStringLiteral("searchingRow"));
    auto* row = new QHBoxLayout(m_searchingRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* spinner = new QProgressBar(m_searchingRow);
    // An empty range turns the progress bar into a busy indicator without a value, as the search
    // reports no progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 6);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    row->addWidget(makeLabel(QStringLiteral("Ich schaue auf deinen Platten nach …"), Font::text(13),
                             Palette::inkMuted(), m_searchingRow),
                   0, Qt::AlignVCenter);
    row->addStretch(1);
    stack->addWidget(m_searchingRow);
    stack->addStretch(1);

    if (LibraryReadingsModel* library = m_model.library())
        library->connectFolderChanges(this, [this] { rebuild(); });
    rebuild();
}

// The new value is stored and drawn before the signal goes out, so a listener that reads pending()
// or the cards already finds the new state. An equal value ends here and signals nothing.
void LibraryChoiceStep::setPending(const std::optional<PendingLibrary>& pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    rebuild();
    emit pendingChanged();
}

// Computed on each call and not cached; without a library model the folder in use simply drops
// out.
QList<PendingLibrary> LibraryChoiceStep::cards() const
{
    const LibraryReadingsModel* library = m_model.library();
    return SetupChoices::libraryCards(library ? library->folder() : std::nullopt, m_found, m_pending);
}

QList<ChoiceCard*> LibraryChoiceStep::cardWidgets() const
{
    return m_cards->cards();
}

void LibraryChoiceStep::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window
    // returns; they start no new search.
    if (!event->spontaneous() && m_searchesWhenShown)
        search();
}

// Switching the search off hides the waiting row, but a search already running still delivers its
// folders. Switching it on starts nothing by itself: the next show event does.
void LibraryChoiceStep::setSearchesWhenShown(bool searches)
{
    m_searchesWhenShown = searches;
    if (!searches && m_searching) {
        m_searching = false;
        rebuild();
    }
}

void LibraryChoiceStep::search()
{
    if (!m_model)
        return;
    // The listing runs off the GUI thread and continues on the model; a
    // step closed meanwhile drops the result.
    const QPointer<LibraryChoiceStep> step(this);
    m_model.places()->findLibraryFolders().then(m_model.object(), [step](const QList<PendingLibrary>& found) {
        if (!step)
            return;
        // cards() reads m_found and rebuild reads m_searching, so both are set before the redraw,
        // and the signal comes last.
        step->m_found = found;
        step->m_searching = false;
        step->rebuild();
        emit step->searchFinished();
    });
}

void LibraryChoiceStep::chooseInFinder()
{
    if (!m_environment.chooseFolder)
        return;
    const std::optional<QString> picked = m_environment.chooseFolder(
        StepPanel{m_environment.disksFolder ? m_environment.disksFolder() : QString(),
                  QStringLiteral("Wähl den Ordner, in dem deine Fotos und Videos liegen. Quorvel liest ihn erst nur."),
                  QStringLiteral("Als Bibliothek nehmen"), false});
    if (!picked || picked->isEmpty())
        return;
    // The grant is recorded for every folder picked, also when it turns out below to be a card
    // already.
    if (SetupPlacesModel* places = m_model.places())
        places->rememberFolderGrant(*picked);
    // A folder that is already a card selects that card.
    for (const PendingLibrary& card : cards()) {
        if (SetupChoices::sameFolder(card.url, *picked)) {
            setPending(card);
            return;
        }
    }
    setPending(PendingLibrary::picked(*picked));
}

void LibraryChoiceStep::rebuild()
{
    m_cards->clear();
    for (const PendingLibrary& card : cards()) {
        const bool selected = m_pending && SetupChoices::sameFolder(m_pending->url, card.url);
        // The callback keeps its own copy of the card, because the list from cards() is gone once
        // the loop ends.
        m_cards->add(card.title, card.detail, QStringLiteral("externaldrive.fill"), selected,
                     [this, card] { setPending(card); });
    }
    // This card is never drawn as selected; a picked folder is handed to libraryCards as the
    // pending choice instead.
    m_cards->add(QStringLiteral("Anderer Ordner …"),
                 QStringLiteral("Im ") + kelvast::PlatformWords::word(QStringLiteral("Finder"))
                     + QStringLiteral(" wählen"),
                 QStringLiteral("folder"), false, [this] { chooseInFinder(); });
    m_searchingRow->setVisible(m_searching);
}

} // namespace quorvel
