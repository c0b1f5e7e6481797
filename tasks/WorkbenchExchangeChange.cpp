#include "tasks/WorkbenchExchangeChange.h"

#include "tasks/WorkbenchExchangeForm.h"

#include "core/OptionalHash.h"
#include "core/QuickXorHash.h"
#include "core/Unicode.h"

#include <QHashFunctions>

#include <array>
#include <string_view>

namespace kelvast::tasks::WorkbenchExchange {

namespace detail_workbench_change {

// The kind keys, in the order of the variant.
constexpr std::array<const char*, 6> kindKeys{"status", "accept", "page", "task", "acceptDraft", "rejectDraft"};

AssignmentStatus decodeStatus(const Json& value)
{
    const auto status = assignmentStatusFromString(form::decodeText(value));
    if (!status)
        throw DecodingError(QStringLiteral("Unbekannter Stand: ") + value.get<QString>());
    return *status;
}

PageKind decodePageKind(const Json& value)
{
    const auto kind = pageKindFromString(form::decodeText(value));
    if (!kind)
        throw DecodingError(QStringLiteral("Unbekannte Seitenart: ") + value.get<QString>());
    return *kind;
}

Change::Kind readKind(std::size_t index, const Json& inner)
{
    json::requireObject(inner);
    const auto id = [&](const char* key) { return json::decodeUuid(json::required(inner, key)); };
    const auto text = [&](const char* key) { return form::decodeText(json::required(inner, key)); };
    const auto base = [&] { return form::decodeOptionalText(inner, "base"); };
    switch (index) {
    case 0: {
        Change::Status status{id("assignment"), decodeStatus(json::required(inner, "to")), std::nullopt};
        if (const Json* from = json::optionalMember(inner, "from"))
            status.from = decodeStatus(*from);
        return status;
    }
    case 1:
        return Change::Accept{id("assignment")};
    case 2: {
        Change::Page page{id("assignment"), id("page"),   decodePageKind(json::required(inner, "kind")),
                          text("title"),    text("text"), base()};
        return page;
    }
    case 3: {
        Change::Task task{id("assignment"),
                          id("page"),
                          json::decodeInt64(json::required(inner, "line")),
                          text("item"),
                          form::decodeBool(json::required(inner, "done")),
                          base()};
        return task;
    }
    case 4:
        return Change::AcceptDraft{id("draft"), id("assignment")};
    default:
        return Change::RejectDraft{id("_0")};
    }
}

void writeOptionalText(team::TeamJsonWriter& writer, const char* key, const std::optional<QString>& text)
{
    if (text) {
        writer.key(key);
        writer.string(*text);
    }
}

// Each kind's inner object, members in sorted key order.
struct InnerWriter {
    team::TeamJsonWriter& writer;

    void operator()(const Change::Status& c) const
    {
        writer.key("assignment");
        writer.uuid(c.assignment);
        if (c.from) {
            writer.key("from");
            writer.string(toString(*c.from));
        }
        writer.key("to");
        writer.string(toString(c.to));
    }
    void operator()(const Change::Accept& c) const
    {
        writer.key("assignment");
        writer.uuid(c.assignment);
    }
    void operator()(const Change::Page& c) const
    {
        writer.key("assignment");
        writer.uuid(c.assignment);
        writeOptionalText(writer, "base", c.base);
        writer.key("kind");
        writer.string(toString(c.kind));
        writer.key("page");
        writer.uuid(c.page);
        writer.key("text");
        writer.string(c.text);
        writer.key("title");
        writer.string(c.title);
    }
    void operator()(const Change::Task& c) const
    {
        writer.key("assignment");
        writer.uuid(c.assignment);
        writeOptionalText(writer, "base", c.base);
        writer.key("done");
        writer.boolean(c.done);
        writer.key("item");
        writer.string(c.item);
        writer.key("line");
        writer.integer(c.line);
        writer.key("page");
        writer.uuid(c.page);
    }
    void operator()(const Change::AcceptDraft& c) const
    {
        writer.key("assignment");
        writer.uuid(c.assignment);
        writer.key("draft");
        writer.uuid(c.draft);
    }
    void operator()(const Change::RejectDraft& c) const
    {
        writer.key("_0");
        writer.uuid(c.draft);
    }
};

// Hashes each kind's fields in order (statuses and page kinds by name).
struct FieldHasher {
    size_t seed;

