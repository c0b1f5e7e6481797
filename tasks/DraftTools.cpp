/*
 * Turns the JSON arguments of the draft tools into content drafts or into changes to one, and
 * renders drafts and brands as German text. Arguments pass two gates: the from_json functions
 * check only their shape and throw DecodingError, then drafts() and refine() check their meaning
 * and throw DraftToolError with a sentence that says what is accepted. Format and platform
 * therefore travel as plain text until the second gate. The text functions build on each other:
 * line() gives one row, head() adds detail rows to it, text() adds the content sections, and
 * list() joins bare rows. Nothing is stored here; drafts come in and go out through parameters and
 * results.
 */
#include "tasks/DraftTools.h"

#include "tasks/TaskCoding.h"

#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QHashFunctions>

namespace kelvast::tasks {

namespace detail_draft_tools {

// Joins the raw values with a comma in the order of the array. The error messages build their list
// of valid values from it, so a new enumerator appears there as soon as its array holds it.
QString rawValues(const auto& all)
{
    QStringList names;
    for (const auto value : all)
        names.append(toString(value));
    return names.join(QStringLiteral(", "));
}

// Searches the same array that the unknownFormat message lists, so what the message calls valid is
// what this accepts. The text is matched as given, without trimming here.
AssignmentFormat formatOf(const QString& text)
{
    const auto format = coding::fromRawValue(text, allAssignmentFormats);
    if (!format)
        throw DraftToolError::unknownFormat(text);
    return *format;
}

Platform platformOf(const QString& text)
{
    const auto platform = platformFromString(text);
    if (!platform)
        throw DraftToolError::unknownPlatform(text);
    return *platform;
}

/// `read()`, whose decoding error names the key it failed on: its detail
/// gets ": " and the key appended ("Text erwartet: hook"), so a caller can
/// say which argument was wrong. The error's message stays the one sentence
/// of every unreadable file.
template <typename Read> auto keyed(const char* key, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const DecodingError& error) {
        // Only the detail is extended and a new error thrown; errors of other types pass through
        // unchanged.
        throw DecodingError(error.detail() + QStringLiteral(": ") + QString::fromUtf8(key));
    }
}

// The result stays empty when the member does not count as present, which lets refine() tell
// "leave as it is" from a given empty text.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    return keyed(key, [&] { return coding::presentMember<QString>(object, key, coding::text); });
}

QString requiredText(const Json& object, const char* key)
{
    // The lookup stays outside keyed(); inside it, a missing key would be named twice in the
    // detail.
    const Json& value = json::required(object, key); // its error names the key already
    return keyed(key, [&] { return coding::text(value); });
}

// One element that is no text fails the whole list. The error carries no index; the caller adds
// the key through keyed().
QStringList textList(const Json& value)
{
    if (!value.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    QStringList texts;
    for (const Json& element : value)
        texts.append(coding::text(element));
    return texts;
}

// Writes no key at all for an absent value, while a present but empty text is written, so the
// difference survives in the JSON.
void putText(Json& j, const char* key, const std::optional<QString>& value)
{
    if (value)
        j[key] = *value;
}

// An open draft has no word; line() asks only for decided drafts, so no empty part ends up between
// its separators.
QString stateWord(DraftState state)
{
    switch (state) {
    case DraftState::open:
        return {};
    case DraftState::accepted:
        return QStringLiteral("angenommen");
    case DraftState::rejected:
        return QStringLiteral("abgelehnt");
    }
    // Reached only for a value outside the enumerators. Without a default label the compiler can
    // warn when a new state is not handled above.
    return {};
}

} // namespace detail_draft_tools

// ---------------------------------------------------------------------------
// DraftToolError

