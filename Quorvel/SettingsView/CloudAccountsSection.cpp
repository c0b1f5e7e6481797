#include "Quorvel/SettingsView/CloudAccountsSection.h"

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/CloudConnection.h"
#include "KelvastCloud/CloudTargetsService.h"
#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/CloudTargetViews/CloudTargetRows.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/SettingsView/OneDriveSettings.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace quorvel {

namespace detail_cloudaccountssection {

/// The trailing edge of the work row: the menu of the signed-in form and the
/// sign-in button of the signed-out one, only one of them shown.
QWidget* makeWorkControls()
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* change = new SettingsMenuButton(QStringLiteral("Ändern …"), nullptr, box);
    change->setObjectName(QStringLiteral("workChange"));
    auto* signIn = new SettingsButton(QStringLiteral("Anmelden …"), false, box);
    signIn->setObjectName(QStringLiteral("workSignIn"));
    layout->addWidget(change);
    layout->addWidget(signIn);
    return box;
}

} // namespace detail_cloudaccountssection

// ---- the work account row -------------------------------------------------------------

WorkAccountRow::WorkAccountRow(SetupModel* model, std::function<void(const SetupSheet&)> open, QWidget* parent)
    : PlaceRow(QStringLiteral("Arbeit"), QString(), std::nullopt, detail_cloudaccountssection::makeWorkControls(),
               parent),
      m_model(model), m_open(std::move(open))
{
    setObjectName(QStringLiteral("WorkAccountRow"));
    m_menu = new BrandMenu(this);
    m_change = trailing()->findChild<SettingsMenuButton*>(QStringLiteral("workChange"));
    m_change->setMenu(m_menu);
    m_signIn = trailing()->findChild<SettingsButton*>(QStringLiteral("workSignIn"));
    // Rebuilt at each opening, so the first entry names the current target.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { fillMenu(m_menu); });
    fillMenu(m_menu);
    connect(m_signIn, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->team().startSignIn(kelvast::CloudAccountKind::work);
    });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!m_model || !m_model->team().accounts().hasWork())
            return;
        BrandMenu context;
        fillMenu(&context);
        context.exec(mapToGlobal(at));
    });

    if (m_model) {
        TeamService* team = &m_model->team();
        for (auto signal :
             {&TeamService::accountsChanged, &TeamService::signingInChanged, &TeamService::signInErrorChanged})
            connect(team, signal, this, &WorkAccountRow::refresh);
        connect(&m_model->workCloud(), &WorkCloudService::targetChanged, this, &WorkAccountRow::refresh);
    }
    refresh();
}

void WorkAccountRow::refresh()
{
    const std::optional<kelvast::CloudAccount> work =
        m_model ? m_model->team().accounts().work() : std::optional<kelvast::CloudAccount>();
    if (work) {
        const QString account = work->email.isEmpty() ? work->title() : work->email;
        const std::optional<kelvast::CloudTarget>& target = m_model->workCloud().target();
        setDetail(account + QStringLiteral(" · ") + (target ? target->detail() : QStringLiteral("Noch kein Ziel")));
        setStatus(SettingsStatus{QStringLiteral("Verbunden"), StatusPill::Style::ok});
    } else {
        const std::optional<QString> error = m_model ? m_model->team().signInError() : std::nullopt;
        setDetail(error && !error->isEmpty() ? *error : QStringLiteral("OneDrive oder SharePoint deines Teams"));
        setStatus(SettingsStatus{QStringLiteral("Nicht angemeldet"), StatusPill::Style::neutral});
        const bool signingIn = m_model && m_model->team().isSigningIn();
        m_signIn->setText(signingIn ? QStringLiteral("Anmeldung läuft …") : QStringLiteral("Anmelden …"));
        m_signIn->setEnabled(!signingIn);
        m_signIn->updateGeometry();
        // The question belongs to the signed-in form.
        if (m_signOutBox)
            m_signOutBox->close();
    }
    m_change->setVisible(work.has_value());
    m_signIn->setVisible(!work.has_value());
}

void WorkAccountRow::fillMenu(QMenu* menu)
{
    menu->clear();
    const bool hasTarget = m_model && m_model->workCloud().hasTarget();
    menu->addAction(hasTarget ? QStringLiteral("Ziel …") : QStringLiteral("Ziel wählen …"), this, [this] {
        if (m_open)
            m_open(SetupSheet::workTarget());
    });
    QAction* signOut = menu->addAction(QStringLiteral("Abmelden …"), this, &WorkAccountRow::askSignOut);
    BrandMenu::setDestructive(signOut);
}

