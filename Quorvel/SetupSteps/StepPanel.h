#pragma once

// What the setup steps share: the folder panel they open (replaceable in
// tests), the folders that panel and the export step start from, and the
// grid of answer cards each step rebuilds when what it shows changes.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class ChoiceCard;
class ChoiceGrid;

struct StepPanel {
    QString startFolder;
    QString message;
    QString prompt;
    /// Whether the panel offers to make a new folder.
    bool canCreateFolders = false;
    bool operator==(const StepPanel&) const = default;
};

struct StepEnvironment {
    /// Shows the folder panel; the folder picked, or nothing when cancelled.
    std::function<std::optional<QString>(const StepPanel&)> chooseFolder;
    /// The export folder the export step proposes.
    std::function<QString()> exportSuggestion;
    /// Where a panel that looks for a disk opens.
    std::function<QString()> disksFolder;
    static StepEnvironment standard();
};

/// A box of answer cards in a `ChoiceGrid`, emptied and filled again as a whole.
class StepCards : public QWidget {
    Q_OBJECT
public:
    StepCards(double minimumColumn, QWidget* parent = nullptr);
    /// Removes every card.
    void clear();
    /// Adds a card (96 high, no preview) that runs `tapped` when clicked.
    ChoiceCard* add(const QString& title, const QString& detail, const QString& symbol, bool selected,
                    std::function<void()> tapped);
    QList<ChoiceCard*> cards() const { return m_cards; }

private:
    ChoiceGrid* m_grid;
    QList<ChoiceCard*> m_cards;
};

} // namespace quorvel
