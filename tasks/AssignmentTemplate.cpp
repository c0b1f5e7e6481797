#include "tasks/AssignmentTemplate.h"

#include "tasks/Briefing.h"
#include "tasks/Platform.h"
#include "tasks/TaskCoding.h"

#include "team/TeamProject.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"
#include "core/RelativePath.h"
#include "core/Unicode.h"

#include <QHashFunctions>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace kelvast::tasks {

namespace detail_assignment_template {

constexpr qint64 secondsPerDay = 86400;
/// Lead times beyond this (about 270,000 years) are taken as this many days,
/// so a crafted file cannot push a due date past what a date can hold.
constexpr qint64 longestLeadDays = 100'000'000;

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QList<AssignmentTemplate> makeBuiltIns()
{
    using F = AssignmentFormat;
    using K = PageKind;
    const QString script = text("## Hook (0 bis 3 s)\nWas hält in der ersten Sekunde?\n\n## Mitte\nWas passiert, in "
                                "welcher Reihenfolge?\n\n## Schluss\nLetztes Bild, Satz oder Aufruf.");
    const auto steps = [](std::initializer_list<const char*> titles) {
        QStringList list;
        for (const char* title : titles)
            list << text(title);
        return list;
    };
    const auto page = [](K kind, std::optional<QString> title, const QString& body) {
        return PageTemplate{kind, std::move(title), body};
    };
    const auto seconds = [](qint64 value) { return AssignmentLength{value, std::nullopt}; };
    const auto items = [](qint64 value) { return AssignmentLength{std::nullopt, value}; };
    return {
        AssignmentTemplate(
            text("reel-30"), text("Reel 30 s"), F::reel, seconds(30),
            steps({"Material auswählen", "Schneiden", "Ton und Text", "Abnahme", "Posten"}), QString(),
            text("Erste Sekunde zählt. Text in der Safe Zone halten."), SafeZoneProfileID::instagramReels(), 5, true,
            {page(K::script, std::nullopt, script),
             page(K::shotlist, std::nullopt, text("- [ ] Establishing Shot\n- [ ] Nahaufnahme\n- [ ] B-Roll"))}),
        AssignmentTemplate(text("karussell-10"), text("Karussell 10 Bilder"), F::carousel, items(10),
                           steps({"Bilder auswählen", "Bearbeiten", "Reihenfolge festlegen", "Abnahme", "Posten"}),
                           QString(), text("Stärkstes Bild zuerst, letztes Bild als Abschluss."), std::nullopt, 3, true,
                           {page(K::outline, std::nullopt,
                                 text("1. Aufmacher\n2. \n3. \n4. \n5. \n6. \n7. \n8. \n9. \n10. Abschluss"))}),
        AssignmentTemplate(text("story-serie"), text("Story-Serie"), F::story, items(5),
                           steps({"Material auswählen", "Text und Sticker", "Abnahme", "Posten"}), QString(), QString(),
                           SafeZoneProfileID::instagramStories(), 1, true,
                           {page(K::outline, std::nullopt, text("1. Einstieg\n2. \n3. \n4. \n5. Frage oder Umfrage"))}),
        AssignmentTemplate(text("youtube-video"), text("YouTube-Video"), F::youtube, std::nullopt,
                           steps({"Material auswählen", "Schneiden", "Thumbnail", "Titel und Kapitel", "Hochladen"}),
                           QString(), text("Titel unter 60 Zeichen, Thumbnail mit Gesicht oder klarem Motiv."),
                           std::nullopt, 7, true,
                           {page(K::outline, std::nullopt,
                                 text("## Titel\n\n## Thumbnail\nWas ist drauf, welcher Text?\n\n## Kapitel\n1. 0:00 "
                                      "Intro\n2. \n3. ")),
                            page(K::script, std::nullopt, script)}),
        AssignmentTemplate(text("podcast-folge"), text("Podcast-Folge"), F::podcast, std::nullopt,
                           steps({"Gliederung", "Gäste einladen", "Aufnehmen", "Schneiden", "Veröffentlichen"}),
                           QString(), text("Thema in einem Satz. Wer ist dabei, wann wird aufgenommen?"), std::nullopt,
                           10, true,
                           {page(K::outline, std::nullopt,
                                 text("## Intro\nBegrüßung, worum es heute geht.\n\n## Thema 1\n\n## Thema 2\n\n## "
                                      "Outro\nDank, Hinweis auf die nächste Folge.")),
                            page(K::shotlist, text("Vor der Aufnahme"),
                                 text("- [ ] Gäste bestätigt\n- [ ] Fragen verschickt\n- [ ] Mikrofone geprüft"))}),
        AssignmentTemplate(
            text("stock-einreichung"), text("Stock-Einreichung"), F::stock, std::nullopt,
            steps({"Auswahl", "Bearbeiten", "Stichworte", "Einreichen"}), QString(),
            text("Welche Plattform, welche Lizenz? Keine erkennbaren Personen ohne Freigabe."), std::nullopt, 7, true,
            {page(K::keywords, std::nullopt,
                  text("## Titel\n\n## Beschreibung\n\n## Stichworte\n(durch Komma, 10 bis 30)")),
             page(K::shotlist, text("Einreichen"),
                  text("- [ ] Auswahl steht\n- [ ] Bearbeitet und exportiert\n- [ ] Stichworte eingetragen\n- [ ] "
                       "Eingereicht"))}),
        AssignmentTemplate(text("kundenabgabe"), text("Kundenabgabe"), F::delivery, std::nullopt,
                           steps({"Auswahl", "Bearbeiten", "Export im Abgabeformat", "Abnahme", "Übergeben"}),
                           QString(), text("Abgabeformat, Auflösung und Dateinamen mit dem Kunden klären."),
                           std::nullopt, 7, true,
                           {page(K::shotlist, text("Abgabe"),
                                 text("- [ ] Auswahl mit dem Kunden abgestimmt\n- [ ] Format und Auflösung "
                                      "geklärt\n- [ ] Übergeben"))}),
    };
}

bool equalIgnoringCase(const QString& a, const QString& b)
{
    return unicode::caseFold(a) == unicode::caseFold(b);
}

} // namespace detail_assignment_template

