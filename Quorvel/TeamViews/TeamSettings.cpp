/*
 * Builds the team part of the settings: the connected projects with their members and invitations,
 * the buttons to connect, open or disconnect a project, the posting switch, and a sign-in row
 * while no work account is set. TeamSettings keeps no copy of the project data; rebuild() reads a
 * fresh snapshot from the team object and replaces the whole set of sections. A button hands its
 * action to the team, account or setup object, and the rows follow when the team object reports a
 * change, which leads back to rebuild() through a timer. MemberRow is a fixed picture of one
 * member, made anew on each pass.
 */
#include "Quorvel/TeamViews/TeamSettings.h"

#include "KelvastCloud/TeamInvitation.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "core/PlatformWords.h"
#include "platform/Clipboard.h"
#include "team/TeamSetup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamRole;

namespace detail_TeamSettings {

/// Two buttons side by side at the trailing edge of a row.
QWidget* buttonPair(SettingsButton* first, SettingsButton* second)
{
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The buttons arrive without a parent. From here the pair owns them, so they are deleted
    // together with the row that holds it.
    first->setParent(pair);
    second->setParent(pair);
    row->addWidget(first);
    row->addWidget(second);
    return pair;
}

} // namespace detail_TeamSettings

// --- MemberRow ----------------------------------------------------------------

