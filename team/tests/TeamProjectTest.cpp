#include "team/TeamProject.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

namespace kelvast::team {

namespace team_project_test {

const char* const projectId = "6F1D1C6A-3A2B-4C5D-8E9F-0A1B2C3D4E5F";

TolerantRead<TeamProject> read(const std::string& text)
{
    return TeamProject::read(codec::parse(QByteArray::fromStdString(text)));
}

} // namespace team_project_test

using namespace team_project_test;

TEST(TeamProject, OnlyIdReadsWithDefaultsAndWritesSortedKeys)
{
    const auto read = team_project_test::read(std::string(R"({"id":")") + projectId + R"(","extra":3})");
    EXPECT_FALSE(read.lossy);
    EXPECT_EQ(read.value.schemaVersion, 1);
    EXPECT_EQ(read.value.name, QString());
    EXPECT_FALSE(read.value.adventureID);
    EXPECT_TRUE(read.value.members.isEmpty());
    EXPECT_EQ(codec::encode(read.value),
              QByteArray("{\n  \"id\": \"") + projectId
                  + "\",\n  \"members\": [],\n  \"name\": \"\",\n  \"schemaVersion\": 1\n}");
}

TEST(TeamProject, TolerantReadingTable)
{
    const std::string head = std::string(R"({"id":")") + projectId + R"(","members":)";
    const struct {
        std::string members;
        qsizetype count;
        bool lossy;
    } cases[] = {
        {R"([{"email":" Anna@Example.COM\n","displayName":"Anna","role":"owner","status":"invited"}])", 1, false},
        {R"([{"email":"a@x.de"}])", 1, false},
        {R"([{"email":"a@x.de","role":"admin"}])", 1, true},
        {R"([{"email":"a@x.de","status":"gone"}])", 1, true},
        {R"([{"email":"a@x.de"},{"displayName":"ohne Adresse"}])", 0, true},
        {R"([{"email":"a@x.de","displayName":5}])", 0, true},
        {R"("keine Liste")", 0, true},
    };
    for (const auto& c : cases) {
        const auto read = team_project_test::read(head + c.members + "}");
        EXPECT_EQ(read.value.members.size(), c.count) << c.members;
        EXPECT_EQ(read.lossy, c.lossy) << c.members;
    }
    const auto first = team_project_test::read(head + cases[0].members + "}").value;
    EXPECT_EQ(first.members.at(0).email, QStringLiteral("anna@example.com"));
    ASSERT_TRUE(first.member(QStringLiteral("ANNA@EXAMPLE.COM")));
    const auto unknown = team_project_test::read(head + cases[2].members + "}").value.members.at(0);
    EXPECT_EQ(unknown.role, TeamRole::editor);
    EXPECT_EQ(unknown.status, MemberStatus::joined);

    for (const std::string& bad :
         {std::string(R"({"name":"x"})"), head + "[],\"name\":3}", head + "[],\"schemaVersion\":\"1\"}",
          head + "[],\"adventureID\":false}", std::string(R"({"id":"kaputt"})")})
        EXPECT_THROW(team_project_test::read(bad), DecodingError) << bad;
}

TEST(TeamProject, InviteJoinAndPermissions)
{
    TeamProject project(QUuid::createUuid(), QStringLiteral("Alpen"), QStringLiteral("2026/Alpen"), {});
    EXPECT_TRUE(project.isSolo());
    project.join(QStringLiteral("owner@x.de"), QStringLiteral("Kai"));
    project.members[0].role = TeamRole::owner;
    project.invite(QStringLiteral(" Lena@X.de "), QStringLiteral("Lena"), TeamRole::editor);
    EXPECT_EQ(project.pendingInvites().size(), 1);
    EXPECT_FALSE(project.mayInvite(QStringLiteral("lena@x.de")));
    EXPECT_TRUE(project.join(QStringLiteral("LENA@x.de"), QString()));
    EXPECT_FALSE(project.join(QStringLiteral("lena@x.de"), QString()));
    EXPECT_EQ(project.member(QStringLiteral("lena@x.de"))->displayName, QStringLiteral("Lena"));
    EXPECT_FALSE(project.join(QStringLiteral("neu@x.de"), QStringLiteral("Neu")));
    EXPECT_EQ(project.member(QStringLiteral("neu@x.de"))->role, TeamRole::editor);
    EXPECT_EQ(project.member(QStringLiteral("neu@x.de"))->status, MemberStatus::joined);
    // Inviting a joined member changes the role only.
    project.invite(QStringLiteral("lena@x.de"), QString(), TeamRole::owner);
    EXPECT_EQ(project.member(QStringLiteral("lena@x.de"))->status, MemberStatus::joined);
    EXPECT_EQ(project.member(QStringLiteral("lena@x.de"))->displayName, QStringLiteral("Lena"));
    EXPECT_TRUE(project.mayInvite(QStringLiteral("lena@x.de")));
    EXPECT_TRUE(project.mayInvite(QStringLiteral("owner@x.de")));
    project.invite(QStringLiteral("boss@x.de"), QString(), TeamRole::owner);
    EXPECT_FALSE(project.mayInvite(QStringLiteral("boss@x.de")));
    EXPECT_FALSE(project.mayInvite(QStringLiteral("neu@x.de")));
    EXPECT_FALSE(project.mayInvite(QStringLiteral("fremd@x.de")));
    EXPECT_FALSE(project.mayInvite(std::nullopt));
    EXPECT_FALSE(project.mayJoin(QStringLiteral("fremd@x.de")));
    project.upsert(TeamMember(QStringLiteral("neu@x.de"), QStringLiteral("N"), TeamRole::owner, MemberStatus::joined));
    EXPECT_EQ(project.members.size(), 4);
    EXPECT_EQ(project.member(QStringLiteral("neu@x.de"))->displayName, QStringLiteral("N"));

    const auto again = TeamProject::read(codec::parse(codec::encode(project)));
    EXPECT_EQ(again.value, project);
    EXPECT_FALSE(again.lossy);
    EXPECT_EQ(qHash(again.value), qHash(project));
}

TEST(TeamProject, LabelsInitialsAndRaw)
{
    EXPECT_EQ(label(TeamRole::owner), QStringLiteral("Inhaber"));
    EXPECT_EQ(sentence(TeamRole::editor), QStringLiteral("Holt Material, bearbeitet und postet."));
    EXPECT_EQ(permissions(TeamRole::owner), (TeamRolePermissions{true, true, true}));
    EXPECT_EQ(permissions(TeamRole::editor), (TeamRolePermissions{false, false, true}));
    EXPECT_EQ(label(MemberStatus::joined), QStringLiteral("dabei"));
    EXPECT_EQ(label(TeamPlatform::tiktok), QStringLiteral("TikTok"));
    EXPECT_FALSE(teamPlatformFromString(QStringLiteral("Instagram")));
    EXPECT_EQ(teamRoleFromString(QStringLiteral("owner")), TeamRole::owner);
    const struct {
        QString name;
        QString email;
        QString initials;
    } cases[] = {
        {QStringLiteral("kai lorenz weber"), QStringLiteral("k@x.de"), QStringLiteral("KL")},
        {QString(), QStringLiteral("lena@x.de"), QStringLiteral("L")},
        {QStringLiteral(" \t "), QStringLiteral("lena@x.de"), QStringLiteral("L")},
        {QString(), QString(), QStringLiteral("?")},
        {QStringLiteral("ßilvia"), QString(), QStringLiteral("SS")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamMember(c.email, c.name, TeamRole::editor, MemberStatus::joined).initials(), c.initials)
            << c.name.toStdString();
}

} // namespace kelvast::team
