/*
 * Shows the private OneDrive account as one settings row and turns its buttons and menus into
 * calls on the OneDrive model. State flows one way: refresh() reads a fresh OneDriveReading at
 * construction and at each reported change, then sets texts, visibility and the enabled state from
 * it. Actions flow back through fillMenu(), whose entries lead to pickFolder() or askSignOut().
 * Both ask first and reach the model only from the finished handler of their message box. The
 * model pointer is checked before each use, so the row also works without one and then stays in
 * its signed-out form.
 */
#include "Quorvel/SettingsView/OneDriveSettings.h"

#include "Quorvel/Design/BrandMenu.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>

namespace quorvel {

namespace detail_onedrivesettings {

/// The trailing edge: the menu of the connected form and the button of the
/// signed-out one, only one of them shown.
QWidget* makeControls()
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* change = new SettingsMenuButton(QStringLiteral("Ändern …"), nullptr, box);
    // The constructor finds both buttons again by these object names, so a rename has to be made
    // in both places.
    change->setObjectName(QStringLiteral("oneDriveChange"));
    auto* connect = new SettingsButton(QStringLiteral("Verbinden …"), false, box);
    connect->setObjectName(QStringLiteral("oneDriveConnect"));
    layout->addWidget(change);
    layout->addWidget(connect);
    return box;
}

/// A window-modal question over `parent`'s window, deleted once closed.
QMessageBox* makeQuestion(QWidget* parent, const QString& name, QMessageBox::Icon icon, const QString& text,
                          const QString& explanation)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(name);
    // The box deletes itself on closing, which is why the row holds its questions in QPointers
    // that then turn null by themselves.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(icon);
    // The question text can contain a folder name. Plain text shows a name with angle brackets as
    // written, where the automatic format could take it for markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("OneDrive"));
    box->setText(text);
    box->setInformativeText(explanation);
    return box;
}

} // namespace detail_onedrivesettings

OneDriveSettings::OneDriveSettings(OneDriveModel* oneDrive, std::function<void()> connect, QWidget* parent)
    : PlaceRow(QStringLiteral("Privat"), QString(), std::nullopt, detail_onedrivesettings::makeControls(), parent),
      m_oneDrive(oneDrive), m_connectAction(std::move(connect))
{
    setObjectName(QStringLiteral("OneDriveSettings"));
    m_menu = new BrandMenu(this);
    // The base class has already received the controls, so the buttons are fetched from
    // trailing(). findChild() returns null when name or type doesn't match, and the pointers are
    // used without a check.
    m_change = trailing()->findChild<SettingsMenuButton*>(QStringLiteral("oneDriveChange"));
    m_change->setMenu(m_menu);
    m_connect = trailing()->findChild<SettingsButton*>(QStringLiteral("oneDriveConnect"));
    // Rebuilt at each opening, so the folders of the drive are current.
    QObject::connect(m_menu, &QMenu::aboutToShow, this, [this] { fillMenu(m_menu); });
    // Filled once now as well, so changeMenu() has its entries before the first opening.
    fillMenu(m_menu);
    // The qualified name is needed in this constructor because its parameter `connect` hides
    // QObject::connect.
    QObject::connect(m_connect, &QAbstractButton::clicked, this, [this] {
        if (m_connectAction)
            m_connectAction();
        else if (m_oneDrive)
            m_oneDrive->signIn();
    });

    setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The entries apply to a connected drive only, so a right click on the signed-out row does
        // nothing.
        if (!m_oneDrive || !m_oneDrive->oneDriveReading().connected)
            return;
        // A menu of its own, filled directly because the aboutToShow connection belongs to m_menu
        // only. exec() blocks until it closes, so the menu and its actions can live on the stack.
        BrandMenu context;
        fillMenu(&context);
        context.exec(mapToGlobal(at));
    });

    if (m_oneDrive)
        m_oneDrive->connectOneDriveChanges(this, [this] { refresh(); });
    // Sets the first state without waiting for a change, also when there is no model. Until then
    // neither button has been hidden.
    refresh();
}

