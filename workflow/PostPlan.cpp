#include "workflow/PostPlan.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"

namespace kelvast {

namespace detail_postplan {

template <typename Enum, size_t N>
std::optional<Enum> fromRawValue(const std::array<Enum, N>& cases, const QString& text)
{
    for (const Enum value : cases)
        if (toString(value) == text)
            return value;
    return std::nullopt;
}

template <typename Enum, size_t N>
Enum decodeRawValue(const Json& j, const std::array<Enum, N>& cases, const char* what)
{
    const auto text = j.get<QString>();
    if (const auto value = fromRawValue(cases, text))
        return *value;
    throw DecodingError(QString::fromUtf8(what) + QStringLiteral(" unbekannt: ") + text);
}

} // namespace detail_postplan

// ---------------------------------------------------------------------------
// PostFormat

QString toString(PostFormat format)
{
    switch (format) {
    case PostFormat::carousel:
        return QStringLiteral("carousel");
    case PostFormat::reel:
        return QStringLiteral("reel");
    case PostFormat::story:
        return QStringLiteral("story");
    case PostFormat::single:
        return QStringLiteral("single");
    }
    return {};
}

std::optional<PostFormat> postFormatFromString(const QString& text)
{
    return detail_postplan::fromRawValue(allPostFormats, text);
}

QString label(PostFormat format)
{
    switch (format) {
    case PostFormat::carousel:
        return QStringLiteral("Karussell");
    case PostFormat::reel:
        return QStringLiteral("Reel");
    case PostFormat::story:
        return QStringLiteral("Story");
    case PostFormat::single:
        return QStringLiteral("Einzelbild");
    }
    return {};
}

QString aspect(PostFormat format)
{
    switch (format) {
    case PostFormat::carousel:
    case PostFormat::single:
        return QStringLiteral("4:5");
    case PostFormat::reel:
    case PostFormat::story:
        return QStringLiteral("9:16");
    }
    return {};
}

void to_json(Json& j, PostFormat format)
{
    j = toString(format);
}

void from_json(const Json& j, PostFormat& format)
{
    format = detail_postplan::decodeRawValue(j, allPostFormats, "Postformat");
}

// ---------------------------------------------------------------------------
// PostStatus

QString toString(PostStatus status)
{
    switch (status) {
    case PostStatus::planned:
        return QStringLiteral("planned");
    case PostStatus::editing:
        return QStringLiteral("editing");
    case PostStatus::edited:
        return QStringLiteral("edited");
    case PostStatus::published:
        return QStringLiteral("published");
    }
    return {};
}

std::optional<PostStatus> postStatusFromString(const QString& text)
{
    return detail_postplan::fromRawValue(allPostStatuses, text);
}

QString label(PostStatus status)
{
    switch (status) {
    case PostStatus::planned:
        return QStringLiteral("geplant");
    case PostStatus::editing:
        return QStringLiteral("in Bearbeitung");
    case PostStatus::edited:
        return QStringLiteral("bearbeitet");
    case PostStatus::published:
        return QStringLiteral("veröffentlicht");
    }
    return {};
}

void to_json(Json& j, PostStatus status)
{
    j = toString(status);
}

void from_json(const Json& j, PostStatus& status)
{
    status = detail_postplan::decodeRawValue(j, allPostStatuses, "Poststatus");
}

// ---------------------------------------------------------------------------
// HandoffTool

QString toString(HandoffTool tool)
{
    switch (tool) {
    case HandoffTool::lightroomClassic:
        return QStringLiteral("lightroomClassic");
    case HandoffTool::lightroom:
        return QStringLiteral("lightroom");
    case HandoffTool::davinci:
        return QStringLiteral("davinci");
    case HandoffTool::edits:
        return QStringLiteral("edits");
    }
    return {};
}

std::optional<HandoffTool> handoffToolFromString(const QString& text)
{
    return detail_postplan::fromRawValue(allHandoffTools, text);
}

QString label(HandoffTool tool)
{
    switch (tool) {
    case HandoffTool::lightroomClassic:
        return QStringLiteral("Lightroom Classic");
    case HandoffTool::lightroom:
        return QStringLiteral("Lightroom");
    case HandoffTool::davinci:
        return QStringLiteral("DaVinci Resolve");
    case HandoffTool::edits:
        return QStringLiteral("Edits");
    }
    return {};
}

void to_json(Json& j, HandoffTool tool)
{
    j = toString(tool);
}

void from_json(const Json& j, HandoffTool& tool)
{
    tool = detail_postplan::decodeRawValue(j, allHandoffTools, "Programm");
}

// ---------------------------------------------------------------------------
// PostPlan

size_t qHash(const PostPlan& plan, size_t seed) noexcept
{
    seed = qHashMulti(seed, plan.id, plan.tripID, plan.title, plan.format, plan.items, plan.status);
    seed = hashOptional(plan.tool, seed);
    seed = qHashMulti(seed, plan.exports);
    seed = hashOptional(plan.scheduled, seed);
    seed = qHashMulti(seed, plan.caption);
    return hashOptional(plan.place, seed);
}

void to_json(Json& j, const PostPlan& plan)
{
    j = Json::object();
    j["id"] = json::uuidText(plan.id);
    j["tripID"] = plan.tripID;
    j["title"] = plan.title;
    j["format"] = plan.format;
    j["items"] = plan.items;
    j["status"] = plan.status;
    if (plan.tool)
        j["tool"] = *plan.tool;
    j["exports"] = plan.exports;
    if (plan.scheduled)
        j["scheduled"] = json::secondsSince2001(*plan.scheduled);
    j["caption"] = plan.caption;
    if (plan.place)
        j["place"] = *plan.place;
}

void from_json(const Json& j, PostPlan& plan)
{
    PostPlan read;
    read.id = json::decodeUuid(json::required(j, "id"));
    read.tripID = json::required(j, "tripID").get<QString>();
    read.title = json::required(j, "title").get<QString>();
    if (const Json* format = json::optionalMember(j, "format"))
        read.format = format->get<PostFormat>();
    if (const Json* items = json::optionalMember(j, "items"))
        read.items = items->get<QStringList>();
    if (const Json* status = json::optionalMember(j, "status"))
        read.status = status->get<PostStatus>();
    if (const Json* tool = json::optionalMember(j, "tool"))
        read.tool = tool->get<HandoffTool>();
    if (const Json* exports = json::optionalMember(j, "exports"))
        read.exports = exports->get<QStringList>();
    if (const Json* scheduled = json::optionalMember(j, "scheduled"))
        read.scheduled = json::decodeSeconds2001(*scheduled);
    if (const Json* caption = json::optionalMember(j, "caption"))
        read.caption = caption->get<QString>();
    if (const Json* place = json::optionalMember(j, "place"))
        read.place = place->get<QString>();
    plan = std::move(read);
}

// ---------------------------------------------------------------------------
// WorkflowState

size_t qHash(const WorkflowState& state, size_t seed) noexcept
{
    for (const PostPlan& plan : state.posts)
        seed = qHash(plan, seed);
    return ::qHash(state.posts.size(), seed);
}

void to_json(Json& j, const WorkflowState& state)
{
    Json posts = Json::array();
    for (const PostPlan& plan : state.posts)
        posts.push_back(plan);
    j = Json{{"posts", std::move(posts)}};
}

void from_json(const Json& j, WorkflowState& state)
{
    json::requireObject(j);
    WorkflowState read;
    // A "posts" that is no list is swallowed: the state is then empty.
    read.posts = json::lenientList<PostPlan>(j, "posts", [](const Json& element) { return element.get<PostPlan>(); });
    state = std::move(read);
}

} // namespace kelvast
