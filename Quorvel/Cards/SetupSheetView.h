#pragma once

// The setup sheet of one `SetupSheet` case, as far as the card sheet needs
// it: choosing the library folder and choosing the backup folder. A neutral
// placeholder for the full setup sheets, which replace it; every other case
// says only that it cannot be set up here.
//
// Library: the library step (the library in use, the libraries found on
// the disks, any other folder); "Übernehmen" gives the chosen folder to the
// library store. Backup: the backup step (the other disks, any other
// folder; "useAsBackup" starts with its disk chosen); "Übernehmen" takes
// the choice into use through the model, and a
// refusal shows its sentence in red while the sheet stays. Either closes the
// sheet once a folder was taken; a cancelled folder panel changes nothing.
// A further backup target ("newCloudTarget"): the new-target sheet, which
// closes this one when it is done. What goes where ("routing"): the
// routing sheet, which closes this one with "Fertig".

#include "Quorvel/Services/InterfaceTypes.h"
#include "Quorvel/SetupSteps/StepPanel.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class AppModel;
class BackupChoiceStep;
class LibraryChoiceStep;
class NewCloudTargetSheet;
class RoutingSheet;

class SetupSheetView : public QDialog {
    Q_OBJECT
public:
    using Environment = StepEnvironment;

    /// `replace` opens another case in place of this one (or closes it with nothing).
    SetupSheetView(SetupSheet sheet, std::function<void(const std::optional<SetupSheet>&)> replace, AppModel* model,
                   QWidget* parent = nullptr, Environment environment = Environment::standard());

    const SetupSheet& sheet() const { return m_sheet; }
    /// Whether this view can set up its case.
    bool handlesCase() const;
    /// Opens the folder panel of the step and takes the folder when it is
    /// acceptable.
    void chooseFolder();
    /// Takes the step's choice into use; the sheet closes when that worked.
    void takeChoice();
    /// The refusal shown now (red), or nothing.
    std::optional<QString> problem() const;

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* problemLabel() const { return m_problem; }
    /// "Übernehmen": enabled once the step holds a choice.
    QAbstractButton* chooseButton() const { return m_choose; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    LibraryChoiceStep* libraryStep() const { return m_libraryStep; }
    BackupChoiceStep* backupStep() const { return m_backupStep; }
    /// The new-target sheet of "newCloudTarget"; null for other cases.
    NewCloudTargetSheet* cloudTargetSheet() const { return m_cloudTarget; }
    /// The routing sheet of "routing"; null for other cases.
    RoutingSheet* routingSheet() const { return m_routing; }

    /// The explanation above the step of a case.
    static QString message(const SetupSheet& sheet);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// "backup", or "useAsBackup" with the disk's proposal chosen.
    bool isBackupCase() const;
    bool hasChoice() const;
    void showProblem(const std::optional<QString>& problem);
    SetupSheet m_sheet;
    std::function<void(const std::optional<SetupSheet>&)> m_replace;
    QPointer<AppModel> m_model;
    Environment m_environment;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_problem = nullptr;
    QAbstractButton* m_choose = nullptr;
    QAbstractButton* m_cancel = nullptr;
    LibraryChoiceStep* m_libraryStep = nullptr;
    BackupChoiceStep* m_backupStep = nullptr;
    NewCloudTargetSheet* m_cloudTarget = nullptr;
    RoutingSheet* m_routing = nullptr;
};

} // namespace quorvel
