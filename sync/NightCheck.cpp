/*
 * Turns one Input snapshot into the checklist for the night: items with a state and a sentence,
 * the total to move, a duration and a finish label. evaluate appends the items in a fixed order:
 * organizing, cards, OneDrive's order, power, library, OneDrive, free space, network. The cards
 * step has to precede the space step, because cards that fit raise check.neededBytes, and the
 * space sentence, the duration and the finish label read that raised total. canStart then judges
 * the finished items and total. The functions at the end give kinds and states their text names
 * and turn kind names back into kinds.
 */
#include "sync/NightCheck.h"

#include "core/Saturating.h"

#include "core/PlatformWords.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvast {

namespace detail_NightCheck {

QString fileCount(qint64 count)
{
    return GermanFormat::counted(count, QStringLiteral("Datei"), QStringLiteral("Dateien"));
}

// Builds a German enumeration: three names become "A, B und C", two become "A und B". The early
// return covers a single name and also an empty list, where value(0) yields an empty string while
// last() below would need at least one element.
QString joinedNames(const QStringList& names)
{
    if (names.size() < 2)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" und ") + names.last();
}

// Falls back to UTC when no calendar can be made for the zone, so clock and next get a usable
// calendar in either case and need no error path of their own.
Calendar calendarIn(const QTimeZone& timeZone)
{
    if (auto calendar = Calendar::create(timeZone))
        return *calendar;
    return Calendar::utc();
}

// Maps the organizing state to one checklist item. Only checking and busy are blocked and
// therefore keep canStart false; notSetUp and open merely warn, so the night can run with steps
// still open. The planned text is taken over unchanged from the caller, while the other cases
// build their own sentence.
NightCheck::Item organizeItem(const NightCheck::Organize& organize)
{
    using K = NightCheck::Organize::Kind;
    using S = NightCheck::State;
    const auto item = [](S state, QString text) {
        return NightCheck::Item{NightCheck::Kind::organize, state, std::move(text)};
    };
    switch (organize.kind) {
    case K::notSetUp:
        return item(S::warning,
                    QStringLiteral("Ordnen ist noch nicht eingerichtet. Richte es vorher ein, dann geht "
                                   "gleich die fertige Ordnung nach OneDrive."));
    case K::open:
        return item(S::warning,
                    QStringLiteral("Ordnen: ")
                        + (organize.count == 1 ? QStringLiteral("1 Schritt")
                                               : QString::number(organize.count) + QStringLiteral(" Schritte"))
                        + QStringLiteral(" offen. Räum vorher auf, dann ")
                        + QStringLiteral("geht gleich die fertige Ordnung nach OneDrive."));
    case K::clean:
        return item(S::ok, PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" und SSD sind aufgeräumt."));
    case K::checking:
        return item(S::blocked,
                    QStringLiteral("Ordnen prüft gerade ") + PlatformWords::word(QStringLiteral("Mac"))
                        + QStringLiteral(" und SSD …"));
    case K::planned:
        return item(S::ok, organize.text);
    case K::busy:
        return item(S::blocked,
                    QStringLiteral("Schließ ") + joinedNames(organize.names)
                        + QStringLiteral(", dann kann Ordnen Kataloge und Projekte umziehen."));
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a new Kind lacks a case here.
    return item(S::ok, {});
}

} // namespace detail_NightCheck

// Takes only part of the fields. The card figures, libraryFreeBytes, organize, cloudOrder and
// libraryOnThisComputer keep their defaults, so a caller that needs them sets them afterwards;
// otherwise the checklist has no items for organizing, cards or OneDrive's order.
NightCheck::Input::Input(bool isOnPower_, bool libraryReachable_, QString libraryName_, bool oneDriveConnected_,
                         std::optional<qint64> freeBytes_, qint64 neededBytes_, qint64 neededFiles_, bool isMetered_,
                         std::optional<double> bytesPerSecond_)
    : isOnPower(isOnPower_), libraryReachable(libraryReachable_), libraryName(std::move(libraryName_)),
      oneDriveConnected(oneDriveConnected_), freeBytes(freeBytes_), neededBytes(neededBytes_),
      neededFiles(neededFiles_), isMetered(isMetered_), bytesPerSecond(bytesPerSecond_)
{}

