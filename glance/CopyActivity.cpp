#include "glance/CopyActivity.h"

#include "core/GermanFormat.h"
#include "core/KelvastError.h"
#include "glance/GlanceFormat.h"
#include "glance/GlanceSnapshot.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelvast {

namespace detail_copyactivity {

// The quotient of done and total bytes held at 0 or above, in whole percent,
// counted in integers so 57 of 100 is 57 (in floating point 0.57 × 100 lies
// just below 57).
int wholePercent(qint64 done, qint64 total)
{
    if (done <= 0)
        return 0;
    const __int128 hundredfold = __int128(done) * 100;
    if (hundredfold >= __int128(total) * 99)
        return 99;
    return int(hundredfold / total);
}

} // namespace detail_copyactivity

QString CopyActivityContent::rawValue(Phase phase)
{
    switch (phase) {
    case Phase::copying:
        return QStringLiteral("copying");
    case Phase::paused:
        return QStringLiteral("paused");
    case Phase::interrupted:
        return QStringLiteral("interrupted");
    case Phase::driveMissing:
        return QStringLiteral("driveMissing");
    case Phase::finished:
        return QStringLiteral("finished");
    }
    return {};
}

std::optional<CopyActivityContent::Phase> CopyActivityContent::phaseFromRawValue(const QString& text)
{
    for (const Phase phase : {Phase::copying, Phase::paused, Phase::interrupted, Phase::driveMissing, Phase::finished})
        if (rawValue(phase) == text)
            return phase;
    return std::nullopt;
}

double CopyActivityContent::fraction() const
{
    if (isFinished())
        return 1.0;
    if (totalBytes <= 0)
        return 0.0;
    return std::clamp(double(doneBytes) / double(totalBytes), 0.0, 0.99);
}

int CopyActivityContent::percent() const
{
    if (isFinished())
        return 100;
    if (totalBytes <= 0)
        return 0;
    return detail_copyactivity::wholePercent(doneBytes, totalBytes);
}

QString CopyActivityContent::title() const
{
    const auto ofTotal = [this] {
        return GermanFormat::number(doneFiles) + QStringLiteral(" von ") + GermanFormat::number(totalFiles);
    };
    switch (phase) {
    case Phase::copying:
        return QStringLiteral("Sichere ") + ofTotal();
    case Phase::paused:
    case Phase::interrupted:
    case Phase::driveMissing:
        return QStringLiteral("Angehalten bei ") + ofTotal();
    case Phase::finished:
        if (failedFiles <= 0)
            return GlanceFormat::files(doneFiles) + QStringLiteral(" geprüft");
        return GlanceFormat::files(failedFiles) + QStringLiteral(" nicht gesichert");
    }
    return {};
}

QString CopyActivityContent::detail() const
{
    switch (phase) {
    case Phase::copying:
        if (!remainingSeconds)
            return QStringLiteral("Jede Kopie wird geprüft.");
        return QStringLiteral("noch ") + GlanceFormat::duration(*remainingSeconds);
    case Phase::paused:
        return QStringLiteral("„Weiter“ in Quorvel kopiert nur den Rest.");
    case Phase::interrupted:
        return QStringLiteral("Öffne Quorvel, dann geht es weiter.");
    case Phase::driveMissing:
        return QStringLiteral("Karte oder SSD fehlt. Wieder anstecken.");
    case Phase::finished:
        if (failedFiles > 0)
            return QStringLiteral("Der Rest ist geprüft.");
        if (cardReleased)
            return QStringLiteral("Die Karte ist frei.");
        return QStringLiteral("In der Bibliothek. Als Nächstes OneDrive.");
    }
    return {};
}

QString CopyActivityContent::detail(bool isStale) const
{
    if (isStale && !isFinished())
        return QStringLiteral("Quorvel meldet sich nicht. Öffne die App.");
    return detail();
}

