#pragma once

// What every page of the onboarding sheet shares: the catalogue of steps
// (title, illustration, summary label), the words of the footer, the record
// of a page's primary button, the rule that offers "Überspringen", and the
// interface behind which each step plugs in its page (a body, a primary
// button and a done test).

#include "Quorvel/Components/Illustration.h"
#include "core/SetupJourney.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quorvel {

class OnboardingView;

/// The primary button of a page: its title, whether it may be pressed, and
/// what it does (run on the GUI thread).
struct OnboardingAction {
    QString title;
    bool isEnabled = true;
    std::function<void()> perform;
};

namespace onboarding {

using Step = kelvast::SetupJourney::Step;

/// "Weiter": the plain primary button of a page that asks for nothing.
QString plainTitle();
/// The title of a step's page, or of the summary page (none): "Alles bereit."
/// when the journey is complete, else "Fürs Erste bereit.".
QString pageTitle(std::optional<Step> step, bool complete);
/// "Schritt 2 von 9: Melde dich bei Quorvel an." for a step at `position`
/// of `count` steps; the summary page's title alone.
QString accessibilityTitle(std::optional<Step> step, qsizetype position, qsizetype count, bool complete);
/// The picture over a step's title; none for the summary page, for the steps
/// without one and for the Claude step while the server runs.
std::optional<Illustration> illustration(std::optional<Step> step, bool claudeRunning);
/// The label of a step's row on the summary page.
QString summaryLabel(Step step);
/// The footer's counter: "Schritt 3 von 9" on a step, "Fertig" on the summary.
QString counterText(bool onStep, qsizetype position, qsizetype count);
/// Whether the footer offers "Überspringen": never on the welcome and the
/// library page, not once the step is done, not beside a plain "Weiter".
bool showsSkip(Step step, bool done, const QString& primaryTitle);
/// The summary page's sentence under its title.
QString summaryLine(bool complete);
/// A column without margins for a page's body.
QWidget* bodyColumn(QWidget* parent, int spacing = 18);

} // namespace onboarding

/// One step's page. The sheet asks it for its body when the page shows, for
/// its primary button and done test on every refresh, and tells it when
/// what the sheet holds changed.
class OnboardingPage {
public:
    explicit OnboardingPage(onboarding::Step step) : m_step(step) {}
    virtual ~OnboardingPage() = default;
    OnboardingPage(const OnboardingPage&) = delete;
    OnboardingPage& operator=(const OnboardingPage&) = delete;

    onboarding::Step step() const { return m_step; }
    /// The body under the title, parented to `parent`; null when the step
    /// has none.
    virtual QWidget* makeBody(OnboardingView& sheet, QWidget* parent);
    /// "Weiter", enabled, moving to the next page, unless the page says otherwise.
    virtual OnboardingAction primaryAction(OnboardingView& sheet);
    /// The journey's done test of the step.
    virtual bool isDone(const OnboardingView& sheet) const;
    /// The sheet's state or the journey changed while the page shows.
    virtual void refresh(OnboardingView& sheet);

private:
    onboarding::Step m_step;
};

/// The page of a step as the project has it now.
std::unique_ptr<OnboardingPage> makeOnboardingPage(onboarding::Step step);

} // namespace quorvel