// Warnings do not stop the run, only blocked items do. The byte test comes on top because none_of
// is true for an empty list, so a default-constructed check would otherwise be allowed to start.
bool NightCheck::canStart() const
{
    return neededBytes >= 1
        && std::none_of(items.cbegin(), items.cend(), [](const Item& i) { return i.state == State::blocked; });
}

// Works purely on its arguments: now is passed in rather than read from the system clock, so the
// same input gives the same finish time. The sentences are complete when appended, and nothing
// later rewrites an item.
NightCheck NightCheck::evaluate(const Input& input, const QDateTime& now, const QTimeZone& timeZone)
{
    using namespace detail_NightCheck;
    NightCheck check;
    // The totals start with the planned uploads alone; the cards branch below may raise them. From
    // there on check.neededBytes is the figure to use, not input.neededBytes.
    check.neededBytes = input.neededBytes;
    check.neededFiles = input.neededFiles;

    if (input.organize)
        check.items.append(organizeItem(*input.organize));

    // Without waiting card files there is no cards item, and cardsFit stays false. None of the
    // three outcomes blocks the run: cards that do not fit, or whose fit is unknown, are left out
    // of the totals.
    if (input.cardFiles >= 1) {
        const QString cards =
            fileCount(input.cardFiles) + QStringLiteral(" (") + GermanFormat::bytes(input.cardBytes) + QLatin1Char(')');
        // The cards must fit with the margin to spare. For 3,000,000,000 bytes of cards the room
        // is 5,000,000,000; with 4,500,000,000 free, the warning names 500,000,000 missing bytes,
        // although the cards alone would fit. Free space equal to the room is enough.
        const qint64 room = saturatingAdd(input.cardBytes, cardMargin);
        if (!input.libraryFreeBytes) {
            check.items.append({Kind::cards, State::warning,
                                QStringLiteral("Ob ") + cards + QStringLiteral(" von den Karten auf ")
                                    + input.libraryName + QStringLiteral(" passen, ist unbekannt.")});
        } else if (*input.libraryFreeBytes < room) {
            check.items.append({Kind::cards, State::warning,
                                QStringLiteral("Für ") + cards + QStringLiteral(" von den Karten fehlen auf ")
                                    + input.libraryName + QLatin1Char(' ')
                                    + GermanFormat::bytes(saturatingSub(room, *input.libraryFreeBytes))
                                    + QStringLiteral(". Sie bleiben heute auf der ")
                                    + QStringLiteral("Karte; leer den Papierkorb, dann passt es.")});
        } else {
            check.items.append({Kind::cards, State::ok,
                                QStringLiteral("Zuerst kommen ") + cards + QStringLiteral(" von den Karten auf ")
                                    + input.libraryName + QStringLiteral(". Dort sind ")
                                    + GermanFormat::bytes(*input.libraryFreeBytes) + QStringLiteral(" frei.")});
            // Cards that reach the library are uploaded in the same night, so they count towards
            // OneDrive's space and the duration as well. With 10 GB planned and 3 GB of cards, the
            // space check below asks for 13 GB.
            check.cardsFit = true;
            check.neededBytes = saturatingAdd(check.neededBytes, input.cardBytes);
            check.neededFiles = saturatingAdd(check.neededFiles, input.cardFiles);
        }
    }

    // Both state and sentence come from the earlier check's result. A bad order only warns, and
    // without a result the item is left out.
    if (input.cloudOrder)
        check.items.append(
            {Kind::cloudOrder, input.cloudOrder->isOK ? State::ok : State::warning, input.cloudOrder->text});

    check.items.append(input.isOnPower
                           ? Item{Kind::power, State::ok,
                                  QStringLiteral("Am Strom. Der ") + PlatformWords::word(QStringLiteral("Mac"))
                                      + QStringLiteral(" bleibt wach, solange es läuft.")}
                           : Item{Kind::power, State::warning,
                                  QStringLiteral("Kein Netzteil. Schließ den ")
                                      + PlatformWords::word(QStringLiteral("Mac"))
                                      + QStringLiteral(" an und lass den Deckel offen, sonst schläft er ein.")});
    if (input.libraryOnThisComputer) {
        // Nothing to plug in: the sentence says where the library is.
        check.items.append(input.libraryReachable ? Item{Kind::library, State::ok,
                                                         QStringLiteral("Die Bibliothek liegt auf ") + input.libraryName
                                                             + QLatin1Char('.')}
                                                  : Item{Kind::library, State::blocked,
                                                         QStringLiteral("Die Bibliothek auf ") + input.libraryName
                                                             + QStringLiteral(" lässt sich nicht lesen.")});
    } else {
        // An unreachable library blocks the run in both branches; only the wording differs, since
        // a drive can be plugged in and a folder on this computer cannot.
        check.items.append(
            input.libraryReachable
                ? Item{Kind::library, State::ok, input.libraryName + QStringLiteral(" ist angesteckt.")}
                : Item{Kind::library, State::blocked, input.libraryName + QStringLiteral(" ist nicht angesteckt.")});
    }
    check.items.append(input.oneDriveConnected
                           ? Item{Kind::cloud, State::ok, QStringLiteral("OneDrive ist verbunden.")}
                           : Item{Kind::cloud, State::blocked, QStringLiteral("OneDrive ist nicht verbunden.")});

    // Unknown space and too little space are warnings, not blocks: the run may start and upload
    // until OneDrive is full. An absent value has to be told apart from zero, which is a known
    // figure and goes to the shortage branch whenever something is to be moved.
    if (!input.freeBytes) {
        check.items.append(
            {Kind::space, State::warning, QStringLiteral("Wie viel Platz in OneDrive frei ist, ist noch unbekannt.")});
    } else if (*input.freeBytes < check.neededBytes) {
        check.items.append({Kind::space, State::warning,
                            QStringLiteral("Für alles fehlen in OneDrive ")
                                + GermanFormat::bytes(saturatingSub(check.neededBytes, *input.freeBytes))
                                + QStringLiteral(" (frei ") + GermanFormat::bytes(*input.freeBytes)
                                + QStringLiteral("). Hochgeladen wird das Wichtigste zuerst, bis OneDrive voll ")
                                + QStringLiteral("ist.")});
    } else {
        check.items.append({Kind::space, State::ok,
                            QStringLiteral("In OneDrive sind ") + GermanFormat::bytes(*input.freeBytes)
                                + QStringLiteral(" frei, gebraucht werden ") + GermanFormat::bytes(check.neededBytes)
                                + QLatin1Char('.')});
    }

    check.items.append(
        input.isMetered ? Item{Kind::network, State::warning,
                               QStringLiteral("Das Netz ist ein Hotspot oder Handy-Tarif. Über Nacht besser im WLAN.")}
                        : Item{Kind::network, State::ok, QStringLiteral("Im WLAN oder am Kabel.")});

    // A speed that is not a number counts as not measured.
    double speed = assumedBytesPerSecond;
    // The explicit test is needed because std::max with NaN as its first argument returns NaN,
    // which would spread into the duration. The lower bound of 1 byte per second also keeps a zero
    // or negative measurement from dividing by zero or giving a negative duration.
    if (input.bytesPerSecond && !std::isnan(*input.bytesPerSecond))
        speed = std::max(*input.bytesPerSecond, 1.0);
    // At the assumed speed, 36,000,000,000 bytes take 18,000 seconds, which is 5 hours; started at
    // 00:30, the label reads "fertig gegen 05:30". With nothing to move the duration is 0 and the
    // label stays absent.
    check.seconds = double(check.neededBytes) / speed;
    if (check.neededBytes >= 1) {
        // Far beyond any calendar the finish is simply "far away".
        const double ms = std::min(check.seconds * 1000.0, 1.0e15);
        // The cap on ms keeps the rounded value well inside qint64. Without it, a huge total at 1
        // byte per second would exceed the range of llround, whose result is then unspecified.
        check.finishLabel = finish(now.addMSecs(qint64(std::llround(ms))), now, timeZone);
    }
    // True only for a planned pass; every other organizing state, and no state at all, leaves it
    // false.
    check.organizeRuns = input.organize && input.organize->kind == Organize::Kind::planned;
    return check;
}

