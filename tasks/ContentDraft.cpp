#include "tasks/ContentDraft.h"

#include "tasks/AssignmentTemplate.h"
#include "tasks/TaskCoding.h"

#include "team/TeamCodec.h"
#include "team/TeamJsonWriter.h"

#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace kelvast::tasks {

QString toString(DraftOrigin origin)
{
    switch (origin) {
    case DraftOrigin::claude:
        return QStringLiteral("claude");
    case DraftOrigin::person:
        return QStringLiteral("person");
    case DraftOrigin::archive:
        return QStringLiteral("archive");
    case DraftOrigin::adventure:
        return QStringLiteral("adventure");
    case DraftOrigin::manual:
        return QStringLiteral("manual");
    }
    return {};
}

QString toString(DraftState state)
{
    switch (state) {
    case DraftState::open:
        return QStringLiteral("open");
    case DraftState::accepted:
        return QStringLiteral("accepted");
    case DraftState::rejected:
        return QStringLiteral("rejected");
    }
    return {};
}

ContentDraft::ContentDraft(const QUuid& id, const QString& title, AssignmentFormat format, const QDateTime& created)
    : id(id), title(title), format(format), created(created)
{}

void ContentDraft::reject(const QDateTime& at)
{
    m_state = DraftState::rejected;
    m_decided = at;
}

void ContentDraft::restore()
{
    if (m_state != DraftState::rejected)
        return;
    m_state = DraftState::open;
    m_decided.reset();
}

void ContentDraft::accept(const QUuid& assignmentID, const QDateTime& at)
{
    m_state = DraftState::accepted;
    m_assignmentID = assignmentID;
    m_decided = at;
}

QString ContentDraft::originLabel() const
{
    switch (origin) {
    case DraftOrigin::claude:
        return QStringLiteral("Claude");
    case DraftOrigin::person:
        return originName ? *originName : QStringLiteral("Jemand");
    case DraftOrigin::archive:
        return QStringLiteral("Archiv-Schätze");
    case DraftOrigin::adventure:
        return originName ? QStringLiteral("Aus ") + *originName : QStringLiteral("Aus einem Abenteuer");
    case DraftOrigin::manual:
        return QStringLiteral("Von Hand");
    }
    return {};
}

QStringList ContentDraft::originAndReason() const
{
    const QString trimmedReason = unicode::trimmedSpaces(reason);
    if (trimmedReason.isEmpty())
        return {originLabel()};
    if (originName && unicode::caseFold(trimmedReason).contains(unicode::caseFold(*originName)))
        return {trimmedReason};
    if (origin == DraftOrigin::adventure && trimmedReason.startsWith(QStringLiteral("Aus ")))
        return {trimmedReason};
    return {originLabel(), trimmedReason};
}

PageKind ContentDraft::pageKind(AssignmentFormat format)
{
    switch (format) {
    case AssignmentFormat::reel:
    case AssignmentFormat::story:
    case AssignmentFormat::youtube:
    case AssignmentFormat::podcast:
        return PageKind::script;
    case AssignmentFormat::photo:
    case AssignmentFormat::carousel:
    case AssignmentFormat::stock:
    case AssignmentFormat::delivery:
        return PageKind::outline;
    }
    return PageKind::outline;
}

Assignment ContentDraft::makeAssignment(const QUuid& assignmentId, const AssignmentTemplate* assignmentTemplate,
                                        const QString& by, const QDateTime& at) const
{
    Assignment a(assignmentId, title, format, at);
    a.platform = platform;
    a.brandID = brandID;
    a.adventureID = adventureID;
    a.material = material;
    a.caption = caption;
    a.setPillar(pillar);
    a.templateID = assignmentTemplate ? std::optional<QString>(assignmentTemplate->id()) : templateID;
    if (assignmentTemplate) {
        a.length = assignmentTemplate->length;
        for (const QString& step : assignmentTemplate->steps)
            a.steps.append(AssignmentStep(QUuid::createUuid(), step));
        a.briefing.mood = assignmentTemplate->mood;
        a.briefing.safeZoneProfile = assignmentTemplate->safeZoneProfile;
        for (const PageTemplate& page : assignmentTemplate->pages)
            a.pages.append(AssignmentPage(QUuid::createUuid(), page.kind, page.title, page.body, at));
    }
    QStringList notes;
    if (!hook.isEmpty())
        notes.append(hook);
    if (!reason.isEmpty())
        notes.append(QStringLiteral("Vorschlag: ") + reason);
    a.briefing.notes = notes.join(QStringLiteral("\n\n"));
    if (!body.isEmpty()) {
        const PageKind kind = pageKind(format);
        const auto page =
            std::find_if(a.pages.begin(), a.pages.end(), [kind](const AssignmentPage& p) { return p.kind == kind; });
        if (page != a.pages.end()) {
            page->body = body;
            page->updated = at;
        } else {
            const QString pageTitle =
                kind == PageKind::script ? QStringLiteral("Skript") : QStringLiteral("Gliederung");
            a.pages.append(AssignmentPage(QUuid::createUuid(), kind, pageTitle, body, at));
        }
    }
    a.log(QStringLiteral("Aus Entwurf (") + originLabel() + QStringLiteral(") angenommen"), by, at);
    return a;
}

