#pragma once

// Which assignments and team posts make up the user's own work list, and the
// assignments of one adventure on its hand-off and posting stages with the
// headline of each stage.

#include "core/UsageMode.h"
#include "tasks/Assignment.h"

#include "team/TeamBoard.h"
#include "team/TeamPost.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace kelvast::tasks {

namespace MyWork {

/// Neither posted nor archived, and assigned to one of the user's addresses
/// (compared trimmed and lower-cased); an unassigned one only when `solo`.
bool isMine(const Assignment& assignment, const QSet<QString>& me, bool solo);
/// The board's posts for the user that no non-archived assignment stands
/// for yet, in the board's order.
QList<team::TeamPost> teamPosts(const team::TeamBoard& board, const QString& me, const QList<Assignment>& assignments);
/// The post ids the non-archived ones of `assignments` stand for.
QSet<QUuid> coveredPosts(const QList<Assignment>& assignments);
/// The same, with the ids the assignments stand for given
/// (`coveredPosts`).
QList<team::TeamPost> teamPosts(const team::TeamBoard& board, const QString& me, const QSet<QUuid>& covered);

} // namespace MyWork

namespace StageAssignments {

/// The assignments before "ready" and ready deliveries, furthest along
/// first, otherwise in input order.
QList<Assignment> handoff(const QList<Assignment>& assignments);
/// "Noch kein Auftrag für dieses Abenteuer." (the mode's word for the
/// work: "… dieses Projekt." for clients), "Ein Auftrag ist offen.",
/// "2 Aufträge sind offen.".
QString handoffTitle(qint64 open, const ModeProfile::Words& words);
/// The unposted assignments that are ready or have a post time, the ready
/// ones first, otherwise in input order: deliveries only where the mode's
/// last step is delivering (a client mode), since a delivery is never posted.
QList<Assignment> publish(const QList<Assignment>& assignments, const ModeProfile::Words& words);
/// The headline of the posting stage in the mode's words (posting, or
/// delivering for clients); `nextLabel` words the next post time.
QString publishTitle(const QList<Assignment>& assignments, const QDateTime& now,
                     const std::function<QString(const QDateTime&)>& nextLabel, const ModeProfile::Words& words);

} // namespace StageAssignments

} // namespace kelvast::tasks