QString DraftToolError::message() const
{
    using namespace detail_draft_tools;
    // The payload is quoted back as the caller gave it to the error. The last two cases have fixed
    // sentences and ignore it.
    switch (m_case) {
    case Case::unknownFormat:
        return QStringLiteral("Kein Format „") + m_payload + QStringLiteral("“. Gültig: ")
            + rawValues(allAssignmentFormats) + QStringLiteral(".");
    case Case::unknownPlatform:
        return QStringLiteral("Keine Plattform „") + m_payload + QStringLiteral("“. Gültig: ") + rawValues(allPlatforms)
            + QStringLiteral(".");
    case Case::unknownAdventure:
        return QStringLiteral("Kein Abenteuer „") + m_payload + QStringLiteral("“. list_adventures zeigt alle IDs.");
    case Case::unknownPath:
        return QStringLiteral("Nicht in der Bibliothek: ") + m_payload + QStringLiteral(". browse zeigt die Pfade.");
    case Case::missingTitle:
        return QStringLiteral("Jeder Entwurf braucht einen Titel.");
    case Case::decided:
        return QStringLiteral("Der Entwurf ist schon entschieden. Nur offene Entwürfe lassen sich verfeinern.");
    }
    return {};
}

size_t qHash(const DraftToolError& error, size_t seed) noexcept
{
    // Hashes the kind along with the payload, so the same text under two kinds, such as an unknown
    // format and an unknown platform, feeds different input to the hash.
    return qHashMulti(seed, int(error.kind()), error.payload());
}

// ---------------------------------------------------------------------------
// Drafts from proposals

QList<ContentDraft> DraftTools::drafts(const QList<Proposal>& proposals, const std::optional<BrandProfile>& brand,
                                       const QSet<RelativePath>& knownPaths, const QSet<QString>& knownAdventures,
                                       DraftOrigin origin, const std::optional<QString>& originName,
                                       const QDateTime& now)
{
    using namespace detail_draft_tools;
    // All or nothing: the first proposal that fails throws, and the drafts built before it are
    // dropped with this local list. The result has one draft per proposal, in the same order.
    QList<ContentDraft> result;
    result.reserve(proposals.size());
    for (const Proposal& proposal : proposals) {
        // The trimmed title is both checked and stored, so a title of spaces alone counts as
        // missing.
        const QString title = unicode::trimmedSpaces(proposal.title);
        if (title.isEmpty())
            throw DraftToolError::missingTitle();
        const AssignmentFormat format = formatOf(proposal.format);
        // Each draft gets a fresh random id, while all drafts of one call share the same creation
        // time. The inbox then orders them by title.
        ContentDraft draft(QUuid::createUuid(), title, format, now);
        draft.origin = origin;
        draft.originName = originName;

        // A platform named in the proposal wins, then the brand's choice for the format, then the
        // first suggestion for the format. With a brand the suggestions are not consulted, and
        // without any suggestion the platform stays empty.
        if (proposal.platform) {
            draft.platform = platformOf(*proposal.platform);
        } else if (brand) {
            draft.platform = brand->platform(format);
        } else {
            const QList<Platform> suggested = suggestedPlatforms(format);
            if (!suggested.isEmpty())
                draft.platform = suggested.first();
        }
        if (brand)
            draft.brandID = brand->id;

        if (proposal.adventure) {
            // An adventure that is blank after trimming counts as none given; any other must match
            // a known id exactly.
            const QString adventure = unicode::trimmedSpaces(*proposal.adventure);
            if (!adventure.isEmpty()) {
                if (!knownAdventures.contains(adventure))
                    throw DraftToolError::unknownAdventure(adventure);
                draft.adventureID = adventure;
            }
        }

        for (const QString& entry : proposal.material.value_or(QStringList())) {
            // A path must parse strictly and be in the library. The error quotes the entry as it
            // was written, since a failed parse leaves no path to show.
            const std::optional<RelativePath> path = RelativePath::strict(entry);
            if (!path || !knownPaths.contains(*path))
                throw DraftToolError::unknownPath(entry);
            // Repeats are dropped and the first position kept: a, b, a becomes a, b. This also
            // keeps the reference count in line() right.
            if (!draft.material.contains(*path))
                draft.material.append(*path);
        }

        // The draft holds these four as plain texts, so absent and empty become the same here.
        // Pillar and template below stay optional and are taken over unchanged.
        draft.hook = proposal.hook.value_or(QString());
        draft.body = proposal.body.value_or(QString());
        draft.caption = proposal.caption.value_or(QString());
        draft.reason = proposal.reason.value_or(QString());
        draft.pillar = proposal.pillar;
        draft.templateID = proposal.templateID;
        result.append(std::move(draft));
    }
    return result;
}

