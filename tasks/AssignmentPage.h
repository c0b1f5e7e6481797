#pragma once

// The Markdown pages of an assignment and their kinds.

#include "tasks/MarkdownBlocks.h"

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

// ---------------------------------------------------------------------------
// PageKind

enum class PageKind { briefing, script, caption, shotlist, outline, notes, keywords, handover, custom };

inline constexpr std::array<PageKind, 9> allPageKinds{PageKind::briefing, PageKind::script,   PageKind::caption,
                                                      PageKind::shotlist, PageKind::outline,  PageKind::notes,
                                                      PageKind::keywords, PageKind::handover, PageKind::custom};

/// The kinds a user may add as a page, in menu order.
inline constexpr std::array<PageKind, 7> addablePageKinds{PageKind::script,   PageKind::shotlist, PageKind::outline,
                                                          PageKind::keywords, PageKind::handover, PageKind::notes,
                                                          PageKind::custom};

/// The raw value, the case name.
QString toString(PageKind kind);
/// Exactly one of the nine raw values (case-sensitive), else absent.
std::optional<PageKind> pageKindFromString(const QString& text);
/// The German title: "Briefing", "Skript", "Caption", "Shotlist",
/// "Gliederung", "Notizen", "Stichworte", "Übergabe", "Seite".
QString label(PageKind kind);
/// The hint shown on an empty page of the kind.
QString prompt(PageKind kind);
/// Briefing and caption keep their text in the assignment itself.
bool isBuiltIn(PageKind kind);

inline size_t qHash(PageKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}

/// Stored as the raw value; any other text fails to decode.
void to_json(Json& j, PageKind kind);
void from_json(const Json& j, PageKind& kind);

// ---------------------------------------------------------------------------
// AssignmentPage

struct AssignmentPage {
    QUuid id;
    PageKind kind = PageKind::custom;
    QString title;
    /// Markdown.
    QString body;
    /// When the body was last written.
    QDateTime updated;

    AssignmentPage() = default;
    /// The title trimmed of spaces and tabs (not line breaks); absent or
    /// empty after trimming gives the label of the kind.
    AssignmentPage(const QUuid& id, PageKind kind, const std::optional<QString>& title, const QString& body,
                   const QDateTime& updated);

    bool operator==(const AssignmentPage&) const = default;

    /// The checklist items of the body and how many are ticked.
    MarkdownBlocks::TaskCounts taskCounts() const { return MarkdownBlocks::taskCounts(body); }
};

size_t qHash(const AssignmentPage& page, size_t seed = 0) noexcept;

/// {"id", "kind", "title", "body", "updated"}, all written. Reading fails only
/// for a value that is no object: a bad id becomes a new random one, an
/// unknown kind `custom`, an empty or bad title the label of the kind (not
/// trimmed), a bad body the empty text and a bad date the distant past.
void writeJson(team::TeamJsonWriter& writer, const AssignmentPage& value);
void to_json(Json& j, const AssignmentPage& page);
void from_json(const Json& j, AssignmentPage& page);

} // namespace kelvast::tasks
