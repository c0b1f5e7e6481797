/*
 * Keeps the running record of one night, words it for display and converts it to and from JSON.
 * Counts, failed names and events grow through record and note, while finish sets the outcome that
 * ends the running state. toJson and fromJson mirror each other key by key, so a change to one
 * needs the matching change to the other. load and store put the encoded form under a single
 * defaults key; the mutating methods do not store anything themselves, so a change lasts only once
 * store is called.
 */
#include "sync/NightLog.h"

#include "core/GermanFormat.h"
#include "core/Saturating.h"
#include "core/Unicode.h"
#include "platform/DefaultsKeys.h"
#include "sync/StoredSetting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvast {

namespace detail_NightLog {

// Constructed during static initialization. defaultsKey is an inline variable defined earlier in
// this translation unit, so it is already initialized when this object reads it.
const platform::DefaultsKeys::Registration registration({NightLog::defaultsKey});

QString fileCount(qint64 count)
{
    return GermanFormat::counted(count, QStringLiteral("Datei"), QStringLiteral("Dateien"));
}

// Writes an object whose single key names the case; done and stopped carry an empty object, gaveUp
// its reason under "_0". decodeOutcome insists on this shape, so both change together.
Json encodeOutcome(const NightLog::Outcome& outcome)
{
    switch (outcome.kind) {
    case NightLog::Outcome::Kind::done:
        return Json{{"done", Json::object()}};
    case NightLog::Outcome::Kind::stopped:
        return Json{{"stopped", Json::object()}};
    case NightLog::Outcome::Kind::gaveUp:
        return Json{{"gaveUp", Json{{"_0", outcome.reason}}}};
    }
    return Json::object();
}

NightLog::Outcome decodeOutcome(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Ausgang ist kein Objekt"));
    // Counts the known cases so that an ambiguous outcome is refused: {"done":{},"stopped":{}}
    // gives 2 and throws, as does an object with none of them. Other keys are ignored.
    const int present = int(value.contains("done")) + int(value.contains("stopped")) + int(value.contains("gaveUp"));
    if (present != 1)
        throw DecodingError(QStringLiteral("Ausgang braucht genau einen Fall"));
    if (value.contains("done")) {
        if (!value["done"].is_object())
            throw DecodingError(QStringLiteral("Ausgang done ist kein Objekt"));
        return NightLog::Outcome::done();
    }
    if (value.contains("stopped")) {
        if (!value["stopped"].is_object())
            throw DecodingError(QStringLiteral("Ausgang stopped ist kein Objekt"));
        return NightLog::Outcome::stopped();
    }
    // The key is certain to exist here, since exactly one case is present and the other two have
    // returned. That matters because operator[] on a const Json must not be used with a missing
    // key.
    const Json& gaveUp = value["gaveUp"];
    if (!gaveUp.is_object())
        throw DecodingError(QStringLiteral("Ausgang gaveUp ist kein Objekt"));
    return NightLog::Outcome::gaveUp(json::required(gaveUp, "_0").get<QString>());
}

} // namespace detail_NightLog

using namespace detail_NightLog;

// The outcome stays unset, so a log counts as running from construction until finish is called.
NightLog::NightLog(QDateTime started_, qint64 plannedFiles_, qint64 plannedBytes_)
    : started(std::move(started_)), plannedFiles(plannedFiles_), plannedBytes(plannedBytes_)
{}

// Drops the oldest events beyond the limit: the 201st entry pushes out the first. Removing the
// whole surplus also trims a decoded log that came with more, since fromJson does not apply the
// limit.
void NightLog::note(const QString& text, const QDateTime& at)
{
    events.append(Event{at, text});
    if (events.size() > maxEvents)
        events.remove(0, events.size() - maxEvents);
}

// The end is exclusive: at the very instant pausedUntil the pause is over. An expired pause stays
// in the field until resume or a new pause, so test with this method rather than for the presence
// of a value.
bool NightLog::isPaused(const QDateTime& at) const
{
    return pausedUntil && at < *pausedUntil;
}

// Replaces an earlier pause, even when the new end is sooner.
void NightLog::pause(const QDateTime& until, const QDateTime&)
{
    pausedUntil = until;
}

void NightLog::resume(const QDateTime&)
{
    pausedUntil.reset();
}

// Overwrites the previous figure instead of adding to it, because each comparison reports all that
// is still open.
void NightLog::recordOpen(qint64 bytes)
{
    openBytes = bytes;
}

// Takes the larger of the log's own count and planned minus open, and never less than 0. With 100
// planned, 30 open and 50 counted the result is 70; with 120 open the difference is -20 and the
// count of 50 stands.
qint64 NightLog::uploadedByComparison() const
{
    if (!openBytes)
        return std::max<qint64>(uploadedBytes, 0);
    return std::max({uploadedBytes, saturatingSub(plannedBytes, *openBytes), qint64(0)});
}

// The numbers are increments for newly arrived files, not totals, so reporting the same upload
// twice counts it twice. The failed names are merged with those already known.
void NightLog::record(qint64 files, qint64 bytes, const QStringList& failed)
{
    uploadedFiles = saturatingAdd(uploadedFiles, files);
    uploadedBytes = saturatingAdd(uploadedBytes, bytes);
    QStringList names = failedNames + failed;
    // Plain text order; names that differ only in composition are one name.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    // std::unique removes only neighbouring duplicates, so the sort above has to come first and
    // use the same comparison. As that sort is stable and known names come first, the spelling
    // recorded earlier survives.
    names.erase(std::unique(names.begin(), names.end(),
                            [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) == 0; }),
                names.end());
    // The cut follows the sort, so the first 50 names in text order remain, not the 50 most
    // recent.
    if (names.size() > maxFailedNames)
        names.resize(maxFailedNames);
    failedNames = names;
}