// ---------------------------------------------------------------------------
// Refining

QStringList DraftTools::refine(ContentDraft& draft, const Refinement& refinement)
{
    using namespace detail_draft_tools;
    // Must come before any change, so a decided draft is left untouched.
    if (!draft.isOpen())
        throw DraftToolError::decided();
    // Collects one label for each field that really changed. A value equal to the current one adds
    // nothing, so an empty list means the draft is as it was.
    QStringList changes;
    if (refinement.title) {
        const QString title = unicode::trimmedSpaces(*refinement.title);
        // A blank title is ignored rather than rejected, because a draft must keep one. Hook, body
        // and caption can be cleared with an empty text.
        if (!title.isEmpty() && title != draft.title) {
            draft.title = title;
            changes << QStringLiteral("Titel");
        }
    }
    if (refinement.hook && *refinement.hook != draft.hook) {
        draft.hook = *refinement.hook;
        changes << QStringLiteral("Hook");
    }
    if (refinement.body) {
        // Appending needs existing text: "A" with "B" appended becomes "A", a blank line, "B". On
        // an empty body the flag has no effect and the new text is simply set, which avoids
        // leading line breaks. The flag alone, without a body, does nothing.
        if (refinement.append.value_or(false) && !draft.body.isEmpty()) {
            draft.body += QStringLiteral("\n\n") + *refinement.body;
            changes << QStringLiteral("Text ergänzt");
        } else if (*refinement.body != draft.body) {
            draft.body = *refinement.body;
            changes << QStringLiteral("Text");
        }
    }
    if (refinement.caption && *refinement.caption != draft.caption) {
        draft.caption = *refinement.caption;
        changes << QStringLiteral("Caption");
    }
    if (refinement.format) {
        const AssignmentFormat format = formatOf(*refinement.format);
        // Changing the format does not choose a platform anew; the draft keeps its platform unless
        // the refinement names another.
        if (format != draft.format) {
            draft.format = format;
            changes << QStringLiteral("Format ") + label(format);
        }
    }
    if (refinement.platform) {
        const Platform platform = platformOf(*refinement.platform);
        // An empty optional never equals a value, so a draft without a platform takes the given
        // one and reports it.
        if (draft.platform != platform) {
            draft.platform = platform;
            changes << QStringLiteral("Plattform ") + label(platform);
        }
    }
    // An empty text removes the pillar. Comparing against an empty fallback makes removing a
    // pillar that is not there no change.
    if (refinement.pillar && *refinement.pillar != draft.pillar.value_or(QString())) {
        if (refinement.pillar->isEmpty()) {
            draft.pillar.reset();
            changes << QStringLiteral("ohne Säule");
        } else {
            draft.pillar = *refinement.pillar;
            changes << QStringLiteral("Säule ") + *refinement.pillar;
        }
    }
    return changes;
}

// ---------------------------------------------------------------------------
// Texts

QString DraftTools::brandHead(const BrandProfile& brand)
{
    // The heading and the ID line are always present; accounts, rhythm and pillars appear only
    // when the brand has them. The ID comes last, in the same "ID " form that line() uses for
    // drafts.
    QStringList lines{QStringLiteral("# ") + brand.name};
    if (!brand.accounts.isEmpty()) {
        QStringList accounts;
        for (const Platform platform : brand.platforms())
            accounts << label(platform) + QStringLiteral(" @") + brand.handle(platform).value_or(QString());
        lines << QStringLiteral("Konten: ") + accounts.join(QStringLiteral(", "));
    }
    if (const auto rhythm = brand.rhythmLine())
        lines << QStringLiteral("Rhythmus: ") + *rhythm;
    if (!brand.pillars.isEmpty())
        lines << QStringLiteral("Säulen: ") + brand.pillars.join(QStringLiteral(", "));
    lines << QStringLiteral("ID ") + json::uuidText(brand.id);
    return lines.join(u'\n');
}

