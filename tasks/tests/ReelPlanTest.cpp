/*
 * Checks when a planned reel becomes due, what it says about itself at that point, and what
 * marking it as posted changes. The tests start from plannedReel, which is due exactly at
 * postTime, then alter one field or shift the clock by a second. markPosted edits the assignment
 * it is given, so its test compares status, time and activity log afterwards.
 */
#include "tasks/ReelPlan.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::tasks {

using testing::utc;

namespace {

// The last part of the ref is derived from the path, so two calls with one path give equal refs
// and a test can compare against a fresh clip. The path has to pass strict, whose result is
// dereferenced.
PostItem clip(const char* path)
{
    return {ExportRef{QStringLiteral("library"), *RelativePath::strict(QString::fromUtf8(path)),
                      QStringLiteral("h-") + QString::fromUtf8(path)},
            PostFocus()};
}

const QDateTime postTime = utc(2026, 3, 12, 18);

// Meets each condition for being due, so a case that alters one field tests that field alone. The
// ID is new on each call; to compare whole assignments, copy one instead of calling twice.
Assignment plannedReel()
{
    Assignment a(QUuid::createUuid(), QStringLiteral("Gipfel im Nebel"), AssignmentFormat::reel, utc(2026, 3, 1));
    a.platform = Platform::instagram;
    a.status = AssignmentStatus::readyToPost;
    a.postAt = postTime;
    a.postPages = {PostPage({clip("2026/reel.mp4")}, PostLayoutKind::fill)};
    return a;
}

} // namespace

TEST(ReelPlan, WhenAReelIsDue)
{
    using Change = std::function<void(Assignment&)>;
    const struct {
        const char* name;
        Change change;
        bool due;
    } cases[] = {
        {"planned reel", [](Assignment&) {}, true},
        {"tiktok", [](Assignment& a) { a.platform = Platform::tiktok; }, false},
        {"no platform", [](Assignment& a) { a.platform.reset(); }, false},
        {"no post pages", [](Assignment& a) { a.postPages.clear(); }, false},
        {"carousel", [](Assignment& a) { a.format = AssignmentFormat::carousel; }, false},
        {"deleted", [](Assignment& a) { a.deletedAt = utc(2026, 3, 2); }, false},
        {"archived", [](Assignment& a) { a.archived = true; }, false},
        {"posted", [](Assignment& a) { a.status = AssignmentStatus::posted; }, false},
        {"no post time", [](Assignment& a) { a.postAt.reset(); }, false},
        {"a second ahead", [](Assignment& a) { a.postAt = postTime.addSecs(1); }, false},
        {"idea", [](Assignment& a) { a.status = AssignmentStatus::idea; }, true},
    };
    for (const auto& c : cases) {
        Assignment a = plannedReel();
        c.change(a);
        EXPECT_EQ(ReelPlan::isDue(a, postTime), c.due) << c.name;
    }
    // The posting time itself already counts as due, and so does any later moment tried here; one
    // second earlier does not.
    EXPECT_TRUE(ReelPlan::isDue(plannedReel(), postTime.addSecs(1)));
    EXPECT_FALSE(ReelPlan::isDue(plannedReel(), postTime.addSecs(-1)));
}

TEST(ReelPlan, StateWordVideoAndNotice)
{
    Assignment a = plannedReel();
    EXPECT_EQ(a.postStateWord(postTime), QStringLiteral("Bereit für Edits"));
    EXPECT_EQ(a.postStateWord(postTime.addSecs(-1)), QStringLiteral("Quorvel"));
    a.release =
        PostRelease{QUuid::createUuid(), QStringLiteral("a"), utc(2026, 3, 2), PostJobState::withdrawn, {}, {}, {}};
    EXPECT_EQ(a.postStateWord(postTime), QStringLiteral("Quorvel")) << "any release hides the ready word";
    // Cleared so that the next word depends on the posted status and not on the withdrawn release.
    a.release.reset();
    ReelPlan::markPosted(a, QStringLiteral("Lena@X.de"), postTime);
    EXPECT_EQ(a.postStateWord(postTime), QStringLiteral("Sichtbar"));

    EXPECT_EQ(ReelPlan::video(plannedReel()), clip("2026/reel.mp4").ref);
    Assignment emptyFirst = plannedReel();
    // video looks at the first page and does not search on: the clip on the second page is not
    // found while the first is empty.
    emptyFirst.postPages.prepend(PostPage({}, PostLayoutKind::fill));
    EXPECT_FALSE(ReelPlan::video(emptyFirst));
    emptyFirst.postPages.clear();
    EXPECT_FALSE(ReelPlan::video(emptyFirst));

    EXPECT_EQ(ReelPlan::notice(plannedReel()),
              (ReelPlan::Notice{QStringLiteral("Reel „Gipfel im Nebel“ ist bereit."),
                                QStringLiteral("Song wählen und posten.")}));
}

TEST(ReelPlan, MarkingAsPosted)
{
    const QDateTime at = utc(2026, 3, 12, 18, 5);
    const auto entry = [&at](const char* what) {
        return team::TeamActivity{QStringLiteral("lena@x.de"), at, QString::fromUtf8(what)};
    };
    // An assignment that is not ready yet passes through that step on the way, so idea and review
    // log Fertig and then Gepostet at the same time, readyToPost just Gepostet.
    const struct {
        AssignmentStatus from;
        QList<team::TeamActivity> logged;
    } cases[] = {
        {AssignmentStatus::idea, {entry("Stand: Fertig"), entry("Stand: Gepostet")}},
        {AssignmentStatus::review, {entry("Stand: Fertig"), entry("Stand: Gepostet")}},
        {AssignmentStatus::readyToPost, {entry("Stand: Gepostet")}},
    };
    for (const auto& c : cases) {
        Assignment a = plannedReel();
        a.status = c.from;
        a.postedAt = utc(2020, 1, 1);
        // The name is logged trimmed and in lower case, as entry expects, and the old postedAt of
        // 2020 is overwritten.
        ReelPlan::markPosted(a, QStringLiteral(" Lena@X.de\n"), at);
        EXPECT_EQ(a.status, AssignmentStatus::posted) << toString(c.from).toStdString();
        EXPECT_EQ(a.postedAt, at);
        EXPECT_EQ(a.activity, c.logged) << toString(c.from).toStdString();
    }
    Assignment posted = plannedReel();
    posted.status = AssignmentStatus::posted;
    posted.postedAt = utc(2026, 3, 10);
    // Marking a posted reel again must neither move its time from 10 March nor add a log entry.
    const Assignment before = posted;
    ReelPlan::markPosted(posted, QStringLiteral("lena@x.de"), at);
    EXPECT_EQ(posted, before);
}

} // namespace kelvast::tasks