void WorkAccountRow::askSignOut()
{
    if (m_signOutBox)
        m_signOutBox->close();
    m_confirmsSignOut = true;
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("WorkSignOutQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Arbeit"));
    box->setText(QStringLiteral("Vom Arbeitskonto abmelden?"));
    box->setInformativeText(
        QStringLiteral("Das private Konto bleibt angemeldet. In OneDrive und SharePoint bleibt alles liegen."));
    QPushButton* signOut = box->addButton(QStringLiteral("Abmelden"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, signOut] {
        m_confirmsSignOut = false;
        if (box->clickedButton() != signOut || !m_model)
            return;
        // The account signed in now: the one the question was about.
        if (const std::optional<kelvast::CloudAccount> work = m_model->team().accounts().work())
            m_model->team().signOut(work->id);
    });
    m_signOutBox = box;
    box->open();
}

// ---- the section --------------------------------------------------------------------

CloudAccountsSection::CloudAccountsSection(const SetupFaces& faces, SetupBinding setup, QWidget* parent)
    : SettingsSection(QStringLiteral("Konten"), std::nullopt, parent), m_model(faces.setup), m_setup(std::move(setup))
{
    SetupModel* const model = faces.setup;
    setObjectName(QStringLiteral("CloudAccountsSection"));
    const auto open = [this](const SetupSheet& sheet) {
        if (m_setup)
            m_setup(sheet);
    };

    // 1. The personal OneDrive; connecting goes through its setup sheet.
    m_oneDrive = add(new OneDriveSettings(faces.oneDrive, [open] { open(SetupSheet::oneDrive()); }));

    // 2. The work account.
    m_work = add(new WorkAccountRow(model, open));

    // 3. What goes to the personal and what to the work side.
    auto* routing = new SettingsButton(QStringLiteral("Ändern …"));
    m_changeRouting = routing;
    m_routing =
        add(new PlaceRow(QStringLiteral("Was wohin"), model->workCloud().routing().sentence(), std::nullopt, routing));
    connect(routing, &QAbstractButton::clicked, this, [open] { open(SetupSheet::routing()); });
    connect(&model->workCloud(), &WorkCloudService::routingChanged, this, &CloudAccountsSection::refreshRouting);
    connect(&model->cloudTargets(), &kelvast::CloudTargetsService::listChanged, this,
            &CloudAccountsSection::refreshRouting);

    // 4. The further backup targets below; their add menu opens the new-target sheet.
    m_targets = new CloudTargetRows(model, open, true);
    addBlock(m_targets);

    m_hadWork = model->team().accounts().hasWork();
    connect(&model->team(), &TeamService::accountsChanged, this, &CloudAccountsSection::accountsChanged);
    connect(&model->team(), &TeamService::signingInChanged, this, &CloudAccountsSection::openTargetAfterSignIn);
    refreshRouting();
}

bool CloudAccountsSection::hasWorkSide() const
{
    if (!m_model)
        return false;
    if (m_model->team().accounts().hasWork())
        return true;
    kelvast::CloudConnectionList further;
    further.connections = m_model->cloudTargets().list();
    return further.hasWork();
}

void CloudAccountsSection::refreshRouting()
{
    if (!m_model)
        return;
    m_routing->setDetail(m_model->workCloud().routing().sentence());
    m_routing->setVisible(hasWorkSide());
}

void CloudAccountsSection::accountsChanged()
{
    if (!m_model)
        return;
    const bool hasWork = m_model->team().accounts().hasWork();
    if (hasWork && !m_hadWork)
        m_opensTarget = true;
    if (!hasWork)
        m_opensTarget = false;
    m_hadWork = hasWork;
    refreshRouting();
    openTargetAfterSignIn();
}

void CloudAccountsSection::openTargetAfterSignIn()
{
    // A sign-in lists the account before its tokens are stored: the sheet
    // opens once the sign-in has ended, so that its first listing can reach
    // the drive.
    if (!m_opensTarget || !m_model || m_model->team().isSigningIn())
        return;
    m_opensTarget = false;
    // Right after the first work sign-in the target is chosen.
    if (m_model->team().accounts().hasWork() && !m_model->workCloud().hasTarget() && m_setup)
        m_setup(SetupSheet::workTarget());
}

} // namespace quorvel
