#pragma once

// The setup sheet of one `SetupSheet` case, as far as the card sheet needs
// it: choosing the library folder and choosing the backup folder. A neutral
// placeholder for the full setup sheets, which replace it; every other case
// says only that it cannot be set up here.
//
// Library: a folder dialog with the explanation of the library's place,
// then the library store takes the folder. Backup: a folder dialog; while
// the backup check refuses the folder, its sentence shows in red and the
// folder is not taken; otherwise the protection takes it. Either closes the
// sheet once a folder was taken; a cancelled dialog changes nothing.

#include "Quorvel/Services/InterfaceTypes.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace quorvel {

class AppModel;

class SetupSheetView : public QDialog {
    Q_OBJECT
public:
    struct Environment {
        /// Asks for a folder: parent, explanation, start folder; the folder
        /// picked, or nothing when cancelled.
        std::function<std::optional<QString>(QWidget* parent, const QString& message, const QString& start)>
            chooseFolder;
        static Environment standard();
    };

    /// `replace` opens another case in place of this one (or closes it with nothing).
    SetupSheetView(SetupSheet sheet, std::function<void(const std::optional<SetupSheet>&)> replace, AppModel* model,
                   QWidget* parent = nullptr, Environment environment = Environment::standard());

    const SetupSheet& sheet() const { return m_sheet; }
    /// Whether this view can set up its case.
    bool handlesCase() const;
    /// Opens the folder dialog and takes the folder when it is acceptable.
    void chooseFolder();
    /// The refusal shown now (red), or nothing.
    std::optional<QString> problem() const;

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* problemLabel() const { return m_problem; }
    QAbstractButton* chooseButton() const { return m_choose; }
    QAbstractButton* cancelButton() const { return m_cancel; }

    /// The explanation above the folder dialog of a case.
    static QString message(const SetupSheet& sheet);

private:
    SetupSheet m_sheet;
    std::function<void(const std::optional<SetupSheet>&)> m_replace;
    QPointer<AppModel> m_model;
    Environment m_environment;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_problem = nullptr;
    QAbstractButton* m_choose = nullptr;
    QAbstractButton* m_cancel = nullptr;
};

} // namespace quorvel
