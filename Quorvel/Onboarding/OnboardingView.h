#pragma once

// The onboarding sheet: a short welcome and the button that finishes it. It
// closes only through its own button; Escape and the window's close button
// do nothing.

#include "Quorvel/AppModel/AppModel.h"

#include <QDialog>
#include <QPointer>

class QLabel;

namespace quorvel {

class PrimaryButton;

class OnboardingView : public QDialog {
    Q_OBJECT
public:
    /// `firstRun`: the onboarding was never finished.
    OnboardingView(bool firstRun, AppModel* model, QWidget* parent = nullptr);

    bool firstRun() const { return m_firstRun; }
    AppModel* model() const { return m_model; }
    PrimaryButton* finishButton() const { return m_finish; }

    void reject() override;

private:
    bool m_firstRun;
    QPointer<AppModel> m_model;
    PrimaryButton* m_finish;
};

} // namespace quorvel
