#include "mcp/MCPToolPolicy.h"

#include "mcp/KelvastToolCatalog.h"

#include <gtest/gtest.h>

#include <QSet>

namespace kelvast {
namespace detail_MCPToolPolicyTest {

using Rule = MCPToolPolicy::Rule;
using Effect = MCPToolPolicy::Effect;

TEST(MCPToolPolicy, EveryCatalogToolHasItsEffect)
{
    const auto& effects = MCPToolPolicy::effects();
    EXPECT_EQ(effects.size(), 35);
    int reading = 0, free = 0, ruled = 0;
    for (const MCPToolDefinition& tool : KelvastToolCatalog::all()) {
        ASSERT_TRUE(effects.contains(tool.name)) << tool.name.toStdString();
        const Effect& effect = effects[tool.name];
        if (effect.kind == Effect::Kind::reads)
            ++reading;
        else if (effect.rules.isEmpty())
            ++free;
        else
            ++ruled;
    }
    EXPECT_EQ(reading, 15);
    EXPECT_EQ(free, 8);
    EXPECT_EQ(ruled, 12);

    EXPECT_EQ(effects[QStringLiteral("update_assignment")],
              Effect::changes({Rule::inTeam(), Rule::whenTrue(QStringLiteral("accept"))}));
    EXPECT_EQ(effects[QStringLiteral("create_adventure")],
              Effect::changes({Rule::unlessTrue(QStringLiteral("dry_run"))}));
    EXPECT_EQ(effects[QStringLiteral("rate")], Effect::changes({Rule::overBudget()}));
    EXPECT_EQ(effects[QStringLiteral("get_brand")], Effect::reads());
    QSet<QString> always, inTeam;
    for (auto it = effects.cbegin(); it != effects.cend(); ++it) {
        if (it->rules == QList<Rule>{Rule::always()})
            always.insert(it.key());
        if (it->rules == QList<Rule>{Rule::inTeam()})
            inTeam.insert(it.key());
    }
    EXPECT_EQ(
        always,
        (QSet<QString>{"handoff", "request_backup", "set_assignment_status", "assign_assignment", "accept_draft"}));
    EXPECT_EQ(inTeam,
              (QSet<QString>{"create_assignment", "schedule_assignment", "add_shot_request", "write_assignment_page"}));
}

TEST(MCPToolPolicy, RulesAndEffectsCompareAndHashByValue)
{
    EXPECT_EQ(Rule::whenTrue(QStringLiteral("a")), Rule::whenTrue(QStringLiteral("a")));
    EXPECT_NE(Rule::whenTrue(QStringLiteral("a")), Rule::unlessTrue(QStringLiteral("a")));
    EXPECT_NE(Rule::whenTrue(QStringLiteral("a")), Rule::whenTrue(QStringLiteral("b")));
    EXPECT_EQ(qHash(Rule::whenTrue(QStringLiteral("a"))), qHash(Rule::whenTrue(QStringLiteral("a"))));
    EXPECT_NE(Effect::changes({Rule::inTeam(), Rule::always()}), Effect::changes({Rule::always(), Rule::inTeam()}));
    EXPECT_NE(Effect::reads(), Effect::changes());
    const QSet<Effect> distinct{Effect::reads(), Effect::changes(), Effect::changes({Rule::always()}),
                                Effect::changes({Rule::always()})};
    EXPECT_EQ(distinct.size(), 3);
}

TEST(MCPToolPolicy, EffectOfFollowsEarlierNamesByName)
{
    EXPECT_EQ(MCPToolPolicy::effect(QStringLiteral("plan_post")), Effect::changes({Rule::inTeam()}));
    EXPECT_EQ(MCPToolPolicy::effect(QStringLiteral("plan_adventure")),
              MCPToolPolicy::effect(QStringLiteral("create_adventure")));
    EXPECT_EQ(MCPToolPolicy::effect(QStringLiteral("list_folders")), Effect::reads());
    EXPECT_EQ(MCPToolPolicy::effect(QStringLiteral("status")), Effect::reads());
    EXPECT_FALSE(MCPToolPolicy::effect(QStringLiteral("delete_everything")));
    EXPECT_FALSE(MCPToolPolicy::effect(QString()));
}

TEST(MCPToolPolicy, WhichCallsWaitForConfirmation)
{
    struct Case {
        const char* name;
        const char* arguments;
        bool inTeam;
        bool needs;
    };
    const Case cases[] = {
        {"update_assignment", R"({"accept":true})", false, true},
        {"update_assignment", R"({"accept":false})", false, false},
        {"update_assignment", R"({})", false, false},
        {"update_assignment", R"({"accept":"true"})", false, false},
        {"update_assignment", R"({"accept":1})", false, false},
        {"update_assignment", R"({"accept":null})", false, false},
        {"update_assignment", R"({"accept":false})", true, true},
        {"update_assignment", R"({})", true, true},
        {"create_adventure", R"({})", false, true},
        {"create_adventure", R"({"dry_run":true})", false, false},
        {"create_adventure", R"({"dry_run":true})", true, false},
        {"create_adventure", R"({"dry_run":false})", false, true},
        {"create_adventure", R"({"dry_run":"true"})", false, true},
        {"create_adventure", R"({"dry_run":1})", false, true},
        {"rate", R"({"id":"2026/Alpen","path":"a.jpg","rating":5})", false, false},
        {"rate", R"({})", true, false},
        {"handoff", R"({})", false, true},
        {"accept_draft", R"({"draft":"3"})", false, true},
        {"request_backup", R"({})", false, true},
        {"set_assignment_status", R"({})", false, true},
        {"assign_assignment", R"({})", false, true},
        {"create_post", R"({})", true, false},
        {"update_post", R"({})", true, false},
        {"open", R"({})", true, false},
        {"create_assignment", R"({})", false, false},
        {"create_assignment", R"({})", true, true},
        {"write_assignment_page", R"({})", true, true},
        {"write_assignment_page", R"({})", false, false},
        {"status", R"({})", true, false},
        {"get_assignment", R"({"accept":true})", true, false},
        // Unknown tools always wait.
        {"delete_everything", R"({})", false, true},
        {"", R"({})", false, true},
        // Earlier names resolve with their arguments first.
        {"plan_adventure", R"({})", false, false},
        {"plan_adventure", R"({"dry_run":false})", true, false},
        {"plan_post", R"({"id":"2026/Alpen"})", false, false},
        {"plan_post", R"({"id":"2026/Alpen"})", true, true},
        {"set_post_status", R"({"post":"P"})", false, true},
        {"my_tasks", R"({})", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.arguments + (c.inTeam ? " in team" : " solo"));
        EXPECT_EQ(MCPToolPolicy::needsConfirmation(QLatin1String(c.name), *JSONValue::parse(c.arguments).objectValue(),
                                                   c.inTeam),
                  c.needs);
    }
}

TEST(MCPToolPolicy, ReadingToolsNeverWait)
{
    for (auto it = MCPToolPolicy::effects().cbegin(); it != MCPToolPolicy::effects().cend(); ++it) {
        if (it->kind != Effect::Kind::reads)
            continue;
        for (const bool inTeam : {false, true}) {
            EXPECT_FALSE(MCPToolPolicy::needsConfirmation(it.key(), {}, inTeam)) << it.key().toStdString();
        }
    }
}

} // namespace detail_MCPToolPolicyTest
} // namespace kelvast