MemberRow::MemberRow(const TeamMember& member, bool isMe, QWidget* parent)
    : QWidget(parent), m_member(member), m_isMe(isMe)
{
    // title(), detail() and showsInvited() are called below and read m_member and m_isMe, so both
    // must already be set in the initializer list. The texts are read once; a changed member needs
    // a new row.
    setObjectName(QStringLiteral("MemberRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new MemberAvatar(member, 24, this), 0, Qt::AlignVCenter);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(1);
    QLabel* name = makeLabel(title(), Font::text(13, Font::Weight::medium), Palette::ink(), this);
    name->setObjectName(QStringLiteral("memberName"));
    QLabel* line = makeLabel(detail(), Font::text(12), Palette::inkMuted(), this);
    line->setObjectName(QStringLiteral("memberDetail"));
    labels->addWidget(name);
    labels->addWidget(line);
    // The labels take all spare width, which pushes the pill to the trailing edge.
    row->addLayout(labels, 1);
    if (showsInvited()) {
        auto* pill = new StatusPill(QStringLiteral("eingeladen"), StatusPill::Style::status, std::nullopt, false, this);
        row->addWidget(pill, 0, Qt::AlignVCenter);
    }
    setToolTip(member.role == TeamRole::owner ? QStringLiteral("Lädt ein, plant, nimmt ab und postet.")
                                              : QStringLiteral("Holt Material, bearbeitet und postet."));
}

// A member whose name() is "Ada" reads "Ada (du)" in the user's own row and "Ada" in the others.
QString MemberRow::title() const
{
    return m_member.name() + (m_isMe ? QStringLiteral(" (du)") : QString());
}

// Any role other than owner is shown as "Bearbeitung", for example "Bearbeitung · ada@…". The
// tooltip makes the same two-way split.
QString MemberRow::detail() const
{
    const QString role = m_member.role == TeamRole::owner ? QStringLiteral("Inhaber") : QStringLiteral("Bearbeitung");
    return role + QStringLiteral(" · ") + m_member.email;
}

bool MemberRow::showsInvited() const
{
    return m_member.isInvited();
}

// --- TeamSettings -------------------------------------------------------------

TeamSettings::TeamSettings(const SetupFaces& faces, QWidget* parent)
    : QWidget(parent), m_model(faces.setup), m_team(faces.setup ? faces.teamProjects : nullptr),
      m_account(faces.setup ? faces.workAccount : nullptr), m_selection(faces.setup ? faces.selection : nullptr)
{
    setObjectName(QStringLiteral("TeamSettings"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Without faces.setup the initializers leave team, account and selection null as well, even if
    // faces carries them. The widget then stays an empty column and listens to nothing.
    if (m_team) {
        // One rebuild per burst of changes.
        auto* pending = new QTimer(this);
        pending->setSingleShot(true);
        // An interval of zero fires when control is back in the event loop, and start() on a
        // running timer restarts it. Three changes reported in one go therefore end in a single
        // timeout.
        pending->setInterval(0);
        connect(pending, &QTimer::timeout, this, &TeamSettings::rebuild);
        m_team->connectTeamChanges(pending, [pending] { pending->start(); });
    }
    // The first build runs directly, so the rows exist when the constructor returns.
    rebuild();
}

QString TeamSettings::disconnectTitle(const TeamConnection& connection)
{
    return QStringLiteral("„") + connection.projectName + QStringLiteral("“ trennen?");
}

QString TeamSettings::disconnectMessage()
{
    return QStringLiteral("Das Team sieht deine Aufträge aus ")
        + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
        + QStringLiteral(" dann nicht mehr. Im Projektordner bleibt alles.");
}

bool TeamSettings::askWithBox(QWidget* parent, const QString& title, const QString& message)
{
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent);
    box.setWindowModality(Qt::WindowModal);
    QPushButton* disconnect = box.addButton(QStringLiteral("Trennen"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // Return and Escape both land on cancel, so disconnecting takes a deliberate choice of the
    // other button.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Compares the button itself, so closing the box, which counts as the escape button, also
    // gives false.
    return box.clickedButton() == disconnect;
}

void TeamSettings::open(const TeamConnection& connection)
{
    if (!m_model)
        return;
    // The window's own action brings it forward and activates it.
    m_model->activateApplication();
    // Without a selection object the application is still brought forward, but the sidebar stays
    // where it is.
    if (m_selection)
        m_selection->setRequestedSelection(SidebarSelection::team(connection.id));
}

// With askWithBox as m_confirm, a nested event loop runs while the question is open, and rebuild()
// may replace the rows meanwhile. The connection stays valid because the deferred call in
// rebuild() holds its own copy, not a reference into the list.
void TeamSettings::askToDisconnect(const TeamConnection& connection)
{
    if (!m_team || !m_confirm(window(), disconnectTitle(connection), disconnectMessage()))
        return;
    m_team->disconnectProject(connection.id);
}

void TeamSettings::copyInvitation(const TeamConnection& connection)
{
    if (!m_team)
        return;
    const QString sender = m_team->accountTitle(connection.accountID).value_or(QStringLiteral("Jemand"));
    kelvast::TeamInvitation invitation;
    // The drive id is filled in only for a location of kind drive; for other kinds the field keeps
    // its initial value, and root and name are set either way.
    if (connection.drive.kind() == kelvast::DriveLocation::Kind::drive)
        invitation.driveID = connection.drive.id();
    invitation.root = connection.root;
    invitation.name = connection.projectName;
    kelvast::platform::Clipboard::setText(QString());
    kelvast::platform::Clipboard::setText(invitation.message(sender));
    m_team->tellTeam(QStringLiteral("Einladung für „") + connection.projectName + QStringLiteral("“ kopiert."));
}

void TeamSettings::rebuild()
{
    using namespace detail_TeamSettings;
    if (m_sections) {
        m_column->removeWidget(m_sections);
        // deleteLater() removes the old sections only on a later pass of the event loop; hiding
        // them now keeps old and new rows from showing together.
        m_sections->hide();
        m_sections->deleteLater();
    }
    m_sections = new SettingsSections(this);
    m_column->addWidget(m_sections);
    // Without a team the fresh, empty sections remain, and the work account row at the end is
    // skipped too.
    if (!m_team)
        return;
    const QList<TeamProjectReading> connected = m_team->teamProjects();

    SettingsSection* projects =
        m_sections->addSection(QStringLiteral("Team"), kelvast::team::setup::visibilitySentence());
    for (const TeamProjectReading& project : connected) {
        const TeamConnection& connection = project.connection;
        // The second line joins what is known: "Drive A · Konto Ada", or just "Drive A" when the
        // account has no title.
        QStringList second{connection.driveName};
        if (project.accountTitle)
            second.append(QStringLiteral("Konto ") + *project.accountTitle);
        auto* open = new SettingsButton(QStringLiteral("Öffnen"));
        open->setObjectName(QStringLiteral("openProject"));
        auto* disconnect = new SettingsButton(QStringLiteral("Trennen …"));
        disconnect->setObjectName(QStringLiteral("disconnectProject"));
        // The lambdas capture the connection by value, since the list it comes from is local to
        // this call and gone before a click.
        connect(open, &QPushButton::clicked, this, [this, connection] { this->open(connection); });
        connect(disconnect, &QPushButton::clicked, this, [this, connection] {
            // After the click's own handling: the rows are rebuilt on a change.
            QTimer::singleShot(0, this, [this, connection] { askToDisconnect(connection); });
        });
        auto* head = new SettingsLabeledRow({connection.projectName, second.join(QStringLiteral(" · "))},
                                            buttonPair(open, disconnect));
        head->setObjectName(QStringLiteral("projectRow"));
        projects->addRow(head);

        const std::optional<QString>& me = project.myEmail;
        // The member list is optional: without one no member rows appear, and without an own email
        // no row is marked as the user's.
        if (project.members) {
            for (const TeamMember& member : *project.members)
                projects->addRow(new MemberRow(member, me && *me == member.email));
        }
        if (project.mayInvite) {
            auto* copy = new SettingsButton(QStringLiteral("Einladungslink kopieren"));
            copy->setObjectName(QStringLiteral("copyInvitation"));
            auto* add = new SettingsButton(QStringLiteral("Hinzufügen …"));
            add->setObjectName(QStringLiteral("addMember"));
            connect(copy, &QPushButton::clicked, this, [this, connection] { copyInvitation(connection); });
            const QUuid id = connection.id;
            connect(add, &QPushButton::clicked, this, [this, id] {
                if (m_team)
                    m_team->startAddingMember(id);
            });
            // A missing list and an empty one both count as no members for the title of this row.
            const bool hasMembers = project.members && !project.members->isEmpty();
            auto* invite = new SettingsLabeledRow(
                {hasMembers ? QStringLiteral("Leute einladen") : QStringLiteral("Noch niemand im Team"),
                 QStringLiteral("Ein Link für den ") + kelvast::PlatformWords::word(QStringLiteral("Mac"))
                     + QStringLiteral(", dazu Zugriff auf den Ordner in SharePoint oder OneDrive")},
                buttonPair(copy, add));
            invite->setObjectName(QStringLiteral("inviteRow"));
            projects->addRow(invite);
        }
    }
    auto* connectButton = new SettingsButton(connected.isEmpty() ? QStringLiteral("Team verbinden …")
                                                                 : QStringLiteral("Weiteres Projekt verbinden …"));
    connectButton->setObjectName(QStringLiteral("connectProject"));
    connect(connectButton, &QPushButton::clicked, this, [this] {
        if (m_team)
            m_team->startConnecting();
    });
    auto* connectRow = new QWidget;
    auto* connectLine = new QHBoxLayout(connectRow);
    connectLine->setContentsMargins(0, 0, 0, 0);
    connectLine->addWidget(connectButton);
    connectLine->addStretch(1);
    projects->addRow(connectRow);
    // The switch appears only once a project is connected. Its starting value goes in through the
    // constructor, before toggled is connected, so building the row does not write the setting
    // back.
    if (!connected.isEmpty()) {
        auto* posting = new SettingsToggleRow(
            {kelvast::PlatformWords::word(QStringLiteral("Dieser Mac")) + QStringLiteral(" postet geplante Posts")},
            m_team->publishesHere());
        posting->setObjectName(QStringLiteral("publishesHere"));
        connect(posting, &SettingsToggleRow::toggled, this, [this](bool on) {
            if (m_team)
                m_team->setPublishesHere(on);
        });
        projects->addRow(posting);
    }

    const WorkAccountReading work = m_account ? m_account->workAccount() : WorkAccountReading{};
    if (!work.account) {
        SettingsSection* section = m_sections->addSection();
        auto* signIn =
            new SettingsButton(work.signingIn ? QStringLiteral("Anmeldung läuft …") : QStringLiteral("Anmelden …"));
        signIn->setObjectName(QStringLiteral("signInWork"));
        // Disabled while a sign-in is running, so a second one cannot be started from here.
        signIn->setEnabled(!work.signingIn);
        connect(signIn, &QPushButton::clicked, this, [this] {
            if (m_account)
                m_account->signInWork();
        });
        auto* row =
            new PlaceRow(QStringLiteral("Arbeitskonto"),
                         QStringLiteral("Das Konto deines Teams: OneDrive oder SharePoint. Projekte liegen dort."),
                         std::nullopt, signIn);
        row->setObjectName(QStringLiteral("workAccount"));
        section->addRow(row);
    }
}

} // namespace quorvel