ContentDraft ContentDraft::read(const Json& json)
{
    using coding::member;
    json::requireObject(json);
    ContentDraft d;
    d.id = json::decodeUuid(json::required(json, "id"));
    d.title = member<QString>(json, "title", coding::text).value_or(QString());
    if (const auto raw = member<QString>(json, "format", coding::text))
        d.format = coding::fromRawValue(*raw, allAssignmentFormats).value_or(AssignmentFormat::photo);
    if (const auto raw = member<QString>(json, "platform", coding::text))
        d.platform = platformFromString(*raw);
    d.brandID = member<QUuid>(json, "brandID", coding::uuid);
    if (const auto adventure = member<QString>(json, "adventureID", coding::text))
        if (const auto path = RelativePath::strict(*adventure))
            d.adventureID = path->string();
    d.templateID = member<QString>(json, "templateID", coding::text);
    d.pillar = member<QString>(json, "pillar", coding::text);
    d.hook = member<QString>(json, "hook", coding::text).value_or(QString());
    d.body = member<QString>(json, "body", coding::text).value_or(QString());
    d.caption = member<QString>(json, "caption", coding::text).value_or(QString());
    d.material = coding::pathList(json, "material");
    d.reason = member<QString>(json, "reason", coding::text).value_or(QString());
    if (const auto raw = member<QString>(json, "origin", coding::text))
        d.origin = coding::fromRawValue(*raw, allDraftOrigins).value_or(DraftOrigin::manual);
    d.originName = member<QString>(json, "originName", coding::text);
    if (const auto raw = member<QString>(json, "state", coding::text))
        d.m_state = coding::fromRawValue(*raw, allDraftStates).value_or(DraftState::open);
    d.m_assignmentID = member<QUuid>(json, "assignmentID", coding::uuid);
    d.created = member<QDateTime>(json, "created", coding::date).value_or(coding::distantPast());
    d.m_decided = member<QDateTime>(json, "decided", coding::date);
    return d;
}

QByteArray ContentDraft::encode() const
{
    team::TeamJsonWriter writer;
    writeJson(writer, *this);
    return writer.take();
}

