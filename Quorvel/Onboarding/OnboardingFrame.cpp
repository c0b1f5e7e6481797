/*
 * Supplies the words and pictures of the onboarding steps and the default behaviour of a step's
 * page. A factory picks the page: the welcome page defined here, a page made by the step factory,
 * or the plain base page. Pages reach the sheet through guarded pointers in their callbacks,
 * because a callback can outlive the sheet. The welcome page also rebuilds its team question on
 * refresh when the chosen way of working changes.
 */
#include "Quorvel/Onboarding/OnboardingFrame.h"

#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Onboarding/OnboardingSteps.h"
#include "Quorvel/Onboarding/OnboardingView.h"
#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/SetupJourney/JourneyRows.h"
#include "Quorvel/SetupJourney/JourneySteps.h"
#include "Quorvel/SetupSteps/WorkSetupChoice.h"
#include "Quorvel/TeamViews/TeamOnboardingStep.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace onboarding {

// The text doubles as a marker: `showsSkip` compares a page's button title with it, so a page that
// uses this title for its button gets no skip button.
QString plainTitle()
{
    return QStringLiteral("Weiter");
}

QString pageTitle(std::optional<Step> step, bool complete)
{
    // `complete` matters for the summary page alone; a step's title is the same either way.
    if (!step)
        return complete ? QStringLiteral("Alles bereit.") : QStringLiteral("Fürs Erste bereit.");
    switch (*step) {
    case Step::welcome:
        return QStringLiteral("Willkommen bei Quorvel.");
    case Step::account:
        return QStringLiteral("Melde dich bei Quorvel an.");
    case Step::library:
        return QStringLiteral("Wo liegen deine Fotos?");
    case Step::card:
        return QStringLiteral("Sichere deine erste Karte.");
    case Step::phone:
        return QStringLiteral("Kopple dein iPhone.");
    case Step::exports:
        return QStringLiteral("Wohin exportierst du?");
    case Step::brand:
        return QStringLiteral("Für wen postest du?");
    case Step::claude:
        return QStringLiteral("Verbinde Claude.");
    case Step::postPlan:
        return QStringLiteral("Plan den ersten Post.");
    }
    return {};
}

QString accessibilityTitle(std::optional<Step> step, qsizetype position, qsizetype count, bool complete)
{
    if (!step)
        return pageTitle(step, complete);
    // `position` counts from zero, so 1 of 9 reads "Schritt 2 von 9: ". The numbers are filled in
    // before the title is appended, so a percent sign in a title could not be taken for a
    // placeholder.
    return QStringLiteral("Schritt %1 von %2: ").arg(position + 1).arg(count) + pageTitle(step, complete);
}

std::optional<Illustration> illustration(std::optional<Step> step, bool claudeRunning)
{
    if (!step)
        return std::nullopt;
    switch (*step) {
    case Step::library:
        return Illustration::laufwerk;
    case Step::card:
        return Illustration::sichern;
    case Step::exports:
        return Illustration::uebergeben;
    case Step::claude:
        // The picture gives way while the server runs, so the result for this step can change
        // during one showing of the page.
        if (claudeRunning)
            return std::nullopt;
        return Illustration::guide;
    case Step::postPlan:
        return Illustration::posten;
    // Steps without a picture are listed one by one instead of under a default, so a compiler can
    // point out a new step that has no decision yet.
    case Step::welcome:
    case Step::account:
    case Step::phone:
    case Step::brand:
        return std::nullopt;
    }
    return std::nullopt;
}

QString summaryLabel(Step step)
{
    switch (step) {
    case Step::welcome:
        return QStringLiteral("So arbeitest du");
    case Step::account:
        return QStringLiteral("Quorvel-Konto");
    case Step::library:
        return QStringLiteral("Bibliothek");
    case Step::card:
        return QStringLiteral("Erste Karte sichern");
    case Step::phone:
        return QStringLiteral("iPhone koppeln");
    case Step::exports:
        return QStringLiteral("Export-Ordner");
    case Step::brand:
        return QStringLiteral("Marke mit Instagram");
    case Step::claude:
        return QStringLiteral("Claude verbinden");
    case Step::postPlan:
        return QStringLiteral("Erster Postplan");
    }
    return {};
}

QString counterText(bool onStep, qsizetype position, qsizetype count)
{
    // Off the steps, position and count are ignored and may hold anything. On a step, position 2
    // of 9 gives "Schritt 3 von 9", the same counting as in `accessibilityTitle`.
    if (!onStep)
        return QStringLiteral("Fertig");
    return QStringLiteral("Schritt %1 von %2").arg(position + 1).arg(count);
}

bool showsSkip(Step step, bool done, const QString& primaryTitle)
{
    if (step == Step::welcome || step == Step::library)
        return false;
    if (done)
        return false;
    // A plain "Weiter" already moves on without doing the step, so a skip button would do the
    // same. An open step with any other button title gets one.
    return primaryTitle != plainTitle();
}

QString summaryLine(bool complete)
{
    return complete
        ? QStringLiteral("Von der Karte bis zum Post ist alles eingerichtet.")
        : QStringLiteral("Was offen ist, findest du unter Hilfe › Einrichtung. „Heute“ erinnert dich daran.");
}

} // namespace onboarding

QWidget* OnboardingPage::makeBody(OnboardingView& sheet, QWidget* parent)
{
    Q_UNUSED(sheet);
    Q_UNUSED(parent);
    // Null means that the page has no body, so whoever calls this must test the result before
    // placing it.
    return nullptr;
}

