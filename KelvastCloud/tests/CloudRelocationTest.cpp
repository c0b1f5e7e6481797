// Moves replayed on the server and the queue that keeps them: nothing is
// lost or replaced, an interrupted run finishes the same as a clean one, and
// pending paths hold uploads back.

#include "KelvastCloud/CloudRelocation.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace kelvast {

using test::failure;
using test::FakeGraph;

namespace detail_CloudRelocationTest {

CloudRelocation job(QList<CloudRelocation::Move> moves, QString mirror = QStringLiteral("Bibliothek"))
{
    return CloudRelocation(QUuid::createUuid(), QDateTime(QDate(2026, 5, 1), QTime(8, 30), Qt::UTC), std::move(mirror),
                           std::move(moves));
}

CloudRelocation doneJob()
{
    CloudRelocation done = job({{QStringLiteral("a"), QStringLiteral("b")}});
    done.report = CloudRelocation::Report{1, {}};
    return done;
}

/// A library copy with a little of everything the moves meet.
void populate(FakeGraph& graph)
{
    graph.addFile("Bibliothek/Reisen/Island/Tag 1/a.mp4", "a");
    graph.addFile("Bibliothek/Reisen/Island/Tag 1/b.mp4", "b");
    graph.addFile("Bibliothek/Reisen/Island/c.jpg", "c");
    graph.addFile("Bibliothek/Reisen/Island/d.jpg", "d-quelle");
    graph.addFile("Bibliothek/2024/Island/d.jpg", "d-ziel");
    graph.addFile("Bibliothek/2024/Island/Tag 1/e.mp4", "e");
    graph.addFile("Bibliothek/Einzeln/f.jpg", "f");
    graph.addFile("Bibliothek/Einzeln/g.jpg", "g");
    graph.addFile("Bibliothek/Belegt.jpg", "belegt");
    graph.addFile("Bibliothek/Datei", "eine Datei");
    graph.addFile("Bibliothek/klein.jpg", "klein");
}

const QList<CloudRelocation::Move>& moves()
{
    static const QList<CloudRelocation::Move> list{
        {QStringLiteral("Reisen/Island"), QStringLiteral("2024/Island")}, // merged into an existing folder
        {QStringLiteral("Einzeln/f.jpg"), QStringLiteral("Neu/Ordner/f.jpg")}, // missing parents are made
        {QStringLiteral("Einzeln/g.jpg"), QStringLiteral("Belegt.jpg")}, // the place is taken by a file
        {QStringLiteral("Einzeln/g.jpg"), QStringLiteral("Datei/g.jpg")}, // the parent path is a file
        {QStringLiteral("Fehlt.jpg"), QStringLiteral("Irgendwo.jpg")}, // the source is gone
        {QStringLiteral("klein.jpg"), QStringLiteral("KLEIN.jpg")}, // only the letter case changes
        {QStringLiteral("///"), QStringLiteral("x")}, // no segments
    };
    return list;
}

std::multiset<std::string> contents(const FakeGraph& graph)
{
    std::multiset<std::string> all;
    for (const auto& [path, content] : graph.files())
        all.insert(content);
    return all;
}

} // namespace detail_CloudRelocationTest

using namespace detail_CloudRelocationTest;

class CloudRelocationTest : public ::testing::Test, protected test::GraphClientFixture {};