// ---------------------------------------------------------------------------
// PageTemplate

size_t qHash(const PageTemplate& page, size_t seed) noexcept
{
    seed = qHashMulti(seed, int(page.kind));
    seed = hashOptional(page.title, seed);
    return qHashMulti(seed, page.body);
}

void to_json(Json& j, const PageTemplate& page)
{
    j = Json::object();
    j["kind"] = toString(page.kind);
    if (page.title)
        j["title"] = *page.title;
    j["body"] = page.body;
}

void from_json(const Json& j, PageTemplate& page)
{
    json::requireObject(j);
    PageTemplate read;
    read.kind = coding::decodeRawValue(json::required(j, "kind"), allPageKinds);
    read.title = coding::presentMember<QString>(j, "title", coding::text);
    read.body = coding::text(json::required(j, "body"));
    page = std::move(read);
}

// ---------------------------------------------------------------------------
// AssignmentTemplate

AssignmentTemplate::AssignmentTemplate(const QString& id, const QString& name, AssignmentFormat format,
                                       const std::optional<AssignmentLength>& length, const QStringList& steps,
                                       const QString& mood, const QString& notes,
                                       const std::optional<QString>& safeZoneProfile, qint64 leadDays, bool isBuiltIn,
                                       const QList<PageTemplate>& pages)
    : m_id(id), name(name), format(format), length(length), steps(steps), mood(mood), notes(notes),
      safeZoneProfile(safeZoneProfile), leadDays(std::max<qint64>(leadDays, 0)), isBuiltIn(isBuiltIn), pages(pages)
{}

void setAdventureAndAssignee(Assignment& assignment, const std::optional<QString>& adventureID,
                             const std::optional<QString>& assignee)
{
    assignment.adventureID.reset();
    if (adventureID)
        if (const auto path = RelativePath::strict(*adventureID))
            assignment.adventureID = path->string();
    assignment.assignee.reset();
    if (assignee) {
        QString person = team::TeamMember::normalized(*assignee);
        if (!person.isEmpty())
            assignment.assignee = std::move(person);
    }
}

const QList<AssignmentTemplate>& AssignmentTemplate::builtIns()
{
    static const QList<AssignmentTemplate> templates = detail_assignment_template::makeBuiltIns();
    return templates;
}

Assignment AssignmentTemplate::makeAssignment(const QString& title, const std::optional<QDateTime>& due,
                                              const std::optional<QString>& adventureID,
                                              const std::optional<QString>& assignee, const QString& by,
                                              const QDateTime& at) const
{
    using namespace detail_assignment_template;
    Assignment a(QUuid::createUuid(), title, format, at);
    a.length = length;
    a.briefing = Briefing{mood, notes, std::nullopt, safeZoneProfile, {}};
    a.due = due ? *due : at.addSecs(std::clamp<qint64>(leadDays, 0, longestLeadDays) * secondsPerDay);
    setAdventureAndAssignee(a, adventureID, assignee);
    for (const QString& step : steps)
        a.steps.append(AssignmentStep(QUuid::createUuid(), step));
    for (const PageTemplate& page : pages)
        a.pages.append(AssignmentPage(QUuid::createUuid(), page.kind, page.title, page.body, at));
    const QList<Platform> suggested = suggestedPlatforms(format);
    if (!suggested.isEmpty())
        a.platform = suggested.first();
    a.templateID = m_id;
    a.status = AssignmentStatus::planned;
    a.log(QStringLiteral("Angelegt aus Vorlage „") + name + QStringLiteral("“"), by, at);
    return a;
}

