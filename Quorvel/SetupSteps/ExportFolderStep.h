#pragma once

// Where do the editing programs export to? The folder in use, the proposed
// "Bilder › Exporte" folder in the pictures folder and any other folder.
// The choice is the hosting sheet's to store (and to create).

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/AppModel/SetupPlacesModel.h"
#include "Quorvel/SetupSteps/StepPanel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace quorvel {

class ChoiceCard;

class ExportFolderStep : public QWidget {
    Q_OBJECT
public:
    explicit ExportFolderStep(const SetupFaces& faces, QWidget* parent = nullptr,
                              StepEnvironment environment = StepEnvironment::standard());

    const std::optional<QString>& pending() const { return m_pending; }
    void setPending(const std::optional<QString>& pending);
    /// The proposed folder.
    QString suggestion() const;
    /// The folder panel; the folder picked becomes the pending choice.
    void chooseInFinder();

    QList<ChoiceCard*> cardWidgets() const;

signals:
    void pendingChanged();

private:
    void rebuild();
    SetupPointer m_model;
    StepEnvironment m_environment;
    std::optional<QString> m_pending;
    StepCards* m_cards = nullptr;
};

} // namespace quorvel