void OneDriveSettings::refresh()
{
    const OneDriveReading drive = m_oneDrive ? m_oneDrive->oneDriveReading() : OneDriveReading{};
    const bool connected = m_oneDrive && drive.connected;
    if (connected) {
        const QString folder = drive.folder();
        // For the folder "Fotos" and no email the detail reads "OneDrive · Ordner „Fotos“". A
        // known email goes in front, joined by another " · ".
        QStringList parts;
        if (drive.email && !drive.email->isEmpty())
            parts << *drive.email;
        parts << QStringLiteral("OneDrive · Ordner „") + folder + QStringLiteral("“");
        setDetail(parts.join(QStringLiteral(" · ")));
        setStatus(SettingsStatus{QStringLiteral("Verbunden"), StatusPill::Style::ok});
    } else {
        const std::optional<QString> error = drive.lastError;
        // An error that is missing or empty falls back to the plain service name, so the detail is
        // never blank.
        setDetail(error && !error->isEmpty() ? *error : QStringLiteral("OneDrive"));
        setStatus(SettingsStatus{QStringLiteral("Nicht verbunden"), StatusPill::Style::neutral});
        m_connect->setText(drive.expired ? QStringLiteral("Neu anmelden …") : QStringLiteral("Verbinden …"));
        // The two captions differ in width, so the layout is told to ask for the size hint again.
        m_connect->updateGeometry();
    }
    m_change->setVisible(connected);
    m_connect->setVisible(!connected);
    // One sign-in at a time: the whole row rests while it runs.
    setEnabled(!drive.signingIn);
    // Closing runs each box's finished handler without its action button having been clicked. This
    // clears m_newFolder and m_confirmsSignOut but neither changes the folder nor signs out.
    if (!connected) {
        // The questions belong to the connected form.
        if (m_folderBox)
            m_folderBox->close();
        if (m_signOutBox)
            m_signOutBox->close();
    }
}

void OneDriveSettings::fillMenu(QMenu* menu)
{
    // The same menu is filled many times. clear() also deletes the actions the menu owns, so
    // entries don't pile up. Without a model the menu stays empty.
    menu->clear();
    if (!m_oneDrive)
        return;
    menu->addSection(QStringLiteral("Ordner in OneDrive"));
    const OneDriveReading drive = m_oneDrive->oneDriveReading();
    const QString standard = drive.defaultFolder;
    // The name is captured by value because `drive` and `standard` are gone by the time an entry
    // is triggered.
    menu->addAction(QStringLiteral("Wie die Bibliothek: ") + standard, this,
                    [this, standard] { pickFolder(standard); });
    for (const QString& name : drive.rootFolders)
        menu->addAction(QStringLiteral("Ordner „") + name + QStringLiteral("“"), this,
                        [this, name] { pickFolder(name); });
    menu->addSeparator();
    QAction* signOut = menu->addAction(QStringLiteral("Abmelden …"), this, &OneDriveSettings::askSignOut);
    BrandMenu::setDestructive(signOut);
}

void OneDriveSettings::pickFolder(const QString& folder)
{
    // An earlier question has to close before m_newFolder is set: its finished handler empties
    // m_newFolder and would otherwise discard the new pick.
    if (m_folderBox)
        m_folderBox->close();
    m_newFolder = folder;
    QMessageBox* box = detail_onedrivesettings::makeQuestion(
        window(), QStringLiteral("OneDriveFolderQuestion"), QMessageBox::Question,
        QStringLiteral("In „") + folder + QStringLiteral("“ sichern?"),
        QStringLiteral("Quorvel lädt dann die ganze Bibliothek noch einmal in diesen Ordner hoch."));
    QPushButton* change = box->addButton(QStringLiteral("Ordner wechseln"), QMessageBox::AcceptRole);
    // Escape and the window's close button count as "Abbrechen", while Return confirms the change
    // through the default button set next.
    box->setEscapeButton(box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    box->setDefaultButton(change);
    connect(box, &QMessageBox::finished, this, [this, box, change] {
        // Dismissed in any way, the pick is gone; only the action hands it on.
        const std::optional<QString> picked = std::exchange(m_newFolder, std::nullopt);
        // The clicked button decides, not the result code. The model is checked again because it
        // may have gone while the question was open.
        if (box->clickedButton() == change && picked && m_oneDrive)
            m_oneDrive->chooseFolder(*picked);
    });
    m_folderBox = box;
    box->open();
}

void OneDriveSettings::askSignOut()
{
    // Closed before the flag is set, since the old box's handler resets m_confirmsSignOut to
    // false.
    if (m_signOutBox)
        m_signOutBox->close();
    m_confirmsSignOut = true;
    QMessageBox* box = detail_onedrivesettings::makeQuestion(
        window(), QStringLiteral("OneDriveSignOutQuestion"), QMessageBox::Warning,
        QStringLiteral("Von OneDrive abmelden?"),
        QStringLiteral("Uploads halten an, und keine Karte wird mehr frei, bis du dich wieder anmeldest."));
    QPushButton* signOut = box->addButton(QStringLiteral("Abmelden"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    // Unlike in the folder question, cancelling is the default here, so a hasty Return doesn't
    // sign out.
    box->setDefaultButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, signOut] {
        m_confirmsSignOut = false;
        if (box->clickedButton() == signOut && m_oneDrive)
            m_oneDrive->signOut();
    });
    m_signOutBox = box;
    box->open();
}

} // namespace quorvel
