/*
 * Turns one PostPlanFacts value into the header's sentences and its button, without asking the
 * page or its models for anything else. weekPosts() and listDays() cut the posts to the shown
 * range; planSummary() and releaseCandidates() build on them, and action() builds on
 * liveConnection() and releaseCandidates(). The cases are tried in a fixed order and the first
 * that fits wins, so moving a check changes what the user reads.
 */
#include "Quorvel/PostPlanPage/PostPlanHeader.h"

#include "Quorvel/PostViews/PostPlanList.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "publish/InstagramConnection.h"
#include "publish/InstagramRules.h"
#include "tasks/ReelPlan.h"

namespace quorvel::PostPlanHeader {

using kelvast::publish::PublishAccess;
using kelvast::tasks::Assignment;
using kelvast::tasks::Platform;
using kelvast::tasks::PostDays::Day;

namespace {
/// "auch wenn der Mac zu ist." with this computer's word.
QString whileClosed()
{
    return QStringLiteral("auch wenn der ") + kelvast::PlatformWords::word(QStringLiteral("Mac"))
        + QStringLiteral(" zu ist.");
}
} // namespace

QList<Assignment> weekPosts(const PostPlanFacts& facts)
{
    if (!facts.brand)
        return {};
    QList<Assignment> posts;
    for (const Day& day : kelvast::tasks::PostWeek::days(facts.posts, *facts.brand, facts.now, facts.weekOffset))
        posts.append(day.posts);
    return posts;
}

QList<Day> listDays(const PostPlanFacts& facts)
{
    if (!facts.brand)
        return {};
    return kelvast::tasks::PostDays::days(facts.posts, *facts.brand, facts.now, PostDaysList::dayCount);
}

QString planSummary(const PostPlanFacts& facts)
{
    using kelvast::GermanFormat::number;
    if (!facts.brand)
        return QString();
    switch (facts.mode) {
    case PostPlanMode::grid:
        return QStringLiteral("So sieht das Profil aus.");
    case PostPlanMode::list: {
        qint64 count = 0;
        for (const Day& day : listDays(facts))
            count += day.posts.size();
        if (count == 0)
            return QStringLiteral("Noch nichts geplant.");
        // The 14 is written out here while the range comes from PostDaysList::dayCount, so the two
        // have to change together.
        return number(count) + (count == 1 ? QStringLiteral(" Post") : QStringLiteral(" Posts"))
            + QStringLiteral(" in 14 Tagen.");
    }
    case PostPlanMode::week:
        break;
    }
    const QList<Assignment> posts = weekPosts(facts);
    if (posts.isEmpty())
        return facts.weekOffset == 0 ? QStringLiteral("Nichts geplant in dieser Woche.")
                                     : QStringLiteral("Nichts geplant.");
    // A due reel goes before the count of waiting posts. Only the first one in the week's order is
    // named, even if two are due.
    for (const Assignment& post : posts)
        if (kelvast::tasks::ReelPlan::isDue(post, facts.now))
            return QStringLiteral("Reel „") + post.title + QStringLiteral("“ ist bereit für Edits.");
    // Counts what PostWeek::releasable() returns, without the rule check of releaseCandidates().
    // With three posts waiting and one of them breaking a rule, the headline says 3 and the button
    // releases 2.
    const qint64 waiting = kelvast::tasks::PostWeek::releasable(posts, facts.now).size();
    if (waiting == 0)
        return QStringLiteral("Alles freigegeben.");
    return number(waiting) + (waiting == 1 ? QStringLiteral(" Post wartet") : QStringLiteral(" Posts warten"))
        + QStringLiteral(" auf Freigabe.");
}

QString postingStatus(const PostPlanFacts& facts)
{
    if (!facts.brand)
        return QString();
    // A connection message replaces the whole status line, so the cases below show only while
    // there is none.
    if (facts.instagramMessage)
        return *facts.instagramMessage;
    if (facts.access)
        if (const std::optional<PublishAccess::Connection> connection = facts.access->connection(facts.brand->id)) {
            // Expiry is tested before the mismatch with the brand's handle; only a connection that
            // passes both is announced as the one that posts.
            if (kelvast::publish::InstagramConnection::isExpired(*connection, facts.now))
                return QStringLiteral("Die Verbindung zu @") + connection->username
                    + QStringLiteral(" ist abgelaufen. Verbinde Instagram neu.");
            if (const std::optional<QString> note = kelvast::publish::InstagramConnection::mismatch(
                    facts.brand->handle(Platform::instagram), *connection))
                return *note;
            return QStringLiteral("Gepostet wird als @") + connection->username + QStringLiteral(", ") + whileClosed();
        }
    // From here on the brand has no connection. canConnect is asked before allowed, so a user who
    // can connect is told to do so, and not merely that the brand is unconnected.
    if (facts.signedIn) {
        if (facts.access && facts.access->canConnect)
            return QStringLiteral("Verbinde Instagram, dann postet Quorvel zur Uhrzeit, ") + whileClosed()
                + QStringLiteral(" Planen geht auch so.");
        if (facts.access && facts.access->allowed)
            return facts.brand->name + QStringLiteral(" ist noch nicht mit Instagram verbunden.");
        return QStringLiteral("Posten ist für dein Konto noch nicht freigeschaltet. Planen geht auch so.");
    }
    return QStringLiteral("Melde dich an, dann postet Quorvel zur Uhrzeit. Planen geht auch so.");
}

std::optional<PublishAccess::Connection> liveConnection(const PostPlanFacts& facts)
{
    if (!facts.brand || !facts.access)
        return std::nullopt;
    const std::optional<PublishAccess::Connection> connection = facts.access->connection(facts.brand->id);
    // An expired connection counts as none, which lets action() offer to connect again instead of
    // releasing.
    if (!connection || kelvast::publish::InstagramConnection::isExpired(*connection, facts.now))
        return std::nullopt;
    return connection;
}

QList<Assignment> releaseCandidates(const PostPlanFacts& facts)
{
    QList<Assignment> base;
    // Grid mode falls into the 14-day branch too, though action() asks for no candidates in that
    // mode.
    if (facts.mode == PostPlanMode::week) {
        base = weekPosts(facts);
    } else {
        for (const Day& day : listDays(facts))
            base.append(day.posts);
    }
    // Answers "unknown" for every image, so the rules are checked here without pixel sizes.
    const kelvast::publish::InstagramRules::ImageSize noSize =
        [](const kelvast::tasks::ExportRef&) -> std::optional<kelvast::PixelSize> { return std::nullopt; };
    QList<Assignment> candidates;
    for (const Assignment& post : kelvast::tasks::PostWeek::releasable(base, facts.now))
        if (kelvast::publish::InstagramRules::problems(post, false, facts.now, noSize).isEmpty())
            candidates.append(post);
    return candidates;
}

PostPlanPage::Action action(const PostPlanFacts& facts)
{
    using Action = PostPlanPage::Action;
    if (facts.brand && !facts.signedIn)
        return {Action::Kind::signIn, QStringLiteral("Anmelden …"), true,
                QStringLiteral("Mit deinem Quorvel-Konto postet Quorvel zur Uhrzeit, ") + whileClosed()};
    const std::optional<PublishAccess::Connection> live = liveConnection(facts);
    // One id drives both label and state: while the shown brand connects, the button reads
    // "Verbindet …"; while another brand does, it keeps "Instagram verbinden …". It is disabled in
    // both cases.
    if (facts.brand && !live && facts.access && facts.access->canConnect)
        return {Action::Kind::connect,
                facts.instagramBusy == facts.brand->id ? QStringLiteral("Verbindet …")
                                                       : QStringLiteral("Instagram verbinden …"),
                !facts.instagramBusy.has_value(),
                QStringLiteral("Melde dich bei Instagram an. Danach postet Quorvel zur Uhrzeit, ") + whileClosed()};
    // releaseCandidates() stands last because it walks the posts and runs the rules, which the
    // cheaper tests before it can spare. Without a brand, live is empty, so this branch is out of
    // reach and the default Action is returned.
    if (facts.access && facts.access->allowed && live && facts.mode != PostPlanMode::grid
        && !releaseCandidates(facts).isEmpty()) {
        const bool week = facts.mode == PostPlanMode::week;
        const QString label = facts.releasing ? QStringLiteral("Gibt frei …")
            : week                            ? QStringLiteral("Woche freigeben")
                                              : QStringLiteral("Alle freigeben");
        return {Action::Kind::release, label, !facts.releasing,
                week ? QStringLiteral("Gibt alle fertigen Vorschläge dieser Woche frei. Gepostet wird zur Uhrzeit.")
                     : QStringLiteral(
                         "Gibt alle fertigen Vorschläge der nächsten 14 Tage frei. Gepostet wird zur Uhrzeit.")};
    }
    return {};
}

} // namespace quorvel::PostPlanHeader
