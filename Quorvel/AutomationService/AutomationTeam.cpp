#include "Quorvel/AutomationService/AutomationTeam.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationAssignments.h"
#include "Quorvel/AutomationService/AutomationPromises.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "mcp/MCPForeignText.h"
#include "workflow/PostTime.h"

#include <QPointer>
#include <QStringList>
#include <QTimeZone>

namespace quorvel::AutomationTeam {

namespace detail_AutomationTeam {

using kelvast::MCPForeignText;
using kelvast::team::TeamConnection;
using kelvast::team::TeamPost;

using namespace automation_promises;

QString uuidWord(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString inCharge(const TeamPost& post, const TeamConnection& connection, AutomationModel& model)
{
    if (!post.assignee)
        return QStringLiteral("niemand");
    if (const std::optional<kelvast::team::TeamMember> member = model.team().member(post.assignee, connection))
        return member->displayName.isEmpty() ? member->email : member->displayName;
    return *post.assignee;
}

} // namespace detail_AutomationTeam

using namespace detail_AutomationTeam;

QString listingOrigin()
{
    return QStringLiteral("solo auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
        + QStringLiteral(" oder aus Team-Projekten, dort kann jedes Mitglied schreiben");
}

QString teamPostLine(const TeamPost& post, const TeamConnection& connection, AutomationModel& model,
                     const QDateTime& now)
{
    QStringList parts{post.title, kelvast::team::label(post.status), post.kindLine(),
                      QStringLiteral("zuständig: ") + inCharge(post, connection, model)};
    if (post.due)
        parts << QStringLiteral("fällig ")
                + kelvast::GermanFormat::weekdayDayMonth(*post.due, QTimeZone::systemTimeZone());
    if (post.scheduled)
        parts << QStringLiteral("Termin ") + kelvast::postTimeText(*post.scheduled, WorkflowStore::homeTimeZone());
    if (post.handover)
        parts << QStringLiteral("an ") + post.handover->channel + QStringLiteral(" übergeben, Bestätigung fehlt");
    if (post.isOverdue(now))
        parts << QStringLiteral("überfällig");
    parts << QStringLiteral("ID ") + uuidWord(post.id);
    return parts.join(QStringLiteral(" · "));
}

QFuture<QString> myWorkOverview(AutomationService& service, AutomationModel& model, const QString& tag)
{
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weakService(&service);
    AssignmentService& assignments = model.assignments();
    // The model owns both services: while the one that carries the
    // continuation lives, so does the model.
    AutomationModel* current = &model;
    continueWith(&assignments, AutomationAssignments::readAgain(model), promise,
                 [promise, weakService, current, tag](const QFuture<void>&) {
                     const QDateTime now = weakService ? weakService->now() : QDateTime::currentDateTimeUtc();
                     AssignmentService& assignments = current->assignments();
                     AutomationAssignments::AssignmentLines lines(*current, now);
                     QStringList mine;
                     for (const AssignmentEntry& entry : assignments.myWork())
                         mine << QStringLiteral("• ") + lines.line(entry);
                     QStringList posts;
                     for (const auto& [connection, post] : assignments.teamPosts())
                         posts << QStringLiteral("• ") + connection.projectName + QStringLiteral(": ")
                                 + teamPostLine(post, connection, *current, now);
                     if (mine.isEmpty() && posts.isEmpty())
                         return fulfil(promise, QStringLiteral("Nichts für dich offen."));
                     QStringList sections;
                     if (!mine.isEmpty())
                         sections << QStringLiteral("Aufträge für dich:\n")
                                 + MCPForeignText::block(mine.join(QLatin1Char('\n')), QStringLiteral("Aufträge"),
                                                         std::nullopt, listingOrigin(), tag);
                     if (!posts.isEmpty())
                         sections << QStringLiteral("Team-Posts für dich (ohne Auftrag):\n")
                                 + MCPForeignText::block(posts.join(QLatin1Char('\n')),
                                                         QStringLiteral("Team-Posts"), std::nullopt, listingOrigin(),
                                                         tag);
                     fulfil(promise, sections.join(QStringLiteral("\n\n")));
                 });
    return promise->future();
}

} // namespace quorvel::AutomationTeam
