/*
 * Lets the user search adventures on the left and choose recordings of one of them on the right.
 * Data runs one way: refreshAdventures fills the list, while refreshCandidates loads the
 * adventure's recordings and goes on to refreshFiltered, which ends in refreshSelection. Each
 * change enters at the earliest step it affects, so later steps can rely on what the earlier ones
 * stored. Clicks and the owner's setters both end in setAdventureID or changeChosen, which ignore
 * equal values, update the view first and emit their signal last.
 */
#include "Quorvel/AssignmentViews/Material/MaterialBrowser.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/UsageMode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_materialbrowser {

kelvast::ModeProfile::Words wordsOf(const WorkingModeModel* mode)
{
    // Without a mode model the words of the solo mode are used.
    return kelvast::ModeProfile::forMode(mode ? mode->usageMode() : kelvast::UsageMode::solo).words;
}

} // namespace detail_materialbrowser

// Needs a library, a plan and a working mode in the faces, for all three are dereferenced below
// without a check. The existing paths are fixed for the browser's lifetime here; toggle refuses
// them.
MaterialBrowser::MaterialBrowser(const ContentPlanFaces& faces, QSet<QString> existing, int height, QWidget* parent)
    : QWidget(parent), m_model(faces), m_existing(std::move(existing))
{
    setObjectName(QStringLiteral("MaterialBrowser"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    // Left: search and adventure rows.
    auto* left = new QWidget(this);
    left->setFixedWidth(leftColumnWidth);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(8);
    m_search = new QLineEdit(left);
    m_search->setObjectName(QStringLiteral("materialSearch"));
    m_search->setClearButtonEnabled(false);
    leftColumn->addWidget(m_search);
    m_listMessage = makeLabel(QString(), Font::text(12), Palette::inkMuted(), left);
    m_listMessage->setObjectName(QStringLiteral("materialAdventuresMessage"));
    m_listMessage->setWordWrap(true);
    m_listMessage->setContentsMargins(8, 8, 8, 8);
    m_listMessage->hide();
    leftColumn->addWidget(m_listMessage);
    m_list = new materialbrowser::AdventureList(left);
    leftColumn->addWidget(m_list, 1);
    row->addWidget(left, 0, Qt::AlignTop);
    // The column is aligned to the top of the row, which would leave it at its preferred height;
    // the fixed height makes it fill the browser.
    left->setFixedHeight(height);

    // Right: the empty state, or the filter bar and the tiles.
    auto* right = new QWidget(this);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(12);
    m_empty = new EmptyState(QString(), QStringLiteral("Links wählen, dann erscheinen die Aufnahmen hier."),
                             std::nullopt, nullptr, right);
    m_empty->setObjectName(QStringLiteral("materialEmptyState"));
    rightColumn->addWidget(m_empty, 0, Qt::AlignTop | Qt::AlignLeft);

    m_recordings = new QWidget(right);
    m_recordings->setObjectName(QStringLiteral("materialRecordings"));
    auto* recordings = new QVBoxLayout(m_recordings);
    recordings->setContentsMargins(0, 0, 0, 0);
    recordings->setSpacing(12);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    m_chipsHolder = new QWidget(m_recordings);
    m_chipsLayout = new FlowLayout(m_chipsHolder, 6);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    QSizePolicy chipsPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The chips wrap, so the holder's height depends on its width; the flag makes the layout ask
    // for it.
    chipsPolicy.setHeightForWidth(true);
    m_chipsHolder->setSizePolicy(chipsPolicy);
    bar->addWidget(m_chipsHolder, 0, Qt::AlignVCenter);
    bar->addSpacing(8);
    bar->addStretch(1);
    m_bulkButton = new LinkButton(QString(), false, m_recordings);
    m_bulkButton->setObjectName(QStringLiteral("materialBulk"));
    bar->addWidget(m_bulkButton, 0, Qt::AlignVCenter);
    recordings->addLayout(bar);
    m_unrated = makeLabel(QStringLiteral("Hier ist noch nichts bewertet. Wähl direkt im Raster."), Font::text(12),
                          Palette::inkMuted(), m_recordings);
    m_unrated->setObjectName(QStringLiteral("materialUnratedHint"));
    recordings->addWidget(m_unrated);
    m_emptyFilter =
        makeLabel(QStringLiteral("Nichts in diesem Filter."), Font::text(13), Palette::inkMuted(), m_recordings);
    m_emptyFilter->setObjectName(QStringLiteral("materialEmptyFilter"));
    m_emptyFilter->setContentsMargins(0, 8, 0, 0);
    recordings->addWidget(m_emptyFilter);
    m_grid = new materialbrowser::TileGrid(m_recordings);
    // The tiles get the addresses of the two sets, not copies. changeChosen therefore assigns into
    // m_chosen in place, and refreshSelection then only has to tell the tiles that it changed.
    m_grid->tiles().setSets(&m_chosen, &m_existing);
    recordings->addWidget(m_grid, 1);
    rightColumn->addWidget(m_recordings, 1);
    row->addWidget(right, 1);

    connect(m_search, &QLineEdit::textChanged, this, &MaterialBrowser::refreshAdventures);
    connect(m_list, &materialbrowser::AdventureList::picked, this, &MaterialBrowser::pickAdventure);
    connect(m_grid, &materialbrowser::TileGrid::toggled, this, &MaterialBrowser::toggle);
    connect(m_bulkButton, &QAbstractButton::clicked, this, &MaterialBrowser::pressBulk);

    LibraryReadingsModel& library = *faces.library;
    ContentPlanModel& model = *faces.plan;
    // Trips and folder feed both columns. The arrangement only orders the list and ratings only
    // touch the candidates, so those two refresh one side each.
    const auto libraryChanged = [this] {
        refreshAdventures();
        refreshCandidates();
    };
    library.connectTripsChanges(this, libraryChanged);
    library.connectFolderChanges(this, libraryChanged);
    library.connectArrangementChanges(this, [this] { refreshAdventures(); });
    model.connectRatingChanges(this, [this] { refreshCandidates(); });
    // The list is refreshed as well because its empty message contains the adventure word.
    faces.workingMode->connectUsageModeChanges(this, [this] {
        refreshWords();
        refreshAdventures();
    });

    // The connections report only later changes, so the first state is filled in by hand.
    refreshWords();
    refreshAdventures();
    refreshCandidates();
}

// ---- the owner's values -----------------------------------------------------

void MaterialBrowser::setAdventureID(const std::optional<QString>& folder)
{
    if (folder == m_adventureID)
        return;
    // Selection and filter are left alone here; clearing them belongs to a click, in
    // pickAdventure. A filter that the new adventure has no chip for is still dropped in
    // refreshCandidates.
    m_adventureID = folder;
    m_list->showChosen(m_adventureID);
    refreshCandidates();
    emit adventureIDChanged();
}

void MaterialBrowser::setChosen(const QSet<QString>& chosen)
{
    changeChosen(chosen);
}

// The single place where the choice changes. The equality test keeps an owner that hands the set
// back on chosenChanged from starting a loop.
void MaterialBrowser::changeChosen(QSet<QString> chosen)
{
    if (chosen == m_chosen)
        return;
    m_chosen = std::move(chosen);
    refreshSelection();
    emit chosenChanged();
}

QString MaterialBrowser::search() const
{
    return m_search->text();
}

void MaterialBrowser::setSearch(const QString& text)
{
    // The edit's textChanged signal refreshes the list, just as typing does.
    m_search->setText(text);
}

QString MaterialBrowser::adventureWord() const
{
    return detail_materialbrowser::wordsOf(m_model.workingMode()).adventure;
}

QString MaterialBrowser::adventuresWord() const
{
    return detail_materialbrowser::wordsOf(m_model.workingMode()).adventures;
}

// Lists the choice in the order of the candidates, then the chosen paths that are not among them.
// With candidates c, a, b and the choice {b, c, x} the result is c, b, x.
QStringList MaterialBrowser::chosenInOrder() const
{
    QStringList ordered;
    // Keeps a path that occurs in two candidates from being listed twice, and tells the loop below
    // what is left over.
    QSet<QString> placed;
    for (const Candidate& candidate : m_candidates) {
        const QString& path = candidate.path.string();
        if (m_chosen.contains(path) && !placed.contains(path)) {
            ordered.append(path);
            placed.insert(path);
        }
    }
    QStringList rest;
    for (const QString& path : m_chosen)
        if (!placed.contains(path))
            rest.append(path);
    // A QSet has no fixed order; sorting makes the remainder come out the same each time.
    std::sort(rest.begin(), rest.end());
    return ordered + rest;
}

// ---- clicks -----------------------------------------------------------------

void MaterialBrowser::pickAdventure(const QString& folder)
{
    // Also for the row already chosen: the selection and the filter start anew.
    m_filter = MaterialFilter::all;
    // Compared before changeChosen, whose signal can run the owner's code. The two cases must be
    // kept apart: setAdventureID returns at once for an unchanged folder, and the filter reset
    // above would never reach the tiles.
    const bool same = m_adventureID == folder;
    changeChosen({});
    if (same)
        refreshFiltered();
    else
        setAdventureID(folder);
}

void MaterialBrowser::toggle(const QString& path)
{
    if (m_existing.contains(path))
        return;
    QSet<QString> chosen = m_chosen;
    // remove() returns false when the path was not in the set, so one call both tests and takes
    // out.
    if (!chosen.remove(path))
        chosen.insert(path);
    changeChosen(std::move(chosen));
}

void MaterialBrowser::pickFilter(MaterialFilter filter)
{
    // A click on the active chip has already unchecked it, since the chips are checkable;
    // rebuildChips checks it again.
    if (filter == m_filter) {
        rebuildChips();
        return;
    }
    m_filter = filter;
    // This can run from a chip's own click. The chip survives it, because rebuildChips deletes
    // buttons only when the set of visible filters changed, and picking a filter does not change
    // that.
    refreshFiltered();
}

void MaterialBrowser::pressBulk()
{
    // Works on the m_bulk stored by the last refreshSelection, so the press does what the button's
    // title says.
    switch (m_bulk.kind) {
    case materialbrowser::Bulk::Kind::none:
        return;
    case materialbrowser::Bulk::Kind::chooseAll: {
        // Adds to the present choice: {a} with b and c addable becomes {a, b, c}. Paths chosen
        // under another filter stay chosen.
        QSet<QString> chosen = m_chosen;
        for (const QString& path : std::as_const(m_bulk.addable))
            chosen.insert(path);
        changeChosen(std::move(chosen));
        return;
    }
    case materialbrowser::Bulk::Kind::clear:
        // Empties the whole choice, including paths the current filter does not show.
        changeChosen({});
        return;
    }
}

// ---- derived ----------------------------------------------------------------

void MaterialBrowser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    // Set even when there is nothing to open, so adventures that arrive later do not open by
    // themselves. Waiting for the first show gives the owner time to set an adventure of its own.
    m_appeared = true;
    // Once: without an adventure the browser opens on its first one.
    if (!m_adventureID && !m_adventures.isEmpty())
        setAdventureID(m_adventures.first().folder);
}

void MaterialBrowser::refreshWords()
{
    const kelvast::ModeProfile::Words words = detail_materialbrowser::wordsOf(m_model.workingMode());
    m_search->setPlaceholderText(words.adventure + QStringLiteral(" suchen"));
    m_search->setAccessibleName(words.adventures + QStringLiteral(" suchen"));
    m_empty->titleLabel()->setText(QStringLiteral("Welches ") + words.adventure + QStringLiteral("?"));
}

// Narrows the trips by the search text and rebuilds the rows. The chosen adventure is not touched:
// when the search hides its row, its recordings stay on the right.
void MaterialBrowser::refreshAdventures()
{
    if (!m_model)
        return;
    const LibraryReadingsModel& library = *m_model.library();
    m_adventures = materialbrowser::adventureList(library.trips(), m_search->text());
    m_list->setFolder(library.folder());
    m_list->rows().setRows(
        materialbrowser::AdventureRows::rowsFor(m_adventures, library.arrangement().apply(m_adventures)));
    // The rows were just replaced, so the chosen one is marked again.
    m_list->showChosen(m_adventureID);
    const bool none = m_adventures.isEmpty();
    // An empty list has two reasons: with a search text nothing matched, without one there are no
    // adventures with recordings.
    m_listMessage->setText(!m_search->text().isEmpty()
                               ? QStringLiteral("Nichts gefunden.")
                               : QStringLiteral("Noch kein ") + adventureWord() + QStringLiteral(" mit Aufnahmen."));
    m_listMessage->setVisible(none);
    m_list->setVisible(!none);
}

void MaterialBrowser::refreshCandidates()
{
    if (!m_model)
        return;
    const LibraryReadingsModel& library = *m_model.library();
    // Stays empty also when the id is set but the library no longer has that trip; the empty state
    // then shows while m_adventureID is kept.
    m_chosenAdventure = m_adventureID ? library.trip(*m_adventureID) : std::nullopt;
    m_candidates = m_chosenAdventure
        ? materialbrowser::candidates(
            *m_chosenAdventure, [model = m_model.data()](const QString& path) { return model->ratingValue(path); })
        : QList<Candidate>();
    // Counted over all candidates and not the filtered ones, so the numbers on the chips do not
    // move when a filter is picked.
    const materialbrowser::FilterChips chips = materialbrowser::filterChips(m_candidates);
    // A filter whose chip went away gives way to all.
    if (!chips.visible.contains(m_filter))
        m_filter = MaterialFilter::all;
    m_chips = chips;
    m_grid->setFolder(library.folder());
    const bool shown = m_chosenAdventure.has_value();
    m_empty->setVisible(!shown);
    m_recordings->setVisible(shown);
    const bool anyRated = std::any_of(m_candidates.cbegin(), m_candidates.cend(),
                                      [](const Candidate& candidate) { return candidate.rating.has_value(); });
    // Shown only when there are recordings and not one has a rating; a single rated one hides it.
    m_unrated->setVisible(shown && !m_candidates.isEmpty() && !anyRated);
    refreshFiltered();
}

void MaterialBrowser::refreshFiltered()
{
    // Must come before refreshSelection, which works out the bulk action from the filtered
    // recordings.
    m_filtered = kelvast::tasks::apply(m_filter, m_candidates);
    m_grid->tiles().setTiles(m_filtered);
    m_emptyFilter->setVisible(m_chosenAdventure && m_filtered.isEmpty());
    rebuildChips();
    refreshSelection();
}

void MaterialBrowser::refreshSelection()
{
    m_bulk = materialbrowser::bulk(m_filtered, m_chosen, m_existing);
    m_bulkButton->setText(m_bulk.title());
    m_bulkButton->setAccessibleName(m_bulk.title());
    m_bulkButton->updateGeometry();
    // With nothing to add or clear the button goes away, matching the case in pressBulk that does
    // nothing.
    m_bulkButton->setVisible(m_bulk.kind != materialbrowser::Bulk::Kind::none);
    m_grid->tiles().chosenChanged();
    m_grid->showChosen();
}

void MaterialBrowser::rebuildChips()
{
    // Buttons are replaced only when the visible filters differ; otherwise the same ones get new
    // titles and states. m_chipButtons and m_chipFilters are filled together, so one index fits
    // both in the loop below.
    if (m_chipFilters != m_chips.visible) {
        for (QuickChip* chip : std::as_const(m_chipButtons))
            delete chip;
        m_chipButtons.clear();
        m_chipFilters = m_chips.visible;
        for (MaterialFilter filter : std::as_const(m_chipFilters)) {
            auto* chip = new QuickChip(QString(), false, false, m_chipsHolder);
            chip->setObjectName(QStringLiteral("chip-") + kelvast::tasks::toString(filter));
            // Checkable, so assistive technologies read the active chip as such.
            chip->setCheckable(true);
            // The filter is captured by value, so the click does not depend on the chip's
            // position.
            connect(chip, &QAbstractButton::clicked, this, [this, filter] { pickFilter(filter); });
            m_chipsLayout->addWidget(chip);
            m_chipButtons.append(chip);
        }
    }
    for (qsizetype i = 0; i < m_chipButtons.size(); ++i) {
        QuickChip* chip = m_chipButtons[i];
        const MaterialFilter filter = m_chipFilters[i];
        // value() yields a default count instead of failing if there is none for this index.
        const QString title = materialbrowser::chipTitle(filter, m_chips.counts.value(i));
        if (chip->text() != title) {
            chip->setTitle(title);
            chip->setAccessibleName(title);
        }
        chip->setSelected(filter == m_filter);
        // setChecked does not emit clicked, so setting the state here does not lead back into
        // pickFilter.
        chip->setChecked(filter == m_filter);
    }
    // New titles or chips change the space needed, so the bar is asked to lay out the holder
    // again.
    m_chipsHolder->updateGeometry();
}

} // namespace quorvel
