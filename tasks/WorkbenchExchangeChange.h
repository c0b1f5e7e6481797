#pragma once

// The phone's change records: one edit made on the phone's workbench (a
// status move, taking on an assignment, a page's new text, a ticked
// checklist item, a decided draft) and that edit with its own id and time as
// the phone recorded it. A change is a JSON object with exactly one key, the
// name of its kind, whose value holds the kind's fields.

#include "tasks/Assignment.h"
#include "tasks/AssignmentPage.h"

#include "team/TeamJsonWriter.h"

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace kelvast::tasks::WorkbenchExchange {

/// The largest page text a page change may carry, in user-perceived
/// characters (extended grapheme clusters), not bytes or code units.
inline constexpr qsizetype maxPageCharacters = 100'000;

/// Whether the text is within `maxPageCharacters`.
bool fitsPageLimit(const QString& text);

/// The page checksum: the QuickXorHash of the text's UTF-8 bytes exactly as
/// they stand, as 40 lowercase hexadecimal digits.
QString checksum(const QString& text);

struct Change {
    /// Moved the assignment to `to`; `from` is the status it had on the
    /// phone when the user moved it.
    struct Status {
        QUuid assignment;
        AssignmentStatus to = AssignmentStatus::idea;
        std::optional<AssignmentStatus> from;
        bool operator==(const Status&) const = default;
    };
    /// Took on the assignment that is assigned to the user.
    struct Accept {
        QUuid assignment;
        bool operator==(const Accept&) const = default;
    };
    /// Wrote the whole text of a page; `base` is the checksum of the text
    /// the phone started from.
    struct Page {
        QUuid assignment;
        QUuid page;
        PageKind kind = PageKind::notes;
        QString title;
        QString text;
        std::optional<QString> base;
        bool operator==(const Page&) const = default;
    };
    /// Set one checklist item: `line` counts from 0 over the page text split
    /// at line feeds, `item` is the item's text, `done` the new state.
    struct Task {
        QUuid assignment;
        QUuid page;
        qint64 line = 0;
        QString item;
        bool done = false;
        std::optional<QString> base;
        bool operator==(const Task&) const = default;
    };
    /// Accepted a draft; `assignment` is the id of the assignment made from it.
    struct AcceptDraft {
        QUuid draft;
        QUuid assignment;
        bool operator==(const AcceptDraft&) const = default;
    };
    /// Rejected a draft.
    struct RejectDraft {
        QUuid draft;
        bool operator==(const RejectDraft&) const = default;
    };

    using Kind = std::variant<Status, Accept, Page, Task, AcceptDraft, RejectDraft>;
    Kind kind;

    /// The assignment of a status, accept, page or task change; absent for
    /// the draft decisions (an accepted draft's assignment does not exist yet).
    std::optional<QUuid> assignmentID() const;
    /// The draft of an acceptDraft or rejectDraft change.
    std::optional<QUuid> draftID() const;

    bool operator==(const Change&) const = default;

    /// Reads the one-key form. Throws DecodingError: "Invalid number of keys
    /// found, expected one." when not exactly one key names a kind; any
    /// other error for a missing or wrongly typed field, an id that is no
    /// id or a status or page kind that is not one of the names.
    static Change read(const Json& json);
};

/// The message of a change object without exactly one kind key.
QString invalidKeyCountMessage();

size_t qHash(const Change& change, size_t seed = 0) noexcept;
void writeJson(team::TeamJsonWriter& writer, const Change& change);

/// One change as the phone recorded it.
struct InboxChange {
    /// Chosen by the phone; the receipt confirms changes by this id.
    QUuid id;
    /// When the user made the change on the phone.
    QDateTime at;
    Change change;

    bool operator==(const InboxChange&) const = default;

    /// Reads "id", "at" and "change" (further keys ignored); throws DecodingError.
    static InboxChange read(const Json& json);
};

size_t qHash(const InboxChange& change, size_t seed = 0) noexcept;
void writeJson(team::TeamJsonWriter& writer, const InboxChange& change);

} // namespace kelvast::tasks::WorkbenchExchange
