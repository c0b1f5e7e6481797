// The team repository against the fake Microsoft Graph through the real
// drive store: the read-modify-write loop under the eTag, listing the posts,
// writers racing on one post, and the two refusals that keep a file intact
// (values this version cannot read, data above 2 MiB).

#include "team/TeamRepository.h"
#include "team/tests/TeamStoreSupport.h"

#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/tests/CloudTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace kelvast::team {

using test::failure;
using test_support::march1;
using test_support::samplePost;

namespace team_repository_test {

// Tests turn this text into the QUuid that picks the path, and postFileText() writes the same text
// into the body, so path and id always agree.
const QString uuidText = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// The rest is spliced in before the closing brace, so it must be empty or begin with a comma:
// `,"due":"morgen"` ends up as a third key after id and title.
std::string postFileText(const std::string& rest)
{
    return R"({"id":")" + uuidText.toStdString() + R"(","title":"Gipfel")" + rest + "}";
}

// Adds exactly one line per call. Sample posts start with one activity line, so a size of 2
// afterwards proves that the change was applied once.
void appendLine(TeamPost& post, const QString& what)
{
    post.activity << TeamActivity{QStringLiteral("kai@x.de"), march1(12), what};
}

} // namespace team_repository_test

using team_repository_test::appendLine;

// Each test gets a new fixture and thus a new drive, log and counters. Within one test these are
// shared, which is why tests clear them between steps.
class TeamRepositoryTest : public ::testing::Test, protected test_support::TeamDrive {};

TEST_F(TeamRepositoryTest, CreateLoadAndUpdateRoundTrip)
{
    const TeamRepository repository = this->repository();
    const TeamPost post = samplePost(QStringLiteral("Gipfel"));
    const Versioned<TeamPost> created = repository.create(post);
    // Compares the raw file with the encoder's bytes, not just the decoded value, so nothing may
    // be added or reformatted on the way to the drive.
    EXPECT_EQ(content(layout.postFile(post.id)), codec::encode(post).toStdString());
    EXPECT_EQ(repository.loadPost(post.id), created);
    // An unknown id gives an empty result when loading; only update() treats a missing post as an
    // error.
    EXPECT_FALSE(repository.loadPost(QUuid::createUuid()));

    // A second create of other bytes loses; the file stays.
    TeamPost other = post;
    // The id stays the same, so both posts aim at one path. The bytes must differ, since update()
    // counts a stale write of identical bytes as done.
    other.title = QStringLiteral("Anders");
    auto conflict = failure<TeamStoreError>([&] { repository.create(other); });
    ASSERT_TRUE(conflict);
    EXPECT_EQ(*conflict, TeamStoreError::conflict(layout.postFile(post.id)));
    EXPECT_EQ(repository.loadPost(post.id)->value, post);

    const TeamPost changed = repository.update(post.id, [](TeamPost& p) { appendLine(p, QStringLiteral("eins")); });
    EXPECT_EQ(changed.activity.size(), 2);
    const auto loaded = repository.loadPost(post.id);
    EXPECT_EQ(loaded->value, changed);
    // A write must yield a new eTag; otherwise a writer still holding the old one could not be
    // recognised as stale.
    EXPECT_NE(loaded->eTag, created.eTag);

    EXPECT_FALSE(repository.loadProject());
    const TeamProject project(QUuid::createUuid(), QStringLiteral("Sommer"), std::nullopt,
                              {TeamMember(QStringLiteral("anna@x.de"), {}, TeamRole::owner, MemberStatus::joined)});
    EXPECT_EQ(repository.createProject(project).value, project);
    const TeamProject renamed = repository.updateProject([](TeamProject& p) { p.name = QStringLiteral("Herbst"); });
    EXPECT_EQ(repository.loadProject()->value, renamed);
    EXPECT_EQ(renamed.name, QStringLiteral("Herbst"));
}