    size_t operator()(const Change::Status& c) const
    {
        return hashOptional(c.from ? std::optional<QString>(toString(*c.from)) : std::nullopt,
                            qHashMulti(seed, c.assignment, toString(c.to)));
    }
    size_t operator()(const Change::Accept& c) const { return qHashMulti(seed, c.assignment); }
    size_t operator()(const Change::Page& c) const
    {
        return hashOptional(c.base, qHashMulti(seed, c.assignment, c.page, toString(c.kind), c.title, c.text));
    }
    size_t operator()(const Change::Task& c) const
    {
        return hashOptional(c.base, qHashMulti(seed, c.assignment, c.page, c.line, c.item, c.done));
    }
    size_t operator()(const Change::AcceptDraft& c) const { return qHashMulti(seed, c.draft, c.assignment); }
    size_t operator()(const Change::RejectDraft& c) const { return qHashMulti(seed, c.draft); }
};

} // namespace detail_workbench_change

bool fitsPageLimit(const QString& text)
{
    // Fewer UTF-16 units than the limit cannot make more characters.
    return text.size() <= maxPageCharacters || unicode::graphemeCount(text) <= maxPageCharacters;
}

QString checksum(const QString& text)
{
    return QuickXorHash::hash(text.toUtf8()).hex();
}

QString invalidKeyCountMessage()
{
    return QStringLiteral("Invalid number of keys found, expected one.");
}

std::optional<QUuid> Change::assignmentID() const
{
    return std::visit(
        [](const auto& c) -> std::optional<QUuid> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, AcceptDraft> || std::is_same_v<T, RejectDraft>)
                return std::nullopt;
            else
                return c.assignment;
        },
        kind);
}

std::optional<QUuid> Change::draftID() const
{
    return std::visit(
        [](const auto& c) -> std::optional<QUuid> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, AcceptDraft> || std::is_same_v<T, RejectDraft>)
                return c.draft;
            else
                return std::nullopt;
        },
        kind);
}

Change Change::read(const Json& json)
{
    using namespace detail_workbench_change;
    json::requireObject(json);
    std::optional<std::size_t> found;
    int count = 0;
    for (std::size_t i = 0; i < kindKeys.size(); ++i) {
        if (json.contains(kindKeys[i])) {
            found = i;
            ++count;
        }
    }
    if (count != 1)
        throw DecodingError(invalidKeyCountMessage());
    return Change{readKind(*found, json.at(kindKeys[*found]))};
}

size_t qHash(const Change& change, size_t seed) noexcept
{
    return std::visit(detail_workbench_change::FieldHasher{qHashMulti(seed, change.kind.index())}, change.kind);
}

void writeJson(team::TeamJsonWriter& writer, const Change& change)
{
    writer.beginObject();
    writer.key(detail_workbench_change::kindKeys[change.kind.index()]);
    writer.beginObject();
    std::visit(detail_workbench_change::InnerWriter{writer}, change.kind);
    writer.endObject();
    writer.endObject();
}

InboxChange InboxChange::read(const Json& json)
{
    json::requireObject(json);
    return InboxChange{json::decodeUuid(json::required(json, "id")), form::decodeDate(json::required(json, "at")),
                       Change::read(json::required(json, "change"))};
}

size_t qHash(const InboxChange& change, size_t seed) noexcept
{
    return qHash(change.change, qHashMulti(seed, change.id, change.at));
}

void writeJson(team::TeamJsonWriter& writer, const InboxChange& change)
{
    writer.beginObject();
    writer.key("at");
    writer.date(change.at);
    writer.key("change");
    writeJson(writer, change.change);
    writer.key("id");
    writer.uuid(change.id);
    writer.endObject();
}

} // namespace kelvast::tasks::WorkbenchExchange
