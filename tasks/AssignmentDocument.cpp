#include "tasks/AssignmentDocument.h"

#include "tasks/AssignmentBoard.h"

#include "team/TeamProject.h"

#include "core/GermanFormat.h"
#include "core/QuickDate.h"
#include "core/Unicode.h"

#include <QStringList>

#include <algorithm>

namespace kelvast::tasks {

namespace AssignmentDocument {

std::optional<NextAction> nextAction(AssignmentStatus status, const NextActionFacts& facts)
{
    using S = AssignmentStatus;
    if (facts.postedByBackend)
        return std::nullopt;
    const auto review = [&]() -> std::optional<NextAction> {
        if (facts.hasApprovedVersion)
            return NextAction::finish;
        if (facts.hasVersions)
            return NextAction::approve;
        return std::nullopt;
    };
    const auto ready = [&] { return facts.isDelivery ? NextAction::markPosted : NextAction::planInEdits; };
    if (facts.team) {
        if (facts.needsAcceptance && status < S::inProgress)
            return NextAction::accept;
        if (!facts.isAssignee) {
            switch (status) {
            case S::idea:
                return NextAction::plan;
            case S::review:
                return review();
            case S::readyToPost:
                return ready();
            case S::planned:
            case S::inProgress:
            case S::posted:
                return std::nullopt;
            }
        }
        if (status == S::review && !facts.hasApprovedVersion)
            return std::nullopt;
    }
    switch (status) {
    case S::idea:
        return NextAction::plan;
    case S::planned:
        return facts.hasMaterial ? NextAction::start : NextAction::addMaterial;
    case S::inProgress:
        if (!facts.hasMaterial)
            return NextAction::addMaterial;
        if (facts.team)
            return facts.hasVersions ? NextAction::submitForReview : NextAction::openInEditor;
        return facts.hasExports ? NextAction::finish : NextAction::openInEditor;
    case S::review:
        return review();
    case S::readyToPost:
        return ready();
    case S::posted:
        return std::nullopt;
    }
    return std::nullopt;
}

bool postedByBackend(const Assignment& assignment)
{
    return assignment.release
        && (isActive(assignment.release->state) || assignment.release->state == PostJobState::published);
}

bool isAssignee(const Assignment& assignment, const QString& me)
{
    return !assignment.assignee || *assignment.assignee == team::TeamMember::normalized(me);
}

std::optional<QString> waiting(const Assignment& assignment, bool team, bool isAssignee,
                               const std::optional<QString>& personName, const QDateTime& now, const Calendar& calendar)
{
    if (!team)
        return std::nullopt;
    if (isAssignee) {
        if (assignment.status == AssignmentStatus::review && !assignment.approvedVersion())
            return QStringLiteral("Wartet auf die Abnahme.");
        return std::nullopt;
    }
    if (assignment.status != AssignmentStatus::planned && assignment.status != AssignmentStatus::inProgress)
        return std::nullopt;
    QString sentence = personName ? QStringLiteral("Bei ") + *personName : QStringLiteral("Bei jemand anderem");
    sentence +=
        assignment.status == AssignmentStatus::planned ? QStringLiteral(" geplant") : QStringLiteral(" in Arbeit");
    if (assignment.due)
        sentence += QStringLiteral(", fertig bis ") + QuickDate::relativeDay(*assignment.due, now, calendar);
    return sentence + QLatin1Char('.');
}

QString line(const Assignment& assignment, const std::optional<QString>& adventure, const QDateTime& now,
             const Calendar& calendar)
{
    QStringList pieces{label(assignment.format)};
    if (adventure && !adventure->isEmpty())
        pieces.append(*adventure);
    if (assignment.due)
        pieces.append(QStringLiteral("fertig bis ") + QuickDate::relativeDay(*assignment.due, now, calendar));
    if (assignment.postAt)
        pieces.append(QStringLiteral("online ") + QuickDate::relativeDay(*assignment.postAt, now, calendar)
                      + QStringLiteral(", ") + clock(*assignment.postAt, calendar));
    return pieces.join(QStringLiteral(" · "));
}

QString clock(const QDateTime& date, const Calendar& calendar)
{
    // A date the calendar cannot take apart reads as midnight.
    const Calendar::Components parts = calendar.components(date).value_or(Calendar::Components{});
    if (parts.minute != 0)
        return QStringLiteral("%1:%2 Uhr").arg(parts.hour).arg(parts.minute, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 Uhr").arg(parts.hour);
}

QString versionLine(const Assignment& assignment)
{
    if (assignment.versions.isEmpty())
        return QStringLiteral("Noch keine fertige Datei");
    const AssignmentVersion& last = assignment.versions.last();
    QString text = QStringLiteral("v") + QString::number(last.number)
        + (last.approved ? QStringLiteral(" passt so") : QStringLiteral(" wartet auf Abnahme"));
    if (assignment.versions.size() >= 2)
        text += QStringLiteral(" · ") + QString::number(assignment.versions.size()) + QStringLiteral(" Fassungen");
    return text;
}

QString foldedNotes(const Briefing& briefing, const std::optional<AssignmentLength>& length)
{
    QStringList lines;
    if (!briefing.notes.isEmpty())
        lines.append(briefing.notes);
    const auto add = [&](const QString& lineText) {
        if (!briefing.notes.contains(lineText))
            lines.append(lineText);
    };
    const QString mood = unicode::trimmed(briefing.mood);
    if (!mood.isEmpty())
        add(QStringLiteral("Stimmung: ") + mood);
    if (length && !length->label().isEmpty())
        add(QStringLiteral("Länge: ") + length->label());
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> safeZone(AssignmentFormat format)
{
    switch (format) {
    case AssignmentFormat::reel:
        return SafeZoneProfileID::instagramReels();
    case AssignmentFormat::story:
        return SafeZoneProfileID::instagramStories();
    default:
        return std::nullopt;
    }
}

} // namespace AssignmentDocument

namespace WorkbenchHeadline {

Line make(const QList<Assignment>& assignments, qint64 drafts, const QDateTime& now, const Calendar& calendar)
{
    QString draftSentence;
    if (drafts == 1)
        draftSentence = QStringLiteral("Ein Entwurf wartet.");
    else if (drafts != 0)
        draftSentence = QString::number(drafts) + QStringLiteral(" Entwürfe warten.");
    if (assignments.isEmpty())
        return Line{draftSentence.isEmpty() ? QStringLiteral("Noch keine Aufträge.") : draftSentence, false};

    qint64 open = 0;
    qint64 overdue = 0;
    for (const Assignment& a : assignments) {
        if (a.status != AssignmentStatus::posted)
            ++open;
        if (a.isOverdue(now))
            ++overdue;
    }

    QString sentence;
    if (overdue == 1) {
        sentence = QStringLiteral("Ein Auftrag ist überfällig.");
    } else if (overdue >= 2) {
        sentence = GermanFormat::number(overdue) + QStringLiteral(" Aufträge sind überfällig.");
    } else {
        const QList<Assignment> week = AssignmentBoard(assignments, {}, false).dueThisWeek(now, calendar);
        const qint64 due =
            std::count_if(week.cbegin(), week.cend(), [&](const Assignment& a) { return *a.due >= now; });
        if (due == 1)
            sentence = QStringLiteral("Ein Auftrag ist diese Woche fällig.");
        else if (due >= 2)
            sentence = GermanFormat::number(due) + QStringLiteral(" Aufträge sind diese Woche fällig.");
        else if (open == 1)
            sentence = QStringLiteral("Ein Auftrag ist offen, nichts drängt.");
        else if (open >= 2)
            sentence = GermanFormat::number(open) + QStringLiteral(" Aufträge offen, nichts drängt.");
        else
            sentence = QStringLiteral("Alles gepostet.");
    }
    if (!draftSentence.isEmpty())
        sentence += QLatin1Char(' ') + draftSentence;
    return Line{sentence, overdue >= 1};
}

} // namespace WorkbenchHeadline

} // namespace kelvast::tasks
