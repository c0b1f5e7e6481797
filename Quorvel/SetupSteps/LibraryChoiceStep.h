#pragma once

// Where do the user's photos lie? Shows the library folder in use, the
// folders on the connected disks that already look like a photo library
// (they hold year folders) and a card for any other folder. A card or a
// folder picked in the file manager becomes the pending choice of the
// sheet that hosts the step; the step itself stores nothing.

#include "Quorvel/AppModel/SetupChoices.h"
#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/SetupSteps/StepPanel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class ChoiceCard;

class LibraryChoiceStep : public QWidget {
    Q_OBJECT
public:
    explicit LibraryChoiceStep(const SetupFaces& faces, QWidget* parent = nullptr,
                               StepEnvironment environment = StepEnvironment::standard());

    const std::optional<PendingLibrary>& pending() const { return m_pending; }
    void setPending(const std::optional<PendingLibrary>& pending);
    const QList<PendingLibrary>& found() const { return m_found; }
    bool isSearching() const { return m_searching; }
    /// The folders shown as cards, in order (the fixed card aside).
    QList<PendingLibrary> cards() const;

    /// Looks at the disks mounted now; runs each time the step is shown,
    /// unless its host proposes the folder itself.
    void search();
    void setSearchesWhenShown(bool searches);
    /// The folder panel; the folder picked becomes the pending choice.
    void chooseInFinder();

    /// The cards of `cards()`, then "Anderer Ordner …".
    QList<ChoiceCard*> cardWidgets() const;
    QWidget* searchingRow() const { return m_searchingRow; }

signals:
    void pendingChanged();
    void searchFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    SetupPointer m_model;
    StepEnvironment m_environment;
    std::optional<PendingLibrary> m_pending;
    QList<PendingLibrary> m_found;
    bool m_searching = true;
    bool m_searchesWhenShown = true;
    StepCards* m_cards = nullptr;
    QWidget* m_searchingRow = nullptr;
};

} // namespace quorvel
