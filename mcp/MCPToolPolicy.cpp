#include "mcp/MCPToolPolicy.h"

#include "mcp/KelvastToolCatalog.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelvast {

namespace detail_mcptoolpolicy {

bool isTrue(const JSONValue::Object& arguments, const QString& name)
{
    const JSONValue* value = arguments.find(name);
    return value && value->boolValue() == true;
}

bool fires(const MCPToolPolicy::Rule& rule, const JSONValue::Object& arguments, bool inTeam)
{
    using Kind = MCPToolPolicy::Rule::Kind;
    switch (rule.kind) {
    case Kind::always:
        return true;
    case Kind::inTeam:
        return inTeam;
    case Kind::whenTrue:
        return isTrue(arguments, rule.argument);
    case Kind::unlessTrue:
        return !isTrue(arguments, rule.argument);
    case Kind::overBudget:
        return false;
    }
    return true;
}

} // namespace detail_mcptoolpolicy

const QHash<QString, MCPToolPolicy::Effect>& MCPToolPolicy::effects()
{
    static const QHash<QString, Effect> table{
        {QStringLiteral("status"), Effect::reads()},
        {QStringLiteral("list_adventures"), Effect::reads()},
        {QStringLiteral("browse"), Effect::reads()},
        {QStringLiteral("rate"), Effect::changes({Rule::overBudget()})},
        {QStringLiteral("open"), Effect::changes()},
        {QStringLiteral("handoff"), Effect::changes({Rule::always()})},
        {QStringLiteral("request_backup"), Effect::changes({Rule::always()})},
        {QStringLiteral("list_collections"), Effect::reads()},
        {QStringLiteral("collection_items"), Effect::reads()},
        {QStringLiteral("create_collection"), Effect::changes()},
        {QStringLiteral("add_to_collection"), Effect::changes()},
        {QStringLiteral("create_adventure"), Effect::changes({Rule::unlessTrue(QStringLiteral("dry_run"))})},
        {QStringLiteral("list_assignments"), Effect::reads()},
        {QStringLiteral("create_assignment"), Effect::changes({Rule::inTeam()})},
        {QStringLiteral("set_assignment_status"), Effect::changes({Rule::always()})},
        {QStringLiteral("assign_assignment"), Effect::changes({Rule::always()})},
        {QStringLiteral("schedule_assignment"), Effect::changes({Rule::inTeam()})},
        {QStringLiteral("add_shot_request"), Effect::changes({Rule::inTeam()})},
        {QStringLiteral("list_assignment_templates"), Effect::reads()},
        {QStringLiteral("get_assignment"), Effect::reads()},
        {QStringLiteral("write_assignment_page"), Effect::changes({Rule::inTeam()})},
        {QStringLiteral("update_assignment"),
         Effect::changes({Rule::inTeam(), Rule::whenTrue(QStringLiteral("accept"))})},
        {QStringLiteral("list_brands"), Effect::reads()},
        {QStringLiteral("get_brand"), Effect::reads()},
        {QStringLiteral("get_adventure_notes"), Effect::reads()},
        {QStringLiteral("propose_drafts"), Effect::changes()},
        {QStringLiteral("list_drafts"), Effect::reads()},
        {QStringLiteral("get_draft"), Effect::reads()},
        {QStringLiteral("update_draft"), Effect::changes()},
        {QStringLiteral("accept_draft"), Effect::changes({Rule::always()})},
        {QStringLiteral("list_unplanned_exports"), Effect::reads()},
        {QStringLiteral("create_post"), Effect::changes()},
        {QStringLiteral("update_post"), Effect::changes()},
        {QStringLiteral("get_post_plan"), Effect::reads()},
        {QStringLiteral("skip_exports"), Effect::changes()},
    };
    return table;
}

std::optional<MCPToolPolicy::Effect> MCPToolPolicy::effect(const QString& name)
{
    const QString current = KelvastToolCatalog::aliases().value(name, name);
    const auto found = effects().constFind(current);
    if (found == effects().constEnd())
        return std::nullopt;
    return *found;
}

bool MCPToolPolicy::needsConfirmation(const QString& name, const JSONValue::Object& arguments, bool inTeam)
{
    const auto resolved = KelvastToolCatalog::resolveAlias(name, arguments);
    const auto found = effects().constFind(resolved.first);
    if (found == effects().constEnd())
        return true;
    if (found->kind == Effect::Kind::reads)
        return false;
    return std::any_of(found->rules.cbegin(), found->rules.cend(),
                       [&](const Rule& rule) { return detail_mcptoolpolicy::fires(rule, resolved.second, inTeam); });
}

size_t qHash(const MCPToolPolicy::Rule& rule, size_t seed)
{
    return qHashMulti(seed, int(rule.kind), rule.argument);
}

size_t qHash(const MCPToolPolicy::Effect& effect, size_t seed)
{
    seed = qHashMulti(seed, int(effect.kind));
    for (const MCPToolPolicy::Rule& rule : effect.rules)
        seed = qHash(rule, seed);
    return seed;
}

} // namespace kelvast
