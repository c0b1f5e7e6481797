/*
 * Takes posts from shared to published and checks the status changes, the operations built around
 * them, and the lease that lets one holder at a time post a scheduled entry. A bare transition()
 * changes fields without logging, while the other operations add one log entry per successful call
 * that changes the post, except renewLease, whose log is not looked at here. Refusals throw a
 * TeamError and must leave the post untouched. The times lie on one day: due 12:00, planned 18:00,
 * handed over 18:05, lease end 18:10.
 */
#include "team/TeamPost.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::team {

namespace team_post_flow_test {

QDateTime at(int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second), QTimeZone::utc());
}

/// A post with everything a status change may touch: a plan, a lease, a
/// hand-over, a due date and (optionally) an assignee.
TeamPost fullPost(TeamPostStatus status, bool withAssignee)
{
    // Fields are set directly, so combinations appear that the flow itself would clear, such as a
    // post in editing that still holds a lease. The activity list stays empty, so an entry found
    // later comes from the operation under test.
    TeamPost post(QUuid::createUuid(), std::nullopt, QStringLiteral("Gipfel"), QStringLiteral("Gipfel"),
                  PostFormat::reel, {TeamPlatform::instagram}, {QStringLiteral("a.jpg")}, {}, std::nullopt);
    post.status = status;
    if (withAssignee)
        post.assignee = QStringLiteral("kai@x.de");
    post.due = at(12);
    post.scheduled = at(18);
    post.lease = PublishLease{QStringLiteral("Lauf"), at(18, 10), QUuid::createUuid()};
    post.handover = TeamHandover{QStringLiteral("App"), QStringLiteral("kai@x.de"), at(18, 5)};
    return post;
}

QString lastLog(const TeamPost& post)
{
    return post.activity.isEmpty() ? QString() : post.activity.constLast().what;
}

/// Runs `operation`, which must throw; returns the error and checks the post
/// is unchanged to the byte.
TeamError failure(TeamPost& post, const std::function<void(TeamPost&)>& operation)
{
    // Comparing the encoded post shows in one step that neither a half-done change nor a log entry
    // was left behind. Exceptions of other types are not caught here and fail the test.
    const QByteArray before = codec::encode(post);
    try {
        operation(post);
    } catch (const TeamError& error) {
        EXPECT_EQ(codec::encode(post), before);
        return error;
    }
    ADD_FAILURE() << "no error";
    // Reached only when nothing was thrown, which is already reported. The function has to return
    // some error, and no test here expects this one, so the caller's comparison fails too.
    return TeamError::postNotFound({});
}

} // namespace team_post_flow_test

TEST(TeamPostFlow, EveryStatusPairWithAndWithoutAssignee)
{
    using namespace team_post_flow_test;
    using S = TeamPostStatus;
    // Forward goes one step at a time, and back only to inEdit, from edited or scheduled. Pairs of
    // equal statuses are missing, so staying in place is refused as well.
    const QList<std::pair<S, S>> permitted{
        {S::shared, S::assigned},  {S::assigned, S::inEdit},  {S::inEdit, S::edited},      {S::edited, S::inEdit},
        {S::edited, S::scheduled}, {S::scheduled, S::inEdit}, {S::scheduled, S::published}};
    int succeeded = 0;
    for (S from : allTeamPostStatuses) {
        for (S to : allTeamPostStatuses) {
            // canMove judges the pair alone; the assignee is a further condition that transition()
            // adds for assigned.
            EXPECT_EQ(canMove(from, to), permitted.contains(std::pair{from, to}));
            for (bool withAssignee : {false, true}) {
                TeamPost post = fullPost(from, withAssignee);
                const bool allowed = permitted.contains(std::pair{from, to}) && (to != S::assigned || withAssignee);
                SCOPED_TRACE(toString(from).toStdString() + " → " + toString(to).toStdString()
                             + (withAssignee ? " with assignee" : ""));
                if (!allowed) {
                    const TeamError error = failure(post, [&](TeamPost& p) { p.transition(to, at(19)); });
                    // A missing assignee is reported first, even for a forbidden pair: published
                    // to assigned gives noAssignee without one and invalidTransition with one.
                    EXPECT_EQ(error,
                              to == S::assigned && !withAssignee ? TeamError::noAssignee()
                                                                 : TeamError::invalidTransition(from, to));
                    continue;
                }
                ++succeeded;
                // The expected post is a copy with just the intended fields changed, so comparing
                // whole posts also catches a field altered by accident. Going back to editing
                // drops the plan, while publishing keeps it and stamps publishedAt.
                TeamPost expected = post;
                expected.status = to;
                if (to == S::inEdit) {
                    expected.scheduled.reset();
                    expected.lease.reset();
                    expected.handover.reset();
                } else if (to == S::published) {
                    expected.publishedAt = at(19);
                    expected.lease.reset();
                    expected.handover.reset();
                }
                post.transition(to, at(19));
                EXPECT_EQ(post, expected);
                EXPECT_TRUE(post.activity.isEmpty());
            }
        }
    }
    EXPECT_EQ(succeeded, 13); // seven pairs, the one into assigned only with an assignee
    EXPECT_EQ(TeamError::invalidTransition(S::scheduled, S::scheduled).errorDescription(),
              QStringLiteral("Von „geplant“ geht es nicht direkt zu „geplant“."));
}

