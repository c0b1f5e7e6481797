#pragma once

// Which tools of the catalog only read and which change something, and for
// one concrete call whether the change waits for the user's confirmation in
// the window or is carried out at once. A fixed table and two pure
// functions; the table is built once, on first use, and may be read from any
// thread. The policy never performs a change and never talks to the user.

#include "mcp/JSONValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast {

class MCPToolPolicy {
public:
    MCPToolPolicy() = delete;

    /// When a changing call needs confirmation.
    struct Rule {
        enum class Kind {
            always, // every call
            inTeam, // when the affected record belongs to a team project
            whenTrue, // when the argument `argument` is the JSON boolean true
            unlessTrue, // unless the argument `argument` is the JSON boolean true
            overBudget, // when the caller's action budget is used up; judged by the caller
        };
        Kind kind = Kind::always;
        /// The boolean argument of `whenTrue` and `unlessTrue`; empty otherwise.
        QString argument;

        static Rule always() { return {Kind::always, {}}; }
        static Rule inTeam() { return {Kind::inTeam, {}}; }
        static Rule whenTrue(QString argument) { return {Kind::whenTrue, std::move(argument)}; }
        static Rule unlessTrue(QString argument) { return {Kind::unlessTrue, std::move(argument)}; }
        static Rule overBudget() { return {Kind::overBudget, {}}; }

        bool operator==(const Rule&) const = default;
    };

    /// What a tool does: only read, or change under a list of rules tried in
    /// order (an empty list: the change never needs confirmation).
    struct Effect {
        enum class Kind { reads, changes };
        Kind kind = Kind::reads;
        QList<Rule> rules;

        static Effect reads() { return {Kind::reads, {}}; }
        static Effect changes(QList<Rule> rules = {}) { return {Kind::changes, std::move(rules)}; }

        bool operator==(const Effect&) const = default;
    };

    /// The effect of each of the catalog's 35 tools, by current name.
    static const QHash<QString, Effect>& effects();

    /// The tool's effect; an earlier name counts as its current tool (by
    /// name only). Nothing for a name the table does not know.
    static std::optional<Effect> effect(const QString& name);

    /// Whether this call must wait for the user's confirmation. The name and
    /// arguments are resolved as earlier names first; a tool the table does
    /// not know always needs confirmation. `overBudget` never fires here:
    /// the caller keeps the budget.
    static bool needsConfirmation(const QString& name, const JSONValue::Object& arguments, bool inTeam);
};

size_t qHash(const MCPToolPolicy::Rule& rule, size_t seed = 0);
size_t qHash(const MCPToolPolicy::Effect& effect, size_t seed = 0);

} // namespace kelvast
