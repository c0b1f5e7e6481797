#pragma once

// The assistant's view of the user's own work: what is open for the user
// of this computer across the personal store and every team project, and
// the one-line summary of a team post that every listing shares.
//
// Runs on the GUI thread; the overview waits while the team projects and
// the stores are read again.

#include "Quorvel/AutomationService/AutomationService.h"

#include "team/TeamConnection.h"
#include "team/TeamPost.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

namespace quorvel::AutomationTeam {

/// After every team project and store was read again: "Aufträge für dich:"
/// with the user's assignments and "Team-Posts für dich (ohne Auftrag):"
/// with the team posts waiting for the user that no assignment covers,
/// each fenced as one data block; "Nichts für dich offen." without either.
/// Never fails.
QFuture<QString> myWorkOverview(AutomationService& service, AutomationModel& model, const QString& tag);

/// Title, status, kind, the person in charge, due date, planned time,
/// hand-over, overdue mark and id, joined by " · ". Nothing is fenced: the
/// callers put whole lines into a data block.
QString teamPostLine(const kelvast::team::TeamPost& post, const kelvast::team::TeamConnection& connection,
                     AutomationModel& model, const QDateTime& now);

/// The answer's origin line of the listings' data blocks.
QString listingOrigin();

} // namespace quorvel::AutomationTeam
