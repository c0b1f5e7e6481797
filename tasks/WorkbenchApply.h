#pragma once

// What one change from the phone does to one assignment: it is checked
// against the assignment and the team rules, carried out through the
// assignment's own operations, recorded in its activity, and answered with
// an outcome. A page written on both devices is never merged and the
// computer's text is never replaced by it: the phone's version goes to an
// extra page beside it. Pure functions on values, callable on any thread.

#include "tasks/Assignment.h"
#include "tasks/WorkbenchExchangeChange.h"
#include "tasks/WorkbenchExchangeSheet.h"

#include "core/KelvastError.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kelvast::tasks::WorkbenchExchange {

/// What a change came to.
struct Outcome {
    enum class Kind {
        /// The change was carried out.
        changed,
        /// The assignment already showed what the change asks for.
        unchanged,
        /// The change no longer fits the assignment and was dropped.
        stale,
        /// A page was written on both devices; `title` names the page that
        /// now holds the phone's version.
        conflict,
    };

    Kind kind = Kind::changed;
    /// The page holding the phone's version; empty unless `conflict`.
    QString title;

    static Outcome changed() { return {Kind::changed, {}}; }
    static Outcome unchanged() { return {Kind::unchanged, {}}; }
    static Outcome stale() { return {Kind::stale, {}}; }
    static Outcome conflict(const QString& title) { return {Kind::conflict, title}; }

    bool operator==(const Outcome&) const = default;
};

size_t qHash(const Outcome& outcome, size_t seed = 0) noexcept;

/// The change does not concern the assignment it was applied to (also every
/// draft decision, which concerns no assignment).
class Mismatch : public ErrorBase<Mismatch> {
public:
    QString message() const override;
    bool operator==(const Mismatch&) const { return true; }
};

/// The phone may not make this change; `reason` is the sentence the user sees.
class NotAllowed : public ErrorBase<NotAllowed> {
public:
    explicit NotAllowed(QString reason) : m_reason(std::move(reason)) {}
    const QString& reason() const { return m_reason; }
    QString message() const override { return m_reason; }
    bool operator==(const NotAllowed& other) const { return m_reason == other.m_reason; }

private:
    QString m_reason;
};

/// Applies one change to the assignment for the person `by` (whose activity
/// lines it writes) at the phone's time `at`; `team` when the assignment
/// belongs to a team project. Throws Mismatch, NotAllowed or the
/// AssignmentError of a refused status move; a throw leaves the assignment
/// exactly as it was.
Outcome apply(const Change& change, Assignment& assignment, bool team, const QString& by, const QDateTime& at);

/// The sheet as it looks with the changes in: oldest change first (equal
/// times by id text), draft decisions taken on the drafts, every other change
/// applied to its entry's assignment for the assignee of a team entry or the
/// sheet's `me`. A change that throws or finds no entry or draft is dropped.
/// Only `entries` and `drafts` change.
Sheet applying(const QList<InboxChange>& changes, Sheet sheet);

} // namespace kelvast::tasks::WorkbenchExchange
