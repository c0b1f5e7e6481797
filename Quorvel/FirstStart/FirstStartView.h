#pragma once

// The first-start screen of a confined run: shows the first-start flow one
// page at a time (take over the earlier data folder or start fresh, take over
// the earlier settings, allow the library, backup and export folders), ends
// on a summary and hands over to the central model with "Quorvel öffnen".
// Everything it shows and every action belongs to the flow; the screen
// builds its page again whenever the flow changes.

#include "Quorvel/AppBoot/FirstStartFlow.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class PrimaryButton;
class SecondaryButton;

class FirstStartView : public QWidget {
    Q_OBJECT
public:
    using Step = FirstStartFlow::Step;

    explicit FirstStartView(FirstStartFlow* flow, QWidget* parent = nullptr);

    FirstStartFlow* flow() const { return m_flow; }

    /// The question of a step.
    static QString question(Step step);

private:
    void rebuild();
    QWidget* makePage(Step step);
    QWidget* makeSummary();

    QPointer<FirstStartFlow> m_flow;
    QLabel* m_heading;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QLabel* m_problemLabel;
    SecondaryButton* m_back;
    PrimaryButton* m_advance;
};

} // namespace quorvel
