#pragma once

// The two-step sheet that creates one further backup target: where it lies
// ("Ort": a folder chosen in the folder panel, or an account signed in to
// in the browser), which cloud side it serves and into which folder
// ("Seite"), then the summary and "Als Ziel nehmen". The sheet keeps the
// answers of its own run; the target exists only once it is saved in the
// targets' surface. A sign-in that never became a target has its
// credentials forgotten when the sheet goes away.

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/CloudConnection.h"
#include "KelvastCloud/CloudProvider.h"
#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/WorkCloud/CloudTargetsModel.h"
#include "core/Trail.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QDialog;
class QLabel;
class QLineEdit;

namespace quorvel {

class ChoiceCard;
class StepperSheet;
class SummaryCard;

namespace detail_newcloudtargetsheet {
struct Body;
} // namespace detail_newcloudtargetsheet

class NewCloudTargetSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double sheetWidth = 780;
    static constexpr double sheetHeight = 600;

    /// What the sheet asks of the desktop (tests replace it).
    struct Environment {
        /// The folder panel: the folder picked, none when cancelled.
        FolderAccess::Picker chooseFolder;
        /// The user's home folder.
        std::function<QString()> homeFolder;
        /// Keeps the read-write grant of a chosen folder (default key);
        /// none: the setup surface keeps it.
        std::function<void(const QString& folder)> rememberGrant;
        static Environment standard();
    };

    NewCloudTargetSheet(kelvast::CloudProvider provider, bool iCloud, const SetupFaces& faces,
                        QWidget* parent = nullptr, Environment environment = Environment::standard());
    ~NewCloudTargetSheet() override;

    /// A window-modal dialog over `parent` that shows the sheet and closes
    /// when the sheet is dismissed.
    static QDialog* inDialog(kelvast::CloudProvider provider, bool iCloud, const SetupFaces& faces, QWidget* parent);

    /// "Google Drive", "Dropbox", "Box", "Ordner".
    static QString displayName(kelvast::CloudProvider provider);
    /// What a sign-in gives Quorvel access to.
    static QString scope(kelvast::CloudProvider provider);
    /// The explanation above the step "Ort".
    static QString placeExplanation(kelvast::CloudProvider provider, bool iCloud);
    /// Where the folder panel opens: the iCloud Drive folder or the cloud
    /// storage folder below `home`, else `home` itself.
    static QString panelStart(const QString& home, bool iCloud);
    /// The summary's row value for a typed folder: cleaned, else "oberste Ebene".
    static QString folderSummary(const QString& folder);

    kelvast::CloudProvider provider() const { return m_provider; }
    bool isICloud() const { return m_iCloud; }
    bool isSignInTarget() const { return m_provider != kelvast::CloudProvider::folder; }
    const kelvast::StepTrail& trail() const { return m_trail; }
    const std::optional<QString>& pendingID() const { return m_pendingID; }
    const std::optional<kelvast::CloudAccountInfo>& account() const { return m_account; }
    const std::optional<QString>& rootPath() const { return m_rootPath; }
    const QString& placeName() const { return m_placeName; }
    const QString& folder() const { return m_folder; }
    kelvast::Realm realm() const { return m_realm; }
    const std::optional<QString>& problem() const { return m_problem; }
    bool isSaved() const { return m_saved; }

    /// The button of step "Ort": "Ordner wählen …" / "Bei … anmelden …".
    void choosePlace();
    /// The folder panel; a cancelled panel changes nothing.
    void chooseFolder();
    /// The sign-in of the provider; its result arrives later.
    void signIn();
    void setRealm(kelvast::Realm realm);
    void setFolder(const QString& folder);
    /// Moves to the step (the summary's change rows).
    void goToStep(int step);
    /// "Als Ziel nehmen": saves the target when its place is known.
    void finish();

    StepperSheet* stepper() const { return m_stepper; }
    /// The widgets of the step shown now (null on other steps).
    QAbstractButton* placeButton() const;
    QLabel* placeLabel() const;
    QLabel* explanationLabel() const;
    QList<ChoiceCard*> realmCards() const;
    QLineEdit* folderField() const;
    SummaryCard* summary() const;

signals:
    /// The sheet is done (saved or cancelled); its host closes it.
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeContent(const std::optional<kelvast::StepTrail::Step>& step);
    void answer(const QString& step, bool answered);
    void setTrail(const kelvast::StepTrail& trail);
    void setProblem(const std::optional<QString>& problem);
    /// Forgets the credentials of a sign-in that was not saved.
    void forgetUnsaved();
    void refresh();

    kelvast::CloudProvider m_provider;
    bool m_iCloud;
    SetupPointer m_model;
    CloudTargetsPointer m_targets;
    Environment m_environment;
    kelvast::StepTrail m_trail;
    std::optional<QString> m_pendingID;
    std::optional<kelvast::CloudAccountInfo> m_account;
    std::optional<QString> m_rootPath;
    QString m_placeName;
    QString m_folder;
    kelvast::Realm m_realm = kelvast::Realm::personal;
    std::optional<QString> m_problem;
    bool m_saved = false;
    /// The sheet was closed: a sign-in that ends now is forgotten at once.
    bool m_gone = false;

    StepperSheet* m_stepper = nullptr;
    QPointer<detail_newcloudtargetsheet::Body> m_body;
};

} // namespace quorvel