TEST_F(TeamRepositoryTest, ConflictLoopTriesFiveTimesOnFreshCopies)
{
    const TeamRepository repository = this->repository();
    // Runs past both sides of the limit: 0 to 4 conflicts still leave a try that succeeds, while 5
    // and 6 use up all five.
    for (int conflicts = 0; conflicts <= 6; ++conflicts) {
        const TeamPost post = samplePost(QStringLiteral("Post %1").arg(conflicts));
        repository.create(post);
        const std::string before = content(layout.postFile(post.id));
        // Must come after create(), so that the counts below belong to update() alone.
        scripted->resetCounts();
        scripted->conflictOnNextWrites(conflicts);
        int applied = 0;
        const auto change = [&applied](TeamPost& p) {
            ++applied;
            appendLine(p, QStringLiteral("geändert"));
        };
        // One try per conflict plus the one that succeeds, capped at five: 0 conflicts give 1 try,
        // 4 give 5, and 6 still give 5.
        const int expectedTries = std::min(conflicts + 1, 5);
        if (conflicts <= 4) {
            const TeamPost written = repository.update(post.id, change);
            // Stays at 2 however often the change ran, because each try starts from a newly read
            // post. Reapplying it to the same copy would leave 6 lines after four conflicts.
            EXPECT_EQ(written.activity.size(), 2) << conflicts;
            EXPECT_EQ(content(layout.postFile(post.id)), codec::encode(written).toStdString()) << conflicts;
        } else {
            const auto error = failure<TeamStoreError>([&] { repository.update(post.id, change); });
            ASSERT_TRUE(error) << conflicts;
            EXPECT_EQ(*error, TeamStoreError::conflict(layout.postFile(post.id)));
            EXPECT_EQ(content(layout.postFile(post.id)), before);
        }
        // Reads equal tries, so every retry fetches the file again instead of only repeating the
        // write.
        EXPECT_EQ(scripted->reads, expectedTries) << conflicts;
        EXPECT_EQ(applied, expectedTries) << conflicts;
        // Six scripted conflicts outlast the five tries; the one left over would otherwise hit
        // whatever is written next.
        scripted->conflictOnNextWrites(0);
    }
}

TEST_F(TeamRepositoryTest, RefusalsWriteNothing)
{
    const TeamRepository repository = this->repository();
    int applied = 0;
    // Shared by the missing post and the newer schema below; both must be refused before the
    // change is called, so the counter has to end at 0.
    const auto change = [&applied](TeamPost& p) {
        ++applied;
        appendLine(p, QStringLiteral("x"));
    };

    // No post file: one read, no write.
    const QUuid missing = QUuid::createUuid();
    auto notFound = failure<TeamError>([&] { repository.update(missing, change); });
    ASSERT_TRUE(notFound);
    EXPECT_EQ(*notFound, TeamError::postNotFound(missing));
    EXPECT_EQ(scripted->reads, 1);

    // No project file: a conflict naming it.
    auto noProject = failure<TeamStoreError>([&] { repository.updateProject([](TeamProject&) {}); });
    ASSERT_TRUE(noProject);
    EXPECT_EQ(*noProject, TeamStoreError::conflict(layout.projectFile()));

    // A newer schema is listed but never written.
    const QUuid id(team_repository_test::uuidText);
    // Planted directly in the fake drive, past the repository. The schema number decides the error
    // here, whatever the status holds.
    graph.addFile(postPath(id), team_repository_test::postFileText(R"(,"schemaVersion":2,"status":"archiviert")"));
    // Kept for the comparison at the end, after all refusals have run.
    const std::string newer = content(layout.postFile(id));
    auto schema = failure<TeamError>([&] { repository.update(id, change); });
    ASSERT_TRUE(schema);
    EXPECT_EQ(*schema, TeamError::newerSchema(2));
    EXPECT_EQ(repository.loadPosts().size(), 1);
    const auto project = TeamProject(QUuid::createUuid(), QStringLiteral("P"), std::nullopt, {});
    graph.addFile(layout.projectFile().toStdString(),
                  R"({"id":")" + json::uuidText(project.id).toStdString() + R"(","schemaVersion":3})");
    schema =
        failure<TeamError>([&] { repository.updateProject([](TeamProject& p) { p.name = QStringLiteral("x"); }); });
    ASSERT_TRUE(schema);
    EXPECT_EQ(*schema, TeamError::newerSchema(3));

    // A change that throws is not retried.
    const TeamPost post = samplePost(QStringLiteral("Gipfel"));
    repository.create(post);
    // The create above counted as a write; without the reset the check for zero writes at the end
    // would fail.
    scripted->resetCounts();
    int thrown = 0;
    auto refused = failure<TeamError>([&] {
        repository.update(post.id, [&thrown](TeamPost& p) {
            ++thrown;
            // The sample post may not go straight to published, so move() throws inside the
            // change, and the error must come out of update() unaltered.
            p.move(TeamPostStatus::published, QStringLiteral("kai@x.de"), march1(12));
        });
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), TeamError::Kind::invalidTransition);
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(scripted->reads, 1);

    EXPECT_EQ(applied, 0);
    EXPECT_EQ(scripted->writes, 0);
    EXPECT_EQ(content(layout.postFile(id)), newer);
    // The request log is not cleared anywhere in this test, so this also covers the refusals that
    // ran before the counters were reset.
    EXPECT_TRUE(graph.requests("PUT", "/content").size() == 1); // the create of `post` only
}

