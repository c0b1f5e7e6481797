#pragma once

// The team pane of the settings window: the connected team projects with
// their members, opening, disconnecting and inviting into a project,
// connecting a further one, whether this computer posts the team's planned
// posts, and the sign-in of the team's work account while there is none.
// Everything it changes goes through the team's projects' and work account's
// surfaces; it rebuilds its rows whenever the team signals a change.

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/Team/TeamProjectsModel.h"
#include "Quorvel/Team/WorkAccountModel.h"
#include "team/TeamConnection.h"
#include "team/TeamProject.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quorvel {

class SettingsButton;
class SettingsSections;
class SettingsToggleRow;

/// One member of a project: avatar, name (" (du)" for the user), role and
/// address, "eingeladen" while the invitation is open.
class MemberRow : public QWidget {
    Q_OBJECT
public:
    MemberRow(const kelvast::team::TeamMember& member, bool isMe, QWidget* parent = nullptr);
    const kelvast::team::TeamMember& member() const { return m_member; }
    QString title() const;
    QString detail() const;
    bool showsInvited() const;

private:
    kelvast::team::TeamMember m_member;
    bool m_isMe;
};

class TeamSettings : public QWidget {
    Q_OBJECT
public:
    /// Asks whether to disconnect: the title and message of the question;
    /// true for "Trennen". The pane's own asks with a window-modal box.
    using Confirm = std::function<bool(QWidget* parent, const QString& title, const QString& message)>;

    explicit TeamSettings(const SetupFaces& faces, QWidget* parent = nullptr);

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    SettingsSections* sections() const { return m_sections; }
    /// What each action does, as the buttons call them.
    void open(const kelvast::team::TeamConnection& connection);
    void askToDisconnect(const kelvast::team::TeamConnection& connection);
    void copyInvitation(const kelvast::team::TeamConnection& connection);

    /// The disconnect question's title and message.
    static QString disconnectTitle(const kelvast::team::TeamConnection& connection);
    static QString disconnectMessage();
    static bool askWithBox(QWidget* parent, const QString& title, const QString& message);

private:
    void rebuild();

    SetupModelPointer m_model;
    TeamProjectsPointer m_team;
    WorkAccountPointer m_account;
    SelectionRequestPointer m_selection;
    QVBoxLayout* m_column = nullptr;
    SettingsSections* m_sections = nullptr;
    Confirm m_confirm = &TeamSettings::askWithBox;
};

} // namespace quorvel