QString DraftTools::brandText(const BrandProfile& brand, const std::optional<QString>& knowledge)
{
    // Knowledge passed in replaces the brand's own even when it is empty. The placeholder stands
    // in only when the brand's own text is used and is empty.
    QString text = knowledge ? *knowledge : brand.knowledge;
    if (!knowledge && text.isEmpty())
        text = QStringLiteral("(Noch kein Markenwissen.)");
    return brandHead(brand) + QStringLiteral("\n\n") + text;
}

QString DraftTools::line(const ContentDraft& draft, const BrandName& brandName)
{
    using namespace detail_draft_tools;
    // The order of the parts is fixed: title, format, platform, brand, origin, reason, references,
    // state, ID. Parts without a value are left out instead of leaving a gap between the
    // separators.
    QStringList parts{draft.title, label(draft.format)};
    if (draft.platform)
        parts << label(*draft.platform);
    // The lookup is optional twice over: the caller may pass no function, and the function may
    // know no name for the id. Either way the row goes without a brand.
    if (draft.brandID && brandName)
        if (const auto name = brandName(*draft.brandID))
            parts << *name;
    parts << draft.originLabel();
    if (!draft.reason.isEmpty())
        parts << draft.reason;
    // Singular and plural differ: one path gives "1 Verweis", three give "3 Verweise", none gives
    // no part.
    if (draft.material.size() == 1)
        parts << QStringLiteral("1 Verweis");
    else if (!draft.material.isEmpty())
        parts << QString::number(draft.material.size()) + QStringLiteral(" Verweise");
    if (!draft.isOpen())
        parts << stateWord(draft.state());
    parts << QStringLiteral("ID ") + json::uuidText(draft.id);
    return parts.join(QStringLiteral(" · "));
}

QString DraftTools::head(const ContentDraft& draft, const BrandName& brandName)
{
    // The first row is the same as in list(); the rows below spell out what it leaves out or only
    // counts, such as the material paths.
    QStringList lines{line(draft, brandName)};
    if (draft.adventureID)
        lines << QStringLiteral("Abenteuer: ") + *draft.adventureID;
    if (draft.pillar)
        lines << QStringLiteral("Säule: ") + *draft.pillar;
    if (!draft.material.isEmpty()) {
        QStringList paths;
        for (const RelativePath& path : draft.material)
            paths << path.string();
        lines << QStringLiteral("Material: ") + paths.join(QStringLiteral(", "));
    }
    return lines.join(u'\n');
}

QString DraftTools::list(const QList<ContentDraft>& drafts, const BrandName& brandName)
{
    // The sentence for an empty list speaks of open drafts, but nothing is filtered here: choosing
    // the drafts is up to the caller, and a decided one would be listed with its state word.
    if (drafts.isEmpty())
        return QStringLiteral("Keine offenen Entwürfe.");
    QStringList lines;
    for (const ContentDraft& draft : drafts)
        lines << QStringLiteral("• ") + line(draft, brandName);
    return lines.join(u'\n');
}

QString DraftTools::text(const ContentDraft& draft, const BrandName& brandName, const Section& section)
{
    // The section function is called for all three texts, empty ones included, so it alone decides
    // how an empty section looks.
    return QStringList{head(draft, brandName), section(QStringLiteral("Hook"), draft.hook),
                       section(QStringLiteral("Text"), draft.body), section(QStringLiteral("Caption"), draft.caption)}
        .join(u'\n');
}

// ---------------------------------------------------------------------------
// JSON of the tool arguments

