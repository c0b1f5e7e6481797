#include "library/CampaignProject.h"
#include "library/LibraryDocument.h"

#include <gtest/gtest.h>

using namespace kelvast;

static RelativePath projectPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

static QStringList projectNames(const QList<CampaignProject>& list)
{
    QStringList names;
    for (const CampaignProject& p : list)
        names << p.name;
    return names;
}

TEST(CampaignProjectTest, TreeQueriesAndEdits)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    CampaignProjectList list;
    const CampaignProject root = list.create(QStringLiteral("  Sommer \n"), now);
    EXPECT_EQ(root.name, QStringLiteral("Sommer"));
    EXPECT_EQ(list.create(QStringLiteral(" \n "), now).name, QStringLiteral("Neues Projekt"));
    const CampaignProject p10 = *list.create(QStringLiteral("Projekt 10"), root.id, now);
    const CampaignProject p2 = *list.create(QStringLiteral("Projekt 2"), root.id, now);
    const CampaignProject old = *list.create(QStringLiteral("Alt"), root.id, now);
    const CampaignProject grand = *list.create(QStringLiteral("Enkel"), p10.id, now);
    EXPECT_EQ(projectNames(list.children(root.id)),
              (QStringList{QStringLiteral("Alt"), QStringLiteral("Projekt 2"), QStringLiteral("Projekt 10")}));

    QStringList outline;
    for (const auto& [p, depth] : list.outline())
        outline << QStringLiteral("%1:%2").arg(depth).arg(p.name);
    EXPECT_EQ(outline,
              (QStringList{QStringLiteral("0:Neues Projekt"), QStringLiteral("0:Sommer"), QStringLiteral("1:Alt"),
                           QStringLiteral("1:Projekt 2"), QStringLiteral("1:Projekt 10"), QStringLiteral("2:Enkel")}));
    EXPECT_EQ(projectNames(list.path(grand.id)),
              (QStringList{QStringLiteral("Sommer"), QStringLiteral("Projekt 10"), QStringLiteral("Enkel")}));

    // Moves.
    EXPECT_FALSE(list.move(root.id, root.id));
    EXPECT_FALSE(list.move(root.id, grand.id));
    EXPECT_TRUE(list.move(p2.id, std::nullopt));
    EXPECT_TRUE(list.move(p2.id, root.id));

    // Items.
    EXPECT_EQ(list.add({projectPath("b")}, root.id), 1);
    EXPECT_EQ(list.add({projectPath("a"), projectPath("b"), projectPath("a")}, root.id), 1);
    EXPECT_EQ(list.add({projectPath("a"), projectPath("c")}, grand.id), 2);
    EXPECT_EQ(list.items(root.id, true), (QList<RelativePath>{projectPath("b"), projectPath("a"), projectPath("c")}));
    EXPECT_EQ(projectNames(list.projects(projectPath("a"))),
              (QStringList{QStringLiteral("Sommer"), QStringLiteral("Enkel")}));
    EXPECT_EQ(list.remove(QSet<RelativePath>{projectPath("b"), projectPath("x")}, root.id), 1);
    list.restoreItems({projectPath("c"), projectPath("a"), projectPath("c")}, root.id);
    EXPECT_EQ(list.items(root.id, false), (QList<RelativePath>{projectPath("c"), projectPath("a")}));

    // Soft delete and restore.
    const QDateTime earlier = now.addSecs(-3600);
    EXPECT_EQ(list.delete_(old.id, earlier), QList<QUuid>{old.id});
    const QList<QUuid> deleted = list.delete_(root.id, now);
    EXPECT_EQ(deleted, (QList<QUuid>{root.id, p2.id, p10.id, grand.id}));
    EXPECT_FALSE(list.project(root.id));
    EXPECT_TRUE(list.path(root.id).isEmpty());
    EXPECT_TRUE(list.items(root.id, true).isEmpty());
    EXPECT_EQ(list.add({projectPath("z")}, root.id), 0);
    EXPECT_FALSE(list.create(QStringLiteral("Kind"), root.id, now));
    EXPECT_FALSE(list.move(p2.id, std::nullopt));
    list.rename(root.id, QStringLiteral("Neu"));
    list.restore(deleted);
    EXPECT_EQ(list.project(root.id)->name, QStringLiteral("Sommer"));
    EXPECT_EQ(list.projects()[4].deletedAt, earlier); // "Alt" stays deleted with its own time
    EXPECT_EQ(list.children(root.id).size(), 2);

    // A live project under a deleted parent.
    list.delete_(p10.id, now);
    list.restore({grand.id});
    EXPECT_EQ(projectNames(list.path(grand.id)), QStringList{QStringLiteral("Enkel")});
}

TEST(CampaignProjectTest, DocumentReadsLeniently)
{
    const QByteArray stored = R"({
      "schemaVersion": 7,
      "projects": [
        {"id": "1b4e28ba-2fa1-11d2-883f-0016d3cca427", "items": ["2026/Alpen/a.jpg", "/x.jpg", "2026//Alpen/./a.jpg", 5],
         "deletedAt": null},
        {"id": "kaputt", "name": "B"},
        {"id": "2B4E28BA-2FA1-11D2-883F-0016D3CCA427", "name": "C", "created": "2026-03-01T09:30:00Z",
         "parentID": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
        {"id": "3B4E28BA-2FA1-11D2-883F-0016D3CCA427", "name": 4}
      ]
    })";
    const CampaignProjectList list = CampaignProjectList::fromJson(LibraryDocument::decode(stored));
    EXPECT_EQ(list.schemaVersion, 7);
    ASSERT_EQ(list.projects().size(), 2);
    EXPECT_EQ(list.projects()[0].name, QString());
    EXPECT_EQ(list.projects()[0].items(), QList<RelativePath>{projectPath("2026/Alpen/a.jpg")});
    EXPECT_FALSE(list.projects()[0].isDeleted());
    const Json written = list.toJson();
    EXPECT_EQ(written["schemaVersion"], 7);
    EXPECT_EQ(written["projects"][0].size(), 3u); // id, items, name
    EXPECT_EQ(written["projects"][0]["id"], "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    EXPECT_EQ(CampaignProjectList::fromJson(LibraryDocument::decode(LibraryDocument::encode(written))), list);
    EXPECT_EQ(CampaignProjectList::fromJson(Json::object()), CampaignProjectList{});
    EXPECT_THROW(CampaignProjectList::fromJson(LibraryDocument::decode(R"({"projects":{}})")), DecodingError);
    EXPECT_THROW(CampaignProjectList::fromJson(LibraryDocument::decode(R"({"schemaVersion":1.5})")), DecodingError);
}
