/*
 * Builds the rows of the cloud accounts and keeps them in step with the models behind them.
 * Control runs in a loop: a click calls a model or opens a setup sheet, the model reports a
 * change, and the rows read the model again instead of keeping a copy of its values. The work row
 * switches between a signed-in and a signed-out form on each such reading. The section adds a
 * small state of its own, two flags that notice a work account arriving and hold back the target
 * sheet until the sign-in has ended.
 */
#include "Quorvel/SettingsView/CloudAccountsSection.h"

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/CloudConnection.h"
#include "Quorvel/CloudTargetViews/CloudTargetRows.h"
#include "Quorvel/Design/BrandMenu.h"
#include "Quorvel/SettingsView/OneDriveSettings.h"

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
    // The names are how the row's constructor finds the two buttons again, since only the box that
    // holds them is returned.
    change->setObjectName(QStringLiteral("workChange"));
    auto* signIn = new SettingsButton(QStringLiteral("Anmelden …"), false, box);
    signIn->setObjectName(QStringLiteral("workSignIn"));
    layout->addWidget(change);
    layout->addWidget(signIn);
    return box;
}

} // namespace detail_cloudaccountssection

// ---- the work account row -------------------------------------------------------------

WorkAccountRow::WorkAccountRow(WorkAccountModel* account, CloudTargetsModel* targets,
                               std::function<void(const SetupSheet&)> open, QWidget* parent)
    : PlaceRow(QStringLiteral("Arbeit"), QString(), std::nullopt, detail_cloudaccountssection::makeWorkControls(),
               parent),
      m_account(account), m_targets(targets), m_open(std::move(open))
{
    setObjectName(QStringLiteral("WorkAccountRow"));
    m_menu = new BrandMenu(this);
    // The results of both lookups are used without a check, so the names here must match those set
    // in makeWorkControls().
    m_change = trailing()->findChild<SettingsMenuButton*>(QStringLiteral("workChange"));
    m_change->setMenu(m_menu);
    m_signIn = trailing()->findChild<SettingsButton*>(QStringLiteral("workSignIn"));
    // Rebuilt at each opening, so the first entry names the current target.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { fillMenu(m_menu); });
    // Filled once now as well, so the menu has its entries before it is first opened.
    fillMenu(m_menu);
    connect(m_signIn, &QAbstractButton::clicked, this, [this] {
        if (m_account)
            m_account->signInWork();
    });

    // Qt emits customContextMenuRequested only under this policy.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Signed out there is nothing to sign out of, so no context menu opens.
        if (!m_account || !m_account->workAccount().account)
            return;
        // A local menu is enough, because exec() returns only after it has closed. The sign-out
        // question it may start belongs to the window and outlives it.
        BrandMenu context;
        fillMenu(&context);
        context.exec(mapToGlobal(at));
    });

    if (m_account)
        m_account->connectWorkAccountChanges(this, [this] { refresh(); });
    // The detail line names the target too, so a changed target needs a refresh as much as a
    // changed account.
    if (m_targets)
        m_targets->connectTargetChanges(this, [this] { refresh(); });
    refresh();
}

void WorkAccountRow::refresh()
{
    // Without a model the empty reading leads to the signed-out form.
    const WorkAccountReading reading = m_account ? m_account->workAccount() : WorkAccountReading{};
    const std::optional<kelvast::CloudAccount>& work = reading.account;
    if (work) {
        // The title stands in for a missing email. An account titled "Team" with no email and no
        // target reads "Team · Noch kein Ziel".
        const QString account = work->email.isEmpty() ? work->title() : work->email;
        const std::optional<kelvast::CloudTarget> target = m_targets ? m_targets->workTarget() : std::nullopt;
        setDetail(account + QStringLiteral(" · ") + (target ? target->detail() : QStringLiteral("Noch kein Ziel")));
        setStatus(SettingsStatus{QStringLiteral("Verbunden"), StatusPill::Style::ok});
    } else {
        // An error with empty text counts as none, so the line falls back to the explanation and
        // is not left blank.
        const std::optional<QString>& error = reading.signInError;
        setDetail(error && !error->isEmpty() ? *error : QStringLiteral("OneDrive oder SharePoint deines Teams"));
        setStatus(SettingsStatus{QStringLiteral("Nicht angemeldet"), StatusPill::Style::neutral});
        const bool signingIn = reading.signingIn;
        m_signIn->setText(signingIn ? QStringLiteral("Anmeldung läuft …") : QStringLiteral("Anmelden …"));
        // Disabled while a sign-in runs, so a second click cannot ask for another one.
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
    // The same menu is filled again at each opening; without clearing it first, its entries would
    // pile up.
    menu->clear();
    const bool hasTarget = m_targets && m_targets->workTarget().has_value();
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
    // Set only after the earlier question was closed: closing it runs its finished handler, which
    // resets this flag.
    m_confirmsSignOut = true;
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("WorkSignOutQuestion"));
    // The box deletes itself once closed, and the QPointer m_signOutBox then turns null.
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
    // Escape, the window's close button and a close() from refresh() all count as "Abbrechen", so
    // none of them signs out. As the default button it also takes Return.
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, signOut] {
        m_confirmsSignOut = false;
        // The buttons are custom ones, so the clicked button is compared and not the dialog's
        // result code.
        if (box->clickedButton() != signOut || !m_account)
            return;
        // The account signed in now: the one the question was about.
        m_account->signOutWork();
    });
    m_signOutBox = box;
    box->open();
}

