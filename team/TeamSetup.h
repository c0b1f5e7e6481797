#pragma once

// The fixed wording and small text rules of the two team setup flows:
// connecting a team project and adding a member.

#include "team/TeamProject.h"

#include "core/Trail.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::team::setup {

/// One role that can be chosen for a new member.
struct RoleChoice {
    TeamRole role = TeamRole::editor;
    QString title;
    QString detail;
    /// The name of the symbol shown with the choice.
    QString symbol;
    bool operator==(const RoleChoice&) const = default;
};

/// One person to be invited.
struct Invite {
    QString email;
    QString name;
    TeamRole role = TeamRole::editor;
    bool operator==(const Invite&) const = default;
};

/// Account, project folder, people (optional).
QList<StepTrail::Step> connectSteps();
/// Address, role.
QList<StepTrail::Step> memberSteps();
/// "01 Roh", "02 Bearbeitet", "03 Veröffentlicht".
QStringList createdFolders();
/// Editor first, then owner.
QList<RoleChoice> roles();
/// What the other members see of the user's work.
QStringList visible();
QString visibilitySentence();

/// "foto.team-nord3@x.de" → "Foto Team Nord"; empty without a local part.
QString nameFromEmail(const QString& email);
/// Exactly one "@", something before it, and a domain with a dot inside.
bool isAddress(const QString& text);
/// The adventure's name when given, else the folder's last part, else "Team".
QString projectName(const QString& folder, const std::optional<QString>& adventure);
/// The addresses of a typed text as editor invitations, without the own
/// address and without repeats, in the order typed.
QList<Invite> invites(const QString& text, const std::optional<QString>& me);

} // namespace kelvast::team::setup
