#pragma once

// The onboarding sheet: a short welcome, the checklist of the setup journey
// (one row per step with its state, read from the model again whenever the
// journey's facts change) and the button that finishes it. It closes only
// through its own button; Escape and the window's close button do nothing.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Team/TeamIntent.h"

#include <QDialog>
#include <QPointer>

class QLabel;

namespace quorvel {

class JourneySummaryRow;
class PrimaryButton;
class TeamOnboardingStep;

class OnboardingView : public QDialog {
    Q_OBJECT
public:
    /// `firstRun`: the onboarding was never finished.
    OnboardingView(bool firstRun, AppModel* model, QWidget* parent = nullptr);

    bool firstRun() const { return m_firstRun; }
    AppModel* model() const { return m_model; }
    PrimaryButton* finishButton() const { return m_finish; }
    /// The checklist rows, one per step of the journey, in order.
    QList<JourneySummaryRow*> stepRows() const;

    void reject() override;

    /// Shows the step's view below the title in place of the list, with a
    /// link back to it; nothing for a step without a view yet.
    void showStep(kelvast::SetupJourney::Step step);
    /// Back to the list.
    void showOverview();
    /// The view of the step shown; null on the list.
    QWidget* stepView() const { return m_stepView; }
    static bool hasView(kelvast::SetupJourney::Step step);

    /// The team question, shown above the finish button while the usage
    /// mode is one of the team modes; null otherwise.
    TeamOnboardingStep* teamStep() const { return m_teamStep; }
    /// The answer to the team question; none until the user chooses.
    const std::optional<TeamIntent>& teamIntent() const { return m_teamIntent; }

private:
    void buildSteps();
    /// Shows the team question in the team modes, hides it in the others.
    void buildTeamStep();

    bool m_firstRun;
    QPointer<AppModel> m_model;
    PrimaryButton* m_finish;
    QWidget* m_steps;
    QWidget* m_page;
    QWidget* m_stepView = nullptr;
    bool m_pending = false;
    /// What the account step's fields hold while the user moves around.
    QString m_email;
    QString m_code;
    /// What the brand step's fields hold.
    QString m_brandName;
    QString m_brandHandle;
    QWidget* m_teamHolder = nullptr;
    TeamOnboardingStep* m_teamStep = nullptr;
    std::optional<TeamIntent> m_teamIntent;
};

} // namespace quorvel