OnboardingAction OnboardingPage::primaryAction(OnboardingView& sheet)
{
    // The action is stored as a function and may be pressed late; the guarded pointer turns it
    // into a no-op once the sheet is destroyed.
    return {onboarding::plainTitle(), true, [sheet = QPointer(&sheet)] {
                if (sheet)
                    sheet->next();
            }};
}

QWidget* onboarding::bodyColumn(QWidget* parent, int spacing)
{
    auto* body = new QWidget(parent);
    // Constructing the layout with the widget installs it as the widget's layout. Callers rely on
    // that and cast `layout()` back to QVBoxLayout, so the type must stay.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return body;
}

// Asks the journey at each call and keeps no copy, so the answer follows the journey's current
// state.
bool OnboardingPage::isDone(const OnboardingView& sheet) const
{
    return sheet.journey().isDone(m_step);
}

void OnboardingPage::refresh(OnboardingView& sheet)
{
    Q_UNUSED(sheet);
}

namespace {

using Step = onboarding::Step;

using onboarding::bodyColumn;

/// How the user works, and the team question while they work with others.
class WelcomePage : public OnboardingPage {
public:
    WelcomePage() : OnboardingPage(Step::welcome) {}

    QWidget* makeBody(OnboardingView& sheet, QWidget* parent) override
    {
        QWidget* body = bodyColumn(parent, 20);
        auto* column = static_cast<QVBoxLayout*>(body->layout());
        column->addWidget(new JourneyLine(
            QStringLiteral("Ein paar Schritte von der Karte bis zum ersten Post. Jeder lässt sich überspringen."),
            body));
        const QPointer<OnboardingView> owner(&sheet);
        // Recorded before the choice is built, so the `refresh` at the end of this method finds no
        // difference and leaves the new choice alone.
        m_shown = sheet.setup();
        // The choice reads and writes the setup through these two callbacks. If the sheet is gone,
        // reading gives the standard setup and writing does nothing.
        m_choice = new WorkSetupChoice({[owner] { return owner ? owner->setup() : kelvast::WorkSetup::standard(); },
                                        [owner](const kelvast::WorkSetup& setup) {
                                            if (owner)
                                                owner->setSetup(setup);
                                        }},
                                       200, body);
        column->addWidget(m_choice);
        m_teamHolder = bodyColumn(body, 10);
        m_teamHolder->setObjectName(QStringLiteral("teamQuestion"));
        column->addWidget(m_teamHolder);
        // Builds the team question if the current setup asks for it. It must come after the holder
        // exists, because `refresh` returns at once without one.
        refresh(sheet);
        return body;
    }

    void refresh(OnboardingView& sheet) override
    {
        // The holder is null before the first `makeBody`, and again once the body has been
        // destroyed, as QPointer clears itself.
        if (!m_teamHolder)
            return;
        const kelvast::WorkSetup& setup = sheet.setup();
        // The choice shows a setup given from elsewhere too.
        if (m_choice && setup != m_shown) {
            m_shown = setup;
            m_choice->refresh();
        }
        // Working alone or only backing up needs no team question. With others and without
        // `backupOnly` it is asked.
        const bool asks = setup.who != kelvast::WorkSetup::Who::alone && !setup.backupOnly;
        const bool forClients = kelvast::forClients(setup.mode());
        // The step is given `forClients` when constructed, so a change of that value replaces the
        // widget instead of updating it.
        if (m_team && (!asks || m_team->forClients() != forClients)) {
            m_teamHolder->layout()->removeWidget(m_team);
            m_team->hide();
            m_team->setParent(nullptr);
            // Deletion waits for the event loop, so a refresh set off from within the widget's own
            // callback does not destroy it while that callback still runs.
            m_team->deleteLater();
            // The QPointer would keep pointing at the old widget until it is really deleted, and
            // the test below would then skip building the new one.
            m_team = nullptr;
        }
        m_teamHolder->setVisible(asks);
        // An existing question that still fits is kept, so repeated refreshes do not rebuild it.
        if (!asks || m_team)
            return;
        const QPointer<OnboardingView> owner(&sheet);
        m_team = new TeamOnboardingStep({[owner] { return owner ? owner->teamIntent() : std::nullopt; },
                                         [owner](TeamIntent intent) {
                                             if (owner)
                                                 owner->setTeamIntent(intent);
                                         }},
                                        forClients, m_teamHolder);
        m_teamHolder->layout()->addWidget(m_team);
        // A child added to a window already on screen does not appear together with its parent, so
        // it is shown here. Before that, showing the sheet brings it up as well.
        if (sheet.isVisible())
            m_team->show();
    }

private:
    QPointer<WorkSetupChoice> m_choice;
    // The setup last passed on to the choice; comparing with it spares the choice a refresh when
    // something else changed.
    kelvast::WorkSetup m_shown;
    // The widgets belong to the body's widget tree, not to the page, so they may be destroyed
    // while the page lives on.
    QPointer<QWidget> m_teamHolder;
    QPointer<TeamOnboardingStep> m_team;
};

} // namespace

std::unique_ptr<OnboardingPage> makeOnboardingPage(onboarding::Step step)
{
    if (step == Step::welcome)
        return std::make_unique<WelcomePage>();
    // A null result means that the step has no page of its own. It then gets the base page, with
    // no body and a "Weiter" button, so the function does not return null for any step.
    if (std::unique_ptr<OnboardingPage> page = makeOnboardingStepPage(step))
        return page;
    return std::make_unique<OnboardingPage>(step);
}

} // namespace quorvel