namespace detail_contentdraft {

/// The members of a draft file the reader takes; every other key is passed
/// over with its value.
enum class Field {
    other,
    id,
    title,
    format,
    platform,
    brandID,
    adventureID,
    templateID,
    pillar,
    hook,
    body,
    caption,
    material,
    reason,
    origin,
    originName,
    state,
    assignmentID,
    created,
    decided
};

struct FieldName {
    std::string_view key;
    Field field;
};

constexpr std::array<FieldName, 19> fieldNames{{{"id", Field::id},
                                                {"title", Field::title},
                                                {"format", Field::format},
                                                {"platform", Field::platform},
                                                {"brandID", Field::brandID},
                                                {"adventureID", Field::adventureID},
                                                {"templateID", Field::templateID},
                                                {"pillar", Field::pillar},
                                                {"hook", Field::hook},
                                                {"body", Field::body},
                                                {"caption", Field::caption},
                                                {"material", Field::material},
                                                {"reason", Field::reason},
                                                {"origin", Field::origin},
                                                {"originName", Field::originName},
                                                {"state", Field::state},
                                                {"assignmentID", Field::assignmentID},
                                                {"created", Field::created},
                                                {"decided", Field::decided}}};

Field fieldOf(std::string_view key)
{
    for (const FieldName& name : fieldNames)
        if (name.key == key)
            return name.field;
    return Field::other;
}

QString textOf(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

/// A value read by the tree reading's reader for a text member: absent for
/// any other value and for a text the reader refuses.
template <typename T, typename Read> std::optional<T> readText(const std::string* text, Read&& read)
{
    if (!text)
        return std::nullopt;
    try {
        return std::optional<T>(read(Json(*text)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// Reads a draft file straight from the parser's events into the draft,
/// without a document tree: a folder of drafts is read on every reload, and
/// building and freeing the trees cost more than the reading itself. It
/// gives exactly what `ContentDraft::read` gives for the parsed document:
/// each member read on its own (a missing, null or mistyped value takes its
/// default), the last of two equal keys wins, unknown keys are passed over,
/// and only a document that is no object or whose (last) "id" is missing or
/// no UUID fails, with the same error.
class DraftReader final : public nlohmann::json_sax<Json> {
public:
    ContentDraft draft;
    DraftState state = DraftState::open;
    std::optional<QUuid> assignmentID;
    std::optional<QDateTime> decided;

    DraftReader() { draft.created = coding::distantPast(); }

    /// Throws the error of a well-formed document the draft cannot come from.
    void check() const
    {
        if (!m_rootObject)
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        if (!m_sawID)
            throw DecodingError(QStringLiteral("Schlüssel fehlt: id"));
        if (m_idFailure)
            std::rethrow_exception(m_idFailure);
    }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool) override { return scalar(nullptr); }
    bool number_integer(number_integer_t) override { return scalar(nullptr); }
    bool number_unsigned(number_unsigned_t) override { return scalar(nullptr); }
    bool number_float(number_float_t, const string_t&) override { return scalar(nullptr); }
    bool string(string_t& value) override { return scalar(&value); }
    bool binary(binary_t&) override { return scalar(nullptr); }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& value) override
    {
        if (m_depth == 1)
            m_field = fieldOf(value);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool scalar(const std::string* text)
    {
        if (m_depth == 1 && m_rootObject)
            member(text);
        else if (m_depth == 2 && m_inMaterial)
            materialElement(text);
        return true;
    }

    bool open(bool array)
    {
        if (m_depth == 0) {
            m_rootObject = !array;
        } else if (m_depth == 1 && m_rootObject) {
            if (m_field == Field::material && array) {
                m_material.clear();
                m_inMaterial = true;
            } else {
                member(nullptr);
            }
        }
        // Deeper values (an element of the material that is a list or an
        // object, anything inside an unknown member) are passed over.
        ++m_depth;
        return true;
    }

    bool close()
    {
        if (--m_depth == 1 && m_inMaterial) {
            // Collected first, so the list is allocated once at its size.
            draft.material.clear();
            draft.material.reserve(qsizetype(m_material.size()));
            for (RelativePath& path : m_material)
                draft.material.push_back(std::move(path));
            m_inMaterial = false;
        }
        return true;
    }

    void materialElement(const std::string* text)
    {
        if (!text)
            return;
        if (std::optional<RelativePath> path = RelativePath::strict(textOf(*text)))
            m_material.push_back(std::move(*path));
    }

    /// One member of the root: `text` is its value when that is a text,
    /// null for any other value.
    void member(const std::string* text)
    {
        ContentDraft& d = draft;
        const auto optionalText = [text]() { return text ? std::optional<QString>(textOf(*text)) : std::nullopt; };
        const auto plainText = [text]() { return text ? textOf(*text) : QString(); };
        switch (m_field) {
        case Field::other:
            break;
        case Field::id:
            m_sawID = true;
            try {
                d.id = json::decodeUuid(text ? Json(*text) : Json());
                m_idFailure = nullptr;
            } catch (...) {
                m_idFailure = std::current_exception();
            }
            break;
        case Field::title:
            d.title = plainText();
            break;
        case Field::format:
            d.format = text
                ? coding::fromRawValue(textOf(*text), allAssignmentFormats).value_or(AssignmentFormat::photo)
                : AssignmentFormat::photo;
            break;
        case Field::platform:
            d.platform = text ? platformFromString(textOf(*text)) : std::nullopt;
            break;
        case Field::brandID:
            d.brandID = readText<QUuid>(text, coding::uuid);
            break;
        case Field::adventureID: {
            const std::optional<RelativePath> path = text ? RelativePath::strict(textOf(*text)) : std::nullopt;
            d.adventureID = path ? std::optional<QString>(path->string()) : std::nullopt;
            break;
        }
        case Field::templateID:
            d.templateID = optionalText();
            break;
        case Field::pillar:
            d.pillar = optionalText();
            break;
        case Field::hook:
            d.hook = plainText();
            break;
        case Field::body:
            d.body = plainText();
            break;
        case Field::caption:
            d.caption = plainText();
            break;
        case Field::material:
            // Any value but a list: no material.
            d.material.clear();
            break;
        case Field::reason:
            d.reason = plainText();
            break;
        case Field::origin:
            d.origin = text ? coding::fromRawValue(textOf(*text), allDraftOrigins).value_or(DraftOrigin::manual)
                            : DraftOrigin::manual;
            break;
        case Field::originName:
            d.originName = optionalText();
            break;
        case Field::state:
            state = text ? coding::fromRawValue(textOf(*text), allDraftStates).value_or(DraftState::open)
                         : DraftState::open;
            break;
        case Field::assignmentID:
            assignmentID = readText<QUuid>(text, coding::uuid);
            break;
        case Field::created:
            d.created = readText<QDateTime>(text, coding::date).value_or(coding::distantPast());
            break;
        case Field::decided:
            decided = readText<QDateTime>(text, coding::date);
            break;
        }
    }

    /// Open lists and objects around the current value: 1 inside the root.
    int m_depth = 0;
    bool m_rootObject = false;
    Field m_field = Field::other;
    bool m_inMaterial = false;
    std::vector<RelativePath> m_material;
    bool m_sawID = false;
    std::exception_ptr m_idFailure;
};

} // namespace detail_contentdraft

ContentDraft ContentDraft::decode(const QByteArray& bytes)
{
    detail_contentdraft::DraftReader reader;
    if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &reader))
        throw DecodingError(QStringLiteral("Kein JSON"));
    reader.check();
    ContentDraft d = std::move(reader.draft);
    d.m_state = reader.state;
    d.m_assignmentID = reader.assignmentID;
    d.m_decided = reader.decided;
    return d;
}

void writeJson(team::TeamJsonWriter& writer, const ContentDraft& d)
{
    // Keys in sorted order, as the codec writes every record.
    const auto optionalText = [&writer](std::string_view key, const std::optional<QString>& value) {
        if (value) {
            writer.key(key);
            writer.string(*value);
        }
    };
    writer.beginObject();
    optionalText("adventureID", d.adventureID);
    if (d.assignmentID()) {
        writer.key("assignmentID");
        writer.uuid(*d.assignmentID());
    }
    writer.key("body");
    writer.string(d.body);
    if (d.brandID) {
        writer.key("brandID");
        writer.uuid(*d.brandID);
    }
    writer.key("caption");
    writer.string(d.caption);
    writer.key("created");
    writer.date(d.created);
    if (d.decided()) {
        writer.key("decided");
        writer.date(*d.decided());
    }
    writer.key("format");
    writer.string(toString(d.format));
    writer.key("hook");
    writer.string(d.hook);
    writer.key("id");
    writer.uuid(d.id);
    writer.key("material");
    writer.beginArray();
    for (const RelativePath& path : d.material)
        writer.string(path.string());
    writer.endArray();
    writer.key("origin");
    writer.string(toString(d.origin));
    optionalText("originName", d.originName);
    optionalText("pillar", d.pillar);
    optionalText("platform", d.platform ? std::optional<QString>(toString(*d.platform)) : std::nullopt);
    writer.key("reason");
    writer.string(d.reason);
    writer.key("schemaVersion");
    writer.integer(ContentDraft::currentSchema);
    writer.key("state");
    writer.string(toString(d.state()));
    optionalText("templateID", d.templateID);
    writer.key("title");
    writer.string(d.title);
    writer.endObject();
}

size_t qHash(const ContentDraft& d, size_t seed) noexcept
{
    seed = qHashMulti(seed, d.id, d.title, d.format);
    seed = hashOptional(d.platform, seed);
    seed = hashOptional(d.brandID, seed);
    seed = hashOptional(d.adventureID, seed);
    seed = hashOptional(d.templateID, seed);
    seed = hashOptional(d.pillar, seed);
    seed = qHashMulti(seed, d.hook, d.body, d.caption, d.material, d.reason, d.origin);
    seed = hashOptional(d.originName, seed);
    seed = qHashMulti(seed, d.state());
    seed = hashOptional(d.assignmentID(), seed);
    seed = qHashMulti(seed, d.created);
    return hashOptional(d.decided(), seed);
}

// ---------------------------------------------------------------------------
// DraftInbox

DraftInbox::DraftInbox(const QList<ContentDraft>& drafts)
{
    for (const ContentDraft& draft : drafts) {
        if (draft.state() == DraftState::open)
            open.append(draft);
        else if (draft.state() == DraftState::rejected)
            rejected.append(draft);
    }
    std::stable_sort(open.begin(), open.end(), [](const ContentDraft& a, const ContentDraft& b) {
        if (a.created != b.created)
            return a.created > b.created;
        return unicode::compareCodePoints(a.title, b.title) > 0;
    });
    const QDateTime past = coding::distantPast();
    std::stable_sort(rejected.begin(), rejected.end(), [&past](const ContentDraft& a, const ContentDraft& b) {
        return a.decided().value_or(past) > b.decided().value_or(past);
    });
}

std::optional<QString> DraftInbox::sentence() const
{
    return sentence(open.size());
}

std::optional<QString> DraftInbox::sentence(qint64 count)
{
    if (count == 0)
        return std::nullopt;
    if (count == 1)
        return QStringLiteral("Ein Entwurf wartet.");
    return QString::number(count) + QStringLiteral(" Entwürfe warten.");
}

size_t qHash(const DraftInbox& inbox, size_t seed) noexcept
{
    return qHashMulti(seed, inbox.open, inbox.rejected);
}

} // namespace kelvast::tasks