TEST(CloudRelocationQueueTest, AtMostTwentyDoneJobsStayAndPendingOnesAlways)
{
    CloudRelocationQueue queue;
    for (int i = 0; i < 20; ++i)
        queue.jobs.append(doneJob());
    const CloudRelocation pending = job({{QStringLiteral("a"), QStringLiteral("b")}});
    queue.jobs.prepend(pending);
    const CloudRelocationQueue before = queue;
    queue.add(job({}));
    EXPECT_EQ(queue, before);
    queue.add(doneJob());
    EXPECT_EQ(queue.jobs.size(), 21); // 20 done were there, one more done: the oldest done goes
    EXPECT_EQ(queue.jobs.first().id(), pending.id());
    EXPECT_NE(queue.jobs.at(1).id(), before.jobs.at(1).id());
    queue.add(job({{QStringLiteral("c"), QStringLiteral("d")}, {QStringLiteral("e"), QStringLiteral("f")}}));
    EXPECT_EQ(queue.jobs.size(), 22);
    EXPECT_EQ(queue.openMoves(), 3);

    queue.fail(pending.id(), QStringLiteral("kaputt"));
    EXPECT_EQ(queue.pending().first().problem, QStringLiteral("kaputt"));
    queue.finish(pending.id(), {2, {QStringLiteral("x")}});
    EXPECT_FALSE(queue.jobs.first().problem);
    EXPECT_EQ(queue.openMoves(), 2);
    const CloudRelocationQueue settled = queue;
    queue.finish(QUuid::createUuid(), {});
    queue.fail(QUuid::createUuid(), QStringLiteral("x"));
    EXPECT_EQ(queue, settled);
}

TEST(CloudRelocationQueueTest, PendingMovesHoldBackTheirPathsInAnyCaseAndForm)
{
    CloudRelocationQueue queue;
    const CloudRelocation island = job({{QStringLiteral("Reisen/Island"), QStringLiteral("2024/Island")},
                                        {QStringLiteral("Caf\u00e9"), QStringLiteral("Bar")}});
    queue.add(island);
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("Reisen/Island"), true},
        {QStringLiteral("reisen/island/Tag 1/a.mp4"), true},
        {QStringLiteral("2024/ISLAND"), true},
        {QStringLiteral("Reisen/Islandfahrt"), false},
        {QStringLiteral("2024"), false},
        // The decomposed twin of a moving path is the same place on the drive.
        {QStringLiteral("Cafe\u0301/a.jpg"), true},
        {QStringLiteral("CAF\u00c9"), true},
    };
    for (const auto& [path, held] : cases)
        EXPECT_EQ(queue.holdsBack(path), held) << path.toStdString();
    queue.finish(island.id(), {});
    EXPECT_FALSE(queue.holdsBack(QStringLiteral("Reisen/Island")));
}

TEST(CloudRelocationQueueTest, TheFileKeepsJobsAndOnlyPresentOptionals)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("onedrive-umzuege.json"));
    CloudRelocationQueue queue;
    queue.add(job({{QStringLiteral("a/b"), QStringLiteral("c/b")}}));
    CloudRelocation done = doneJob();
    done.report->occupied = {QStringLiteral("x/y")};
    queue.jobs.append(done);
    EXPECT_FALSE(queue.save(file, [] { return false; }));
    EXPECT_TRUE(queue.save(file, [] { return true; }));
    EXPECT_EQ(CloudRelocationQueue::load(file, QDateTime::currentDateTimeUtc()).value(), queue);

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const Json stored = Json::parse(in.readAll().toStdString());
    const Json& first = stored["jobs"][0];
    EXPECT_FALSE(first.contains("report"));
    EXPECT_FALSE(first.contains("problem"));
    EXPECT_EQ(first["date"], "2026-05-01T08:30:00Z");
    EXPECT_EQ(first["id"].get<std::string>(), json::uuidText(queue.jobs.first().id()).toStdString());
    in.close();

    Json broken = stored;
    broken["jobs"][0].erase("mirror");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QByteArray::fromStdString(broken.dump()));
    out.close();
    EXPECT_TRUE(CloudRelocationQueue::load(file, QDateTime::currentDateTimeUtc()).isUnreadable());
}