size_t qHash(const DraftTools::Proposal& p, size_t seed) noexcept
{
    // The seed runs through the fields one after another, so the order matters. The loops go over
    // pointers to avoid copying the optionals; material stands apart because its type differs.
    seed = qHashMulti(seed, p.title, p.format);
    for (const auto* text : {&p.platform, &p.hook, &p.body, &p.caption, &p.adventure})
        seed = hashOptional(*text, seed);
    seed = hashOptional(p.material, seed);
    for (const auto* text : {&p.pillar, &p.reason, &p.templateID})
        seed = hashOptional(*text, seed);
    return seed;
}

size_t qHash(const DraftTools::Refinement& r, size_t seed) noexcept
{
    for (const auto* text : {&r.title, &r.hook, &r.body})
        seed = hashOptional(*text, seed);
    seed = hashOptional(r.append, seed);
    for (const auto* text : {&r.caption, &r.format, &r.platform, &r.pillar})
        seed = hashOptional(*text, seed);
    return seed;
}

void to_json(Json& j, const DraftTools::Proposal& p)
{
    using detail_draft_tools::putText;
    // Starts from a fresh object, so whatever the target held before is gone.
    j = Json::object();
    j["title"] = p.title;
    j["format"] = p.format;
    putText(j, "platform", p.platform);
    putText(j, "hook", p.hook);
    putText(j, "body", p.body);
    putText(j, "caption", p.caption);
    putText(j, "adventure", p.adventure);
    if (p.material)
        j["material"] = *p.material;
    putText(j, "pillar", p.pillar);
    putText(j, "reason", p.reason);
    // The key is "template" although the member is templateID; from_json reads the same key.
    putText(j, "template", p.templateID);
}

void from_json(const Json& j, DraftTools::Proposal& p)
{
    using detail_draft_tools::optionalText;
    json::requireObject(j);
    // Fills a local value first, so a failure at any key leaves the caller's proposal unchanged.
    DraftTools::Proposal read;
    // Only title and format are required. Whether the title is blank or the format exists is
    // checked later, in drafts().
    read.title = detail_draft_tools::requiredText(j, "title");
    read.format = detail_draft_tools::requiredText(j, "format");
    read.platform = optionalText(j, "platform");
    read.hook = optionalText(j, "hook");
    read.body = optionalText(j, "body");
    read.caption = optionalText(j, "caption");
    read.adventure = optionalText(j, "adventure");
    // An element that is no text is reported under "material", just like a value that is no list.
    read.material = detail_draft_tools::keyed(
        "material", [&] { return coding::presentMember<QStringList>(j, "material", detail_draft_tools::textList); });
    read.pillar = optionalText(j, "pillar");
    read.reason = optionalText(j, "reason");
    read.templateID = optionalText(j, "template");
    p = std::move(read);
}

void to_json(Json& j, const DraftTools::Refinement& r)
{
    using detail_draft_tools::putText;
    j = Json::object();
    putText(j, "title", r.title);
    putText(j, "hook", r.hook);
    putText(j, "body", r.body);
    // Writes a given false too, so an absent flag and an explicit false stay distinct in the JSON,
    // although refine() treats them alike.
    if (r.append)
        j["append"] = *r.append;
    putText(j, "caption", r.caption);
    putText(j, "format", r.format);
    putText(j, "platform", r.platform);
    putText(j, "pillar", r.pillar);
}

void from_json(const Json& j, DraftTools::Refinement& r)
{
    using detail_draft_tools::optionalText;
    json::requireObject(j);
    // No key is required, so an empty object is a valid refinement that changes nothing. As with
    // proposals, the target is assigned only after every key was read.
    DraftTools::Refinement read;
    read.title = optionalText(j, "title");
    read.hook = optionalText(j, "hook");
    read.body = optionalText(j, "body");
    read.append =
        detail_draft_tools::keyed("append", [&] { return coding::presentMember<bool>(j, "append", coding::boolean); });
    read.caption = optionalText(j, "caption");
    read.format = optionalText(j, "format");
    read.platform = optionalText(j, "platform");
    read.pillar = optionalText(j, "pillar");
    r = std::move(read);
}

} // namespace kelvast::tasks
