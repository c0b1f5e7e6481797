#include "tasks/AssignmentPage.h"

#include "team/TeamJsonWriter.h"

#include "tasks/TaskCoding.h"

#include "team/TeamCodec.h"

#include "core/KelvastError.h"
#include "core/Unicode.h"

#include <QHashFunctions>

namespace kelvast::tasks {

namespace detail_assignment_page {

const char* const kindNames[] = {"briefing", "script",   "caption",  "shotlist", "outline",
                                 "notes",    "keywords", "handover", "custom"};
const char* const kindLabels[] = {"Briefing", "Skript",     "Caption",  "Shotlist", "Gliederung",
                                  "Notizen",  "Stichworte", "Übergabe", "Seite"};
const char* const kindPrompts[] = {
    "Worum geht\u2019s? Stimmung, Ziel, was nicht fehlen darf.",
    "Hook, Mitte, Schluss. Was wird gesagt, was ist zu sehen?",
    "Der Text für den Post.",
    "- [ ] Was noch zu drehen oder zu fotografieren ist",
    "## Intro\n## Themen\n## Outro",
    "Alles, was sonst nirgends hinpasst.",
    "Titel, Beschreibung, Stichworte durch Komma.",
    "Wo liegt die Fassung, was ist drin, wie weiter?",
    "Schreib los.",
};

} // namespace detail_assignment_page

QString toString(PageKind kind)
{
    return QString::fromLatin1(detail_assignment_page::kindNames[int(kind)]);
}

std::optional<PageKind> pageKindFromString(const QString& text)
{
    return coding::fromRawValue(text, allPageKinds);
}

QString label(PageKind kind)
{
    return QString::fromUtf8(detail_assignment_page::kindLabels[int(kind)]);
}

QString prompt(PageKind kind)
{
    return QString::fromUtf8(detail_assignment_page::kindPrompts[int(kind)]);
}

bool isBuiltIn(PageKind kind)
{
    return kind == PageKind::briefing || kind == PageKind::caption;
}

void to_json(Json& j, PageKind kind)
{
    j = toString(kind);
}

void from_json(const Json& j, PageKind& kind)
{
    kind = coding::decodeRawValue(j, allPageKinds);
}

AssignmentPage::AssignmentPage(const QUuid& id, PageKind kind, const std::optional<QString>& title, const QString& body,
                               const QDateTime& updated)
    : id(id), kind(kind), body(body), updated(updated)
{
    const QString trimmedTitle = title ? unicode::trimmedSpaces(*title) : QString();
    this->title = trimmedTitle.isEmpty() ? label(kind) : trimmedTitle;
}

size_t qHash(const AssignmentPage& page, size_t seed) noexcept
{
    return qHashMulti(seed, page.id, int(page.kind), page.title, page.body, page.updated);
}

void writeJson(team::TeamJsonWriter& writer, const AssignmentPage& page)
{
    writer.beginObject();
    writer.key("body");
    writer.string(page.body);
    writer.key("id");
    writer.uuid(page.id);
    writer.key("kind");
    writer.string(toString(page.kind));
    writer.key("title");
    writer.string(page.title);
    writer.key("updated");
    writer.date(page.updated);
    writer.endObject();
}

void to_json(Json& j, const AssignmentPage& page)
{
    j = team::jsonTree(page);
}

void from_json(const Json& j, AssignmentPage& page)
{
    json::requireObject(j);
    AssignmentPage read;
    read.id = coding::member<QUuid>(j, "id", coding::uuid).value_or(QUuid::createUuid());
    read.kind =
        coding::member<PageKind>(j, "kind", [](const Json& v) { return v.get<PageKind>(); }).value_or(PageKind::custom);
    read.title = coding::member<QString>(j, "title", coding::text).value_or(QString());
    if (read.title.isEmpty())
        read.title = label(read.kind);
    read.body = coding::member<QString>(j, "body", coding::text).value_or(QString());
    read.updated = coding::member<QDateTime>(j, "updated", coding::date).value_or(coding::distantPast());
    page = std::move(read);
}

} // namespace kelvast::tasks