GlanceTrail CopyActivityContent::trail() const
{
    using State = Trail::MarkState;
    const bool inLibrary = cardReleased || (isFinished() && failedFiles == 0);
    GlanceTrail result;
    result.marks = {
        Trail::Mark{QStringLiteral("SD-Karte"), State::done},
        Trail::Mark{QStringLiteral("Bibliothek"), inLibrary ? State::done : State::single},
        Trail::Mark{QStringLiteral("OneDrive"), cardReleased ? State::done : State::open},
    };
    result.summit = QStringLiteral("frei");
    return result;
}

Json CopyActivityContent::toJson() const
{
    Json o{{"phase", rawValue(phase)},    {"doneFiles", doneFiles},   {"totalFiles", totalFiles},
           {"doneBytes", doneBytes},      {"totalBytes", totalBytes}, {"failedFiles", failedFiles},
           {"cardReleased", cardReleased}};
    if (remainingSeconds) {
        if (!std::isfinite(*remainingSeconds))
            throw GlanceEncodingError(QStringLiteral("Keine endliche Zahl: remainingSeconds"));
        o["remainingSeconds"] = *remainingSeconds;
    }
    return o;
}

CopyActivityContent CopyActivityContent::fromJson(const Json& value)
{
    CopyActivityContent c;
    const QString phaseText = json::required(value, "phase").get<QString>();
    const auto phase = phaseFromRawValue(phaseText);
    if (!phase)
        throw DecodingError(phaseText);
    c.phase = *phase;
    c.doneFiles = json::decodeInt64(json::required(value, "doneFiles"));
    c.totalFiles = json::decodeInt64(json::required(value, "totalFiles"));
    c.doneBytes = json::decodeInt64(json::required(value, "doneBytes"));
    c.totalBytes = json::decodeInt64(json::required(value, "totalBytes"));
    c.failedFiles = json::decodeInt64(json::required(value, "failedFiles"));
    const Json& released = json::required(value, "cardReleased");
    if (!released.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: cardReleased"));
    c.cardReleased = released.get<bool>();
    if (const Json* remaining = json::optionalMember(value, "remainingSeconds")) {
        if (!remaining->is_number())
            throw DecodingError(QStringLiteral("Zahl erwartet: remainingSeconds"));
        c.remainingSeconds = remaining->get<double>();
    }
    return c;
}

size_t qHash(const CopyActivityContent& c, size_t seed) noexcept
{
    seed = qHashMulti(seed, int(c.phase), c.doneFiles, c.totalFiles, c.doneBytes, c.totalBytes, c.failedFiles,
                      c.cardReleased);
    return c.remainingSeconds ? qHashMulti(seed, true, *c.remainingSeconds) : ::qHash(false, seed);
}

ActivityThrottle::ActivityThrottle(double interval, double minimumGap, int percentStep)
    : m_interval(interval), m_minimumGap(minimumGap), m_percentStep(percentStep)
{}

bool ActivityThrottle::admit(const CopyActivityContent& content, const QDateTime& now)
{
    const auto accept = [&] {
        m_last = std::make_pair(now, content);
        return true;
    };
    if (!m_last)
        return accept();
    const auto& [time, last] = *m_last;
    if (content.phase != last.phase)
        return accept();
    if (content == last)
        return false;
    const double elapsed = double(time.msecsTo(now)) / 1000.0;
    if (content.failedFiles != last.failedFiles || content.cardReleased != last.cardReleased)
        return accept();
    // A clock set back makes the time since the last state negative; waiting
    // until it catches up would hold every change back, so the interval
    // counts as passed.
    if (elapsed >= m_interval || elapsed < 0)
        return accept();
    if (elapsed < m_minimumGap)
        return false;
    if (std::abs(content.percent() - last.percent()) >= m_percentStep)
        return accept();
    return false;
}

void ActivityThrottle::reset()
{
    m_last.reset();
}

} // namespace kelvast