TEST_F(TeamRepositoryTest, AStaleWriteOfBytesAlreadyThereCountsAsDone)
{
    const TeamRepository repository = this->repository();
    const TeamPost post = samplePost(QStringLiteral("Gipfel"));
    repository.create(post);
    graph.clearLog();
    scripted->resetCounts();
    // Another member makes the same change between our read and our write.
    bool first = true;
    const TeamPost written = repository.update(post.id, [&](TeamPost& p) {
        appendLine(p, QStringLiteral("gleich"));
        // std::exchange yields true on the first call only. The file is replaced after update()
        // has read it, with the very bytes update() is about to send, so its eTag is stale but its
        // content is right.
        if (std::exchange(first, false))
            graph.addFile(postPath(post.id), codec::encode(p).toStdString());
    });
    // A second read would mean a retry, and reapplying the change to the planted file would log
    // the same line twice.
    EXPECT_EQ(scripted->reads, 1);
    // The one PUT is the stale attempt itself; files added through the fake do not appear as
    // requests.
    EXPECT_EQ(graph.requests("PUT", "/content").size(), 1u);
    EXPECT_EQ(content(layout.postFile(post.id)), codec::encode(written).toStdString());
}

TEST_F(TeamRepositoryTest, ListingTable)
{
    const TeamRepository repository = this->repository();
    // No posts folder at all.
    EXPECT_EQ(repository.loadPostsReportingProblems(), TeamRepository::PostListing());

    const QString posts = layout.postsFolder();
    // Stores any bytes under any name, so broken files can stand next to encoded posts.
    const auto put = [&](const char* name, const QByteArray& bytes) {
        graph.addFile((posts + u'/' + QString::fromUtf8(name)).toStdString(), bytes.toStdString());
    };
    // Title order and time order disagree on purpose: sorting by title would put "Abend" before
    // "Zebra", sorting by the first log line reverses that.
    const TeamPost later = samplePost(QStringLiteral("Abend"), march1(11));
    const TeamPost earlier = samplePost(QStringLiteral("Zebra"), march1(10));
    TeamPost unlogged = samplePost(QStringLiteral("ohne Log"));
    unlogged.activity.clear();
    TeamPost unloggedUpper = samplePost(QStringLiteral("Ohne Log"));
    unloggedUpper.activity.clear();
    put("a.json", codec::encode(later));
    // Upper and mixed case extensions count as post files too; this one and d.Json must both
    // appear in the listing.
    put("B.JSON", codec::encode(earlier));
    put("d.Json", codec::encode(unlogged));
    put("e.json", codec::encode(unloggedUpper));
    put("notes.txt", "kein Post");
    put("c.json", "{\"id\": kaputt");
    put("Z.json", "{\"title\":\"ohne id\"}");
    put("gone.json", "{}");
    // Plays a file that is in the folder listing but gone when it is fetched. Returning nullopt
    // leaves the other requests to the fake's normal answers.
    graph.setIntercept([](const test::FakeGraph::Request& request) -> std::optional<test::FakeGraph::Answer> {
        if (request.method == "GET" && request.target.find("gone.json") != std::string::npos)
            return test::FakeGraph::Answer::error(404, "itemNotFound");
        return std::nullopt;
    });
    graph.clearLog();

    const TeamRepository::PostListing listing = repository.loadPostsReportingProblems();
    QStringList titles;
    for (const auto& entry : listing.posts)
        titles << entry.value.title;
    // No log first (by scalar order: "O" before "o"), then by the first line.
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Ohne Log"), QStringLiteral("ohne Log"), QStringLiteral("Zebra"),
                           QStringLiteral("Abend")}));
    // Broken JSON, a missing id and a vanished file are each reported by name and do not stop the
    // load. "Z.json" comes first because capital letters sort before small ones.
    EXPECT_EQ(listing.problems,
              (QStringList{QStringLiteral("Z.json"), QStringLiteral("c.json"), QStringLiteral("gone.json")}));
    // Skipped by its name alone: it is neither downloaded nor reported as a problem.
    EXPECT_TRUE(graph.requests("GET", "notes.txt").empty());
    EXPECT_EQ(repository.loadPosts(), listing.posts);
    graph.setIntercept({});

    // A post file the drive store refuses to read fails the whole load.
    put("gross.json", QByteArray(TeamMetadataStore::fileSizeLimit + 1, ' '));
    const auto tooLarge = failure<OneDriveError>([&] { repository.loadPostsReportingProblems(); });
    ASSERT_TRUE(tooLarge);
    // Unlike the damaged files above, this one surfaces as an exception and not as another entry
    // in the problems.
    EXPECT_EQ(tooLarge->kind(), OneDriveError::Kind::metadataTooLarge);
}

