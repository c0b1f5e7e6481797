#include "Quorvel/Onboarding/OnboardingView.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/PublishService/PublishService.h"
#include "Quorvel/SetupJourney/JourneyRows.h"
#include "Quorvel/SetupJourney/JourneySteps.h"
#include "Quorvel/TeamViews/TeamOnboardingStep.h"

#include "KelvastCloud/MorvaneAccountModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_OnboardingView {

/// The brand the brand step shows: the first active brand with an Instagram
/// handle, else the first active brand, else none.
std::optional<kelvast::tasks::BrandProfile> journeyBrand(const QList<kelvast::tasks::BrandProfile>& brands)
{
    const kelvast::tasks::BrandProfile* first = nullptr;
    for (const kelvast::tasks::BrandProfile& brand : brands) {
        if (brand.archived)
            continue;
        const std::optional<QString> handle = brand.handle(kelvast::tasks::Platform::instagram);
        if (handle && !handle->isEmpty())
            return brand;
        if (!first)
            first = &brand;
    }
    if (first)
        return *first;
    return std::nullopt;
}

} // namespace detail_OnboardingView

OnboardingView::OnboardingView(bool firstRun, AppModel* model, QWidget* parent)
    : QDialog(parent), m_firstRun(firstRun), m_model(model), m_steps(new QWidget(this)), m_page(new QWidget(this))
{
    setObjectName(QStringLiteral("onboarding"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Quorvel"));
    Palette::fillWithPaper(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->setSpacing(12);
    auto* title = makeLabel(firstRun ? QStringLiteral("Willkommen bei Quorvel.") : QStringLiteral("Quorvel einrichten"),
                            Font::text(22, Font::Weight::semibold), Palette::ink(), this);
    title->setObjectName(QStringLiteral("title"));
    m_finish = new PrimaryButton(firstRun ? QStringLiteral("Los geht’s") : QStringLiteral("Fertig"), this);
    m_finish->setObjectName(QStringLiteral("finish"));
    connect(m_finish, &QAbstractButton::clicked, this, &QDialog::accept);

    title->setMinimumWidth(420);
    layout->addWidget(title);
    layout->addSpacing(8);
    // The journey's steps with their states; the pages behind them follow later.
    m_steps->setObjectName(QStringLiteral("steps"));
    m_steps->setMinimumWidth(480);
    m_steps->setMaximumWidth(560);
    auto* rows = new QVBoxLayout(m_steps);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    layout->addWidget(m_steps);
    // One step's view in place of the list.
    m_page->setObjectName(QStringLiteral("stepPage"));
    m_page->setMinimumWidth(480);
    m_page->setMaximumWidth(560);
    auto* page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(18);
    m_page->hide();
    layout->addWidget(m_page);
    layout->addSpacing(8);
    // The team question; the onboarding keeps its answer.
    m_teamHolder = new QWidget(this);
    m_teamHolder->setObjectName(QStringLiteral("teamQuestion"));
    m_teamHolder->setMinimumWidth(480);
    m_teamHolder->setMaximumWidth(720);
    auto* team = new QVBoxLayout(m_teamHolder);
    team->setContentsMargins(0, 0, 0, 0);
    team->setSpacing(10);
    layout->addWidget(m_teamHolder);
    // A step's view is often shorter than the list the sheet opened with:
    // the room left over goes below the content, never above its titles.
    layout->addStretch(1);
    buildSteps();
    buildTeamStep();
    if (model)
        connect(model, &AppModel::usageModeChanged, this, &OnboardingView::buildTeamStep);
    if (model)
        model->connectJourneyChanges(this, [this] {
            if (m_pending)
                return;
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                buildSteps();
            });
        });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_finish);
    layout->addLayout(buttons);
}

void OnboardingView::buildTeamStep()
{
    const bool team = m_model && kelvast::isTeam(m_model->usageMode());
    const bool forClients = m_model && kelvast::forClients(m_model->usageMode());
    if (m_teamStep && (!team || m_teamStep->forClients() != forClients)) {
        m_teamHolder->layout()->removeWidget(m_teamStep);
        delete m_teamStep;
        m_teamStep = nullptr;
    }
    m_teamHolder->setVisible(team);
    if (!team || m_teamStep)
        return;
    m_teamStep = new TeamOnboardingStep(
        {[this] { return m_teamIntent; }, [this](TeamIntent intent) { m_teamIntent = intent; }}, forClients,
        m_teamHolder);
    m_teamHolder->layout()->addWidget(m_teamStep);
    // The sheet takes the cards' height at its narrowest, so that the
    // checklist above them keeps its rows.
    m_teamStep->setMinimumHeight(m_teamStep->heightForWidth(m_teamHolder->minimumWidth()));
}

QList<JourneySummaryRow*> OnboardingView::stepRows() const
{
    return m_steps->findChildren<JourneySummaryRow*>(Qt::FindDirectChildrenOnly);
}

