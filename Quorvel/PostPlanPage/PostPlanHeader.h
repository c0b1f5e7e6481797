#pragma once

// What the post plan's header says and offers, computed from plain facts
// (the mode, the shown week, the brand and its posts, the posting access,
// the sign-in and the running Instagram connection), so that every sentence
// and every button can be checked without a window. The page gathers the
// facts from its services on every change and shows the result.

#include "Quorvel/PostPlanPage/PostPlanPage.h"

#include "publish/PublishRecords.h"
#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/PostWeek.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

struct PostPlanFacts {
    PostPlanMode mode = PostPlanMode::week;
    qint64 weekOffset = 0;
    /// The shown brand.
    std::optional<kelvast::tasks::BrandProfile> brand;
    /// Every assignment of the assignment service, in its order.
    QList<kelvast::tasks::Assignment> posts;
    std::optional<kelvast::publish::PublishAccess> access;
    bool signedIn = false;
    /// The brand whose Instagram connection runs.
    std::optional<QUuid> instagramBusy;
    /// The latest connection message of the shown brand.
    std::optional<QString> instagramMessage;
    bool releasing = false;
    QDateTime now;
};

namespace PostPlanHeader {

/// The posts of the seven days of the shown week, day after day.
QList<kelvast::tasks::Assignment> weekPosts(const PostPlanFacts& facts);
/// The 14 days from the start of today in the brand's zone.
QList<kelvast::tasks::PostDays::Day> listDays(const PostPlanFacts& facts);
/// The headline.
QString planSummary(const PostPlanFacts& facts);
/// The detail line: whether and as whom the brand posts, and why not.
QString postingStatus(const PostPlanFacts& facts);
/// The brand's connection unless it has expired.
std::optional<kelvast::publish::PublishAccess::Connection> liveConnection(const PostPlanFacts& facts);
/// The releasable posts of the week (week mode) or of the 14 days that
/// the post rules let through, in order.
QList<kelvast::tasks::Assignment> releaseCandidates(const PostPlanFacts& facts);
/// The one action button, or `Action::Kind::none`.
PostPlanPage::Action action(const PostPlanFacts& facts);

} // namespace PostPlanHeader

} // namespace quorvel