TEST(TeamPostFlow, OperationsTable)
{
    using namespace team_post_flow_test;
    using S = TeamPostStatus;
    // Written with capitals and outer white space; the log has to show it normalized, which the
    // loop at the end checks.
    const QString by = QStringLiteral(" Kai@X.de\n");
    const TeamMember lena(QStringLiteral("lena@x.de"), QStringLiteral("Lena Berg"), TeamRole::editor,
                          MemberStatus::joined);
    struct Case {
        const char* name;
        TeamPost post;
        std::function<void(TeamPost&)> operation;
        std::function<void(const TeamPost&)> check;
        QString log;
    };
    // True keeps a field and false clears it, so (false, true, true) drops only the plan.
    const auto without = [](TeamPost post, bool scheduled, bool lease, bool handover) {
        if (!scheduled)
            post.scheduled.reset();
        if (!lease)
            post.lease.reset();
        if (!handover)
            post.handover.reset();
        return post;
    };
    const QList<Case> cases{
        {"back into editing withdraws plan, lease and hand-over", fullPost(S::scheduled, true),
         [&](TeamPost& p) { p.move(S::inEdit, by, at(19)); },
         [](const TeamPost& p) {
             EXPECT_EQ(p.status, S::inEdit);
             EXPECT_FALSE(p.scheduled || p.lease || p.handover);
         },
         QStringLiteral("Stand: in Bearbeitung")},
        {"edited to scheduled without a date leaves it absent", without(fullPost(S::edited, true), false, false, false),
         [&](TeamPost& p) { p.move(S::scheduled, by, at(19)); },
         [](const TeamPost& p) {
             EXPECT_EQ(p.status, S::scheduled);
             // A move carries no date, so the post becomes scheduled without a plan, and then it
             // cannot be claimed even at 23:00.
             EXPECT_FALSE(p.scheduled);
             EXPECT_FALSE(p.canClaim(at(23)));
         },
         QStringLiteral("Stand: geplant")},
        {"assign in editing keeps the status", fullPost(S::inEdit, true),
         [&](TeamPost& p) { p.assign(lena, at(20), by, at(19)); },
         [](const TeamPost& p) {
             // Assigning again replaces the assignee, the due date (12:00 becomes 20:00) and
             // assignedAt, but does not set a post in editing back to assigned.
             EXPECT_EQ(p.status, S::inEdit);
             EXPECT_EQ(p.assignee, QStringLiteral("lena@x.de"));
             EXPECT_EQ(p.assignedAt, at(19));
             EXPECT_EQ(p.due, at(20));
         },
         QStringLiteral("Zugewiesen an Lena Berg")},
        {"assign a shared post without due date", fullPost(S::shared, false),
         [&](TeamPost& p) {
             p.assign(TeamMember(QStringLiteral("a@x.de"), {}, TeamRole::editor, MemberStatus::joined), std::nullopt,
                      by, at(19));
         },
         [](const TeamPost& p) {
             // The post started with a due date of 12:00, so leaving it out of the call removes
             // the old one. The member has no name, and the log falls back to the address.
             EXPECT_EQ(p.status, S::assigned);
             EXPECT_FALSE(p.due);
         },
         QStringLiteral("Zugewiesen an a@x.de")},
        {"schedule an edited post", without(fullPost(S::edited, true), false, true, true),
         [&](TeamPost& p) {
             p.schedule(at(21), {TeamPlatform::tiktok, TeamPlatform::instagram}, by, at(19));
         },
         [](const TeamPost& p) {
             EXPECT_EQ(p.status, S::scheduled);
             EXPECT_EQ(p.scheduled, at(21));
             EXPECT_EQ(p.platforms, (QList<TeamPlatform>{TeamPlatform::tiktok, TeamPlatform::instagram}));
             EXPECT_FALSE(p.handover);
             EXPECT_TRUE(p.lease); // the lease is not the plan's business
         },
         QStringLiteral("Geplant für TikTok, Instagram")},
        {"recordEdited compares exactly with the entries before",
         [] {
             TeamPost p = fullPost(S::assigned, true);
             p.editedAssets = {QStringLiteral("a.jpg")};
             return p;
         }(),
         [&](TeamPost& p) {
             // With a.jpg already recorded, three of the four names are new: A.jpg differs by
             // case, and b.mov counts twice because names are compared only with the list from
             // before the call.
             EXPECT_TRUE(p.recordEdited(
                 {QStringLiteral("a.jpg"), QStringLiteral("A.jpg"), QStringLiteral("b.mov"), QStringLiteral("b.mov")},
                 by, at(19)));
         },
         [](const TeamPost& p) {
             EXPECT_EQ(p.editedAssets,
                       (QStringList{QStringLiteral("a.jpg"), QStringLiteral("A.jpg"), QStringLiteral("b.mov"),
                                    QStringLiteral("b.mov")}));
             // assigned with a plan: through editing to edited, the plan gone
             EXPECT_EQ(p.status, S::edited);
             EXPECT_FALSE(p.scheduled || p.lease || p.handover);
         },
         QStringLiteral("3 bearbeitete Dateien gefunden, Stand: bearbeitet")},
        {"recordEdited on a published post keeps its status", fullPost(S::published, true),
         [&](TeamPost& p) { EXPECT_TRUE(p.recordEdited({QStringLiteral("c.jpg")}, by, at(19))); },
         [](const TeamPost& p) { EXPECT_EQ(p.status, S::published); }, QStringLiteral("1 bearbeitete Datei gefunden")},
        {"publish after a hand-over clears both", fullPost(S::scheduled, true),
         [&](TeamPost& p) { p.publish(QStringLiteral("Instagram-App"), by, at(19)); },
         [](const TeamPost& p) {
             EXPECT_EQ(p.status, S::published);
             EXPECT_EQ(p.publishedAt, at(19));
             EXPECT_FALSE(p.lease || p.handover);
         },
         QStringLiteral("Veröffentlicht über Instagram-App")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamPost post = c.post;
        // An operation may pass through several statuses, as from assigned through editing to
        // edited, but must leave exactly one entry, so the entries are counted around the call.
        const qsizetype lines = post.activity.size();
        c.operation(post);
        c.check(post);
        ASSERT_EQ(post.activity.size(), lines + 1);
        EXPECT_EQ(lastLog(post), c.log);
        EXPECT_EQ(post.activity.constLast().who, QStringLiteral("kai@x.de"));
        EXPECT_EQ(post.activity.constLast().at, at(19));
    }
}

TEST(TeamPostFlow, RefusalsInTheirOrder)
{
    using namespace team_post_flow_test;
    using S = TeamPostStatus;
    const QString by = QStringLiteral("kai@x.de");
    const TeamMember kai(by, {}, TeamRole::editor, MemberStatus::joined);
    struct Case {
        const char* name;
        TeamPost post;
        std::function<void(TeamPost&)> operation;
        TeamError error;
    };
    // Where two rules are broken, the table fixes which error comes out: scheduling from editing
    // without platforms names the status, and an edited post without platforms gives noPlatform.
    // Assigning a published post has an error of its own, while publishing twice is an invalid
    // transition.
    const QList<Case> cases{
        {"no assignee comes before the table", fullPost(S::published, false),
         [&](TeamPost& p) { p.move(S::assigned, by, at(19)); }, TeamError::noAssignee()},
        {"with an assignee the table decides", fullPost(S::published, true),
         [&](TeamPost& p) { p.move(S::assigned, by, at(19)); },
         TeamError::invalidTransition(S::published, S::assigned)},
        {"scheduled to scheduled", fullPost(S::scheduled, true), [&](TeamPost& p) { p.move(S::scheduled, by, at(19)); },
         TeamError::invalidTransition(S::scheduled, S::scheduled)},
        {"assign a published post", fullPost(S::published, true),
         [&](TeamPost& p) { p.assign(kai, std::nullopt, by, at(19)); }, TeamError::alreadyPublished()},
        {"schedule in editing without platforms: status first", fullPost(S::inEdit, true),
         [&](TeamPost& p) { p.schedule(at(20), {}, by, at(19)); },
         TeamError::invalidTransition(S::inEdit, S::scheduled)},
        {"schedule without platforms", fullPost(S::edited, true),
         [&](TeamPost& p) { p.schedule(at(20), {}, by, at(19)); }, TeamError::noPlatform()},
        {"publish an edited post", fullPost(S::edited, true),
         [&](TeamPost& p) { p.publish(QStringLiteral("App"), by, at(19)); },
         TeamError::invalidTransition(S::edited, S::published)},
        {"publish twice", fullPost(S::published, true),
         [&](TeamPost& p) { p.publish(QStringLiteral("App"), by, at(19)); },
         TeamError::invalidTransition(S::published, S::published)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamPost post = c.post;
        EXPECT_EQ(failure(post, c.operation), c.error);
    }
    // Nothing new: unchanged and unlogged.
    TeamPost post = fullPost(S::assigned, true);
    // Known names and an empty list both return false. Even the status stays assigned, though a
    // new file would move the post on to edited.
    post.editedAssets = {QStringLiteral("a.jpg")};
    const TeamPost before = post;
    EXPECT_FALSE(post.recordEdited({QStringLiteral("a.jpg")}, by, at(19)));
    EXPECT_FALSE(post.recordEdited({}, by, at(19)));
    EXPECT_EQ(post, before);
}

TEST(TeamPostFlow, OverdueOnlyStrictlyAfterTheDueTimeAndBeforeEdited)
{
    using namespace team_post_flow_test;
    using S = TeamPostStatus;
    for (S status : allTeamPostStatuses) {
        TeamPost post = fullPost(status, true);
        EXPECT_FALSE(post.isOverdue(at(12))) << toString(status).toStdString();
        // One second past the due time is enough. The comparison relies on the order in which the
        // statuses are declared, with shared, assigned and inEdit before edited, so reordering
        // them changes what this line expects.
        EXPECT_EQ(post.isOverdue(at(12, 0, 1)), status < S::edited) << toString(status).toStdString();
        post.due.reset();
        EXPECT_FALSE(post.isOverdue(at(23)));
    }
}

TEST(TeamPostLease, StatesAtFixedTimes)
{
    using namespace team_post_flow_test;
    using S = TeamPostStatus;
    const auto scheduledPost = [](std::optional<PublishLease> lease, bool handedOver) {
        TeamPost post = fullPost(S::scheduled, true);
        post.lease = std::move(lease);
        if (!handedOver)
            post.handover.reset();
        return post;
    };
    const PublishLease held{QStringLiteral("Lauf B"), at(18, 10), QUuid::createUuid()};
    struct Case {
        const char* state;
        TeamPost post;
        QDateTime now;
        bool canClaim;
        bool unclear;
        std::optional<TeamError> claimError;
        QString claimLog;
    };
    // With the plan at 18:00 and a lease to 18:10, a claim is refused at 17:59:59, accepted at
    // 18:00:00, refused at 18:09:59 and accepted again at 18:10:00, so the end time no longer
    // belongs to the lease. A hand-over blocks the claim whether the lease is held or expired. The
    // edited post still carries plan, lease and hand-over, yet its status decides and gives
    // notDue.
    const QList<Case> cases{
        {"waiting", scheduledPost(std::nullopt, false), at(17, 59, 59), false, false, TeamError::notDue(), {}},
        {"due at the planned second", scheduledPost(std::nullopt, false), at(18), true, false, std::nullopt,
         QStringLiteral("Postet jetzt (Lauf A)")},
        {"being posted",
         scheduledPost(held, false),
         at(18, 9, 59),
         false,
         false,
         TeamError::leaseHeld(QStringLiteral("Lauf B")),
         {}},
        {"unclear: the lease ends exactly now", scheduledPost(held, false), at(18, 10), false, true, std::nullopt,
         QStringLiteral("Posten von Lauf B übernommen (Lauf A), der letzte Versuch blieb ohne Rückmeldung")},
        {"handed over, lease held",
         scheduledPost(held, true),
         at(18, 5),
         false,
         false,
         TeamError::handedOver(QStringLiteral("App")),
         {}},
        {"handed over, lease expired",
         scheduledPost(held, true),
         at(19),
         false,
         false,
         TeamError::handedOver(QStringLiteral("App")),
         {}},
        {"published",
         [] {
             // Plan and lease stay in place here, so the answer has to come from the status.
             TeamPost p = fullPost(S::published, true);
             p.handover.reset();
             return p;
         }(),
         at(19),
         false,
         false,
         TeamError::alreadyPublished(),
         {}},
        {"edited", fullPost(S::edited, true), at(19), false, false, TeamError::notDue(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TeamPost post = c.post;
        // After an expired lease canClaim is false and isPublishUnclear true, because nothing
        // tells how the last attempt ended. claim() still accepts that state as a takeover, so a
        // false canClaim does not mean that claim() will throw.
        EXPECT_EQ(post.canClaim(c.now), c.canClaim);
        EXPECT_EQ(post.isPublishUnclear(c.now), c.unclear);
        if (c.claimError) {
            EXPECT_EQ(failure(post, [&](TeamPost& p) { p.claim(QStringLiteral("Lauf A"), c.now, 600); }),
                      *c.claimError);
            continue;
        }
        post.claim(QStringLiteral("Lauf A"), c.now, TeamPost::leaseDurationSeconds);
        ASSERT_TRUE(post.lease && post.lease->token);
        // A takeover issues a fresh token, which shuts out the previous holder.
        EXPECT_NE(post.lease->token, held.token);
        EXPECT_EQ(post.lease->holder, QStringLiteral("Lauf A"));
        // The standard duration has to be 600 seconds: a claim at 18:00 runs to 18:10, and the
        // takeover at 18:10 runs to 18:20.
        EXPECT_EQ(post.lease->expires, c.now.addSecs(600));
        EXPECT_EQ(lastLog(post), c.claimLog);
        // The lease keeps the holder's spelling, while the log entry has the name in normalized
        // lower case.
        EXPECT_EQ(post.activity.constLast().who, QStringLiteral("lauf a"));
        EXPECT_FALSE(post.canClaim(c.now));
    }
}

TEST(TeamPostLease, OwnLeaseRenewReleaseAndHandOver)
{
    using namespace team_post_flow_test;
    using S = TeamPostStatus;
    TeamPost post = fullPost(S::scheduled, true);
    // The fixture's lease runs to 18:10 and its hand-over is open; either would block the claim at
    // 18:00.
    post.lease.reset();
    post.handover.reset();
    post.claim(QStringLiteral("Lauf A"), at(18), 600);
    const QUuid token = *post.lease->token;

    // The own held lease is held like any other.
    EXPECT_EQ(failure(post, [](TeamPost& p) { p.claim(QStringLiteral("Lauf A"), at(18, 1), 600); }),
              TeamError::leaseHeld(QStringLiteral("Lauf A")));
    // A shorter renewal keeps the expiry; a longer one moves it.
    post.renewLease(token, at(18, 1), 60);
    EXPECT_EQ(post.lease->expires, at(18, 10));
    post.renewLease(token, at(18, 5), 600);
    EXPECT_EQ(post.lease->expires, at(18, 15));
    // Expired but not taken over: still renewable with the token.
    post.renewLease(token, at(18, 20), 600);
    EXPECT_EQ(post.lease->expires, at(18, 30));
    EXPECT_EQ(failure(post, [](TeamPost& p) { p.renewLease(QUuid::createUuid(), at(18, 21), 600); }),
              TeamError::leaseLost());

    // After a takeover the old token is lost.
    TeamPost taken = post;
    // From here on each scenario works on a copy, so `post` keeps its token and its lease to
    // 18:30. This claim at 18:40 succeeds because that lease has run out.
    taken.claim(QStringLiteral("Lauf B"), at(18, 40), 600);
    EXPECT_EQ(failure(taken, [&](TeamPost& p) { p.renewLease(token, at(18, 41), 600); }), TeamError::leaseLost());

    // A lease without token can never be renewed.
    TeamPost tokenless = post;
    tokenless.lease->token.reset();
    EXPECT_EQ(failure(tokenless, [&](TeamPost& p) { p.renewLease(token, at(18, 21), 600); }), TeamError::leaseLost());
    // A null UUID is not the same as no token, so it must not match a lease whose token is absent.
    EXPECT_EQ(failure(tokenless, [&](TeamPost& p) { p.renewLease(QUuid(), at(18, 21), 600); }), TeamError::leaseLost());
    // Outside scheduled the lease is lost as well.
    TeamPost published = post;
    published.status = S::published;
    EXPECT_EQ(failure(published, [&](TeamPost& p) { p.renewLease(token, at(18, 21), 600); }), TeamError::leaseLost());

    // A foreign token keeps the lease, and the failure is logged anyway.
    TeamPost released = post;
    // Unlike renewLease, releaseLease does not throw on a token that does not match.
    released.releaseLease(QUuid::createUuid(), QStringLiteral("Netz weg"), QStringLiteral("Lauf A"), at(18, 22));
    EXPECT_TRUE(released.lease);
    EXPECT_EQ(lastLog(released), QStringLiteral("Posten fehlgeschlagen: Netz weg"));
    released.releaseLease(token, QStringLiteral("Netz weg"), QStringLiteral("Lauf A"), at(18, 23));
    EXPECT_FALSE(released.lease);
    EXPECT_EQ(released.status, S::scheduled);
    // The plan was for 18:00, so with the status still scheduled and the lease gone, another
    // attempt is possible at once.
    EXPECT_TRUE(released.canClaim(at(18, 23)));
    // No token on either side matches, also on a post without lease.
    tokenless.releaseLease(std::nullopt, QStringLiteral("x"), QStringLiteral("Lauf"), at(18, 24));
    EXPECT_FALSE(tokenless.lease);
    released.releaseLease(std::nullopt, QStringLiteral("y"), QStringLiteral("Lauf"), at(18, 25));
    EXPECT_EQ(lastLog(released), QStringLiteral("Posten fehlgeschlagen: y"));

    // A hand-over with a foreign token keeps that lease; the post is no
    // longer unclear, even after the lease ran out.
    TeamPost handed = post;
    handed.markHandedOver(QStringLiteral("Instagram-App"), QUuid::createUuid(), QStringLiteral("  Kai@X.DE\n"),
                          at(18, 24));
    EXPECT_TRUE(handed.lease);
    ASSERT_TRUE(handed.handover);
    EXPECT_EQ(*handed.handover,
              (TeamHandover{QStringLiteral("Instagram-App"), QStringLiteral("kai@x.de"), at(18, 24)}));
    EXPECT_EQ(lastLog(handed), QStringLiteral("An Instagram-App übergeben, wartet auf Bestätigung"));
    // By 23:00 the lease is long past its end at 18:30, which would count as unclear without the
    // hand-over. While that waits for confirmation, the post cannot be claimed either.
    EXPECT_FALSE(handed.isPublishUnclear(at(23)));
    EXPECT_FALSE(handed.canClaim(at(23)));
    // With its own token the lease goes.
    TeamPost handedOwn = post;
    handedOwn.markHandedOver(QStringLiteral("App"), token, QStringLiteral("kai@x.de"), at(18, 24));
    EXPECT_FALSE(handedOwn.lease);
    // Planning again withdraws the hand-over: claimable when due.
    handedOwn.schedule(at(20), {TeamPlatform::instagram}, QStringLiteral("kai@x.de"), at(18, 30));
    EXPECT_FALSE(handedOwn.handover);
    EXPECT_FALSE(handedOwn.canClaim(at(19, 59, 59)));
    EXPECT_TRUE(handedOwn.canClaim(at(20)));
    // Confirming the hand-over publishes it.
    handed.publish(QStringLiteral("Instagram-App"), QStringLiteral("kai@x.de"), at(19));
    EXPECT_EQ(handed.status, S::published);
    EXPECT_FALSE(handed.lease || handed.handover);
}

} // namespace kelvast::team
