/*
 * Turns a trip into the row's items and shows them, on the GUI thread for small trips and through
 * the pool for large ones. Both the constructor and setTrip go through rebuild, which numbers each
 * request, and every result reaches the row through present. The static functions read nothing but
 * their arguments, which lets a worker run them on a copy of the trip.
 */
#include "Quorvel/AdventurePage/TripFactsRow.h"

#include "Quorvel/Design/Palette.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "library/TripDevices.h"

#include <algorithm>

namespace quorvel {

TripFactsRow::TripFactsRow(kelvast::Trip trip, QWidget* parent) : PageFactRow(parent), m_trip(std::move(trip))
{
    setObjectName(QStringLiteral("TripFactsRow"));
    // Under reduce motion a changed count fades in the reduced curve.
    setFadesUnderReduceMotion(true);
    rebuild();
}

TripFactsRow::~TripFactsRow()
{
    // The worker owns copies of the trip and the calendar, so cancelling without waiting is enough
    // here.
    m_working.cancel();
}

void TripFactsRow::setTrip(const kelvast::Trip& trip)
{
    // An equal trip leaves the shown items and a gathering under way as they are.
    if (trip == m_trip)
        return;
    m_trip = trip;
    rebuild();
}

std::optional<QString> TripFactsRow::deviceName(const kelvast::Trip& trip, const kelvast::RelativePath& path)
{
    const auto found = trip.facts.constFind(path);
    if (found == trip.facts.constEnd())
        return std::nullopt;
    // An empty camera name counts as missing, so the maker's label gets its turn.
    if (found->camera && !found->camera->isEmpty())
        return found->camera;
    if (found->device)
        return kelvast::label(*found->device);
    return std::nullopt;
}

QList<TripFact> TripFactsRow::facts(const kelvast::Trip& trip, const kelvast::Calendar& calendar)
{
    const kelvast::TripFacts facts = kelvast::TripFacts::of(
        trip.photos, trip.videos,
        [&trip](const kelvast::RelativePath& path) -> std::optional<QDateTime> {
            const auto found = trip.facts.constFind(path);
            // A file without facts has no capture time, the same answer as facts without one.
            return found == trip.facts.constEnd() ? std::nullopt : found->captured;
        },
        [&trip](const kelvast::RelativePath& path) { return deviceName(trip, path); }, calendar);
    QList<TripFact> items;
    if (const std::optional<QString> period = trip.periodText(calendar)) {
        QStringList parts{*period};
        if (const std::optional<QString> days = facts.dayLabel())
            parts.append(*days);
        items.append({QStringLiteral("calendar"), parts.join(QStringLiteral(" · ")),
                      QStringLiteral("Zeitraum und Tage mit Aufnahmen"), std::nullopt});
    }
    // A count of zero adds no item, so an adventure without photos starts its counts with the
    // videos.
    if (facts.photos >= 1)
        items.append({QStringLiteral("photo"), kelvast::GermanFormat::number(facts.photos),
                      kelvast::GermanFormat::counted(facts.photos, QStringLiteral("Foto"), QStringLiteral("Fotos")),
                      facts.photos});
    if (facts.videos >= 1)
        items.append({QStringLiteral("video"), kelvast::GermanFormat::number(facts.videos),
                      kelvast::GermanFormat::counted(facts.videos, QStringLiteral("Video"), QStringLiteral("Videos")),
                      facts.videos});
    if (const std::optional<QString> devices = facts.deviceLabel())
        items.append({QStringLiteral("camera"), *devices, QString(), facts.devices});
    return items;
}

void TripFactsRow::rebuild()
{
    // A gathering still on the pool is of an older state: its answer is
    // dropped when it comes back.
    const int request = ++m_request;
    m_working.cancel();
    // Photos and videos count together: 1,500 and 500 are still gathered here, one file more goes
    // to the pool.
    if (m_trip.photos.size() + m_trip.videos.size() <= inlineFiles) {
        present(facts(m_trip, kelvast::Calendar::system()));
        return;
    }
    m_current = false;
    m_working = kelvast::runDetached(
        kelvast::TaskPriority::userInitiated,
        [trip = m_trip, calendar = kelvast::Calendar::system()](const kelvast::DetachedStop& stop) {
            return stop.requested() ? QList<TripFact>() : facts(trip, calendar);
        });
    kelvast::whenFinished(this, m_working, [this, request](const QFuture<QList<TripFact>>& done) {
        // A finished answer may already be queued when a newer trip arrives. If request 3 comes
        // back while m_request is 4, it is dropped. The result count is checked because result()
        // needs a result to exist.
        if (request == m_request && !done.isCanceled() && done.resultCount() > 0)
            present(done.result());
    });
}

void TripFactsRow::present(const QList<TripFact>& items)
{
    // Items and flag are set before the signal, so a listener that asks items() or isCurrent()
    // gets the new state.
    m_items = items;
    m_current = true;
    QList<PageFact> shown;
    for (const TripFact& fact : std::as_const(m_items))
        shown.append({fact.symbol, fact.text, fact.number ? std::optional<qint64>(*fact.number) : std::nullopt,
                      Palette::inkMuted(), fact.help});
    setFacts(shown);
    emit itemsChanged();
}

} // namespace quorvel
