#pragma once

// The first-start sheet of a confined run: the guided sheet over the pending
// first-start steps (take over the earlier data folder or start fresh, take
// over the earlier settings, allow the library, backup and export folders),
// its summary and "Quorvel öffnen", which hands over to the central model.
// It stands on paper over the whole window. Everything it shows and every
// action belongs to the first-start flow: the sheet's trail is the flow's,
// every move of the sheet goes through the flow's advance guard, and the
// pages build themselves again whenever the flow changes.

#include "Quorvel/AppBoot/FirstStartFlow.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

class StepperSheet;

class FirstStartView : public QWidget {
    Q_OBJECT
public:
    using Step = FirstStartFlow::Step;

    static constexpr double sheetWidth = 780;
    static constexpr double sheetHeight = 640;

    explicit FirstStartView(FirstStartFlow* flow, QWidget* parent = nullptr);

    FirstStartFlow* flow() const { return m_flow; }
    StepperSheet* sheet() const { return m_sheet; }

private:
    void refresh();
    QWidget* makeContent(const std::optional<kelvast::StepTrail::Step>& step);

    QPointer<FirstStartFlow> m_flow;
    StepperSheet* m_sheet;
};

} // namespace quorvel