void NightLog::finish(const Outcome& outcome_, const QDateTime& at)
{
    outcome = outcome_;
    finished = at;
}

// Only a completed run drops the planned number. A running, stopped or abandoned one reads like
// "12 von 40 Dateien sind hochgeladen."
QString NightLog::headline() const
{
    if (outcome && outcome->kind == Outcome::Kind::done)
        return QStringLiteral("Über Nacht hochgeladen: ") + fileCount(uploadedFiles) + QLatin1Char('.');
    return GermanFormat::number(uploadedFiles) + QStringLiteral(" von ") + fileCount(plannedFiles)
        + QStringLiteral(" sind hochgeladen.");
}

QString NightLog::detail(const QDateTime& now) const
{
    // After finish the duration stands still, whatever now is; until then it grows with each call.
    const QDateTime end = finished.value_or(now);
    const double seconds = double(started.msecsTo(end)) / 1000.0;
    const QString duration = GermanFormat::duration(seconds);
    QString text = GermanFormat::bytes(uploadedBytes) + QStringLiteral(" in ") + duration;
    // A duration text that already ends in a period must not get a second one.
    if (!duration.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    if (outcome) {
        switch (outcome->kind) {
        case Outcome::Kind::done:
            text += QStringLiteral(" Alles liegt jetzt zweimal.");
            break;
        case Outcome::Kind::stopped:
            text += QStringLiteral(" Angehalten. Der Rest kommt beim nächsten Sichern.");
            break;
        case Outcome::Kind::gaveUp:
            // The reason is appended as it is, so it has to be a full sentence with its own
            // punctuation.
            text += QLatin1Char(' ') + outcome->reason;
            break;
        }
    }
    return text;
}

Json NightLog::toJson() const
{
    // Starts as an explicit array so that a log without events is written as []. A default Json
    // would be null, which fromJson rejects as not being a list.
    Json events_ = Json::array();
    for (const Event& e : events)
        events_.push_back(Json{{"at", json::secondsSince2001(e.at)}, {"text", e.text}});
    Json result{
        {"started", json::secondsSince2001(started)},
        {"plannedFiles", plannedFiles},
        {"plannedBytes", plannedBytes},
        {"uploadedFiles", uploadedFiles},
        {"uploadedBytes", uploadedBytes},
        {"failedNames", failedNames},
        {"events", events_},
    };
    // Optional values are written only when set; a missing key is how fromJson recognizes an unset
    // one.
    if (finished)
        result["finished"] = json::secondsSince2001(*finished);
    if (outcome)
        result["outcome"] = encodeOutcome(*outcome);
    if (pausedUntil)
        result["pausedUntil"] = json::secondsSince2001(*pausedUntil);
    if (openBytes)
        result["openBytes"] = *openBytes;
    return result;
}

// Builds a complete log or throws; a partly read one never gets out. The JSON library's own
// exceptions, such as a text where a name list is expected, are turned into DecodingError so that
// callers handle one type.
NightLog NightLog::fromJson(const Json& value)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Nachtprotokoll ist kein Objekt"));
        NightLog log;
        log.started = json::decodeSeconds2001(json::required(value, "started"));
        log.plannedFiles = json::decodeInt64(json::required(value, "plannedFiles"));
        log.plannedBytes = json::decodeInt64(json::required(value, "plannedBytes"));
        log.uploadedFiles = json::decodeInt64(json::required(value, "uploadedFiles"));
        log.uploadedBytes = json::decodeInt64(json::required(value, "uploadedBytes"));
        log.failedNames = json::required(value, "failedNames").get<QStringList>();
        const Json& events = json::required(value, "events");
        if (!events.is_array())
            throw DecodingError(QStringLiteral("events ist keine Liste"));
        for (const Json& e : events) {
            if (!e.is_object())
                throw DecodingError(QStringLiteral("Ereignis ist kein Objekt"));
            log.events.append(
                Event{json::decodeSeconds2001(json::required(e, "at")), json::required(e, "text").get<QString>()});
        }
        if (const Json* v = json::optionalMember(value, "finished"))
            log.finished = json::decodeSeconds2001(*v);
        if (const Json* v = json::optionalMember(value, "outcome"))
            log.outcome = decodeOutcome(*v);
        if (const Json* v = json::optionalMember(value, "pausedUntil"))
            log.pausedUntil = json::decodeSeconds2001(*v);
        if (const Json* v = json::optionalMember(value, "openBytes"))
            log.openBytes = json::decodeInt64(*v);
        return log;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

QByteArray NightLog::encoded() const
{
    return json::compact(toJson());
}

NightLog NightLog::decoded(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

std::optional<NightLog> NightLog::load(platform::Defaults& defaults, const QDateTime& now)
{
    return storedSetting::readData(defaults, defaultsKey, now, [](const QByteArray& bytes) { return decoded(bytes); });
}

// Passing no log erases the entry, so a later load finds none.
void NightLog::store(platform::Defaults& defaults, const std::optional<NightLog>& log)
{
    if (log)
        defaults.setData(defaultsKey, log->encoded());
    else
        defaults.remove(defaultsKey);
}

} // namespace kelvast
