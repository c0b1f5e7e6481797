#pragma once

// The two-column chooser of material: on the left the library's adventures
// that hold recordings, with a search field; on the right the recordings of
// the chosen adventure as a grid of tiles under rating filters, where each
// click puts a recording into the selection or takes it out again.
//
// The browser stores and writes nothing. Its owner holds the chosen
// adventure and the selection (`setAdventureID`, `setChosen`, and the two
// change signals); the browser changes them only when the user clicks a row,
// a tile or the bulk link, and once on its first display when no adventure
// is chosen. The paths that already are material are shown dimmed and
// cannot be chosen. Everything shown is derived again whenever the library,
// the ratings, the usage mode or the two values change.

#include "Quorvel/AssignmentViews/Material/MaterialBrowserLists.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace quorvel {

class EmptyState;
class FlowLayout;
class LinkButton;
class QuickChip;

class MaterialBrowser : public QWidget {
    Q_OBJECT
public:
    using Candidate = materialbrowser::Candidate;
    using MaterialFilter = kelvast::tasks::MaterialFilter;

    static constexpr int leftColumnWidth = 210;

    /// `existing`: the path texts that already are material; `height` the
    /// height of the whole browser.
    MaterialBrowser(const ContentPlanFaces& faces, QSet<QString> existing, int height, QWidget* parent = nullptr);

    // The owner's two values.
    const std::optional<QString>& adventureID() const { return m_adventureID; }
    void setAdventureID(const std::optional<QString>& folder);
    const QSet<QString>& chosen() const { return m_chosen; }
    void setChosen(const QSet<QString>& chosen);
    const QSet<QString>& existing() const { return m_existing; }

    // The browser's own state.
    QString search() const;
    void setSearch(const QString& text);
    MaterialFilter filter() const { return m_filter; }

    // What it shows, as derived last.
    const QList<kelvast::Trip>& adventures() const { return m_adventures; }
    /// The adventure the library has for `adventureID`; none when unset or
    /// unknown.
    const std::optional<kelvast::Trip>& chosenAdventure() const { return m_chosenAdventure; }
    const QList<Candidate>& candidates() const { return m_candidates; }
    const materialbrowser::FilterChips& filterChips() const { return m_chips; }
    const QList<Candidate>& filtered() const { return m_filtered; }
    const materialbrowser::Bulk& bulk() const { return m_bulk; }
    /// The chosen paths in the order of the candidates; chosen paths that
    /// are no candidate (set by the owner) follow in text order.
    QStringList chosenInOrder() const;
    /// The adventure and plural words of the current usage mode.
    QString adventureWord() const;
    QString adventuresWord() const;

    // What clicks do.
    /// A row: that adventure, nothing chosen, the filter `all`.
    void pickAdventure(const QString& folder);
    /// A tile: in or out of the selection; nothing for an existing path.
    void toggle(const QString& path);
    /// A chip: its filter; the selection stays.
    void pickFilter(MaterialFilter filter);
    /// The bulk link: all addable shown tiles in, or the selection emptied.
    void pressBulk();

    // The parts, for tests.
    QLineEdit* searchField() const { return m_search; }
    materialbrowser::AdventureList* adventureList() const { return m_list; }
    /// "Nichts gefunden." or "Noch kein … mit Aufnahmen." (hidden while rows show).
    QLabel* adventuresMessage() const { return m_listMessage; }
    EmptyState* emptyState() const { return m_empty; }
    /// The column with the filter bar and the grid (hidden without adventure).
    QWidget* recordingsColumn() const { return m_recordings; }
    QList<QuickChip*> chips() const { return m_chipButtons; }
    LinkButton* bulkButton() const { return m_bulkButton; }
    QLabel* unratedHint() const { return m_unrated; }
    QLabel* emptyFilterLabel() const { return m_emptyFilter; }
    materialbrowser::TileGrid* tileGrid() const { return m_grid; }

signals:
    void adventureIDChanged();
    void chosenChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changeChosen(QSet<QString> chosen);
    void refreshWords();
    void refreshAdventures();
    void refreshCandidates();
    void refreshFiltered();
    void refreshSelection();
    void rebuildChips();

    ContentPlanFacesPointer m_model;
    QSet<QString> m_existing;
    std::optional<QString> m_adventureID;
    QSet<QString> m_chosen;
    MaterialFilter m_filter = MaterialFilter::all;
    bool m_appeared = false;

    QList<kelvast::Trip> m_adventures;
    std::optional<kelvast::Trip> m_chosenAdventure;
    QList<Candidate> m_candidates;
    materialbrowser::FilterChips m_chips;
    QList<Candidate> m_filtered;
    materialbrowser::Bulk m_bulk;

    QLineEdit* m_search = nullptr;
    materialbrowser::AdventureList* m_list = nullptr;
    QLabel* m_listMessage = nullptr;
    EmptyState* m_empty = nullptr;
    QWidget* m_recordings = nullptr;
    QWidget* m_chipsHolder = nullptr;
    FlowLayout* m_chipsLayout = nullptr;
    QList<QuickChip*> m_chipButtons;
    QList<MaterialFilter> m_chipFilters;
    LinkButton* m_bulkButton = nullptr;
    QLabel* m_unrated = nullptr;
    QLabel* m_emptyFilter = nullptr;
    materialbrowser::TileGrid* m_grid = nullptr;
};

} // namespace quorvel