AssignmentTemplate AssignmentTemplate::from(const Assignment& assignment, const QString& name, const QString& id)
{
    using namespace detail_assignment_template;
    qint64 leadDays = 3;
    if (assignment.due) {
        // In doubles: two far-apart dates could overflow a difference in
        // milliseconds.
        const double days =
            std::round((double(assignment.due->toMSecsSinceEpoch()) - double(assignment.created.toMSecsSinceEpoch()))
                       / (1000.0 * secondsPerDay));
        leadDays = days < 2 ? 1 : qint64(std::min(days, double(longestLeadDays)));
    }
    QStringList steps;
    for (const AssignmentStep& step : assignment.steps)
        steps << step.title;
    QList<PageTemplate> pages;
    for (const AssignmentPage& page : assignment.pages)
        pages.append(PageTemplate{page.kind, page.title, page.body});
    return AssignmentTemplate(id, name, assignment.format, assignment.length, steps, assignment.briefing.mood,
                              assignment.briefing.notes, assignment.briefing.safeZoneProfile, leadDays, false, pages);
}

size_t qHash(const AssignmentTemplate& value, size_t seed) noexcept
{
    seed = qHashMulti(seed, value.id(), value.name, int(value.format));
    seed = hashOptional(value.length, seed);
    seed = qHashMulti(seed, value.steps, value.mood, value.notes);
    seed = hashOptional(value.safeZoneProfile, seed);
    return qHashMulti(seed, value.leadDays, value.isBuiltIn, value.pages);
}

void to_json(Json& j, const AssignmentTemplate& value)
{
    j = Json::object();
    j["id"] = value.id();
    j["name"] = value.name;
    j["format"] = toString(value.format);
    if (value.length)
        j["length"] = *value.length;
    Json steps = Json::array();
    for (const QString& step : value.steps)
        steps.push_back(step);
    j["steps"] = std::move(steps);
    j["mood"] = value.mood;
    j["notes"] = value.notes;
    if (value.safeZoneProfile)
        j["safeZoneProfile"] = *value.safeZoneProfile;
    j["leadDays"] = value.leadDays;
    j["isBuiltIn"] = value.isBuiltIn;
    Json pages = Json::array();
    for (const PageTemplate& page : value.pages)
        pages.push_back(page);
    j["pages"] = std::move(pages);
}

void from_json(const Json& j, AssignmentTemplate& value)
{
    json::requireObject(j);
    const QString id = coding::text(json::required(j, "id"));
    const QString name = coding::text(json::required(j, "name"));
    const AssignmentFormat readFormat = coding::decodeRawValue(json::required(j, "format"), allAssignmentFormats);
    const auto length =
        coding::presentMember<AssignmentLength>(j, "length", [](const Json& v) { return v.get<AssignmentLength>(); });
    const QStringList steps = coding::presentMember<QStringList>(j, "steps", [](const Json& v) {
                                  return v.get<QStringList>();
                              }).value_or(QStringList());
    const QString mood = coding::presentMember<QString>(j, "mood", coding::text).value_or(QString());
    const QString notes = coding::presentMember<QString>(j, "notes", coding::text).value_or(QString());
    const auto profile = coding::presentMember<QString>(j, "safeZoneProfile", coding::text);
    const qint64 leadDays = coding::presentMember<qint64>(j, "leadDays", coding::integer).value_or(0);
    const bool isBuiltIn = coding::presentMember<bool>(j, "isBuiltIn", coding::boolean).value_or(false);
    const QList<PageTemplate> pages =
        coding::presentMember<QList<PageTemplate>>(j, "pages", coding::wholeList<PageTemplate>)
            .value_or(QList<PageTemplate>());
    value = AssignmentTemplate(id, name, readFormat, length, steps, mood, notes, profile, leadDays < 1 ? 0 : leadDays,
                               isBuiltIn, pages);
}

// ---------------------------------------------------------------------------
// TemplateCatalog

QList<AssignmentTemplate> TemplateCatalog::all() const
{
    return AssignmentTemplate::builtIns() + custom;
}

std::optional<AssignmentTemplate> TemplateCatalog::find(const QString& key) const
{
    const QString wanted = unicode::caseFold(unicode::trimmedSpaces(key));
    const QList<AssignmentTemplate> templates = all();
    for (const AssignmentTemplate& candidate : templates)
        if (unicode::caseFold(candidate.id()) == wanted)
            return candidate;
    for (const AssignmentTemplate& candidate : templates)
        if (unicode::caseFold(candidate.name) == wanted)
            return candidate;
    return std::nullopt;
}

void TemplateCatalog::save(const AssignmentTemplate& value)
{
    custom.removeIf([&value](const AssignmentTemplate& held) {
        return held.id() == value.id() || detail_assignment_template::equalIgnoringCase(held.name, value.name);
    });
    custom.append(value);
}

void TemplateCatalog::remove(const QString& id)
{
    custom.removeIf([&id](const AssignmentTemplate& held) { return held.id() == id; });
}

size_t qHash(const TemplateCatalog& catalog, size_t seed) noexcept
{
    return qHashMulti(seed, catalog.custom);
}

void to_json(Json& j, const TemplateCatalog& catalog)
{
    Json custom = Json::array();
    for (const AssignmentTemplate& value : catalog.custom)
        custom.push_back(value);
    j = Json::object();
    j["custom"] = std::move(custom);
}

void from_json(const Json& j, TemplateCatalog& catalog)
{
    json::requireObject(j);
    catalog.custom = coding::wholeList<AssignmentTemplate>(json::required(j, "custom"));
}

} // namespace kelvast::tasks
