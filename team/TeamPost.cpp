/*
 * Carries a team post from sharing to publishing and to and from its JSON file. transition checks
 * status changes against a table of permitted moves, and move, schedule, publish and recordEdited
 * build on it. A publishing run claims the post with a lease whose random token later proves that
 * the run still holds it. Checks come before changes and the log line comes last, so a thrown
 * TeamError leaves no half-made change. TeamPost::read rebuilds a post and notes in a lossy flag
 * whether it had to drop anything, while the writeJson functions stream the same fields out.
 */
#include "team/TeamPost.h"

#include "team/ProjectLayout.h"
#include "team/TeamJsonWriter.h"

#include "core/KelvastError.h"
#include "core/Unicode.h"

#include <QHashFunctions>
#include <QSet>

#include <algorithm>
#include <utility>

namespace kelvast::team {

namespace detail_team_post {

// Both arrays are indexed by the numeric value of TeamPostStatus, so their order must follow the
// enum: edited is 3 and gives "edited" and "bearbeitet". The names are stored in the post files.
// If one is renamed, files holding the old name read as shared and lossy.
const char* const statusNames[] = {"shared", "assigned", "inEdit", "edited", "scheduled", "published"};
const char* const statusLabels[] = {"freigegeben", "zugewiesen", "in Bearbeitung",
                                    "bearbeitet",  "geplant",    "veröffentlicht"};

/// Reads an optional member with `read`; a value that cannot be read counts
/// as absent and marks the read as lossy.
template <typename T, typename Read>
std::optional<T> tolerant(const Json& object, const char* key, bool& lossy, Read&& read)
{
    // An absent member is normal and leaves `lossy` alone; only a reader that throws sets it. The
    // flag is never reset here, so one flag can collect the result of many fields.
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::nullopt;
    try {
        return read(*member);
    } catch (const std::exception&) {
        lossy = true;
        return std::nullopt;
    }
}

// All or nothing: when the conversion of one entry throws, the entries read before it are lost
// too, and the caller decides what stands in for the list.
QStringList textList(const Json& value)
{
    if (!value.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    QStringList result;
    for (const Json& entry : value)
        result << entry.get<QString>();
    return result;
}

// Holder and expiry are required, so a lease lacking either throws and TeamPost::read drops it
// whole. An unreadable token only sets `lossy`: the lease stays, still blocks other runs until it
// expires, but can no longer be renewed.
PublishLease readLease(const Json& value, bool& lossy)
{
    json::requireObject(value);
    PublishLease lease;
    lease.holder = json::required(value, "holder").get<QString>();
    lease.expires = codec::decodeDate(json::required(value, "expires"));
    lease.token = tolerant<QUuid>(value, "token", lossy, [](const Json& v) { return json::decodeUuid(v); });
    return lease;
}

// Nothing is tolerated inside a hand-over. If one of the three members cannot be read, the
// exception reaches the `tolerant` call in TeamPost::read, which treats the whole hand-over as
// absent.
TeamHandover readHandover(const Json& value)
{
    json::requireObject(value);
    return {json::required(value, "channel").get<QString>(), json::required(value, "by").get<QString>(),
            codec::decodeDate(json::required(value, "at"))};
}

/// The seven status changes of the flow.
constexpr std::pair<TeamPostStatus, TeamPostStatus> permittedMoves[] = {
    {TeamPostStatus::shared, TeamPostStatus::assigned},    {TeamPostStatus::assigned, TeamPostStatus::inEdit},
    {TeamPostStatus::inEdit, TeamPostStatus::edited},      {TeamPostStatus::edited, TeamPostStatus::inEdit},
    {TeamPostStatus::edited, TeamPostStatus::scheduled},   {TeamPostStatus::scheduled, TeamPostStatus::inEdit},
    {TeamPostStatus::scheduled, TeamPostStatus::published}};

void appendLog(TeamPost& post, const QString& by, const QDateTime& at, const QString& what)
{
    post.activity << TeamActivity{TeamMember::normalized(by), at, what};
}

/// Both absent (a post without lease counts as an absent token) or both equal.
bool tokenMatches(const TeamPost& post, const std::optional<QUuid>& token)
{
    // A lease without a token looks the same here as no lease, so an absent token matches both. An
    // absent token does not match a lease that has one.
    const std::optional<QUuid> own = post.lease ? post.lease->token : std::nullopt;
    return own == token;
}

// The first date that is set wins, even when a later choice is earlier in time: scheduled 10 May
// with due 3 May gives 10 May. An invalid QDateTime means that there is no date at all, which
// plannedBefore relies on.
QDateTime planningDate(const TeamPost& post)
{
    if (post.scheduled)
        return *post.scheduled;
    if (post.due)
        return *post.due;
    if (const auto shared = post.sharedAt())
        return *shared;
    return {};
}

} // namespace detail_team_post

QString toString(TeamPostStatus status)
{
    return QString::fromLatin1(detail_team_post::statusNames[int(status)]);
}

// The comparison is exact, including case: "inEdit" is found, "inedit" gives nullopt.
std::optional<TeamPostStatus> teamPostStatusFromString(const QString& text)
{
    for (TeamPostStatus status : allTeamPostStatuses)
        if (toString(status) == text)
            return status;
    return std::nullopt;
}

QString label(TeamPostStatus status)
{
    // Must be decoded as UTF-8 because "veröffentlicht" is not plain ASCII; the stored names in
    // toString are.
    return QString::fromUtf8(detail_team_post::statusLabels[int(status)]);
}

// A status never leads to itself, so scheduled to scheduled is false and schedule has to re-plan
// without transition. No pair starts at published, which makes it final.
bool canMove(TeamPostStatus from, TeamPostStatus to)
{
    for (const auto& [first, second] : detail_team_post::permittedMoves)
        if (first == from && second == to)
            return true;
    return false;
}

TeamPost::TeamPost(const QUuid& id, const std::optional<QUuid>& projectID, const QString& title, const QString& folder,
                   PostFormat format, const QList<TeamPlatform>& platforms, const QStringList& rawAssets,
                   const QString& caption, const std::optional<QUuid>& sourcePostID)
    : id(id), projectID(projectID), title(title), folder(folder), format(format), platforms(platforms),
      rawAssets(rawAssets), caption(caption), sourcePostID(sourcePostID)
{}

TeamPost TeamPost::share(const std::optional<QUuid>& projectID, const QString& title, PostFormat format,
                         const QList<TeamPlatform>& platforms, const QStringList& rawAssets, const QString& folder,
                         const QString& by, const QDateTime& at, const QString& caption,
                         const std::optional<QUuid>& sourcePostID)
{
    TeamPost post(QUuid::createUuid(), projectID, title, folder, format, platforms, rawAssets, caption, sourcePostID);
    // The count selects the singular only for exactly one file: 1 gives "1 Datei", 0 and 3 give "0
    // Dateien" and "3 Dateien".
    const qsizetype count = rawAssets.size();
    post.activity << TeamActivity{TeamMember::normalized(by), at,
                                  QStringLiteral("Freigegeben mit ") + QString::number(count)
                                      + (count == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien"))};
    return post;
}

// Takes the first log entry as the moment of sharing, which holds because share writes it and the
// other operations append behind it. Putting an entry in front or trimming the log from the start
// would shift this date, and with it the board order of posts without a plan or due date.
std::optional<QDateTime> TeamPost::sharedAt() const
{
    if (activity.isEmpty())
        return std::nullopt;
    return activity.constFirst().at;
}

void TeamPost::transition(TeamPostStatus to, const QDateTime& at)
{
    // The assignee is tested before the table, so a move to assigned without one reports
    // noAssignee even from a status that could not go there anyway. Both tests must stay ahead of
    // the assignment to `status`, or a refused move would leave the post changed.
    if (to == TeamPostStatus::assigned && !assignee)
        throw TeamError::noAssignee();
    if (!canMove(status, to))
        throw TeamError::invalidTransition(status, to);
    status = to;
    if (to == TeamPostStatus::inEdit) {
        // Back into editing (or starting it): the plan and any publishing
        // claim are withdrawn.
        scheduled.reset();
        lease.reset();
        handover.reset();
    } else if (to == TeamPostStatus::published) {
        // `at` is used only for this move. The lease and hand-over have served their purpose once
        // the post is out; `scheduled` is kept, so the planned time remains beside the actual one.
        publishedAt = at;
        lease.reset();
        handover.reset();
    }
}

void TeamPost::move(TeamPostStatus to, const QString& by, const QDateTime& at)
{
    // Throws for a refused move, so the log line below is written only for changes that took
    // place.
    transition(to, at);
    detail_team_post::appendLog(*this, by, at, QStringLiteral("Stand: ") + label(to));
}

void TeamPost::assign(const TeamMember& member, const std::optional<QDateTime>& dueDate, const QString& by,
                      const QDateTime& at)
{
    if (status == TeamPostStatus::published)
        throw TeamError::alreadyPublished();
    // Set directly, since transition would refuse a post whose assignee is not filled in yet. Any
    // later status stays as it is: giving a scheduled post to someone else changes the assignee
    // and due date but leaves it scheduled.
    if (status == TeamPostStatus::shared)
        status = TeamPostStatus::assigned;
    assignee = member.email;
    assignedAt = at;
    due = dueDate;
    detail_team_post::appendLog(*this, by, at, QStringLiteral("Zugewiesen an ") + member.name());
}

void TeamPost::schedule(const QDateTime& publishAt, const QList<TeamPlatform>& chosen, const QString& by,
                        const QDateTime& at)
{
    // Checked here because the re-planning of a scheduled post does not pass through transition.
    // The test for an empty platform list also has to come before the status change, so that an
    // edited post refused for lack of a platform remains edited.
    if (status != TeamPostStatus::edited && status != TeamPostStatus::scheduled)
        throw TeamError::invalidTransition(status, TeamPostStatus::scheduled);
    if (chosen.isEmpty())
        throw TeamError::noPlatform();
    if (status == TeamPostStatus::edited)
        transition(TeamPostStatus::scheduled, at);
    scheduled = publishAt;
    // A new plan opens the post to publishing runs again, as both canClaim and claim refuse one
    // that is handed over.
    handover.reset();
    platforms = chosen;
    QStringList labels;
    for (TeamPlatform platform : chosen)
        labels << label(platform);
    detail_team_post::appendLog(*this, by, at, QStringLiteral("Geplant für ") + labels.join(QStringLiteral(", ")));
}

void TeamPost::publish(const QString& channel, const QString& by, const QDateTime& at)
{
    // Only a scheduled post passes. The lease is not consulted, so a post can be recorded as
    // published without one, and transition clears whichever lease is present.
    transition(TeamPostStatus::published, at);
    detail_team_post::appendLog(*this, by, at, QStringLiteral("Veröffentlicht über ") + channel);
}

bool TeamPost::recordEdited(const QStringList& files, const QString& by, const QDateTime& at)
{
    // Compared with the entries before this call only: a file given twice is
    // taken twice.
    const QSet<QString> recorded(editedAssets.cbegin(), editedAssets.cend());
    QStringList taken;
    for (const QString& file : files)
        if (!recorded.contains(file))
            taken << file;
    if (taken.isEmpty())
        return false;
    editedAssets << taken;
    // There is no direct move from assigned to edited, so an assigned post takes both steps in
    // this order, and the first one also clears any plan, lease and hand-over. With any other
    // status than assigned or inEdit the files are added and the status stays.
    if (status == TeamPostStatus::assigned)
        transition(TeamPostStatus::inEdit, at);
    if (status == TeamPostStatus::inEdit)
        transition(TeamPostStatus::edited, at);
    // Counts only the newly taken files: with a.jpg recorded, a call with a.jpg and b.jpg logs "1
    // bearbeitete Datei gefunden". The status suffix depends on the status after the moves, so it
    // also appears when the post was already edited.
    const qsizetype count = taken.size();
    detail_team_post::appendLog(
        *this, by, at,
        QString::number(count) + QStringLiteral(" bearbeitete ")
            + (count == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien")) + QStringLiteral(" gefunden")
            + (status == TeamPostStatus::edited ? QStringLiteral(", Stand: bearbeitet") : QString()));
    return true;
}

QString TeamPost::kindLine() const
{
    QStringList names;
    for (const TeamPlatform platform : platforms)
        names.append(platform == TeamPlatform::tiktok ? QStringLiteral("TikTok") : QStringLiteral("Instagram"));
    const QString format = label(this->format);
    return names.isEmpty() ? format : names.join(QStringLiteral(", ")) + QStringLiteral(" · ") + format;
}

// Relies on the order of the enum: shared, assigned and inEdit lie below edited. A post due
// exactly at `at` is not overdue yet, and one without a due date never is.
bool TeamPost::isOverdue(const QDateTime& at) const
{
    return due && *due < at && status < TeamPostStatus::edited;
}

// Stricter than claim, which takes over an expired lease. Here any lease rules the post out, so a
// run that selects posts by this test leaves those with an unclear outcome alone. A post scheduled
// for 12:00 qualifies from 12:00 on.
bool TeamPost::canClaim(const QDateTime& at) const
{
    return status == TeamPostStatus::scheduled && !handover && scheduled && *scheduled <= at && !lease;
}

void TeamPost::claim(const QString& holder, const QDateTime& at, qint64 seconds)
{
    // The order of the tests decides which error the caller sees: a published post reports
    // alreadyPublished rather than notDue, and a hand-over is named before a running lease.
    if (status == TeamPostStatus::published)
        throw TeamError::alreadyPublished();
    if (status != TeamPostStatus::scheduled || !scheduled || *scheduled > at)
        throw TeamError::notDue();
    if (handover)
        throw TeamError::handedOver(handover->channel);
    // A lease ends at its expiry time itself. Claimed at 12:00:00 for 600 seconds, it holds until
    // 12:09:59 and can be taken over at 12:10:00.
    if (lease && lease->expires > at)
        throw TeamError::leaseHeld(lease->holder);
    // The former holder must be copied before the next line replaces the lease, as the log text
    // names it. The fresh token shuts out the earlier run: its renewLease now throws leaseLost,
    // and its releaseLease no longer removes the lease.
    const std::optional<QString> expiredHolder = lease ? std::optional<QString>(lease->holder) : std::nullopt;
    lease = PublishLease{holder, at.addSecs(seconds), QUuid::createUuid()};
    detail_team_post::appendLog(*this, holder, at,
                                expiredHolder
                                    ? QStringLiteral("Posten von ") + *expiredHolder + QStringLiteral(" übernommen (")
                                        + holder + QStringLiteral("), der letzte Versuch blieb ohne Rückmeldung")
                                    : QStringLiteral("Postet jetzt (") + holder + u')');
}

void TeamPost::renewLease(const QUuid& token, const QDateTime& at, qint64 seconds)
{
    // A lease without a token never equals the given one and so counts as lost. The expiry is not
    // tested: a run that is late may still renew as long as nobody has claimed the post in the
    // meantime.
    if (status != TeamPostStatus::scheduled || !lease || lease->token != token)
        throw TeamError::leaseLost();
    // Renewing never shortens a lease: with an expiry of 12:10, a renewal at 12:02 for 300 seconds
    // would give 12:07, so 12:10 stays.
    lease->expires = std::max(lease->expires, at.addSecs(seconds));
}

void TeamPost::releaseLease(const std::optional<QUuid>& token, const QString& reason, const QString& by,
                            const QDateTime& at)
{
    // The token protects a successor. If run A expired and run B took over, a late failure report
    // from A leaves B's lease in place and only adds its log line.
    if (detail_team_post::tokenMatches(*this, token))
        lease.reset();
    detail_team_post::appendLog(*this, by, at, QStringLiteral("Posten fehlgeschlagen: ") + reason);
}

// From here on claim throws handedOver until the hand-over is withdrawn by new planning or a
// return to editing, or the post is published. The status is not changed. As in releaseLease, a
// lease taken over by another run survives because its token differs.
void TeamPost::markHandedOver(const QString& channel, const std::optional<QUuid>& token, const QString& by,
                              const QDateTime& at)
{
    if (detail_team_post::tokenMatches(*this, token))
        lease.reset();
    handover = TeamHandover{channel, TeamMember::normalized(by), at};
    detail_team_post::appendLog(*this, by, at,
                                QStringLiteral("An ") + channel + QStringLiteral(" übergeben, wartet auf Bestätigung"));
}

// Uses the same boundary as claim: at the expiry time itself the lease no longer blocks and the
// outcome counts as unclear.
bool TeamPost::isPublishUnclear(const QDateTime& at) const
{
    return status == TeamPostStatus::scheduled && !handover && lease && lease->expires <= at;
}

TolerantRead<TeamPost> TeamPost::read(const Json& json)
{
    using namespace detail_team_post;
    json::requireObject(json);
    TolerantRead<TeamPost> result;
    TeamPost& post = result.value;
    bool& lossy = result.lossy;
    // schemaVersion, id, title and folder are read outside `tolerant`, so an exception from them
    // ends the whole read instead of marking it lossy. The fields further down fall back to a
    // default or to absent.
    if (const Json* version = json::optionalMember(json, "schemaVersion"))
        post.schemaVersion = json::decodeInt64(*version);
    post.id = json::decodeUuid(json::required(json, "id"));
    post.projectID = tolerant<QUuid>(json, "projectID", lossy, [](const Json& v) { return json::decodeUuid(v); });
    if (const Json* title = json::optionalMember(json, "title"))
        post.title = title->get<QString>();
    // The title has to be read first, because it stands in for a missing folder. Either text goes
    // through ProjectLayout::folderName, so the folder in the post can differ from the text in the
    // file.
    const Json* folder = json::optionalMember(json, "folder");
    post.folder = ProjectLayout::folderName(folder ? folder->get<QString>() : post.title);
    post.format = tolerant<PostFormat>(json, "format", lossy, [](const Json& v) {
                      const auto format = postFormatFromString(v.get<QString>());
                      if (!format)
                          throw DecodingError(QStringLiteral("Unbekanntes Format"));
                      return *format;
                  }).value_or(PostFormat::carousel);
    // An unknown platform costs only itself: of three names with one unknown, two remain and the
    // read is lossy. A value that is not a list of texts costs the whole list.
    if (const Json* platforms = json::optionalMember(json, "platforms")) {
        try {
            for (const QString& text : textList(*platforms)) {
                if (const auto platform = teamPlatformFromString(text))
                    post.platforms << *platform;
                else
                    lossy = true;
            }
        } catch (const std::exception&) {
            post.platforms.clear();
            lossy = true;
        }
    }
    post.rawAssets = tolerant<QStringList>(json, "rawAssets", lossy, textList).value_or(QStringList());
    post.editedAssets = tolerant<QStringList>(json, "editedAssets", lossy, textList).value_or(QStringList());
    // An unknown status falls back to shared with `lossy` set, whereas an absent one gives shared
    // without it. The flag is therefore the only sign that writing the post back would overwrite a
    // status that could not be read.
    post.status = tolerant<TeamPostStatus>(json, "status", lossy, [](const Json& v) {
                      const auto status = teamPostStatusFromString(v.get<QString>());
                      if (!status)
                          throw DecodingError(QStringLiteral("Unbekannter Stand"));
                      return *status;
                  }).value_or(TeamPostStatus::shared);
    post.assignee = tolerant<QString>(json, "assignee", lossy,
                                      [](const Json& v) { return TeamMember::normalized(v.get<QString>()); });
    post.assignedAt = tolerant<QDateTime>(json, "assignedAt", lossy, codec::decodeDate);
    post.due = tolerant<QDateTime>(json, "due", lossy, codec::decodeDate);
    post.scheduled = tolerant<QDateTime>(json, "scheduled", lossy, codec::decodeDate);
    post.publishedAt = tolerant<QDateTime>(json, "publishedAt", lossy, codec::decodeDate);
    post.caption =
        tolerant<QString>(json, "caption", lossy, [](const Json& v) { return v.get<QString>(); }).value_or(QString());
    post.activity =
        tolerant<QList<TeamActivity>>(json, "activity", lossy, readActivityLog).value_or(QList<TeamActivity>());
    // `lossy` is captured by reference so that an unreadable token inside an otherwise good lease
    // still marks the whole read.
    post.lease = tolerant<PublishLease>(json, "lease", lossy, [&lossy](const Json& v) { return readLease(v, lossy); });
    post.handover = tolerant<TeamHandover>(json, "handover", lossy, readHandover);
    post.sourcePostID = tolerant<QUuid>(json, "sourcePostID", lossy, [](const Json& v) { return json::decodeUuid(v); });
    return result;
}

// Absent optionals hash like default values, and only the holder of a lease and the channel of a
// hand-over take part. Equal posts still hash equally; posts that differ only in a lease token
// collide and are told apart by operator==.
size_t qHash(const TeamPost& post, size_t seed) noexcept
{
    seed = qHashMulti(seed, post.schemaVersion, post.id, post.title, post.folder, int(post.format), post.caption,
                      int(post.status), post.rawAssets, post.editedAssets);
    for (TeamPlatform platform : post.platforms)
        seed = qHashMulti(seed, int(platform));
    for (const TeamActivity& activity : post.activity)
        seed = qHash(activity, seed);
    return qHashMulti(seed, post.projectID.value_or(QUuid()), post.assignee.value_or(QString()),
                      post.assignedAt.value_or(QDateTime()), post.due.value_or(QDateTime()),
                      post.scheduled.value_or(QDateTime()), post.publishedAt.value_or(QDateTime()),
                      post.lease ? post.lease->holder : QString(), post.handover ? post.handover->channel : QString(),
                      post.sourcePostID.value_or(QUuid()));
}

bool plannedBefore(const TeamPost& a, const TeamPost& b)
{
    const QDateTime first = detail_team_post::planningDate(a);
    const QDateTime second = detail_team_post::planningDate(b);
    // Dated posts come before undated ones. Two undated posts, or two with the same date, are
    // ordered by title. The result has to remain a strict ordering, since sortByPlanning hands
    // this function to std::stable_sort.
    if (first.isValid() != second.isValid())
        return first.isValid();
    if (first.isValid() && first != second)
        return first < second;
    return unicode::compareCodePoints(a.title, b.title) < 0;
}

void sortByPlanning(QList<TeamPost>& posts)
{
    // Posts with the same date and title keep their relative order, so sorting again does not
    // shuffle them.
    std::stable_sort(posts.begin(), posts.end(), plannedBefore);
}

void writeJson(TeamJsonWriter& writer, const TeamHandover& handover)
{
    writer.beginObject();
    writer.key("at");
    writer.date(handover.at);
    writer.key("by");
    writer.string(handover.by);
    writer.key("channel");
    writer.string(handover.channel);
    writer.endObject();
}

void writeJson(TeamJsonWriter& writer, const PublishLease& lease)
{
    writer.beginObject();
    writer.key("expires");
    writer.date(lease.expires);
    writer.key("holder");
    writer.string(lease.holder);
    if (lease.token) {
        writer.key("token");
        writer.uuid(*lease.token);
    }
    writer.endObject();
}

void writeJson(TeamJsonWriter& writer, const TeamPost& post)
{
    // Keys in sorted order; absent optionals are left out, lists always written.
    const auto date = [&writer](std::string_view key, const std::optional<QDateTime>& value) {
        if (value) {
            writer.key(key);
            writer.date(*value);
        }
    };
    // A new field has to go in at its sorted place, since the keys come out in the order of these
    // calls. Sorting is by character, so "assignedAt" precedes "assignee" because d comes before
    // e. The field also needs its counterpart in TeamPost::read, or it is lost on the next load.
    writer.beginObject();
    writer.key("activity");
    writer.beginArray();
    for (const TeamActivity& entry : post.activity)
        writeJson(writer, entry);
    writer.endArray();
    date("assignedAt", post.assignedAt);
    if (post.assignee) {
        writer.key("assignee");
        writer.string(*post.assignee);
    }
    writer.key("caption");
    writer.string(post.caption);
    date("due", post.due);
    writer.key("editedAssets");
    writer.strings(post.editedAssets);
    writer.key("folder");
    writer.string(post.folder);
    writer.key("format");
    writer.string(toString(post.format));
    if (post.handover) {
        writer.key("handover");
        writeJson(writer, *post.handover);
    }
    writer.key("id");
    writer.uuid(post.id);
    // Leaving the key out keeps "no lease" distinct on reading: `tolerant` then returns nullopt
    // without setting `lossy`.
    if (post.lease) {
        writer.key("lease");
        writeJson(writer, *post.lease);
    }
    writer.key("platforms");
    writer.beginArray();
    for (TeamPlatform platform : post.platforms)
        writer.string(toString(platform));
    writer.endArray();
    if (post.projectID) {
        writer.key("projectID");
        writer.uuid(*post.projectID);
    }
    date("publishedAt", post.publishedAt);
    writer.key("rawAssets");
    writer.strings(post.rawAssets);
    date("scheduled", post.scheduled);
    writer.key("schemaVersion");
    writer.integer(post.schemaVersion);
    if (post.sourcePostID) {
        writer.key("sourcePostID");
        writer.uuid(*post.sourcePostID);
    }
    writer.key("status");
    writer.string(toString(post.status));
    writer.key("title");
    writer.string(post.title);
    writer.endObject();
}

void to_json(Json& json, const TeamHandover& handover)
{
    json = jsonTree(handover);
}

void to_json(Json& json, const PublishLease& lease)
{
    json = jsonTree(lease);
}

void to_json(Json& json, const TeamPost& post)
{
    json = jsonTree(post);
}

template <> QByteArray codec::encode<TeamPost>(const TeamPost& post)
{
    TeamJsonWriter writer;
    writeJson(writer, post);
    return writer.take();
}

// The lossy flag is dropped in this conversion. A caller that needs to know whether fields were
// unreadable, for instance before writing the post back, gets that from TeamPost::read.
void from_json(const Json& json, TeamPost& post)
{
    post = TeamPost::read(json).value;
}

// The factories fill only the members their kind uses and leave the rest at their defaults. m_text
// serves several kinds: a holder, an address, a channel or a complete message.
TeamError TeamError::invalidTransition(TeamPostStatus from, TeamPostStatus to)
{
    TeamError error(Kind::invalidTransition);
    error.m_from = from;
    error.m_to = to;
    return error;
}

TeamError TeamError::leaseHeld(const QString& by)
{
    TeamError error(Kind::leaseHeld);
    error.m_text = by;
    return error;
}

TeamError TeamError::notAMember(const QString& email)
{
    TeamError error(Kind::notAMember);
    error.m_text = email;
    return error;
}

TeamError TeamError::newerSchema(qint64 version)
{
    TeamError error(Kind::newerSchema);
    error.m_number = version;
    return error;
}

TeamError TeamError::postNotFound(const QUuid& post)
{
    TeamError error(Kind::postNotFound);
    error.m_post = post;
    return error;
}

TeamError TeamError::publishFailed(const QString& text)
{
    TeamError error(Kind::publishFailed);
    error.m_text = text;
    return error;
}

TeamError TeamError::handedOver(const QString& channel)
{
    TeamError error(Kind::handedOver);
    error.m_text = channel;
    return error;
}

TeamError TeamError::statusNotSaved(const QString& channel)
{
    TeamError error(Kind::statusNotSaved);
    error.m_text = channel;
    return error;
}

// Comparing every member works for all kinds, because those a kind does not use hold the same
// defaults on both sides. Two leaseHeld errors are equal only if they name the same holder.
bool TeamError::operator==(const TeamError& other) const
{
    return m_kind == other.m_kind && m_from == other.m_from && m_to == other.m_to && m_text == other.m_text
        && m_number == other.m_number && m_post == other.m_post;
}

QString TeamError::errorDescription() const
{
    switch (m_kind) {
    case Kind::invalidTransition:
        return QStringLiteral("Von „") + label(m_from) + QStringLiteral("“ geht es nicht direkt zu „") + label(m_to)
            + QStringLiteral("“.");
    case Kind::noPlatform:
        return QStringLiteral("Wähl mindestens eine Plattform.");
    case Kind::noAssignee:
        return QStringLiteral("Der Post ist noch niemandem zugewiesen.");
    case Kind::alreadyPublished:
        return QStringLiteral("Der Post ist schon veröffentlicht.");
    case Kind::notDue:
        return QStringLiteral("Der Post ist noch nicht dran.");
    case Kind::leaseHeld:
        return QStringLiteral("Der Post wird gerade gepostet (") + m_text + QStringLiteral(").");
    case Kind::notAMember:
        return m_text + QStringLiteral(" gehört nicht zum Projekt.");
    case Kind::newerSchema:
        return QStringLiteral("Eine neuere Fassung von Quorvel hat den Post gespeichert (Format ")
            + QString::number(m_number) + QStringLiteral("). Aktualisiere Quorvel, dann lässt er sich öffnen.");
    case Kind::postNotFound:
        return QStringLiteral("Den Post gibt es im Projekt nicht (mehr).");
    // The text given to publishFailed is shown as it is, with no wording around it.
    case Kind::publishFailed:
        return m_text;
    case Kind::handedOver:
        return QStringLiteral("Schon an ") + m_text + QStringLiteral(" übergeben. Nach dem Posten dort bestätigen.");
    case Kind::statusNotSaved:
        return QStringLiteral("Über ") + m_text
            + QStringLiteral(" gepostet, aber der Stand ließ sich nicht speichern. Quorvel postet ihn nicht noch "
                             "einmal: Sieh dort nach und bestätige ihn als veröffentlicht.");
    case Kind::leaseLost:
        return QStringLiteral("Ein anderer Lauf hat das Posten übernommen.");
    case Kind::unreadableFields:
        return QStringLiteral("Die Datei enthält Angaben, die Quorvel nicht lesen kann. Sie bleibt unverändert, damit "
                              "nichts verloren geht.");
    }
    // Reached only by a value outside the enum. Without a default branch, compilers that check
    // switches over enums can warn when a new kind has no text.
    return {};
}

} // namespace kelvast::team
