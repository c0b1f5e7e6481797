#pragma once

// The two sheets of the main window: the onboarding and the help sheet. Which
// one shows follows the model; it is worked out at start, when the window
// shows, and when the setup request or the asked-for help changes. One sheet
// at a time: a help sheet asked for while the onboarding is up opens once the
// onboarding is finished.

#include "Quorvel/Services/InterfaceTypes.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvel {

class AppModel;
class HelpSheetView;
class OnboardingView;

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
    int m_updates = 0;
};

} // namespace quorvel