// Chooses the form by the distance between the two instants, not by the calendar day, so a finish
// after midnight still shows just the clock time.
QString NightCheck::finish(const QDateTime& finishTime, const QDateTime& from, const QTimeZone& timeZone)
{
    const qint64 ahead = from.msecsTo(finishTime);
    // 72,000 seconds are 20 hours. Below that a bare clock time cannot be mistaken for the same
    // time a day later; from exactly 20 hours on the weekday is added.
    if (ahead < 72000LL * 1000)
        return QStringLiteral("fertig gegen ") + clock(finishTime, timeZone);
    return QStringLiteral("fertig etwa ") + GermanFormat::weekdayTime(finishTime, timeZone);
}

QString NightCheck::clock(const QDateTime& time, const QTimeZone& timeZone)
{
    // A time the calendar cannot split into components is shown as 00:00 rather than reported as
    // an error.
    const auto parts = detail_NightCheck::calendarIn(timeZone).components(time);
    const int hour = parts ? parts->hour : 0;
    const int minute = parts ? parts->minute : 0;
    // Both numbers are padded to two digits, so 5 and 3 give "05:03".
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

// Tries the given hour on the day of after and moves on by one day if that is not later. For hour
// 22, a start at 21:15 gives 22:00 the same day; 22:00 exactly or 23:15 gives 22:00 the next day.
QDateTime NightCheck::next(int hour, const QDateTime& after, const QTimeZone& timeZone)
{
    const Calendar calendar = detail_NightCheck::calendarIn(timeZone);
    // If the hour cannot be set, after itself stands in. It is not later than itself, so the code
    // falls through to the step of one day.
    const QDateTime sameDay = calendar.settingTime(after, hour).value_or(after);
    if (sameDay > after)
        return sameDay;
    return calendar.addingDays(sameDay, 1).value_or(sameDay);
}

// kindFromString compares against these names, so changing one makes text stored under the old
// name unreadable.
QString toString(NightCheck::Kind kind)
{
    switch (kind) {
    case NightCheck::Kind::power:
        return QStringLiteral("power");
    case NightCheck::Kind::library:
        return QStringLiteral("library");
    case NightCheck::Kind::cloud:
        return QStringLiteral("cloud");
    case NightCheck::Kind::space:
        return QStringLiteral("space");
    case NightCheck::Kind::network:
        return QStringLiteral("network");
    case NightCheck::Kind::organize:
        return QStringLiteral("organize");
    case NightCheck::Kind::cards:
        return QStringLiteral("cards");
    case NightCheck::Kind::cloudOrder:
        return QStringLiteral("cloudOrder");
    }
    return {};
}

QString toString(NightCheck::State state)
{
    switch (state) {
    case NightCheck::State::ok:
        return QStringLiteral("ok");
    case NightCheck::State::warning:
        return QStringLiteral("warning");
    case NightCheck::State::blocked:
        return QStringLiteral("blocked");
    }
    return {};
}

namespace nightCheck {

// Searches by way of toString, so the names exist in one place only. The comparison is exact,
// including case: "cloudOrder" is found, "cloudorder" is not.
std::optional<NightCheck::Kind> kindFromString(const QString& text)
{
    for (const NightCheck::Kind k : allKinds())
        if (text == toString(k))
            return k;
    return std::nullopt;
}

// Must list every enumerator: a kind missing here still gets a name from toString, but
// kindFromString can no longer find it.
QList<NightCheck::Kind> allKinds()
{
    using K = NightCheck::Kind;
    return {K::power, K::library, K::cloud, K::space, K::network, K::organize, K::cards, K::cloudOrder};
}

} // namespace nightCheck

// Mixes in the same three fields that Item's operator== compares, so equal items get equal hashes.
// A field added to Item can be left out here without breaking that; a hashed field must stay part
// of the comparison.
size_t qHash(const NightCheck::Item& item, size_t seed)
{
    return qHashMulti(seed, int(item.kind), int(item.state), item.text);
}

} // namespace kelvast