// ---- the section --------------------------------------------------------------------

CloudAccountsSection::CloudAccountsSection(const SetupFaces& faces, SetupBinding setup, QWidget* parent)
    : SettingsSection(QStringLiteral("Konten"), std::nullopt, parent), m_account(faces.workAccount),
      m_routingModel(faces.routing), m_targetsModel(faces.cloudTargets), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("CloudAccountsSection"));
    const auto open = [this](const SetupSheet& sheet) {
        if (m_setup)
            m_setup(sheet);
    };

    // 1. The personal OneDrive; connecting goes through its setup sheet.
    m_oneDrive = add(new OneDriveSettings(faces.oneDrive, [open] { open(SetupSheet::oneDrive()); }));

    // 2. The work account.
    m_work = add(new WorkAccountRow(faces.workAccount, faces.cloudTargets, open));

    // 3. What goes to the personal and what to the work side.
    auto* routing = new SettingsButton(QStringLiteral("Ändern …"));
    m_changeRouting = routing;
    m_routing =
        add(new PlaceRow(QStringLiteral("Was wohin"), faces.routing ? faces.routing->routing().sentence() : QString(),
                         std::nullopt, routing));
    connect(routing, &QAbstractButton::clicked, this, [open] { open(SetupSheet::routing()); });
    if (faces.routing)
        faces.routing->connectRoutingChanges(this, [this] { refreshRouting(); });
    if (faces.cloudTargets)
        faces.cloudTargets->connectTargetChanges(this, [this] { refreshRouting(); });

    // 4. The further backup targets below; their add menu opens the new-target sheet.
    m_targets = new CloudTargetRows(faces.cloudTargets, open, true);
    addBlock(m_targets);

    // Read before the first change can arrive, so an account that is already signed in when the
    // pane opens does not count as a new one.
    m_hadWork = faces.workAccount && faces.workAccount->workAccount().account.has_value();
    // A change of the accounts or of the running sign-in: the target sheet
    // may open now.
    if (faces.workAccount)
        faces.workAccount->connectWorkAccountChanges(this, [this] { accountsChanged(); });
    refreshRouting();
}

bool CloudAccountsSection::hasWorkSide() const
{
    if (m_account && m_account->workAccount().account)
        return true;
    if (!m_targetsModel)
        return false;
    // The further targets are wrapped in a connection list only to use its hasWork(). A work-side
    // target therefore keeps the routing row visible even after the work account has signed out.
    kelvast::CloudConnectionList further;
    further.connections = m_targetsModel->furtherTargets();
    return further.hasWork();
}

void CloudAccountsSection::refreshRouting()
{
    if (m_routingModel)
        m_routing->setDetail(m_routingModel->routing().sentence());
    m_routing->setVisible(hasWorkSide());
}

void CloudAccountsSection::accountsChanged()
{
    if (!m_account)
        return;
    const bool hasWork = m_account->workAccount().account.has_value();
    // Needs the old m_hadWork, so that is overwritten only below. Typical course: the account
    // appears while signingIn is still true, which sets the flag but opens nothing; the next
    // change finds signingIn false and both values true, leaves the flag alone and opens the
    // sheet.
    if (hasWork && !m_hadWork)
        m_opensTarget = true;
    // An account that goes away before its sign-in has ended takes the pending sheet with it.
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
    if (!m_opensTarget || !m_account)
        return;
    const WorkAccountReading work = m_account->workAccount();
    if (work.signingIn)
        return;
    // Cleared before the sheet opens, so a change reported meanwhile cannot open it twice. It is
    // also used up when a target is already stored and no sheet is needed.
    m_opensTarget = false;
    // Right after the first work sign-in the target is chosen.
    if (work.account && !(m_targetsModel && m_targetsModel->workTarget()) && m_setup)
        m_setup(SetupSheet::workTarget());
}

} // namespace quorvel
