/*
 * Answers the assistant's collection and adventure tools: `install` binds each tool name to a
 * function here, which returns a German sentence or throws `ToolError`. Collections with a rule
 * and those made by hand live in two stores, so reading looks in both, while adding accepts only a
 * manual one as its target. Creating an adventure takes two steps: `createAdventure` plans it and
 * proposes a confirmation, and `createPlannedAdventure` runs as that confirmation's action once
 * the user agrees.
 */
#include "Quorvel/AutomationService/AutomationOrganize.h"

#include "Quorvel/AutomationService/AutomationArguments.h"
#include "Quorvel/AutomationService/AutomationPromises.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "core/Calendar.h"
#include "library/LogicalFolder.h"
#include "library/SmartCollection.h"

#include <QSet>

#include <algorithm>

namespace quorvel::AutomationOrganize {

namespace detail_AutomationOrganize {

using ToolError = AutomationService::ToolError;

const QString collectionSeparator = QStringLiteral(" · ");

// Listing and creating both word their IDs through this function, so an ID looks the same in
// either answer.
QString collectionUuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString collectionMissingText()
{
    return QStringLiteral("Es fehlt die Sammlung (ID oder Name).");
}

/// Blanks and tabs at both ends.
QString collectionTrimmedName(const QString& text)
{
    // Both ends move inward until they meet a character that is neither blank nor tab. For a tab,
    // a blank, "Alpen" and a blank (8 characters), `begin` stops at 2 and `end` at 7, which leaves
    // the 5 characters of the name. With blanks only, `begin` runs up to `end`, the second loop
    // does nothing and the result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// A file without a capture time gets "ohne Datum" in its place, so the line keeps its four parts:
// path, rating, time and adventure.
QString collectionHitLine(const kelvast::CollectionHit& hit, AutomationLibraryModel& library)
{
    const QString path = hit.file.path.string();
    return path + collectionSeparator + AutomationService::ratingWord(library, path) + collectionSeparator
        + (hit.facts.captured ? AutomationService::dateTimeText(*hit.facts.captured) : QStringLiteral("ohne Datum"))
        + collectionSeparator + hit.tripID;
}

QString plannedDirectoryLine(const kelvast::PlannedDirectory& directory)
{
    switch (directory.state) {
    case kelvast::PlannedDirectory::State::create:
        return QStringLiteral("• neu: ") + directory.path;
    case kelvast::PlannedDirectory::State::exists:
        return QStringLiteral("• gibt es schon: ") + directory.path;
    // This state leaves the switch and is worded by the return below, which also covers a value
    // outside the enumeration. With no default branch, a compiler can warn when a new state is not
    // handled.
    case kelvast::PlannedDirectory::State::blocked:
        break;
    }
    return QStringLiteral("• Datei im Weg, bleibt: ") + directory.path;
}

} // namespace detail_AutomationOrganize

using namespace detail_AutomationOrganize;

void install(AutomationService& service)
{
    using Context = AutomationService::CallContext;
    // Every call passes the argument caps first.
    service.setTool(QStringLiteral("list_collections"),
                    AutomationService::textTool([](AutomationService&, AutomationModel& model, const Context&) {
                        return listCollections(model);
                    }));
    // The temporary `AutomationArguments` lives until the whole return expression is done, so what
    // `values()` hands out stays valid during the call.
    service.setTool(QStringLiteral("collection_items"),
                    AutomationService::textTool([](AutomationService&, AutomationModel& model, const Context& context) {
                        return collectionItems(model, AutomationArguments(context.arguments).values());
                    }));
    service.setTool(QStringLiteral("create_collection"),
                    AutomationService::textTool([](AutomationService&, AutomationModel& model, const Context& context) {
                        return createCollection(model, AutomationArguments(context.arguments).values());
                    }));
    service.setTool(QStringLiteral("add_to_collection"),
                    AutomationService::textTool([](AutomationService&, AutomationModel& model, const Context& context) {
                        return addToCollection(model, AutomationArguments(context.arguments).values());
                    }));
    // The inner `service` is the one passed at call time and hides the parameter of `install`, so
    // nothing is captured. `createAdventure` needs it for its clock and for the pending
    // confirmation.
    service.setTool(
        QStringLiteral("create_adventure"),
        AutomationService::textTool([](AutomationService& service, AutomationModel& model, const Context& context) {
            return createAdventure(service, model, AutomationArguments(context.arguments).values());
        }));
}

// Returns a copy that belongs to the caller or throws, so callers need no check of their own. A
// missing and an empty text get the same sentence; an unknown one is quoted back.
kelvast::SmartCollection resolveSmartCollection(const std::optional<QString>& text, AutomationModel& model)
{
    if (!text || text->isEmpty())
        throw ToolError(collectionMissingText());
    if (std::optional<kelvast::SmartCollection> found =
            AutomationService::libraryModel(model).collections().collection(*text))
        return std::move(*found);
    throw ToolError(QStringLiteral("Keine Sammlung „") + *text + QStringLiteral("“. list_collections zeigt alle."));
}

// Looks only among the manual collections: a text that names just a collection with a rule fails
// here.
kelvast::LogicalFolder resolveManualCollection(const std::optional<QString>& text, AutomationModel& model)
{
    if (!text || text->isEmpty())
        throw ToolError(collectionMissingText());
    if (std::optional<kelvast::LogicalFolder> found = AutomationService::libraryModel(model).folders().folder(*text))
        return std::move(*found);
    throw ToolError(QStringLiteral("Keine Sammlung von Hand „") + *text
                    + QStringLiteral("“. list_collections zeigt alle."));
}

QString listCollections(AutomationModel& model)
{
    AutomationLibraryModel& library = AutomationService::libraryModel(model);
    const QList<kelvast::LogicalFolder>& manual = library.folders().list().folders;
    const QList<kelvast::SmartCollection>& smart = library.collections().list().collections;
    // Suggestions appear only while both stores are empty. The sentence sends the user to the
    // window for them, because `create_collection` makes manual collections only.
    if (manual.isEmpty() && smart.isEmpty()) {
        QStringList names;
        for (const kelvast::CollectionSuggestion& suggestion : kelvast::CollectionSuggestion::all())
            names << suggestion.name;
        return QStringLiteral("Noch keine Sammlung. create_collection legt eine von Hand an. Vorschläge mit Regel: ")
            + names.join(QStringLiteral(", ")) + QStringLiteral(" (im Fenster von Quorvel).");
    }
    // Built once and used for every count below, so all the counts rest on the same facts.
    const kelvast::CollectionContext context = library.collectionContext();
    // Only manual collections need the known paths.
    QSet<QString> known;
    if (!manual.isEmpty()) {
        known.reserve(model.library().files().size());
        for (const kelvast::LibraryFile& file : model.library().files())
            known.insert(file.path.string());
    }

    QStringList lines;
    for (const kelvast::LogicalFolder& folder : manual) {
        // Parts that do not apply are left out, so a line has four to six of them.
        QStringList pieces{folder.name, QStringLiteral("von Hand"),
                           QString::number(folder.items.size()) + QStringLiteral(" Aufnahmen")};
        // An item is missing when its path is not among the library's current files. It still
        // counts in the total: 12 items with 2 unknown paths read "12 Aufnahmen · 2 nicht
        // gefunden".
        const qsizetype missing = std::count_if(folder.items.cbegin(), folder.items.cend(),
                                                [&known](const auto& item) { return !known.contains(item.string()); });
        if (missing > 0)
            pieces << QString::number(missing) + QStringLiteral(" nicht gefunden");
        if (folder.adventureID)
            pieces << QStringLiteral("Abenteuer ") + *folder.adventureID;
        pieces << QStringLiteral("ID ") + collectionUuidText(folder.id);
        lines << pieces.join(collectionSeparator);
    }
    for (const kelvast::SmartCollection& collection : smart)
        lines << collection.name + QStringLiteral(" · mit Regel: ") + collection.summary() + collectionSeparator
                + QString::number(collection.count(context)) + QStringLiteral(" Treffer · ID ")
                + collectionUuidText(collection.id);
    return lines.join(QLatin1Char('\n'));
}

QString collectionItems(AutomationModel& model, const kelvast::JSONValue::Object& values)
{
    AutomationLibraryModel& library = AutomationService::libraryModel(model);
    const AutomationArguments arguments(values);
    const std::optional<QString> text = arguments.string(QStringLiteral("collection"));
    // A collection with a rule wins when the text matches both kinds. A missing or empty text, or
    // one that neither store knows, falls through to `resolveSmartCollection`, which throws the
    // fitting sentence.
    if (text && !text->isEmpty() && !library.collections().collection(*text)) {
        if (const std::optional<kelvast::LogicalFolder> folder = library.folders().folder(*text)) {
            // This branch lists the whole collection; `offset` and `limit` apply only to the hits
            // of a rule. References that are not found stay in the list and are marked.
            const QList<kelvast::ResolvedReference> references = folder->resolve(model.library().files());
            if (references.isEmpty())
                return folder->name + QStringLiteral(" ist leer.");
            QStringList lines{folder->name + QLatin1Char(':')};
            for (const kelvast::ResolvedReference& reference : references)
                lines << reference.path().string()
                        + (reference.isFound() ? QString() : QStringLiteral(" · nicht gefunden"));
            return lines.join(QLatin1Char('\n'));
        }
    }
    const kelvast::SmartCollection collection = resolveSmartCollection(text, model);
    const QList<kelvast::CollectionHit> hits = collection.hits(library.collectionContext());

    // The raw argument is kept beside the corrected one because the empty answer names a start
    // only if an offset of at least 1 was given. Offset 200 with 120 hits reads "keine Treffer ab
    // 201".
    const std::optional<qint64> offsetArgument = arguments.integer(QStringLiteral("offset"));
    const qint64 offset = std::max<qint64>(0, offsetArgument.value_or(0));
    // Without a limit a page has 50 hits; 0 is raised to 1 and 1000 lowered to 200.
    const qint64 limit = std::clamp<qint64>(arguments.integer(QStringLiteral("limit")).value_or(50), 1, 200);
    // The offset is compared with the size before it is cast, so one at or past the end gives an
    // empty page.
    const QList<kelvast::CollectionHit> page =
        offset < hits.size() ? hits.mid(qsizetype(offset), qsizetype(limit)) : QList<kelvast::CollectionHit>();
    // In 128 bits: offset + 1 must not overflow near the end of the range.
    if (page.isEmpty())
        return collection.name + QStringLiteral(": keine Treffer")
            + (offsetArgument && *offsetArgument >= 1
                   ? QStringLiteral(" ab ") + AutomationService::wideNumber(__int128(offset) + 1)
                   : QString())
            + QLatin1Char('.');
    // The range is worded from 1, while `offset` counts from 0. With 120 hits, offset 100 and
    // limit 50, the page holds 20 hits and the line says "gezeigt 101–120".
    QStringList lines{collection.name + QStringLiteral(": ") + QString::number(hits.size())
                      + QStringLiteral(" Treffer, gezeigt ") + AutomationService::wideNumber(__int128(offset) + 1)
                      + QChar(0x2013) + AutomationService::wideNumber(__int128(offset) + page.size())
                      + QLatin1Char('.')};
    for (const kelvast::CollectionHit& hit : page)
        lines << collectionHitLine(hit, library);
    return lines.join(QLatin1Char('\n'));
}

QString createCollection(AutomationModel& model, const kelvast::JSONValue::Object& values)
{
    AutomationLibraryModel& library = AutomationService::libraryModel(model);
    const AutomationArguments arguments(values);
    const std::optional<QString> name = arguments.string(QStringLiteral("name"));
    // Trimming serves this check only. The store gets the name as it was given, and the answer
    // quotes the name of the folder the store returns.
    if (!name || collectionTrimmedName(*name).isEmpty())
        throw ToolError(QStringLiteral("Es fehlt der Name."));
    const std::optional<QString> adventure = arguments.string(QStringLiteral("adventure"));
    // The adventure is optional, but a given ID must belong to a trip of the library or to a
    // planned adventure, so a collection can also be tied to an adventure that has no files yet.
    if (adventure && !model.library().trip(*adventure) && !library.plannedAdventures().list().adventure(*adventure))
        throw ToolError(QStringLiteral("Kein Abenteuer „") + *adventure
                        + QStringLiteral("“. list_adventures zeigt alle IDs."));
    const kelvast::LogicalFolder folder = library.folders().create(*name, adventure);
    return QStringLiteral("Sammlung „") + folder.name + QStringLiteral("“ angelegt. ID ")
        + collectionUuidText(folder.id) + QStringLiteral(". Sie enthält nur Verweise.");
}

QString addToCollection(AutomationModel& model, const kelvast::JSONValue::Object& values)
{
    AutomationLibraryModel& library = AutomationService::libraryModel(model);
    const AutomationArguments arguments(values);
    // The target is resolved first, so an unknown one fails before any path is looked at or added.
    const kelvast::LogicalFolder folder =
        resolveManualCollection(arguments.string(QStringLiteral("collection")), model);

    // Gathered from the photos and videos of the trips. A requested path must equal one of these
    // strings exactly; other letter case is enough to reject it.
    QSet<QString> known;
    for (const kelvast::Trip& trip : model.library().trips()) {
        for (const kelvast::LibraryFile& file : trip.photos)
            known.insert(file.path.string());
        for (const kelvast::LibraryFile& file : trip.videos)
            known.insert(file.path.string());
    }
    // Missing `paths` count as an empty list, so `from` alone is enough.
    const QStringList requested = arguments.strings(QStringLiteral("paths")).value_or(QStringList());
    QStringList wanted;
    for (const QString& path : requested) {
        if (known.contains(path))
            wanted << path;
    }
    // Must be taken before the hits of `from` join `wanted`. Of 5 requested paths with 3 known, 2
    // are rejected; after 10 more hits the same subtraction would give -8.
    const qsizetype rejected = requested.size() - wanted.size();
    // `from` names a collection with a rule; an unknown one throws before anything is added. Its
    // hits are appended without the check against `known`.
    if (const std::optional<QString> from = arguments.string(QStringLiteral("from"))) {
        const kelvast::SmartCollection source = resolveSmartCollection(from, model);
        for (const kelvast::CollectionHit& hit : source.hits(library.collectionContext()))
            wanted << hit.file.path.string();
    }
    // Rejected paths alone do not fail the call as long as something remains to be added; they are
    // counted in the answer.
    if (wanted.isEmpty())
        throw ToolError(QStringLiteral("Keine passenden Aufnahmen. paths (relativ zur Bibliothek) oder from angeben."));

    const int added = library.folders().add(wanted, folder.id);
    QString answer =
        QString::number(added) + QStringLiteral(" Verweise in „") + folder.name + QStringLiteral("“ gelegt");
    // The store reports how many references it added, and the rest of `wanted` is worded as
    // already there: 13 wanted and 9 added give "4 waren schon drin".
    if (added < wanted.size())
        answer += QStringLiteral(", ") + QString::number(wanted.size() - added) + QStringLiteral(" waren schon drin");
    if (rejected > 0)
        answer +=
            QStringLiteral(", ") + QString::number(rejected) + QStringLiteral(" Pfade gehören nicht zur Bibliothek");
    return answer + QStringLiteral(". Kopiert wurde nichts.");
}

QString createAdventure(AutomationService& service, AutomationModel& model, const kelvast::JSONValue::Object& values)
{
    // The returned surface is not used. The call stands here so that a model without it is
    // answered as not ready before planning, not after the user has agreed.
    AutomationService::libraryModel(model);
    const AutomationArguments arguments(values);
    const std::optional<QString> root = model.library().folder();
    if (!root)
        throw ToolError(QStringLiteral("Keine Bibliothek gewählt."));

    // The same calendar reads the dates and works out the year, so the two cannot disagree about
    // which day or year a moment belongs to.
    const kelvast::Calendar calendar = kelvast::Calendar::system();
    const auto date = [&arguments, &calendar](const QString& name) -> std::optional<QDateTime> {
        const std::optional<QString> text = arguments.string(name);
        return text ? AutomationService::isoDate(*text, calendar) : std::nullopt;
    };
    kelvast::NewAdventure adventure;
    adventure.title = arguments.string(QStringLiteral("title")).value_or(QString());
    adventure.start = date(QStringLiteral("start"));
    adventure.end = date(QStringLiteral("end"));
    adventure.team = arguments.flag(QStringLiteral("team"));

    // The range is checked before the cast to `int`, so a huge number cannot wrap into a plausible
    // year. For 0, 12000 or no year, the adventure works it out with the service's clock.
    const std::optional<qint64> givenYear = arguments.integer(QStringLiteral("year"));
    // A year beyond what a folder name can carry is no year.
    const int year =
        givenYear && *givenYear >= 1 && *givenYear <= 9999 ? int(*givenYear) : adventure.year(service.now(), calendar);
    // A missing title arrives as an empty string and is left to the planner to judge, like any
    // other title. No plan means no usable folder name.
    const std::optional<kelvast::AdventurePlan> plan = kelvast::AdventurePlanner::plan(adventure.title, year, *root);
    if (!plan)
        throw ToolError(QStringLiteral("Der Name taugt nicht als Ordnername."));

    QStringList lines{QStringLiteral("Abenteuer „") + plan->title + QStringLiteral("“ in ") + plan->folder
                      + QLatin1Char(':')};
    for (const kelvast::PlannedDirectory& directory : plan->directories)
        lines << plannedDirectoryLine(directory);
    // The dry run returns before the check for a ready library and before any question is
    // proposed, so a plan can be shown even when the library's state is not ready.
    if (arguments.flag(QStringLiteral("dry_run"))) {
        lines << QStringLiteral("Angelegt ist noch nichts. Ohne dry_run legt create_adventure nur die neuen, leeren "
                                "Ordner an.");
        return lines.join(QLatin1Char('\n'));
    }
    // Checked before asking, so the user is not asked about something that cannot be done now. The
    // library can still go away while the question waits; `createPlannedAdventure` answers that
    // case.
    if (model.library().state() != LibraryStore::State::ready)
        throw ToolError(
            QStringLiteral("Die Bibliothek ist nicht erreichbar (SSD angesteckt?). Angelegt wurde nichts."));

    // The question counts and names only what would be new. Of 5 planned directories with 2
    // already there, it speaks of 3.
    QStringList created;
    for (const kelvast::PlannedDirectory& directory : plan->directories) {
        if (directory.state == kelvast::PlannedDirectory::State::create)
            created << directory.path;
    }
    AutomationService::Confirmation confirmation;
    confirmation.id = QUuid::createUuid();
    // Fixed words go in through `own`, text that stems from the call's arguments through
    // `foreign`. Keep that split when changing the wording, so the builder can tell the two apart.
    confirmation.title = kelvast::ConfirmationText::Builder()
                             .own(QStringLiteral("Claude möchte das Abenteuer "))
                             .foreign(plan->title, 80)
                             .own(QStringLiteral(" anlegen"))
                             .build();
    confirmation.message = kelvast::ConfirmationText::Builder()
                               .own(QStringLiteral("in "))
                               .foreign(plan->folder, 80)
                               .own(QStringLiteral(" entstehen "))
                               .number(created.size())
                               .own(QStringLiteral(" leere Ordner: "))
                               .foreign(created.join(QStringLiteral(", ")), 280)
                               .own(QStringLiteral(". Vorhandene Ordner und Aufnahmen "))
                               .own(QStringLiteral("bleiben unberührt."))
                               .build();
    confirmation.confirmTitle = QStringLiteral("Anlegen");
    // The user may answer long after this call, when the model is gone, so the action holds it
    // weakly. `QPointer` needs a `QObject`, which `AutomationModel` is not, hence the cast across;
    // a model that is no `QObject` gives null, and the action then reports the library as
    // unreachable.
    QPointer<QObject> owner(dynamic_cast<QObject*>(&model));
    // Everything is captured by value because the locals are gone when the action runs. It carries
    // out the plan the user saw and does not make a new one.
    confirmation.action = [owner, plan = *plan, adventure, folder = *root] {
        return createPlannedAdventure(owner, plan, adventure, folder);
    };
    // Only one question can wait at a time. If one already does, this one is dropped and the
    // returned sentence says so.
    return service.proposeConfirmation(std::move(confirmation), model);
}

QFuture<QString> createPlannedAdventure(QPointer<QObject> model, kelvast::AdventurePlan plan,
                                        kelvast::NewAdventure adventure, QString libraryFolder)
{
    // Both surfaces are reached by casting from the weak pointer; a model that is gone or lacks
    // either one ends in the same answer.
    auto* automation = model ? dynamic_cast<AutomationModel*>(model.data()) : nullptr;
    auto* library = model ? dynamic_cast<AutomationLibraryModel*>(model.data()) : nullptr;
    // The error travels inside the future, where `confirmPending` picks it up and shows it as a
    // notice.
    const auto unreachable = [] {
        return automation_promises::failedWith<QString>(std::make_exception_ptr(
            ToolError(QStringLiteral("Die Bibliothek ist nicht erreichbar. Angelegt wurde nichts."))));
    };
    if (!automation || !library)
        return unreachable();
    kelvast::AdventurePlanner::Result result;
    // Whatever the store throws is replaced by the one sentence about the unreachable library; the
    // store's own message is not passed on.
    try {
        result = library->plannedAdventures().plan(plan, adventure, libraryFolder);
    } catch (...) {
        return unreachable();
    }
    // The folder doubles as the trip's ID in this look-up. If the library already has a trip
    // there, its page is requested, otherwise the page of the prepared adventure.
    library->setRequestedSelection(automation->library().trip(plan.folder) ? SidebarSelection::trip(plan.folder)
                                                                           : SidebarSelection::prepared(plan.folder));
    // The count comes from the result and not from the plan, because directories may have changed
    // while the question waited. Skipped ones are named after it.
    QString sentence = QStringLiteral("Abenteuer „") + plan.title + QStringLiteral("“ angelegt: ")
        + QString::number(result.created.size()) + QStringLiteral(" leere Ordner in ") + plan.folder;
    if (!result.skipped.isEmpty())
        sentence += QStringLiteral(", ausgelassen: ") + result.skipped.join(QStringLiteral(", ")) + QLatin1Char('.');
    else
        sentence += QLatin1Char('.');
    // The team flag only adds this hint; connecting the project is left to the user.
    if (adventure.team)
        sentence += QStringLiteral(" Das Team-Projekt verbindest du beim Abenteuer unter „Bearbeiten“.");
    sentence += QStringLiteral(" Aufnahmen wurden nicht angefasst.");
    // The work is already done here; the finished future only matches the type that a
    // confirmation's action returns.
    return QtFuture::makeReadyFuture(sentence);
}

} // namespace quorvel::AutomationOrganize
