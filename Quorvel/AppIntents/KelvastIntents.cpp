/*
 * Registers the handlers of the intents with the channel and builds their German replies. A
 * handler receives the running model and the parameters and returns a future reply: answers at
 * hand come back already finished, while those waiting on the assignment service go through
 * after(), which resumes on the model's thread. Sentences are put together in separate functions,
 * so their wording does not depend on the channel. The handlers hold no state beyond a copied
 * clock.
 */
#include "Quorvel/AppIntents/KelvastIntents.h"

#include "Quorvel/AppIntents/KelvastShortcuts.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/Protection/Protection.h"
#include "core/DeepLink.h"
#include "core/GermanFormat.h"
#include "core/Json.h"
#include "glance/MenuBarStatus.h"
#include "sync/DepartureCheck.h"
#include "sync/StatusSentence.h"

#include <QPointer>
#include <QPromise>

#include <memory>

namespace quorvel::KelvastIntents {

namespace detail_kelvastintents {

using kelvast::Json;

// The JSON library keeps strings as std::string, and toStdString gives it the UTF-8 it expects.
std::string text(const QString& value)
{
    return value.toStdString();
}

Json assignmentJson(const AssignmentEntity& entity)
{
    return {{"id", text(kelvast::json::uuidText(entity.id))},
            {"title", text(entity.title)},
            {"detail", text(entity.detail)}};
}

/// The text closed with a period, unless it already ends with one (an
/// abbreviated weekday or month: "Fr., 16. Okt." takes no second one).
QString closed(const QString& text)
{
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

// Wraps a reply known at once in a finished future, so immediate and waiting intents share one
// return type.
QFuture<IntentReply> ready(IntentReply reply)
{
    return QtFuture::makeReadyFuture(std::move(reply));
}

/// A sentence answered as dialog and as value.
QFuture<IntentReply> spoken(const QString& sentence)
{
    return ready(IntentReply::success(sentence, Json(text(sentence))));
}

/// The drive the library lies on, as the status sentence names it.
QString driveName(AppModel& model)
{
    // Without a library folder there is no drive to name, and the sentence falls back to "der
    // SSD".
    const std::optional<QString> folder = model.library().folder();
    return folder ? LibraryLocation(*folder).driveName : QStringLiteral("der SSD");
}

/// Runs `then` once `future` is over, on the model's thread; the reply of
/// the returned future is what `then` gives, a failure of `future` becomes
/// the intent's error sentence.
QFuture<IntentReply> after(QFuture<void> future, AppModel& model, std::function<IntentReply()> then)
{
    // QPromise cannot be copied and has to outlive this function, so the continuation shares
    // ownership of it. The future is taken before the continuation is attached.
    auto promise = std::make_shared<QPromise<IntentReply>>();
    promise->start();
    QFuture<IntentReply> result = promise->future();
    // Becomes null when the model is destroyed. The functions passed as `then` capture the model
    // or its service by reference, so they may run only while this is set.
    QPointer<AppModel> guard(&model);
    // The model as context brings the continuation to its thread. Taking the finished future
    // instead of no argument makes it run after a failure as well; otherwise an exception would
    // skip it and the reply would never arrive.
    future.then(&model, [promise, then = std::move(then), guard](QFuture<void> done) {
        try {
            // Does not block, since the future is already over; it is called to rethrow a stored
            // exception into the handlers below.
            done.waitForFinished();
            promise->addResult(guard ? then() : IntentReply::failure(KelvastIntentError::notRunning()));
        } catch (const kelvast::KelvastError& error) {
            // Caught before the general case so that the error's own sentence reaches the user. An
            // exception thrown by `then` lands here too.
            promise->addResult(IntentReply::failure(error.message()));
        } catch (const std::exception&) {
            promise->addResult(IntentReply::failure(QStringLiteral("Der Auftrag ließ sich nicht anlegen.")));
        }
        // Reached after success and after either handler, so whoever waits for the reply is
        // released.
        promise->finish();
    });
    return result;
}

QFuture<IntentReply> newAssignment(AppModel& model, const IntentParameters& parameters, const Clock& clock)
{
    // A name of blanks only trims to nothing and is refused before anything is stored; an absent
    // name takes the same path.
    const QString title = parameters.name.value_or(QString()).trimmed();
    if (title.isEmpty())
        return ready(IntentReply::failure(QStringLiteral("Ein Auftrag braucht einen Titel.")));
    const AssignmentFormatOption option = parameters.format.value_or(AssignmentFormatOption::reel);
    kelvast::tasks::Assignment record(QUuid::createUuid(), title, assignmentFormat(option), clock.now());
    record.due = parameters.due;
    // The identifier is made here, before the service sees the record, because it is the key by
    // which the stored entry is found again afterwards.
    const QUuid id = record.id;
    const std::optional<QDateTime> due = parameters.due;
    const QTimeZone zone = clock.calendar().timeZone();
    AssignmentService& service = model.assignments();
    return after(service.create(record, AssignmentScope::solo()), model, [&service, id, due, zone] {
        // The reply is built from the entry the service now holds, so dialog and JSON show the
        // title as stored. If no entry has the identifier, the null identifier of this blank
        // record marks the failure.
        kelvast::tasks::Assignment stored;
        for (const AssignmentEntry& entry : service.entries())
            if (entry.id() == id)
                stored = entry.assignment;
        if (stored.id.isNull())
            return IntentReply::failure(QStringLiteral("Der Auftrag ließ sich nicht anlegen."));
        QString dialog = QStringLiteral("„") + stored.title + QStringLiteral("“ ist angelegt.");
        // For a title "Alpen" due on a Friday the dialog reads: „Alpen“ ist angelegt. Fertig bis
        // Fr., 16. Okt.
        if (due)
            dialog += QStringLiteral(" Fertig bis ") + closed(kelvast::GermanFormat::weekdayDayMonth(*due, zone));
        return IntentReply::success(dialog, assignmentJson(AssignmentEntity(stored, zone)));
    });
}

IntentReply thisWeek(AppModel& model, const Clock& clock)
{
    // One calendar is used both to select the week and to print the days, so a day cannot be
    // chosen in one zone and named in another.
    const kelvast::Calendar calendar = clock.calendar();
    const QList<kelvast::tasks::Assignment> due = model.assignments().board().dueThisWeek(clock.now(), calendar);
    QStringList items;
    // Starts as an array so that a week without assignments returns an empty list and not null.
    Json entities = Json::array();
    for (const kelvast::tasks::Assignment& assignment : due) {
        items.append(assignment.due ? assignment.title + QStringLiteral(" bis ")
                             + kelvast::GermanFormat::weekdayDay(*assignment.due, calendar.timeZone())
                                    : assignment.title);
        entities.push_back(assignmentJson(AssignmentEntity(assignment, calendar.timeZone())));
    }
    return IntentReply::success(thisWeekSentence(items), entities);
}

// The reply carries an empty dialog: the model opening the link is the whole answer.
QFuture<IntentReply> open(AppModel& model, kelvast::DeepLink link)
{
    model.open(link);
    return ready(IntentReply::success({}));
}

// The name ties the handler to its catalogue entry and must match that entry's "intent" exactly.
// Without a match the intent is still registered, only with no phrases, title or image.
IntentRegistration registration(const QString& name, IntentPerform perform)
{
    const std::optional<AppShortcut> shortcut = KelvastShortcuts::shortcut(name);
    return {name, std::move(perform), shortcut ? shortcut->phrases : QStringList(),
            shortcut ? shortcut->shortTitle : QString(), shortcut ? shortcut->systemImage : QString()};
}

} // namespace detail_kelvastintents

using namespace detail_kelvastintents;

// Both members are functions, so time and calendar are read anew for each request and not frozen
// at registration.
Clock Clock::standard()
{
    return {[] { return QDateTime::currentDateTimeUtc(); }, [] { return kelvast::Calendar::system(); }};
}

QString departureSentence(const std::optional<kelvast::DepartureCheck>& check)
{
    // No comparison yet is kept apart from a comparison that found nothing; only the latter may
    // tell the user to leave.
    if (!check)
        return QStringLiteral("Noch nicht verglichen. Öffne Quorvel und prüf zuerst, was zweimal liegt.");
    if (check->singleFiles == 0)
        return QStringLiteral("Alles liegt mindestens zweimal. Du kannst los.");
    QString sentence = check->singleFiles == 1
        ? QStringLiteral("Eine Datei liegt nur an einem Ort, ")
        : kelvast::GermanFormat::number(check->singleFiles) + QStringLiteral(" Dateien liegen nur an einem Ort, ");
    // The test of the speed prevents a division by zero. 3,000,000,000 bytes at 1,500,000 bytes
    // per second give 2000 seconds, which roughDuration puts into words.
    const double seconds =
        check->singleBytes > 0 && check->bytesPerSecond > 0 ? double(check->singleBytes) / check->bytesPerSecond : 0;
    sentence += kelvast::GermanFormat::bytes(check->singleBytes) + QStringLiteral(". Hochladen dauert ")
        + kelvast::DepartureCheck::roughDuration(seconds);
    // Tells the user whether the duration rests on a measured speed or on an assumed one.
    sentence += check->speedIsMeasured ? QStringLiteral(".") : QStringLiteral(", gerechnet mit Hotel-WLAN.");
    return sentence;
}

QString thisWeekSentence(const QStringList& items)
{
    if (items.isEmpty())
        return QStringLiteral("Diese Woche ist kein Auftrag fällig.");
    // Items may end in an abbreviated day with its own period, hence closed(). The items "A" and
    // "B" give "Diese Woche 2 Aufträge: A, B."
    if (items.size() == 1)
        return closed(QStringLiteral("Diese Woche: ") + items.first());
    return closed(QStringLiteral("Diese Woche ") + QString::number(items.size()) + QStringLiteral(" Aufträge: ")
                  + items.join(QStringLiteral(", ")));
}

// The handlers outlive this call, so they capture the clock by value.
void registerAll(Clock clock)
{
    IntentChannel::registerIntent(registration(QStringLiteral("card-free"), [clock](AppModel& model, IntentParameters) {
        return spoken(model.cardAnswer(clock.now()));
    }));
    IntentChannel::registerIntent(registration(QStringLiteral("start-securing"), [](AppModel& model, IntentParameters) {
        return spoken(kelvast::MacSecureAnswer::sentence(model.today().secureNow()));
    }));
    IntentChannel::registerIntent(registration(QStringLiteral("backup-status"), [](AppModel& model, IntentParameters) {
        const Protection& protection = model.protection();
        return spoken(
            kelvast::StatusSentence::make(protection.status(), protection.hasSecondPlace(), driveName(model)).spoken());
    }));
    IntentChannel::registerIntent(
        registration(QStringLiteral("departure-check"), [](AppModel& model, IntentParameters) {
            return spoken(departureSentence(model.protection().departureCheck()));
        }));
    IntentChannel::registerIntent(
        registration(QStringLiteral("new-assignment"), [clock](AppModel& model, IntentParameters parameters) {
            return newAssignment(model, parameters, clock);
        }));
    IntentChannel::registerIntent(
        registration(QStringLiteral("assignments-this-week"), [clock](AppModel& model, IntentParameters) {
            // Right after the start nothing may be loaded yet: the personal
            // assignments first.
            if (model.assignments().entries().isEmpty())
                return after(model.assignments().reload(AssignmentScope::solo()), model,
                             [&model, clock] { return thisWeek(model, clock); });
            return ready(thisWeek(model, clock));
        }));
    // The adventure is dereferenced without a check: the handler relies on being called with that
    // parameter resolved. The same holds for the assignment and the collection below.
    IntentChannel::registerIntent(
        registration(QStringLiteral("open-adventure"), [](AppModel& model, IntentParameters parameters) {
            return open(model, {kelvast::DeepLink::Adventure{parameters.adventure->id}});
        }));
    IntentChannel::registerIntent(
        registration(QStringLiteral("open-assignment"), [](AppModel& model, IntentParameters parameters) {
            return open(model, {kelvast::DeepLink::Assignment{parameters.assignment->id}});
        }));
    IntentChannel::registerIntent(
        registration(QStringLiteral("open-collection"), [](AppModel& model, IntentParameters parameters) {
            return open(model, {kelvast::DeepLink::Collection{parameters.collection->id}});
        }));
}

} // namespace quorvel::KelvastIntents
