#include "Quorvel/Onboarding/OnboardingView.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace quorvel {

OnboardingView::OnboardingView(bool firstRun, AppModel* model, QWidget* parent)
    : QDialog(parent), m_firstRun(firstRun), m_model(model)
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

    // No steps follow yet: the sheet promises none and only greets.
    title->setMinimumWidth(420);
    layout->addWidget(title);
    layout->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_finish);
    layout->addLayout(buttons);
}

void OnboardingView::reject()
{
    // Escape and the close button leave the sheet up: it ends by its button.
}

} // namespace quorvel
