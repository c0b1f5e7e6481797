#pragma once

// Where does the second copy go? One card per connected disk other than the
// library's own disk, the biggest free space first, each proposing its
// backup folder, and a card for any other folder. The choice becomes the
// pending value of the hosting sheet; a folder the backup check refuses
// shows its sentence under the cards.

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

class BackupChoiceStep : public QWidget {
    Q_OBJECT
public:
    /// `libraryURL`: the library folder to assume; none: the one in use.
    BackupChoiceStep(const SetupFaces& faces, std::optional<QString> libraryURL = std::nullopt,
                     QWidget* parent = nullptr, StepEnvironment environment = StepEnvironment::standard());

    const std::optional<PendingBackup>& pending() const { return m_pending; }
    void setPending(const std::optional<PendingBackup>& pending);
    const std::optional<QString>& problem() const { return m_problem; }

    /// The disks offered, in order.
    QList<kelvast::SetupFlow::Drive> drives() const;
    /// Whether the folder is the backup folder in use.
    bool isCurrentBackup(const QString& url) const;
    /// The folder panel; an acceptable folder becomes the pending choice.
    void chooseInFinder();

    /// The drive cards, then "Anderer Ort …".
    QList<ChoiceCard*> cardWidgets() const;
    QLabel* emptyLine() const { return m_empty; }
    QLabel* problemLine() const { return m_problemLine; }

signals:
    void pendingChanged();

private:
    std::optional<QString> library() const;
    void rebuild();
    SetupPointer m_model;
    std::optional<QString> m_libraryURL;
    StepEnvironment m_environment;
    std::optional<PendingBackup> m_pending;
    std::optional<QString> m_problem;
    StepCards* m_cards = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_problemLine = nullptr;
};

} // namespace quorvel