void OnboardingView::buildSteps()
{
    auto* rows = static_cast<QVBoxLayout*>(m_steps->layout());
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (!m_model)
        return;
    const kelvast::SetupJourney journey = m_model->setupJourney();
    for (const kelvast::SetupJourney::Step step : journey.steps()) {
        // Only the steps with a view lead somewhere; the others follow later.
        std::function<void()> open;
        if (hasView(step))
            open = [this, step] { showStep(step); };
        auto* row = new JourneySummaryRow(kelvast::title(step), journey.state(step), open, m_steps);
        row->setProperty("step", kelvast::toString(step));
        rows->addWidget(row);
    }
}

bool OnboardingView::hasView(kelvast::SetupJourney::Step step)
{
    using Step = kelvast::SetupJourney::Step;
    return step == Step::account || step == Step::card || step == Step::phone || step == Step::brand
        || step == Step::claude || step == Step::postPlan;
}

void OnboardingView::showStep(kelvast::SetupJourney::Step step)
{
    if (!m_model || !hasView(step))
        return;
    showOverview();
    using Step = kelvast::SetupJourney::Step;
    auto* page = static_cast<QVBoxLayout*>(m_page->layout());
    auto* title = makeLabel(kelvast::title(step), Font::text(17, Font::Weight::semibold), Palette::ink(), m_page);
    page->addWidget(title);
    if (step == Step::account) {
        kelvast::MorvaneAccountModel& account = m_model->account();
        auto* view = new JourneyAccountStep(
            account, m_email, m_code, [account = QPointer(&account)](const QString& code) {
                if (account)
                    account->confirm(code);
            },
            m_page);
        connect(view, &JourneyAccountStep::emailChanged, this, [this](const QString& email) { m_email = email; });
        connect(view, &JourneyAccountStep::codeChanged, this, [this](const QString& code) { m_code = code; });
        m_stepView = view;
        page->addWidget(view);
        // The host's own button sends the first code.
        auto* send = new PrimaryButton(QStringLiteral("Code schicken"), m_page);
        send->setObjectName(QStringLiteral("sendCode"));
        const auto follow = [send, account = QPointer(&account)] {
            send->setVisible(account && !account->isSignedIn() && !account->pendingEmail());
            send->setEnabled(account && !account->isBusy());
        };
        follow();
        connect(&account, &kelvast::MorvaneAccountModel::changed, send, follow);
        connect(send, &QAbstractButton::clicked, this, [this, account = QPointer(&account)] {
            if (account && !account->isBusy())
                account->requestCode(m_email);
        });
        page->addWidget(send, 0, Qt::AlignLeft);
    } else if (step == Step::card) {
        const QList<CardSession*> sessions = m_model->cardSessions();
        m_stepView = new JourneyCardStep(sessions.isEmpty() ? nullptr : sessions.first(),
                                         m_model->setupJourney().state(step) == kelvast::SetupJourney::State::done,
                                         m_page);
        page->addWidget(m_stepView);
    } else if (step == Step::phone) {
        m_stepView = new JourneyPhoneStep(m_model, m_page);
        page->addWidget(m_stepView);
    } else if (step == Step::brand) {
        BrandService& brands = m_model->brands();
        auto* view = new JourneyBrandStep(&m_model->publish(), m_brandName, m_brandHandle,
                                          detail_OnboardingView::journeyBrand(brands.brands()), m_page);
        connect(view, &JourneyBrandStep::nameChanged, this, [this](const QString& name) { m_brandName = name; });
        connect(view, &JourneyBrandStep::handleChanged, this, [this](const QString& handle) { m_brandHandle = handle; });
        connect(&brands, &BrandService::brandsChanged, view, [view, brands = QPointer(&brands)] {
            if (brands)
                view->setBrand(detail_OnboardingView::journeyBrand(brands->brands()));
        });
        m_stepView = view;
        page->addWidget(view);
    } else if (step == Step::claude) {
        m_stepView = new JourneyClaudeStep(m_model->automation(), m_page);
        page->addWidget(m_stepView);
    } else {
        auto* view = new JourneyPostPlanStep(m_model->journeyFacts().claudeOn, m_page);
        connect(&m_model->automation(), &AutomationService::isRunningChanged, view, [view, model = m_model] {
            if (model)
                view->setClaudeOn(model->journeyFacts().claudeOn);
        });
        m_stepView = view;
        page->addWidget(view);
    }
    auto* back = new LinkButton(QStringLiteral("Zurück zur Übersicht"), false, m_page);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, &OnboardingView::showOverview);
    page->addWidget(back, 0, Qt::AlignLeft);
    page->addStretch(1);
    m_steps->hide();
    m_page->show();
}

void OnboardingView::showOverview()
{
    auto* page = static_cast<QVBoxLayout*>(m_page->layout());
    while (QLayoutItem* item = page->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_stepView = nullptr;
    m_page->hide();
    m_steps->show();
}

void OnboardingView::reject()
{
    // Escape and the close button leave the sheet up: it ends by its button.
}

} // namespace quorvel
