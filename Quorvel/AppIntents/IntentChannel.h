#pragma once

// The running instance's side of the intents: a request that came over the
// single-instance channel ("intent", "entities" or "say") is answered here,
// on the GUI thread, once the central model is there. The intents' actions
// and their shortcut phrases are registered by name; the nine names and
// what each takes are fixed here, so the command line can check them before
// anything is sent.

#include "Quorvel/AppIntents/IntentEntities.h"
#include "core/Json.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class AppModel;

/// One answer on the channel: `{"ok":true,"dialog":…,"value":…}` or
/// `{"ok":false,"message":…,"usage":…}`. `usage` marks a request that was
/// wrong in itself (an unknown name, an identifier that matches nothing).
struct IntentReply {
    bool ok = true;
    QString dialog;
    kelvast::Json value;
    QString message;
    bool usage = false;

    static IntentReply success(QString dialog, kelvast::Json value = nullptr);
    static IntentReply failure(QString message);
    static IntentReply usageError(QString message);

    kelvast::Json toJson() const;
    /// Absent for anything that is no reply object.
    static std::optional<IntentReply> fromJson(const kelvast::Json& json);

    bool operator==(const IntentReply&) const = default;
};

/// What an intent's target is.
enum class IntentTarget { none, adventure, assignment, collection };

/// One of the nine intents: its name on the command line, its target and
/// whether it takes the fields of a new assignment (name, format, due).
struct IntentDefinition {
    QString name;
    IntentTarget target = IntentTarget::none;
    bool assignmentFields = false;

    bool operator==(const IntentDefinition&) const = default;
};

/// The values an intent is run with, checked and resolved: a target is the
/// entity its identifier named.
struct IntentParameters {
    std::optional<QString> name;
    std::optional<AssignmentFormatOption> format;
    std::optional<QDateTime> due;
    std::optional<AdventureEntity> adventure;
    std::optional<AssignmentEntity> assignment;
    std::optional<CollectionEntity> collection;

    bool operator==(const IntentParameters&) const = default;
};

/// An intent's action: runs on the GUI thread with the running model; its
/// future ends with the reply (a thrown KelvastIntentError becomes a
/// failure with its sentence).
using IntentPerform = std::function<QFuture<IntentReply>(AppModel& model, IntentParameters parameters)>;

/// An intent's action with its shortcut: the phrases ("${applicationName}"
/// and "${target}" mark where the application's name and a target's title
/// stand), the short title and the symbol.
struct IntentRegistration {
    QString name;
    IntentPerform perform;
    QStringList phrases;
    QString shortTitle;
    QString systemImage;
};

namespace IntentChannel {

/// "card-free", "start-securing", "backup-status", "departure-check",
/// "new-assignment", "assignments-this-week", "open-adventure",
/// "open-assignment", "open-collection".
const QList<IntentDefinition>& definitions();
std::optional<IntentDefinition> definition(const QString& name);
/// "adventure", "assignment", "collection".
std::optional<IntentTarget> entityKind(const QString& text);
QString toString(IntentTarget target);

/// The usage errors the command line and the channel share: a format, a
/// due date or a kind of entity that is not one.
QString formatProblem(const QString& given);
QString dueProblem(const QString& given);
QString entitiesProblem(const QString& given);

/// How the wait for the model reads and sleeps: `current` reads the model
/// (`AppModel::current`), `tick` calls its second argument once one wait is
/// over (a 100 ms timer on the context), `tries` reads at most.
struct ModelWait {
    std::function<AppModel*()> current;
    std::function<void(QObject* context, std::function<void()> next)> tick;
    int tries = 50;

    static ModelWait standard();
};

/// The running model: read up to `tries` times with one tick between, the
/// event loop running meanwhile; then fails with KelvastIntentError
/// ("Quorvel startet noch. …"). Continues on `context`'s thread.
QFuture<AppModel*> awaitModel(QObject* context, ModelWait wait = ModelWait::standard());

/// Whether the request is one of the kinds answered here.
bool handles(const kelvast::Json& request);
/// Answers the request: `done` gets the reply once, on `context`'s thread.
/// When `context` goes first, nothing is answered.
void handle(const kelvast::Json& request, QObject* context, std::function<void(IntentReply)> done,
            ModelWait wait = ModelWait::standard());

/// Adds an intent's action and shortcut (one of the nine names; a second
/// registration of a name replaces the first).
void registerIntent(IntentRegistration registration);
/// Every registration is dropped (tests).
void clearRegistrations();
/// The registered shortcuts, in the order of the nine names.
QList<IntentRegistration> registrations();

/// The name that stands for "${applicationName}" in the phrases.
QString applicationName();

} // namespace IntentChannel
} // namespace quorvel
