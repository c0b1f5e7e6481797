#pragma once

// The decision about one media file: a camera original, an edited version
// (with the program that made it when known) or unclear.

#include "core/EditingTool.h"
#include "core/Json.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace kelvast {

struct EditVerdict {
    enum class Kind { original, edited, unclear };

    Kind kind = Kind::unclear;
    /// The program that made an edited version; only ever set for `edited`.
    std::optional<EditingTool> tool;

    static EditVerdict original() { return EditVerdict{Kind::original, std::nullopt}; }
    static EditVerdict edited(std::optional<EditingTool> tool = std::nullopt)
    {
        return EditVerdict{Kind::edited, tool};
    }
    static EditVerdict unclear() { return EditVerdict{Kind::unclear, std::nullopt}; }

    bool isEdited() const { return kind == Kind::edited; }
    /// "Original", the tool's label or "bearbeitet", "unklar".
    QString label() const;

    /// `edited` verdicts with different tools, or with and without a tool, differ.
    bool operator==(const EditVerdict& other) const
    {
        return kind == other.kind && (kind != Kind::edited || tool == other.tool);
    }
};

inline size_t qHash(const EditVerdict& verdict, size_t seed = 0) noexcept
{
    const int tool = verdict.kind == EditVerdict::Kind::edited && verdict.tool ? int(*verdict.tool) + 1 : 0;
    return qHashMulti(seed, int(verdict.kind), tool);
}

/// {"original":{}}, {"unclear":{}}, {"edited":{"_0":"<tool>"}} or {"edited":{}}.
/// Reading fails unless exactly one of the three keys is present.
void to_json(Json& j, const EditVerdict& verdict);
void from_json(const Json& j, EditVerdict& verdict);

} // namespace kelvast
