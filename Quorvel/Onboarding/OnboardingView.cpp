#include "Quorvel/Onboarding/OnboardingView.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/SetupJourney/JourneyRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

OnboardingView::OnboardingView(bool firstRun, AppModel* model, QWidget* parent)
    : QDialog(parent), m_firstRun(firstRun), m_model(model), m_steps(new QWidget(this))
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
    layout->addSpacing(8);
    buildSteps();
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
        // A row leads nowhere yet: the step pages are still to come.
        auto* row = new JourneySummaryRow(kelvast::title(step), journey.state(step), {}, m_steps);
        row->setProperty("step", kelvast::toString(step));
        rows->addWidget(row);
    }
}

void OnboardingView::reject()
{
    // Escape and the close button leave the sheet up: it ends by its button.
}

} // namespace quorvel
