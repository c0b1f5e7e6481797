/*
 * Answers JSON requests of the kinds "intent", "entities" and "say" with an IntentReply. handle()
 * checks the shape of a request, waits without blocking until an AppModel exists and passes both
 * to answer(), which lists entities, reads an intent's parameters or matches a spoken phrase.
 * Intents and phrases end in perform(), which runs the registered action. A fixed table of
 * definitions says what an intent accepts, while the actions and phrases are registered at run
 * time and joined to it by name. The registered list has no lock of its own, so registering and
 * answering belong on one thread.
 */
#include "Quorvel/AppIntents/IntentChannel.h"

#include "Quorvel/AppIntents/KelvastShortcuts.h"
#include "Quorvel/AppModel/AppModel.h"
#include "core/Unicode.h"

#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <utility>

namespace quorvel::IntentChannel {

namespace detail_intentchannel {

using kelvast::Json;

// The value must be a string, because get throws on another type. The callers here test is_string
// first, or rely on malformed() having done so.
QString fromJson(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

std::string text(const QString& value)
{
    return value.toStdString();
}

// State of one wait, held by a shared pointer in the pending tick so that it outlives the call
// that began it. The context is watched through a QPointer and not kept alive.
struct WaitState {
    QPromise<AppModel*> promise;
    ModelWait wait;
    QPointer<QObject> context;
    int reads = 0;
};

// Looks for the model and, if there is none, books another look through tick, so the event loop
// keeps running. With tries = 3 it looks three times, reads goes 1, 2, 3, and the tick after the
// third look ends the wait with the exception instead of looking again.
void waitStep(const std::shared_ptr<WaitState>& state)
{
    if (AppModel* model = state->wait.current()) {
        state->promise.addResult(model);
        state->promise.finish();
        return;
    }
    ++state->reads;
    // Without a context no tick is booked. When the last reference to the state goes, the promise
    // is destroyed unfinished, which cancels its future.
    if (!state->context)
        return;
    state->wait.tick(state->context, [state] {
        if (state->reads >= state->wait.tries) {
            state->promise.setException(KelvastIntentError(KelvastIntentError::notRunning()));
            state->promise.finish();
            return;
        }
        waitStep(state);
    });
}

// The list is created on first use, so registering works even during static initialisation,
// whatever the order of the source files.
QList<IntentRegistration>& registered()
{
    static QList<IntentRegistration> list;
    return list;
}

Json adventureJson(const AdventureEntity& entity)
{
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
    // an array. The adventure id is already text and goes out unchanged.
    return {{"id", text(entity.id)}, {"title", text(entity.title)}, {"detail", text(entity.detail)}};
}
Json assignmentJson(const AssignmentEntity& entity)
{
    // The id is a QUuid here, written by uuidText; resolveTarget reads it back with
    // QUuid::fromString.
    return {{"id", text(kelvast::json::uuidText(entity.id))},
            {"title", text(entity.title)},
            {"detail", text(entity.detail)}};
}
Json collectionJson(const CollectionEntity& entity)
{
    return {{"id", text(kelvast::json::uuidText(entity.id))}, {"name", text(entity.name)}};
}

QString quoted(const QString& value)
{
    return QStringLiteral("„") + value + QStringLiteral("“");
}

QString notUnderstood()
{
    return QStringLiteral("Quorvel versteht diese Anfrage nicht.");
}

/// The entities of one kind as the channel sends them, filtered by the
/// search text when there is one.
Json entitiesValue(AppModel& model, IntentTarget kind, const std::optional<QString>& matching)
{
    // Starts as an array so that an empty result is sent as [] and not as null.
    Json list = Json::array();
    switch (kind) {
    case IntentTarget::adventure: {
        QList<AdventureEntity> found = AdventureQuery::suggestedEntities(model);
        if (matching)
            found = AdventureQuery::entities(found, *matching);
        for (const AdventureEntity& entity : found)
            list.push_back(adventureJson(entity));
        break;
    }
    case IntentTarget::assignment: {
        QList<AssignmentEntity> found = AssignmentQuery::suggestedEntities(model);
        if (matching)
            found = AssignmentQuery::entities(found, *matching);
        for (const AssignmentEntity& entity : found)
            list.push_back(assignmentJson(entity));
        break;
    }
    case IntentTarget::collection: {
        QList<CollectionEntity> found = CollectionQuery::suggestedEntities(model);
        if (matching)
            found = CollectionQuery::entities(found, *matching);
        for (const CollectionEntity& entity : found)
            list.push_back(collectionJson(entity));
        break;
    }
    case IntentTarget::none:
        break;
    }
    return list;
}

/// Puts the target named by `id` into the parameters; false when nothing
/// of that kind has the identifier.
bool resolveTarget(AppModel& model, IntentTarget kind, const QString& id, IntentParameters& parameters)
{
    // The lookup is given the suggested entities, the same list entitiesValue starts from, so an
    // identifier shown there can be used here as long as the entity is still suggested.
    switch (kind) {
    case IntentTarget::adventure: {
        const QList<AdventureEntity> found =
            AdventureQuery::entities(AdventureQuery::suggestedEntities(model), QStringList{id});
        if (found.isEmpty())
            return false;
        parameters.adventure = found.first();
        return true;
    }
    case IntentTarget::assignment: {
        const QUuid uuid = QUuid::fromString(id);
        // Text that is not a UUID parses to a null one. It is turned away here and gets the same
        // reply as an identifier nobody has.
        if (uuid.isNull())
            return false;
        const QList<AssignmentEntity> found =
            AssignmentQuery::entities(AssignmentQuery::suggestedEntities(model), QList<QUuid>{uuid});
        if (found.isEmpty())
            return false;
        parameters.assignment = found.first();
        return true;
    }
    case IntentTarget::collection: {
        const QUuid uuid = QUuid::fromString(id);
        if (uuid.isNull())
            return false;
        const QList<CollectionEntity> found =
            CollectionQuery::entities(CollectionQuery::suggestedEntities(model), QList<QUuid>{uuid});
        if (found.isEmpty())
            return false;
        parameters.collection = found.first();
        return true;
    }
    case IntentTarget::none:
        break;
    }
    return false;
}

QString noTarget(IntentTarget kind, const QString& id)
{
    switch (kind) {
    case IntentTarget::adventure:
        return QStringLiteral("Kein Abenteuer hat die Kennung ") + quoted(id)
            + QStringLiteral(". Die Kennungen zeigt „quorvel --entities adventure“.");
    case IntentTarget::assignment:
        return QStringLiteral("Kein offener Auftrag hat die Kennung ") + quoted(id)
            + QStringLiteral(". Die Kennungen zeigt „quorvel --entities assignment“.");
    case IntentTarget::collection:
        return QStringLiteral("Keine Sammlung hat die Kennung ") + quoted(id)
            + QStringLiteral(". Die Kennungen zeigt „quorvel --entities collection“.");
    case IntentTarget::none:
        break;
    }
    return notUnderstood();
}

/// Runs the registered action; `done` gets its reply once.
void perform(AppModel& model, const IntentDefinition& definition, IntentParameters parameters, QObject* context,
             const std::function<void(IntentReply)>& done)
{
    // The action is copied out of the list, so a registration replaced or cleared later does not
    // disturb this call. Names are unique in the list, because registerIntent replaces an entry of
    // the same name.
    IntentPerform action;
    for (const IntentRegistration& registration : std::as_const(registered()))
        if (registration.name == definition.name)
            action = registration.perform;
    // The name is defined but no action stands behind it. The request itself was well formed, so
    // this is a plain failure and not a usage error.
    if (!action) {
        done(IntentReply::failure(quoted(definition.name)
                                  + QStringLiteral(" kann diese Fassung von Quorvel noch nicht ausführen.")));
        return;
    }
    QFuture<IntentReply> future;
    // An action can fail before it returns a future or through the future. This block catches the
    // first way; an exception of another type passes on to the catch blocks in handle().
    try {
        future = action(model, std::move(parameters));
    } catch (const kelvast::KelvastError& error) {
        done(IntentReply::failure(error.message()));
        return;
    }
    // The continuation runs in the context's thread and is dropped if the context is destroyed
    // first. result() rethrows the action's exception, which becomes a failure reply here.
    future.then(context, [done](QFuture<IntentReply> ended) {
        try {
            done(ended.result());
        } catch (const kelvast::KelvastError& error) {
            done(IntentReply::failure(error.message()));
        } catch (...) {
            done(IntentReply::failure(notUnderstood()));
        }
    });
}

/// A phrase as it is compared: composed (NFC), fully case-folded, blanks
/// collapsed and a closing "?", "." or "!" gone.
QString phraseForm(const QString& phrase)
{
    using namespace kelvast::unicode;
    // Composed again after folding, since folding can leave decomposed text. "  Öffne   Karte ? "
    // becomes "öffne karte ?", loses the mark and then the blank before it, and ends as "öffne
    // karte". One closing mark is removed, so "Los!!" becomes "los!".
    QString simple = nfc(caseFold(nfc(phrase))).simplified();
    if (!simple.isEmpty() && QStringLiteral(".?!").contains(simple.back()))
        simple.chop(1);
    return simple.trimmed();
}

/// The targets of a kind a spoken title names: the suggested ones whose
/// folded title is the spoken one, else those whose title contains it.
QList<IntentParameters> spokenTargets(AppModel& model, IntentTarget kind, const QString& spokenTitle)
{
    // One search for three entity types: the callers pass how to read a title, how to filter and
    // how to store the entity. spokenTitle must already be in phraseForm, because only the
    // entity's title is folded here. With the titles "Alpen" and "Alpen 2025", "alpen" finds just
    // the first; the wider filter runs only when no title is equal.
    const auto pick = [&spokenTitle](const auto& suggested, const auto& titleOf, const auto& matching,
                                     const auto& put) {
        QList<IntentParameters> found;
        for (const auto& entity : suggested)
            if (phraseForm(titleOf(entity)) == spokenTitle)
                found.append(put(entity));
        if (found.isEmpty())
            for (const auto& entity : matching(suggested))
                found.append(put(entity));
        return found;
    };
    switch (kind) {
    case IntentTarget::adventure:
        return pick(
            AdventureQuery::suggestedEntities(model), [](const AdventureEntity& e) { return e.title; },
            [&spokenTitle](const QList<AdventureEntity>& all) { return AdventureQuery::entities(all, spokenTitle); },
            [](const AdventureEntity& e) {
                IntentParameters parameters;
                parameters.adventure = e;
                return parameters;
            });
    case IntentTarget::assignment:
        return pick(
            AssignmentQuery::suggestedEntities(model), [](const AssignmentEntity& e) { return e.title; },
            [&spokenTitle](const QList<AssignmentEntity>& all) { return AssignmentQuery::entities(all, spokenTitle); },
            [](const AssignmentEntity& e) {
                IntentParameters parameters;
                parameters.assignment = e;
                return parameters;
            });
    case IntentTarget::collection:
        return pick(
            CollectionQuery::suggestedEntities(model), [](const CollectionEntity& e) { return e.name; },
            [&spokenTitle](const QList<CollectionEntity>& all) { return CollectionQuery::entities(all, spokenTitle); },
            [](const CollectionEntity& e) {
                IntentParameters parameters;
                parameters.collection = e;
                return parameters;
            });
    case IntentTarget::none:
        break;
    }
    return {};
}

/// Every suggested target of a kind, for a phrase that names none.
QList<IntentParameters> allTargets(AppModel& model, IntentTarget kind)
{
    return spokenTargets(model, kind, QString());
}

// Parameters from spokenTargets carry a single target, so the first one set is the candidate.
Json candidateJson(const IntentParameters& parameters)
{
    if (parameters.adventure)
        return adventureJson(*parameters.adventure);
    if (parameters.assignment)
        return assignmentJson(*parameters.assignment);
    // A collection is sent with "title" and an empty "detail" here, unlike in collectionJson, so
    // that all candidates have the same three keys.
    if (parameters.collection)
        return {{"id", text(kelvast::json::uuidText(parameters.collection->id))},
                {"title", text(parameters.collection->name)},
                {"detail", ""}};
    return nullptr;
}

/// What a spoken phrase asks: an intent with its target, or the reply that
/// tells why none runs (several targets fit, or no phrase).
struct Spoken {
    // Exactly one of the two members is set in each result of spoken(); answer() relies on it when
    // it reads reply without a test.
    std::optional<std::pair<IntentDefinition, IntentParameters>> run;
    std::optional<IntentReply> reply;
};

Spoken spoken(AppModel& model, const QString& phrase)
{
    const QString wanted = phraseForm(phrase);
    const QString& mark = KelvastShortcuts::targetMark;
    // The candidates travel in the value of a failed reply; toJson sends that value along because
    // it is not null.
    const auto several = [](const QList<IntentParameters>& found) {
        IntentReply reply = IntentReply::usageError(
            QStringLiteral("Dazu passt mehr als eines. Nimm die Kennung mit „quorvel --intent … --target“:"));
        reply.value = Json::array();
        for (const IntentParameters& each : found)
            reply.value.push_back(candidateJson(each));
        return reply;
    };
    // Goes through the list in the order of registration, and the first pattern that finds a
    // target decides, not the closest one. A pattern that fits but finds no target lets the search
    // go on.
    for (const IntentRegistration& registration : std::as_const(registered())) {
        const std::optional<IntentDefinition> named = definition(registration.name);
        // A registration whose name has no definition cannot be run by phrase, since its target
        // kind is unknown.
        if (!named)
            continue;
        for (const QString& phrasePattern : registration.phrases) {
            const QString pattern = KelvastShortcuts::withApplicationName(phrasePattern);
            const qsizetype at = pattern.indexOf(mark);
            QList<IntentParameters> found;
            if (at < 0) {
                if (phraseForm(pattern) != wanted)
                    continue;
                if (named->target == IntentTarget::none)
                    return {std::pair{*named, IntentParameters{}}, std::nullopt};
                // The intent needs a target the phrase does not name.
                found = allTargets(model, named->target);
            } else {
                // The text around the mark must be said as written; what
                // lies between is the target's title.
                const QString before = phraseForm(pattern.left(at) + QLatin1Char('x')).chopped(1);
                // The added x stands where the title goes and keeps the blank beside it, which
                // phraseForm would otherwise trim: "Öffne " gives "öffne x" and then "öffne ".
                // Without that blank, "öffnet" would match as well. A closing mark at the end of
                // the pattern still goes, as it does in the spoken phrase.
                const QString after = phraseForm(QLatin1Char('x') + pattern.mid(at + mark.size())).mid(1);
                // The phrase must be longer than both parts together, or the two could match
                // overlapping text. With "öffne " (6) and " in quorvel" (11) it needs at least 18
                // characters.
                if (wanted.size() <= before.size() + after.size() || !wanted.startsWith(before)
                    || !wanted.endsWith(after))
                    continue;
                // "öffne alpen in quorvel" has 22 characters, so 22 - 6 - 11 = 5 are taken from
                // position 6: "alpen".
                const QString title = wanted.mid(before.size(), wanted.size() - before.size() - after.size()).trimmed();
                if (title.isEmpty())
                    continue;
                found = spokenTargets(model, named->target, title);
            }
            if (found.size() == 1)
                return {std::pair{*named, found.first()}, std::nullopt};
            // Several matches end the search with a question back to the caller; later patterns
            // are not tried.
            if (found.size() > 1)
                return {std::nullopt, several(found)};
        }
    }
    return {std::nullopt,
            IntentReply::usageError(
                QStringLiteral("Diesen Satz kennt Quorvel nicht. Die Sätze zeigt „quorvel --intent list“."))};
}

/// Reads the parameters of an intent request; the reply of a usage error
/// when they do not fit the intent (the target is resolved later).
std::optional<IntentReply> readParameters(const IntentDefinition& named, const Json& params,
                                          IntentParameters& parameters, std::optional<QString>& target)
{
    // Missing parameters are no error at this point. A target that is needed but not given is
    // reported by answerIntent.
    if (!params.is_null() && !params.is_object())
        return IntentReply::usageError(notUnderstood());
    if (params.is_null())
        return std::nullopt;
    for (auto item = params.begin(); item != params.end(); ++item) {
        const std::string& key = item.key();
        const Json& value = item.value();
        if (!value.is_string())
            return IntentReply::usageError(notUnderstood());
        const QString given = fromJson(value);
        // A key counts only if the definition allows it; otherwise it falls through to the last
        // branch. "name" sent to card-free is answered with "--name passt nicht zu card-free."
        if (key == "target" && named.target != IntentTarget::none) {
            target = given;
        } else if (key == "name" && named.assignmentFields) {
            parameters.name = given;
        } else if (key == "format" && named.assignmentFields) {
            parameters.format = assignmentFormatOptionFromString(given);
            // An empty result means the text could not be read as a format. The reply repeats the
            // given text, so the caller sees what was refused.
            if (!parameters.format)
                return IntentReply::usageError(formatProblem(given));
        } else if (key == "due" && named.assignmentFields) {
            parameters.due = kelvast::json::dateFromIso(given);
            if (!parameters.due)
                return IntentReply::usageError(dueProblem(given));
        } else {
            return IntentReply::usageError(QStringLiteral("--") + QString::fromStdString(key)
                                           + QStringLiteral(" passt nicht zu ") + named.name + QLatin1Char('.'));
        }
    }
    return std::nullopt;
}

void answerIntent(AppModel& model, const Json& request, QObject* context, const std::function<void(IntentReply)>& done)
{
    // Read without a test because malformed() has checked it. The lookup on a const object needs
    // the key to exist.
    const QString name = fromJson(request["name"]);
    // "list" is a reserved word and not a definition, so it must be handled before the name is
    // looked up. It uses registrations(), which gives the order of the definitions and leaves out
    // unknown names.
    if (name == QLatin1String("list")) {
        Json list = Json::array();
        for (const IntentRegistration& registration : registrations()) {
            Json phrases = Json::array();
            for (const QString& phrase : registration.phrases)
                phrases.push_back(text(KelvastShortcuts::withApplicationName(phrase)));
            list.push_back({{"intent", text(registration.name)},
                            {"shortTitle", text(registration.shortTitle)},
                            {"phrases", phrases},
                            {"systemImage", text(registration.systemImage)}});
        }
        done(IntentReply::success({}, list));
        return;
    }
    const std::optional<IntentDefinition> named = definition(name);
    if (!named) {
        done(IntentReply::usageError(QStringLiteral("Quorvel kennt kein Intent ") + quoted(name)
                                     + QStringLiteral(". Die Namen zeigt „quorvel --help“.")));
        return;
    }
    IntentParameters parameters;
    std::optional<QString> target;
    // Absent parameters become a null value, which readParameters accepts as none given.
    const Json params = request.contains("params") ? request["params"] : Json();
    if (const std::optional<IntentReply> problem = readParameters(*named, params, parameters, target)) {
        done(*problem);
        return;
    }
    // The target is resolved last, after the parameters have proved to fit, since this is the
    // first step here that needs the model.
    if (named->target != IntentTarget::none) {
        if (!target) {
            done(IntentReply::usageError(named->name + QStringLiteral(" braucht --target.")));
            return;
        }
        if (!resolveTarget(model, named->target, *target, parameters)) {
            done(IntentReply::usageError(noTarget(named->target, *target)));
            return;
        }
    }
    perform(model, *named, std::move(parameters), context, done);
}

/// What the request asks, checked before the wait; the reply of a usage
/// error when it is malformed.
std::optional<IntentReply> malformed(const Json& request)
{
    // The kind is known to be a string, because handles() runs first. These checks need no model,
    // so a malformed request is answered at once instead of after the wait.
    const std::string kind = request["kind"].get<std::string>();
    if (kind == "entities") {
        if (!request.contains("type") || !request["type"].is_string())
            return IntentReply::usageError(notUnderstood());
        // answer() dereferences the result of entityKind without a test and depends on this check.
        if (!entityKind(fromJson(request["type"])))
            return IntentReply::usageError(entitiesProblem(fromJson(request["type"])));
        if (request.contains("matching") && !request["matching"].is_string())
            return IntentReply::usageError(notUnderstood());
    } else if (kind == "intent") {
        if (!request.contains("name") || !request["name"].is_string())
            return IntentReply::usageError(notUnderstood());
    } else if (kind == "say") {
        if (!request.contains("phrase") || !request["phrase"].is_string())
            return IntentReply::usageError(notUnderstood());
    }
    return std::nullopt;
}

void answer(AppModel& model, const Json& request, QObject* context, const std::function<void(IntentReply)>& done)
{
    // handles() lets three kinds through, so the last branch can take the request for a "say".
    const std::string kind = request["kind"].get<std::string>();
    if (kind == "entities") {
        std::optional<QString> matching;
        if (request.contains("matching"))
            matching = fromJson(request["matching"]);
        done(IntentReply::success({}, entitiesValue(model, *entityKind(fromJson(request["type"])), matching)));
    } else if (kind == "intent") {
        answerIntent(model, request, context, done);
    } else {
        const Spoken found = spoken(model, fromJson(request["phrase"]));
        if (!found.run) {
            done(*found.reply);
            return;
        }
        perform(model, found.run->first, found.run->second, context, done);
    }
}

} // namespace detail_intentchannel

using detail_intentchannel::Json;

const QList<IntentDefinition>& definitions()
{
    // The order here is the order in which intents are listed. The last column says whether name,
    // format and due are accepted, which holds for new-assignment alone. A name must equal the
    // registered one exactly, or the intent has no action.
    static const QList<IntentDefinition> all{
        {QStringLiteral("card-free"), IntentTarget::none, false},
        {QStringLiteral("start-securing"), IntentTarget::none, false},
        {QStringLiteral("backup-status"), IntentTarget::none, false},
        {QStringLiteral("departure-check"), IntentTarget::none, false},
        {QStringLiteral("new-assignment"), IntentTarget::none, true},
        {QStringLiteral("assignments-this-week"), IntentTarget::none, false},
        {QStringLiteral("open-adventure"), IntentTarget::adventure, false},
        {QStringLiteral("open-assignment"), IntentTarget::assignment, false},
        {QStringLiteral("open-collection"), IntentTarget::collection, false},
    };
    return all;
}

std::optional<IntentDefinition> definition(const QString& name)
{
    for (const IntentDefinition& each : definitions())
        if (each.name == name)
            return each;
    return std::nullopt;
}

std::optional<IntentTarget> entityKind(const QString& text)
{
    // none is left out on purpose of the lookup: "none" is a valid toString result but not a kind
    // that can be listed.
    for (const IntentTarget kind : {IntentTarget::adventure, IntentTarget::assignment, IntentTarget::collection})
        if (toString(kind) == text)
            return kind;
    return std::nullopt;
}

QString toString(IntentTarget target)
{
    switch (target) {
    case IntentTarget::none:
        return QStringLiteral("none");
    case IntentTarget::adventure:
        return QStringLiteral("adventure");
    case IntentTarget::assignment:
        return QStringLiteral("assignment");
    case IntentTarget::collection:
        return QStringLiteral("collection");
    }
    return {};
}

QString formatProblem(const QString& given)
{
    return QStringLiteral("--format: ") + detail_intentchannel::quoted(given)
        + QStringLiteral(" ist kein Format. Möglich sind Reel, Karussell, Story, Foto und Kundenabgabe.");
}

QString dueProblem(const QString& given)
{
    return QStringLiteral("--due: ") + detail_intentchannel::quoted(given)
        + QStringLiteral(" ist kein Datum. Schreib es als 2026-05-01 oder 2026-05-01T14:30.");
}

QString entitiesProblem(const QString& given)
{
    return QStringLiteral("--entities: ") + detail_intentchannel::quoted(given)
        + QStringLiteral(" gibt es nicht. Möglich sind adventure, assignment und collection.");
}

// Looks for the current model every 100 milliseconds; tries keeps the default of ModelWait. The
// timer is bound to the context, so it does not fire once that object is gone.
ModelWait ModelWait::standard()
{
    ModelWait wait;
    wait.current = &AppModel::current;
    wait.tick = [](QObject* context, std::function<void()> next) {
        QTimer::singleShot(100, Qt::PreciseTimer, context, std::move(next));
    };
    return wait;
}

QFuture<AppModel*> awaitModel(QObject* context, ModelWait wait)
{
    auto state = std::make_shared<detail_intentchannel::WaitState>();
    state->wait = std::move(wait);
    state->context = context;
    // The promise is started and its future taken before the first look, because waitStep may add
    // the result right away. With a model already there, the returned future is finished.
    state->promise.start();
    QFuture<AppModel*> future = state->promise.future();
    detail_intentchannel::waitStep(state);
    return future;
}

bool handles(const Json& request)
{
    // The order of the tests matters: the lookup on a const value needs an object that has the
    // key.
    if (!request.is_object() || !request.contains("kind") || !request["kind"].is_string())
        return false;
    const std::string kind = request["kind"].get<std::string>();
    return kind == "intent" || kind == "entities" || kind == "say";
}

void handle(const Json& request, QObject* context, std::function<void(IntentReply)> done, ModelWait wait)
{
    // Both early replies call done directly and before this function returns. The function is
    // moved into the shared holder further down, so it is still usable here.
    if (!handles(request)) {
        done(IntentReply::usageError(detail_intentchannel::notUnderstood()));
        return;
    }
    if (const std::optional<IntentReply> problem = detail_intentchannel::malformed(request)) {
        done(*problem);
        return;
    }
    // The reply is given at most once, whichever way the chain ends.
    auto once = std::make_shared<std::function<void(IntentReply)>>(std::move(done));
    // Copies of this lambda share one holder, so a reply through one of them silences the others.
    const auto reply = [once](IntentReply answer) {
        if (!*once)
            return;
        // Taken out and cleared before the call, so a second reply, even one made from inside
        // give, finds nothing to call. The explicit null is needed because a moved-from
        // std::function has no defined content.
        const std::function<void(IntentReply)> give = std::move(*once);
        *once = nullptr;
        give(std::move(answer));
    };
    QPointer<QObject> guard(context);
    // The request is captured by value, since the wait can outlast the caller's object. The
    // context both picks the thread and cancels the continuation when it is destroyed.
    awaitModel(context, std::move(wait)).then(context, [request, guard, reply](QFuture<AppModel*> waited) {
        if (!guard)
            return;
        try {
            // After a wait that ran out, result() rethrows the exception set in waitStep, and the
            // catch blocks below turn it into a failure reply.
            AppModel* model = waited.result();
            detail_intentchannel::answer(*model, request, guard, reply);
        } catch (const kelvast::KelvastError& error) {
            reply(IntentReply::failure(error.message()));
        } catch (...) {
            reply(IntentReply::failure(KelvastIntentError::notRunning()));
        }
    });
}

void registerIntent(IntentRegistration registration)
{
    QList<IntentRegistration>& list = detail_intentchannel::registered();
    // Replacing in place keeps one entry per name and its position, which matters to spoken(),
    // where earlier entries are tried first.
    for (IntentRegistration& existing : list)
        if (existing.name == registration.name) {
            existing = std::move(registration);
            return;
        }
    list.append(std::move(registration));
}

void clearRegistrations()
{
    detail_intentchannel::registered().clear();
}

QList<IntentRegistration> registrations()
{
    // Sorted by the definitions, not by the time of registration. An entry without a definition is
    // left out, and the caller gets a list of its own.
    QList<IntentRegistration> ordered;
    for (const IntentDefinition& named : definitions())
        for (const IntentRegistration& registration : std::as_const(detail_intentchannel::registered()))
            if (registration.name == named.name)
                ordered.append(registration);
    return ordered;
}

QString applicationName()
{
    return QStringLiteral("Quorvel");
}

} // namespace quorvel::IntentChannel

namespace quorvel {

IntentReply IntentReply::success(QString dialog, kelvast::Json value)
{
    IntentReply reply;
    reply.dialog = std::move(dialog);
    reply.value = std::move(value);
    return reply;
}

IntentReply IntentReply::failure(QString message)
{
    IntentReply reply;
    reply.ok = false;
    reply.message = std::move(message);
    return reply;
}

IntentReply IntentReply::usageError(QString message)
{
    // A usage error is a failure with one more flag, so ok is false for both and the caller tells
    // them apart by usage.
    IntentReply reply = failure(std::move(message));
    reply.usage = true;
    return reply;
}

kelvast::Json IntentReply::toJson() const
{
    // A successful reply carries "value" even when it is null, whereas a failed one has the key
    // only if there is something in it, such as the candidates for an ambiguous phrase.
    if (ok)
        return {{"ok", true}, {"dialog", dialog.toStdString()}, {"value", value}};
    kelvast::Json failed = {{"ok", false}, {"message", message.toStdString()}, {"usage", usage}};
    if (!value.is_null())
        failed["value"] = value;
    return failed;
}

std::optional<IntentReply> IntentReply::fromJson(const kelvast::Json& json)
{
    // Without a boolean "ok" the text is no reply at all, and nothing is returned.
    if (!json.is_object() || !json.contains("ok") || !json["ok"].is_boolean())
        return std::nullopt;
    // Two kinds of empty: a missing key gives an empty text and is accepted, while a key that
    // holds something other than a string gives no value and makes the whole reply unreadable.
    const auto textOf = [&json](const char* key) -> std::optional<QString> {
        if (!json.contains(key))
            return QString();
        if (!json[key].is_string())
            return std::nullopt;
        return QString::fromStdString(json[key].get<std::string>());
    };
    if (json["ok"].get<bool>()) {
        const std::optional<QString> dialog = textOf("dialog");
        if (!dialog)
            return std::nullopt;
        return success(*dialog, json.contains("value") ? json["value"] : kelvast::Json());
    }
    const std::optional<QString> message = textOf("message");
    if (!message)
        return std::nullopt;
    IntentReply reply = failure(*message);
    // A missing or non-boolean "usage" counts as false, so the reply is still read, as a plain
    // failure.
    reply.usage = json.contains("usage") && json["usage"].is_boolean() && json["usage"].get<bool>();
    if (json.contains("value"))
        reply.value = json["value"];
    return reply;
}

} // namespace quorvel
