#pragma once

// Every sheet, prompt and alert of the main window, presented from its
// trigger in the model or a service: a flag shows its sheet while it is set,
// a value while it is present (a value of another identity replaces the
// dialog). One dialog at a time: the others wait with their trigger set and
// open, in their fixed order, once the shown one closes. Closing writes the
// trigger back (false or absent), but only while the dialog's value is still
// the current one. The onboarding and the help sheet are the first two: a
// help sheet asked for while the onboarding is up opens once it is finished.

#include "Quorvel/LibraryStore/MediaItem.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QWidget;

namespace quorvel {

class AppModel;
class HelpSheetView;
class OnboardingView;
class ProjectPromptModifier;
class FolderPromptModifier;

class MainWindowSheets : public QObject {
    Q_OBJECT
public:
    /// The sheets open over `window`, for `model` (none without one).
    MainWindowSheets(QWidget* window, AppModel* model);

    /// Whether the onboarding shows: when a setup was asked for; otherwise
    /// not once it is done; otherwise when there is no library folder;
    /// otherwise exactly when "onboardingDone" is stored (as not done).
    static bool onboardingPresented(const AppModel& model);
    /// Closing the onboarding (false) marks it done, then clears the setup
    /// request. True changes nothing.
    static void setOnboardingPresented(AppModel& model, bool presented);
    /// The stored "onboardingDone" (false when absent or not a truth value).
    static bool onboardingDone();

    /// Opens and closes the sheets to match the model. Sheets open only over
    /// the shown window; showing it opens what is waiting.
    void update();
    /// How often the sheets were matched to the model.
    int updateCount() const { return m_updates; }

    OnboardingView* onboarding() const;
    HelpSheetView* help() const;
    /// The name prompt of the campaign projects (null without a model).
    ProjectPromptModifier* projectPrompt() const { return m_projectPrompt; }
    /// The rename prompt of the manual collections (null without a model).
    FolderPromptModifier* folderPrompt() const { return m_folderPrompt; }

    /// One trigger of a sheet or an alert.
    struct Trigger {
        /// The object name of its dialog (the sheet's name).
        QString name;
        /// Whether the trigger is set.
        std::function<bool()> isSet;
        /// The identity of the value it carries (empty for a flag).
        std::function<QString()> identity;
        /// Builds its dialog over the window; null when its value shows
        /// nothing, which clears the trigger.
        std::function<QDialog*(QWidget* window)> build;
        /// Sets the trigger back (false or absent).
        std::function<void()> clear;
        /// Sheets get the accent tint, except the pairing and the confirmation sheets.
        bool tinted = true;
    };
    const QList<Trigger>& triggers() const { return m_triggers; }
    /// The dialog of a trigger that is open now (null when none).
    QDialog* current() const;
    /// The trigger of the open dialog.
    QString currentName() const { return m_currentName; }

    /// The texts of the assistant's backup request.
    static QString secureRequestTitle();
    static QString secureRequestMessage(const std::optional<QString>& request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishOnboarding();
    void helpClosed();
    /// Takes a sheet down without telling the model (the model no longer asks for it).
    static void dismissQuietly(QWidget* sheet);

    QPointer<QWidget> m_window;
    QPointer<AppModel> m_model;
    QPointer<OnboardingView> m_onboarding;
    QPointer<HelpSheetView> m_help;
    ProjectPromptModifier* m_projectPrompt = nullptr;
    FolderPromptModifier* m_folderPrompt = nullptr;
    int m_updates = 0;

    void makeTriggers();
    void openTrigger(const Trigger& trigger);
    void triggerClosed(QDialog* dialog);
    QList<Trigger> m_triggers;
    QPointer<QDialog> m_current;
    QString m_currentName;
    QString m_currentIdentity;
    /// A dialog is being built: a dialog that changes the model while it is
    /// made (taking a pending value) must not open a second one.
    bool m_opening = false;
    bool m_updateAfterOpening = false;
};

} // namespace quorvel