TEST_F(TeamRepositoryTest, LossyFilesAreNeverWrittenBack)
{
    const TeamRepository repository = this->repository();
    const QString text =
        QStringLiteral("Die Datei enthält Angaben, die Quorvel nicht lesen kann. Sie bleibt unverändert, damit "
                       "nichts verloren geht.");
    const std::string entry = R"({"who":"a@x.de","at":"2026-03-01T09:00:00.000Z","what":"x"})";
    const QUuid id(team_repository_test::uuidText);
    // Each row spoils one part of an otherwise readable post. In the first, a good activity entry
    // stands beside a bad one: a single lost list element is enough to refuse.
    for (const std::string& rest : {
             R"(,"activity":[)" + entry + R"(,{"who":"a","at":"2026-03-01T09:00:00Z"}])",
             std::string(R"(,"rawAssets":["a.jpg",4])"),
             std::string(R"(,"status":"archived")"),
             std::string(R"(,"format":3)"),
             std::string(R"(,"platforms":["tiktok","youtube"])"),
             std::string(R"(,"lease":{"expires":"2026-03-01T09:00:00.000Z"})"),
             std::string(R"(,"handover":{"channel":"App","at":"2026-03-01T09:00:00.000Z"})"),
             std::string(R"(,"caption":12)"),
             std::string(R"(,"due":"morgen")"),
         }) {
        graph.addFile(postPath(id), team_repository_test::postFileText(rest));
        graph.clearLog();
        // The change touches only the title, yet it is refused: an update writes the whole post
        // again, so the value that could not be read would be lost.
        const auto error = failure<TeamError>([&] { repository.update(id, [](TeamPost& p) { p.title += u'!'; }); });
        ASSERT_TRUE(error) << rest;
        EXPECT_EQ(*error, TeamError::unreadableFields()) << rest;
        EXPECT_EQ(error->message(), text);
        EXPECT_EQ(content(layout.postFile(id)), team_repository_test::postFileText(rest)) << rest;
        EXPECT_TRUE(graph.requests("PUT", "").empty()) << rest;
        // Reading stays tolerant.
        EXPECT_TRUE(repository.loadPost(id)) << rest;
    }
    // A file read without loss is changed.
    graph.addFile(postPath(id), team_repository_test::postFileText(R"(,"status":"inEdit")"));
    EXPECT_EQ(repository.update(id, [](TeamPost& p) { p.title += u'!'; }).title, QStringLiteral("Gipfel!"));

    // Ends right after the members key; each row supplies its value and the closing brace is added
    // at use.
    const std::string head =
        R"({"id":")" + team_repository_test::uuidText.toStdString() + R"(","name":"Sommer","members":)";
    for (const std::string& members : {
             std::string(R"([{"email":"a@x.de","role":"admin"}])"),
             std::string(R"([{"email":"a@x.de","status":"gone"}])"),
             std::string(R"([{"email":"a@x.de"},{"displayName":"ohne Adresse"}])"),
             std::string(R"("keine Liste")"),
         }) {
        graph.addFile(layout.projectFile().toStdString(), head + members + "}");
        graph.clearLog();
        const auto error =
            failure<TeamError>([&] { repository.updateProject([](TeamProject& p) { p.name = QStringLiteral("x"); }); });
        ASSERT_TRUE(error) << members;
        EXPECT_EQ(*error, TeamError::unreadableFields()) << members;
        EXPECT_EQ(content(layout.projectFile()), head + members + "}") << members;
        EXPECT_TRUE(graph.requests("PUT", "").empty()) << members;
    }
}

