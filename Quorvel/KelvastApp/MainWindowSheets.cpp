#include "Quorvel/KelvastApp/MainWindowSheets.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/AppLook.h"
#include "Quorvel/Onboarding/HelpSheetView.h"
#include "Quorvel/Onboarding/OnboardingView.h"
#include "platform/Defaults.h"

#include <QEvent>
#include <QWidget>

namespace quorvel {

namespace detail_mainwindowsheets {
const QString onboardingDoneKey = QStringLiteral("onboardingDone");
}

MainWindowSheets::MainWindowSheets(QWidget* window, AppModel* model) : QObject(window), m_window(window), m_model(model)
{
    // Which sheet shows follows the setup request and the asked-for help.
    if (model) {
        connect(model, &AppModel::showsSetupChanged, this, &MainWindowSheets::update);
        connect(model, &AppModel::helpSheetChanged, this, &MainWindowSheets::update);
    }
    if (window)
        window->installEventFilter(this);
    update();
}

OnboardingView* MainWindowSheets::onboarding() const
{
    return m_onboarding;
}
HelpSheetView* MainWindowSheets::help() const
{
    return m_help;
}

bool MainWindowSheets::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &MainWindowSheets::update, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

bool MainWindowSheets::onboardingDone()
{
    return kelvast::platform::Defaults::standard().boolean(detail_mainwindowsheets::onboardingDoneKey).value_or(false);
}

bool MainWindowSheets::onboardingPresented(const AppModel& model)
{
    if (model.showsSetup())
        return true;
    if (onboardingDone())
        return false;
    if (model.hasNoLibraryFolder())
        return true;
    return kelvast::platform::Defaults::standard().contains(detail_mainwindowsheets::onboardingDoneKey);
}

void MainWindowSheets::setOnboardingPresented(AppModel& model, bool presented)
{
    if (presented)
        return;
    kelvast::platform::Defaults::standard().setBool(detail_mainwindowsheets::onboardingDoneKey, true);
    model.setShowsSetup(false);
}

void MainWindowSheets::update()
{
    ++m_updates;
    const bool wantsOnboarding = m_model && onboardingPresented(*m_model);
    // Kept as a flag and an initialised value: an optional enum read after
    // the model call trips the optimiser's uninitialised-use warning.
    bool wantsHelp = false;
    HelpSheet wantedHelp = HelpSheet::tour;
    if (m_model) {
        if (const std::optional<HelpSheet> asked = m_model->helpSheet()) {
            wantsHelp = true;
            wantedHelp = *asked;
        }
    }

    if (!wantsOnboarding && m_onboarding) {
        dismissQuietly(m_onboarding);
        m_onboarding.clear();
    }
    // A help sheet gives way to the onboarding and to another help sheet.
    if (m_help && (wantsOnboarding || !wantsHelp || wantedHelp != m_help->sheet())) {
        dismissQuietly(m_help);
        m_help.clear();
    }
    if (!m_window || !m_window->isVisible())
        return;
    if (wantsOnboarding && !m_onboarding) {
        m_onboarding = new OnboardingView(!onboardingDone(), m_model, m_window);
        connect(m_onboarding, &QDialog::accepted, this, &MainWindowSheets::finishOnboarding);
        AppLook::attachSheet(m_onboarding, m_window);
        m_onboarding->open();
    }
    if (wantsHelp && !m_help && !m_onboarding) {
        m_help = new HelpSheetView(wantedHelp, m_model, m_window);
        connect(m_help, &QDialog::finished, this, &MainWindowSheets::helpClosed);
        AppLook::attachSheet(m_help, m_window);
        m_help->open();
    }
}

void MainWindowSheets::finishOnboarding()
{
    // The sheet is already down; forget it first so that the writes below
    // cannot find it still open.
    if (m_onboarding)
        m_onboarding->deleteLater();
    m_onboarding.clear();
    if (m_model)
        setOnboardingPresented(*m_model, false);
    update();
}

void MainWindowSheets::helpClosed()
{
    if (m_help)
        m_help->deleteLater();
    m_help.clear();
    if (m_model)
        m_model->setHelpSheet(std::nullopt);
    update();
}

void MainWindowSheets::dismissQuietly(QWidget* sheet)
{
    if (!sheet)
        return;
    sheet->disconnect();
    sheet->hide();
    sheet->deleteLater();
}

} // namespace quorvel
