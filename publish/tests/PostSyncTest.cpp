// Job states reported by the backend carried into the planned post: which
// reports are adopted, what the release becomes, how the status moves, and
// that a report applied again changes nothing.

#include "PostFixtures.h"

#include "publish/PostSync.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <functional>

namespace kelvast::publish {

namespace detail_postsynctest {

namespace posts = test::posts;

using tasks::Assignment;
using tasks::AssignmentFormat;
using tasks::AssignmentStatus;
using tasks::PostJobState;
using tasks::PostRelease;

// In the cases below, jobA is the job of any release the post already holds, and a report for jobB
// comes from a job the post does not know yet.
const QUuid jobA = QUuid::fromString(QLatin1String("aaaaaaaa-0000-4000-8000-000000000001"));
const QUuid jobB = QUuid::fromString(QLatin1String("bbbbbbbb-0000-4000-8000-000000000002"));

// One day before the test clock, so the two moments can't be confused: an expected releasedAt()
// means the old release time was kept, an expected testNow() means a new one was written.
QDateTime releasedAt()
{
    return posts::testNow().addDays(-1);
}

// Account and time are the same for every job. That is why expecting releaseOf(jobB, running)
// after a withdrawn jobA asserts that who and when carry over to the new job. Media id, permalink
// and error start absent.
PostRelease releaseOf(const QUuid& job, PostJobState state)
{
    return PostRelease{job,         QStringLiteral("lena@studio.de"), releasedAt(), state, std::nullopt, std::nullopt,
                       std::nullopt};
}

} // namespace detail_postsynctest

// Runs a table of post, report and expected result. The expected post is built from the original
// one, so a field that changes without being named in the row also fails.
TEST(PostSync, AdoptsReportsByTheRulesAndMovesTheStatus)
{
    using namespace detail_postsynctest;
    // The report's time lies two days ahead and the earlier posting five days back, so postedAt
    // shows whether the report's time was taken or the old date survived.
    const QDateTime postAt = posts::testNow().addDays(2);
    const QDateTime earlierPost = posts::testNow().addDays(-5);
    const QUrl permalink(QStringLiteral("https://instagram.example/p/Cx1"));

    // The fields up to release describe the post before the report, those from releaseAfter on
    // describe it afterwards.
    struct Case {
        const char* what;
        AssignmentStatus status;
        std::optional<QDateTime> postedAt;
        std::optional<PostRelease> release;
        PostJobStatus report;
        /// Nothing changes when absent.
        std::optional<PostRelease> releaseAfter;
        AssignmentStatus statusAfter;
        // Unlike releaseAfter, this is compared as it stands: a row that keeps the date has to
        // repeat it, and std::nullopt means the post has no posting date.
        std::optional<QDateTime> postedAtAfter;
    };
    // The assignment id stays null here and is filled in by the loop, because the post and its id
    // don't exist yet while the table is built.
    const auto report = [&](const QUuid& job, PostJobState state) {
        return PostJobStatus{job, QUuid(), QUuid(), state, postAt, std::nullopt, std::nullopt, std::nullopt};
    };
    // Takes the release by value, so the change touches only a copy and the call can stand inside
    // a table row.
    const auto with = [](PostRelease release, const std::function<void(PostRelease&)>& change) {
        change(release);
        return release;
    };
    // The same for reports, for rows that need an error, a media id or a permalink.
    const auto withReport = [](PostJobStatus status, const std::function<void(PostJobStatus&)>& change) {
        change(status);
        return status;
    };

    const std::vector<Case> cases = {
        {"another job never displaces a published release", AssignmentStatus::posted, earlierPost,
         releaseOf(jobA, PostJobState::published), report(jobB, PostJobState::ready), std::nullopt,
         AssignmentStatus::posted, earlierPost},
        {"another job never displaces an active release", AssignmentStatus::readyToPost, std::nullopt,
         releaseOf(jobA, PostJobState::running), report(jobB, PostJobState::published), std::nullopt,
         AssignmentStatus::readyToPost, std::nullopt},
        {"a failed job of another never replaces a failed release", AssignmentStatus::planned, std::nullopt,
         releaseOf(jobA, PostJobState::failed), report(jobB, PostJobState::failed), std::nullopt,
         AssignmentStatus::planned, std::nullopt},
        {"a withdrawn job never starts a release", AssignmentStatus::planned, std::nullopt, std::nullopt,
         report(jobB, PostJobState::withdrawn), std::nullopt, AssignmentStatus::planned, std::nullopt},
        {"an active job replaces a withdrawn release, keeping who and when", AssignmentStatus::planned, std::nullopt,
         releaseOf(jobA, PostJobState::withdrawn), report(jobB, PostJobState::running),
         releaseOf(jobB, PostJobState::running), AssignmentStatus::readyToPost, std::nullopt},
        {"a published job without release starts one and posts", AssignmentStatus::readyToPost, std::nullopt,
         std::nullopt,
         withReport(report(jobB, PostJobState::published),
                    [&](PostJobStatus& s) {
                        // Both values must reappear in the new release. With no earlier release to
                        // inherit from, its account is empty and its time is the clock passed to
                        // apply(), while postedAt takes the report's time.
                        s.mediaID = QStringLiteral("17890");
                        s.permalink = permalink;
                    }),
         PostRelease{jobB, QString(), posts::testNow(), PostJobState::published, QStringLiteral("17890"), permalink,
                     std::nullopt},
         AssignmentStatus::posted, postAt},
        {"published again keeps the posting date", AssignmentStatus::posted, earlierPost,
         releaseOf(jobA, PostJobState::ready), report(jobA, PostJobState::published),
         releaseOf(jobA, PostJobState::published), AssignmentStatus::posted, earlierPost},
        {"the own job failing keeps a posted post posted, with the backend's error", AssignmentStatus::posted,
         earlierPost, releaseOf(jobA, PostJobState::published),
         withReport(report(jobA, PostJobState::failed), [](PostJobStatus& s) { s.error = QStringLiteral("Zu groß"); }),
         with(releaseOf(jobA, PostJobState::failed), [](PostRelease& r) { r.error = QStringLiteral("Zu groß"); }),
         AssignmentStatus::posted, earlierPost},
        {"the own job withdrawn takes a ready post back to planned", AssignmentStatus::readyToPost, std::nullopt,
         releaseOf(jobA, PostJobState::ready), report(jobA, PostJobState::withdrawn),
         releaseOf(jobA, PostJobState::withdrawn), AssignmentStatus::planned, std::nullopt},
        {"the own job failing leaves a post in review there", AssignmentStatus::review, std::nullopt,
         releaseOf(jobA, PostJobState::ready), report(jobA, PostJobState::failed),
         releaseOf(jobA, PostJobState::failed), AssignmentStatus::review, std::nullopt},
        {"the own job ready lifts a post in review to ready", AssignmentStatus::review, std::nullopt,
         releaseOf(jobA, PostJobState::uploading), report(jobA, PostJobState::ready),
         releaseOf(jobA, PostJobState::ready), AssignmentStatus::readyToPost, std::nullopt},
        {"an idea with an own job prepared becomes ready", AssignmentStatus::idea, std::nullopt,
         releaseOf(jobA, PostJobState::ready), report(jobA, PostJobState::prepared),
         releaseOf(jobA, PostJobState::prepared), AssignmentStatus::readyToPost, std::nullopt},
        {"an active own job leaves a posted post posted", AssignmentStatus::posted, earlierPost,
         releaseOf(jobA, PostJobState::ready), report(jobA, PostJobState::running),
         releaseOf(jobA, PostJobState::running), AssignmentStatus::posted, earlierPost},
        {"absent media id, permalink and error clear the old ones", AssignmentStatus::readyToPost, std::nullopt,
         with(releaseOf(jobA, PostJobState::failed),
              [&](PostRelease& r) {
                  // Leftovers of an earlier attempt. The report has none of the three, and the
                  // expected release has none either: they are replaced as a set, not merged.
                  r.mediaID = QStringLiteral("1");
                  r.permalink = permalink;
                  r.error = QStringLiteral("alt");
              }),
         report(jobA, PostJobState::ready), releaseOf(jobA, PostJobState::ready), AssignmentStatus::readyToPost,
         std::nullopt},
    };

    // Every row gets its own post, so no result leaks into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Assignment post = posts::postWith(AssignmentFormat::carousel, posts::fillPages(2));
        post.status = c.status;
        post.postedAt = c.postedAt;
        post.release = c.release;
        PostJobStatus status = c.report;
        // Without the matching id the report would count as one for another assignment and be
        // ignored, as the next test shows.
        status.assignmentID = post.id;

        // apply() works in place, so the original is kept to derive the expected post from.
        Assignment changed = post;
        const bool answered = PostSync::apply(status, changed, posts::testNow());
        Assignment expected = post;
        if (c.releaseAfter)
            expected.release = c.releaseAfter;
        expected.status = c.statusAfter;
        expected.postedAt = c.postedAtAfter;
        EXPECT_EQ(changed, expected);
        // The return value must say whether anything changed. It follows from the row itself: the
        // first case leaves the post as it was and expects false, the published job without
        // release expects true.
        EXPECT_EQ(answered, !(expected == post));

        // Applied again, the report changes nothing.
        Assignment again = changed;
        // The clock is 30 seconds later on purpose: if a repeated report stamped the release with
        // the current time again, the posts would differ.
        EXPECT_FALSE(PostSync::apply(status, again, posts::testNow().addSecs(30)));
        EXPECT_EQ(again, changed);
    }
}

TEST(PostSync, AReportOfAnotherAssignmentChangesNothing)
{
    using namespace detail_postsynctest;
    // Job and release match and the state is news, so the foreign assignment id is the reason left
    // for ignoring the report.
    Assignment post = posts::postWith(AssignmentFormat::photo, posts::fillPages(1));
    post.status = AssignmentStatus::readyToPost;
    post.release = releaseOf(jobA, PostJobState::ready);
    const Assignment before = post;
    const PostJobStatus status{jobA,         QUuid::createUuid(), QUuid(),      PostJobState::published,
                               releasedAt(), std::nullopt,        std::nullopt, std::nullopt};
    EXPECT_FALSE(PostSync::apply(status, post, posts::testNow()));
    EXPECT_EQ(post, before);
}

} // namespace kelvast::publish