TEST_F(TeamRepositoryTest, WritesUpToTwoMebibytesAndNotOneByteMore)
{
    const TeamRepository repository = this->repository();
    const QString message = QStringLiteral("Der Eintrag wäre größer als 2 MiB und wird nicht gespeichert.");
    TeamPost post = samplePost(QStringLiteral("Groß"));
    // Fills the post up to the limit, one byte per x: if the encoding took 500 bytes, 2,097,152 -
    // 500 = 2,096,652 characters would be added. The assertion below stops the test if the sum
    // does not come out exactly.
    post.caption = QString(TeamMetadataStore::fileSizeLimit - codec::encode(post).size(), u'x');
    ASSERT_EQ(codec::encode(post).size(), TeamMetadataStore::fileSizeLimit);

    // One byte more on create: refused before anything is sent.
    TeamPost larger = post;
    larger.caption += u'x';
    auto refused = failure<TeamStoreError>([&] { repository.create(larger); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, TeamStoreError::tooLarge(layout.postFile(post.id)));
    EXPECT_EQ(refused->message(), message);
    EXPECT_EQ(scripted->writes, 0);
    EXPECT_TRUE(graph.requests("PUT", "").empty());

    // Exactly the limit is written and read back.
    repository.create(post);
    EXPECT_EQ(content(layout.postFile(post.id)).size(), size_t(TeamMetadataStore::fileSizeLimit));
    EXPECT_EQ(repository.loadPost(post.id)->value, post);

    // An update one byte over: refused, not retried, file unchanged.
    graph.clearLog();
    scripted->resetCounts();
    refused = failure<TeamStoreError>([&] { repository.update(post.id, [](TeamPost& p) { p.caption += u'x'; }); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), TeamStoreError::Kind::tooLarge);
    // One read only: being too large is final, whereas a conflict would have led to another try.
    EXPECT_EQ(scripted->reads, 1);
    EXPECT_EQ(scripted->writes, 0);
    EXPECT_TRUE(graph.requests("PUT", "").empty());
    EXPECT_EQ(content(layout.postFile(post.id)), codec::encode(post).toStdString());

    // The drive store refuses by itself, whoever writes through it.
    const QString assignment = QStringLiteral("Team/.kelvast/aufgaben.json");
    // Goes past the repository to a path that is neither post nor project, so the limit must hold
    // in the store itself.
    refused = failure<TeamStoreError>(
        [&] { driveStore()->write(QByteArray(TeamMetadataStore::fileSizeLimit + 1, ' '), assignment, std::nullopt); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, TeamStoreError::tooLarge(assignment));
    EXPECT_TRUE(graph.requests("PUT", "").empty());
}

TEST_F(TeamRepositoryTest, ConcurrentWritersLoseNoUpdate)
{
    constexpr int writers = 8;
    constexpr int changes = 25;
    const TeamPost post = samplePost(QStringLiteral("Gedränge"));
    repository().create(post);

    // One row per thread, sized before any thread starts. The flags of a vector<bool> share
    // storage, so threads setting bits in one common row would race; the outer vector never grows,
    // so the row references stay valid.
    std::vector<std::vector<bool>> succeeded(writers, std::vector<bool>(changes, false));
    {
        // jthread joins in its destructor, so the end of this block waits for all writers before
        // the result is read.
        std::vector<std::jthread> threads;
        for (int writer = 0; writer < writers; ++writer) {
            // The writer number is copied because the loop variable moves on while the thread
            // runs; the row is a reference to this writer's flags.
            threads.emplace_back([this, writer, &post, &row = succeeded[writer]] {
                const TeamRepository own = ownRepository();
                for (int sequence = 0; sequence < changes; ++sequence) {
                    try {
                        own.update(post.id, [&](TeamPost& p) {
                            p.activity << TeamActivity{QStringLiteral("w%1@x.de").arg(writer), march1(12),
                                                       QString::number(sequence)};
                        });
                        // Reached only when update() returned, so a change that ran out of tries
                        // stays false.
                        row[sequence] = true;
                    } catch (const TeamStoreError& error) {
                        // With eight writers on one file, losing five times in a row is a
                        // legitimate outcome. Another exception type would leave the thread
                        // function and end the process.
                        EXPECT_EQ(error.kind(), TeamStoreError::Kind::conflict);
                    }
                }
            });
        }
    }

    const TeamPost stored = repository().loadPost(post.id)->value;
    std::set<std::pair<int, int>> logged;
    // Starts at -1 so that sequence 0 passes the greater-than check.
    std::vector<int> lastSequence(writers, -1);
    // Skips index 0, the sample post's own line, which was not written by any of the threads.
    for (qsizetype i = 1; i < stored.activity.size(); ++i) {
        const TeamActivity& line = stored.activity.at(i);
        const int writer = line.who.mid(1, line.who.indexOf(u'@') - 1).toInt();
        const int sequence = line.what.toInt();
        // Must abort the test here, since the number is used as an index just below.
        ASSERT_TRUE(writer >= 0 && writer < writers);
        EXPECT_TRUE(logged.insert({writer, sequence}).second) << "twice: " << writer << "/" << sequence;
        // Gaps are allowed where an update gave up: 0, 2, 5 is fine, 2, 0 is not.
        EXPECT_GT(sequence, lastSequence[writer]) << "out of order for writer " << writer;
        lastSequence[writer] = sequence;
    }
    int successes = 0;
    for (int writer = 0; writer < writers; ++writer)
        for (int sequence = 0; sequence < changes; ++sequence) {
            successes += succeeded[writer][sequence];
            // Checks both directions: a reported success must be in the log, and a reported
            // conflict must not have been written after all.
            EXPECT_EQ(logged.count({writer, sequence}) == 1, bool(succeeded[writer][sequence]))
                << writer << "/" << sequence;
        }
    EXPECT_EQ(qsizetype(logged.size()), stored.activity.size() - 1);
    // If every update had failed, the checks above would agree on an empty log and prove nothing.
    EXPECT_GT(successes, 0);
}

} // namespace kelvast::team