TEST_F(CloudRelocationTest, MovesFollowTheLibraryWithoutReplacingAnything)
{
    populate(graph);
    const auto before = contents(graph);
    const CloudRelocation::Report report = client().relocate(job(moves()));
    EXPECT_EQ(report.moved, 5); // c.jpg, Tag 1/b.mp4 (merged), Tag 1/a.mp4, f.jpg, klein.jpg
    EXPECT_EQ(report.occupied,
              (QStringList{QStringLiteral("2024/Island/d.jpg"), QStringLiteral("Belegt.jpg"),
                           QStringLiteral("Datei/g.jpg")}));
    const auto files = graph.files();
    EXPECT_EQ(files.at("Bibliothek/2024/Island/Tag 1/a.mp4"), "a");
    EXPECT_EQ(files.at("Bibliothek/2024/Island/Tag 1/e.mp4"), "e");
    EXPECT_EQ(files.at("Bibliothek/2024/Island/c.jpg"), "c");
    EXPECT_EQ(files.at("Bibliothek/2024/Island/d.jpg"), "d-ziel");
    EXPECT_EQ(files.at("Bibliothek/Reisen/Island/d.jpg"), "d-quelle"); // stays behind
    EXPECT_EQ(files.at("Bibliothek/Neu/Ordner/f.jpg"), "f");
    EXPECT_EQ(files.at("Bibliothek/Einzeln/g.jpg"), "g");
    EXPECT_EQ(files.at("Bibliothek/KLEIN.jpg"), "klein");
    EXPECT_EQ(contents(graph), before);
    for (const auto& patch : graph.requests("PATCH", "/items/"))
        EXPECT_NE(patch.target.find("conflictBehavior=fail"), std::string::npos);

    graph.clearLog();
    EXPECT_EQ(client().relocate(job({})), CloudRelocation::Report{});
    EXPECT_TRUE(graph.requests().empty());
}

TEST_F(CloudRelocationTest, ARunFailingAtAnyMoveAndRunAgainEndsAsOneCleanRun)
{
    FakeGraph clean;
    populate(clean);
    {
        const auto httpClean = std::make_shared<URLSessionHTTPClient>(session);
        OneDriveClient(httpClean, tokens, clean.baseURL(), 0, DriveLocation::personal()).relocate(job(moves()));
    }
    const auto expected = clean.files();
    for (int failing = 1; failing <= 5; ++failing) {
        SCOPED_TRACE(failing);
        FakeGraph interrupted;
        populate(interrupted);
        const auto before = contents(interrupted);
        int patches = 0;
        interrupted.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
            if (request.method == "PATCH" && ++patches == failing)
                return FakeGraph::Answer::error(500, "generalException");
            return std::nullopt;
        });
        const OneDriveClient drive(std::make_shared<URLSessionHTTPClient>(session), tokens, interrupted.baseURL(), 0,
                                   DriveLocation::personal());
        const auto error = failure<OneDriveError>([&] { drive.relocate(job(moves())); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), 500);
        interrupted.setIntercept({});
        drive.relocate(job(moves()));
        EXPECT_EQ(interrupted.files(), expected);
        EXPECT_EQ(contents(interrupted), before);
    }
}

TEST_F(CloudRelocationTest, AnUnsafePathEndsTheRunAfterTheMovesBeforeIt)
{
    populate(graph);
    const auto error = failure<OneDriveError>([&] {
        client().relocate(job({{QStringLiteral("Einzeln/f.jpg"), QStringLiteral("Neu/f.jpg")},
                               {QStringLiteral("Einzeln/g.jpg"), QStringLiteral("../g.jpg")}}));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, OneDriveError::unsafePath(QStringLiteral("../g.jpg")));
    EXPECT_TRUE(graph.item("Bibliothek/Neu/f.jpg"));
    EXPECT_TRUE(graph.item("Bibliothek/Einzeln/g.jpg"));
}

TEST_F(CloudRelocationTest, AFolderAppearingMeanwhileIsUsed)
{
    graph.addFile("Bibliothek/a.jpg", "a");
    bool created = false;
    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "POST" && !created) {
            created = true;
            graph.addFolder("Bibliothek/Neu");
            return FakeGraph::Answer::error(409, "nameAlreadyExists");
        }
        return std::nullopt;
    });
    const auto report = client().relocate(job({{QStringLiteral("a.jpg"), QStringLiteral("Neu/a.jpg")}}));
    EXPECT_EQ(report.moved, 1);
    EXPECT_TRUE(graph.item("Bibliothek/Neu/a.jpg"));
}

} // namespace kelvast
