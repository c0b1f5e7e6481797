/*
 * Checks which edits a post accepts while its release is under way, and which word describes its
 * state. Each change in a table is applied to a copy of the same full post in each release state,
 * and PostLock::violation compares the two versions. It returns the message to show, or nothing if
 * the edit may go through.
 */
#include "tasks/PostLock.h"
#include "tasks/Assignment.h"

#include "TasksTestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::tasks {

using testing::utc;

namespace {

// Fills the fields that the changes below reach into without a check: a post time, a page with a
// user tag, and options. Two collaborators are needed so that swapping them is a change. Without a
// state the post has no release.
Assignment post(std::optional<PostJobState> state)
{
    Assignment a(testing::uuid("0F8FAD5B-D9CB-469F-A165-70867728950E"), QStringLiteral("Gipfel"),
                 AssignmentFormat::carousel, utc(2026, 3, 1));
    a.status = AssignmentStatus::readyToPost;
    a.caption = QStringLiteral("Morgens am Gipfel");
    a.postAt = utc(2026, 3, 12, 7, 30);
    PostItem item{
        ExportRef{QStringLiteral("library"), *RelativePath::strict(QStringLiteral("a.jpg")), QStringLiteral("h")},
        PostFocus()};
    a.postPages = {PostPage({item}, PostLayoutKind::fill, PostBackground::white, 0, 2, std::nullopt,
                            {PostUserTag(QStringLiteral("lena"), 0.5, 0.5)})};
    a.postOptions =
        PostOptions(QStringLiteral("Wien"), {QStringLiteral("lena"), QStringLiteral("kai")}, PostAspect::portrait);
    if (state)
        a.release = PostRelease{QUuid::createUuid(), QStringLiteral("lena@x.de"), utc(2026, 3, 11), *state, {}, {}, {}};
    return a;
}

} // namespace

// The lock holds for running and prepared; failed, published and no release leave the post open.
// Times are compared as instants, so another zone for the same moment is no change.
TEST(PostLock, FieldChangesAgainstReleaseStates)
{
    using Change = std::function<void(Assignment&)>;
    const struct {
        const char* name;
        Change change;
        bool lockedWhileActive;
    } changes[] = {
        {"caption", [](Assignment& a) { a.caption += QLatin1Char('!'); }, true},
        {"post time", [](Assignment& a) { a.postAt = a.postAt->addSecs(60); }, true},
        {"post time removed", [](Assignment& a) { a.postAt.reset(); }, true},
        {"same instant in another zone",
         [](Assignment& a) { a.postAt = a.postAt->toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Berlin"))); }, false},
        {"page margin", [](Assignment& a) { a.postPages[0].setMargin(0.05); }, true},
        {"user tag position", [](Assignment& a) { a.postPages[0].userTags[0].x = 0.6; }, true},
        {"collaborator order",
         [](Assignment& a) {
             a.postOptions->setCollaborators({QStringLiteral("kai"), QStringLiteral("lena")});
         },
         true},
        {"options removed", [](Assignment& a) { a.postOptions.reset(); }, true},
        {"title", [](Assignment& a) { a.title = QStringLiteral("Tal"); }, true},
        {"deleted", [](Assignment& a) { a.deletedAt = utc(2026, 3, 11, 12); }, true},
        {"status posted", [](Assignment& a) { a.status = AssignmentStatus::posted; }, true},
        {"brand", [](Assignment& a) { a.brandID = QUuid::createUuid(); }, false},
        {"steps", [](Assignment& a) { a.steps << AssignmentStep(QUuid::createUuid(), QStringLiteral("S")); }, false},
        {"release state", [](Assignment& a) { a.release->state = PostJobState::running; }, false},
        {"posted with the release ending",
         [](Assignment& a) {
             // Setting the status to posted alone is locked. It passes when the same edit also
             // ends the release, here as published and in the next case by removing it.
             a.status = AssignmentStatus::posted;
             a.release->state = PostJobState::published;
         },
         false},
        {"posted with the release withdrawn",
         [](Assignment& a) {
             a.status = AssignmentStatus::posted;
             a.release.reset();
         },
         false},
        {"caption with the release ending",
         [](Assignment& a) {
             // Ending the release in the same edit excuses the posted status but not a change of
             // content, so this one stays locked.
             a.caption.clear();
             a.release->state = PostJobState::failed;
         },
         true},
        {"nothing", [](Assignment&) {}, false},
    };
    const struct {
        std::optional<PostJobState> state;
        bool active;
    } states[] = {{PostJobState::running, true},
                  {PostJobState::prepared, true},
                  {PostJobState::failed, false},
                  {PostJobState::published, false},
                  {std::nullopt, false}};
    for (const auto& s : states) {
        for (const auto& c : changes) {
            const Assignment before = post(s.state);
            // A copy, not a second call of post(), which would create a new job id and so a second
            // difference.
            Assignment after = before;
            // Changes with "release" in their name may dereference a.release, so they are skipped
            // where there is none. A new change that does so needs the word in its name too.
            if (!after.release && (QByteArray(c.name).contains("release")))
                continue;
            c.change(after);
            SCOPED_TRACE(std::string(c.name) + " / " + (s.state ? toString(*s.state).toStdString() : "none"));
            const auto verdict = PostLock::violation(before, after);
            if (s.active && c.lockedWhileActive)
                EXPECT_EQ(verdict, QStringLiteral("Erst die Freigabe zurücknehmen."));
            else
                EXPECT_FALSE(verdict);
        }
    }
    EXPECT_EQ(AssignmentError::postLocked().errorDescription(), PostLock::message());
}

// The release state decides first: failed gives "Nicht erschienen" even on a posted assignment.
// With a withdrawn release or none the status decides, and posted gives "Sichtbar".
TEST(Assignment, PostStateWords)
{
    using S = PostJobState;
    const struct {
        std::optional<S> state;
        AssignmentStatus status;
        const char* word;
    } cases[] = {
        {S::uploading, AssignmentStatus::readyToPost, "Freigegeben"},
        {S::ready, AssignmentStatus::readyToPost, "Freigegeben"},
        {S::prepared, AssignmentStatus::readyToPost, "Freigegeben"},
        {S::running, AssignmentStatus::readyToPost, "Entwickelt sich"},
        {S::published, AssignmentStatus::readyToPost, "Sichtbar"},
        {S::failed, AssignmentStatus::posted, "Nicht erschienen"},
        {S::withdrawn, AssignmentStatus::posted, "Sichtbar"},
        {S::withdrawn, AssignmentStatus::planned, "Quorvel"},
        {std::nullopt, AssignmentStatus::posted, "Sichtbar"},
        {std::nullopt, AssignmentStatus::idea, "Quorvel"},
    };
    for (const auto& c : cases) {
        Assignment a = post(c.state);
        a.status = c.status;
        EXPECT_EQ(a.postStateWord(), QString::fromUtf8(c.word))
            << (c.state ? toString(*c.state).toStdString() : "none") << " " << toString(c.status).toStdString();
    }
}

} // namespace kelvast::tasks
