#pragma once

// The question sheets that create things one answer at a time: a new
// assignment (with everything a selection or the adventure answers in
// advance), a planned post and a shot wish. Pure functions; the sheets hold
// the answers.

#include "tasks/Assignment.h"
#include "tasks/AssignmentFormat.h"

#include "core/MediaKind.h"
#include "core/RelativePath.h"
#include "core/Trail.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {
class Calendar;
struct ModeProfile;
} // namespace kelvast

namespace kelvast::tasks {

class AssignmentTemplate;

namespace NewAssignmentFlow {

/// A recording the user selected or the adventure offers as material.
struct Candidate {
    RelativePath path;
    MediaKind kind = MediaKind::photo;
    /// Absent when unrated; negative for a rejected recording.
    std::optional<qint64> rating;

    bool operator==(const Candidate&) const = default;
};

/// What a selection answers already.
struct Prefill {
    std::optional<AssignmentFormat> format;
    QSet<QString> answered;

    bool operator==(const Prefill&) const = default;
};

/// One offered set of material: a rating tier.
struct MaterialChoice {
    QString id;
    QString title;
    QString detail;
    QList<RelativePath> paths;

    bool operator==(const MaterialChoice&) const = default;
};

size_t qHash(const Candidate& candidate, size_t seed = 0) noexcept;
size_t qHash(const Prefill& prefill, size_t seed = 0) noexcept;
size_t qHash(const MaterialChoice& choice, size_t seed = 0) noexcept;

/// The questions for the profile: the client first where it shows clients
/// (the due step is then marked "Abgabe"), the person only for team work in
/// a profile that shows the team.
QList<StepTrail::Step> steps(const ModeProfile& profile, bool team);
/// The questions without a profile.
QList<StepTrail::Step> steps(bool team);

/// A reel for videos only, a carousel for several recordings, else a photo;
/// any selection answers "format" and "material".
Prefill prefill(const QList<Candidate>& selection);
/// The kind of recording the format is made of; absent where any kind fits.
std::optional<MediaKind> kind(AssignmentFormat format);
/// Up to three rating tiers of the fitting, non-sidecar candidates; a tier
/// holding no more than the one offered before it is left out.
QList<MaterialChoice> materialChoices(AssignmentFormat format, const QList<Candidate>& candidates,
                                      const std::optional<QString>& adventure);
/// "1 Foto", "2 Fotos und 1 Video", "1.234 Fotos"; empty for nothing.
QString countLine(qint64 photos, qint64 videos);
/// The built-in template of the format (none for a photo).
std::optional<AssignmentTemplate> templateFor(AssignmentFormat format);
/// The format's label and the adventure title.
QString suggestedTitle(AssignmentFormat format, const std::optional<QString>& adventure);
/// 18:00 on the day the template's lead days (2 without one) after today.
QDateTime suggestedDue(AssignmentFormat format, const QDateTime& now, const Calendar& calendar);

/// The line shown before creating: format · adventure · "fertig bis …" or
/// "ohne Termin" · material · person; "Abgabe " for "fertig bis " where the
/// profile shows clients.
QString summary(AssignmentFormat format, const std::optional<QString>& adventure, const std::optional<QDateTime>& due,
                qint64 material, const std::optional<QString>& person, const QDateTime& now, const Calendar& calendar,
                const ModeProfile& profile);
QString summary(AssignmentFormat format, const std::optional<QString>& adventure, const std::optional<QDateTime>& due,
                qint64 material, const std::optional<QString>& person, const QDateTime& now, const Calendar& calendar);

/// The new planned assignment: from the format's template, else a plain
/// record logged "Angelegt"; then the due date, the material and the client.
Assignment make(const QString& title, AssignmentFormat format, const std::optional<QDateTime>& due,
                const std::optional<QString>& adventureID, const std::optional<QString>& assignee,
                const QList<RelativePath>& material, const std::optional<QString>& client, const QString& by,
                const QDateTime& at);
Assignment make(const QString& title, AssignmentFormat format, const std::optional<QDateTime>& due,
                const std::optional<QString>& adventureID, const std::optional<QString>& assignee,
                const QList<RelativePath>& material, const QString& by, const QDateTime& at);

/// The client names to complete from, newest assignment first, each once
/// ignoring letter case.
QStringList clients(const QList<Assignment>& assignments);

} // namespace NewAssignmentFlow

namespace PostPlanFlow {
/// "when" and "text".
QList<StepTrail::Step> steps();
} // namespace PostPlanFlow

namespace ShotWishFlow {
/// "what" and "where".
QList<StepTrail::Step> steps();
/// The names trimmed of spaces and tabs, blank ones left out, each once
/// ignoring letter case, in the given order.
QStringList places(const QStringList& names);
} // namespace ShotWishFlow

} // namespace kelvast::tasks
