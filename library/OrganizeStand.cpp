/*
 * Turns the stored setup values and the organize history into one small value that says where the
 * user stands, and words history entries in German. make() chooses which run and which check
 * count, and place() reads the root that make() accepted. steps() words a run by its number of
 * steps and hands an entry without that number to summary(), which is a member of
 * OrganizeHistory::Entry but is defined here. drives() works on the stored drive list alone and
 * needs no stand.
 */
#include "library/OrganizeStand.h"

#include "core/GermanFormat.h"
#include "core/Unicode.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace kelvast {

std::optional<OrganizeStand> OrganizeStand::make(const QString& setUpRoot, const std::optional<QString>& templateRaw,
                                                 const OrganizeHistory& history)
{
    const std::optional<OrganizeHistory::Entry> run = history.lastRun();
    // A recorded run is enough for a stand even when no root is stored. A check alone is not: with
    // an empty root and no run the result is absent.
    if (setUpRoot.isEmpty() && !run)
        return std::nullopt;
    OrganizeStand stand;
    stand.lastRun = run;
    const std::optional<OrganizeHistory::Entry> check = history.lastCheck();
    // The comparison is strict, so a check with the same date as the run is left out. Without a
    // run, the last check is kept whatever its date.
    if (check && (!run || check->date > run->date))
        stand.lastCheck = check;
    // A text that does not start with a slash leaves root absent; the call still returns a stand.
    if (setUpRoot.startsWith(QLatin1Char('/')))
        stand.root = setUpRoot;
    const std::optional<OrganizeTemplate::ID> id =
        templateRaw ? OrganizeTemplate::idFromString(*templateRaw) : std::nullopt;
    stand.templateId = id.value_or(OrganizeTemplate::ID::ssd);
    return stand;
}

std::optional<QString> OrganizeStand::place() const
{
    if (!root)
        return std::nullopt;
    QString path = *root;
    // QFileInfo::fileName() is empty for a path that ends in a slash, so "/Volumes/Reise SSD/" is
    // trimmed first. The size test stops at "/", which is returned as it is because it has no last
    // component.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return QFileInfo(path).fileName();
}

QString OrganizeStand::steps(const OrganizeHistory::Entry& entry)
{
    if (!entry.done)
        return entry.summary();
    // Zero done steps with two skipped ones give "0 Schritte erledigt, 2 ausgelassen"; "nichts zu
    // tun" needs both to be zero.
    const int done = *entry.done;
    const int skipped = entry.skipped;
    QString text;
    if (done == 1)
        text = QStringLiteral("1 Schritt erledigt");
    else if (done == 0 && skipped == 0)
        return QStringLiteral("nichts zu tun");
    else
        text = GermanFormat::number(done) + QStringLiteral(" Schritte erledigt");
    if (skipped > 0)
        text += QStringLiteral(", ") + GermanFormat::number(skipped) + QStringLiteral(" ausgelassen");
    return text;
}

QString OrganizeHistory::Entry::summary() const
{
    if (kind == Kind::check) {
        if (openSteps < 1)
            return QStringLiteral("alles an seinem Platz");
        const QString steps =
            openSteps == 1 ? QStringLiteral("1 Schritt") : QString::number(openSteps) + QStringLiteral(" Schritte");
        return steps + QStringLiteral(" offen, ") + GermanFormat::bytes(openBytes);
    }
    QStringList parts;
    if (moved > 0)
        parts << (moved == 1 ? QStringLiteral("1 Umzug") : GermanFormat::number(moved) + QStringLiteral(" Umzüge"));
    if (copied > 0)
        parts << (copied == 1 ? QStringLiteral("1 Aufnahme kopiert")
                              : GermanFormat::number(copied) + QStringLiteral(" Aufnahmen kopiert"));
    if (trashed > 0)
        parts << (trashed == 1 ? QStringLiteral("1 Eintrag")
                               : GermanFormat::number(trashed) + QStringLiteral(" Einträge"))
                + QStringLiteral(" im Papierkorb (") + GermanFormat::bytes(trashedBytes) + QLatin1Char(')');
    if (skipped > 0)
        parts << (skipped == 1 ? QStringLiteral("1 blieb liegen")
                               : GermanFormat::number(skipped) + QStringLiteral(" blieben liegen"));
    if (parts.isEmpty())
        return QStringLiteral("nichts zu tun");
    return parts.join(QStringLiteral(", "));
}

QString OrganizeStand::drives(const QString& list, const std::optional<QString>& path)
{
    if (!path || !path->startsWith(QLatin1Char('/')))
        return list;
    QStringList pieces = list.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Canonical equality treats a composed "ü" and a "u" with a combining mark as the same path,
    // so one drive is not listed twice.
    const bool listed = std::any_of(pieces.cbegin(), pieces.cend(),
                                    [&path](const QString& piece) { return unicode::canonicallyEqual(piece, *path); });
    if (listed)
        return list;
    pieces.append(*path);
    std::sort(pieces.begin(), pieces.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return pieces.join(QLatin1Char('\n'));
}

size_t qHash(const OrganizeStand& stand, size_t seed) noexcept
{
    // The presence flag is hashed beside the value, so an absent root and an empty one feed
    // different input.
    seed = qHashMulti(seed, stand.root.has_value(), stand.root.value_or(QString()), stand.templateId);
    seed = qHashMulti(seed, stand.lastRun.has_value(), stand.lastRun ? qHash(*stand.lastRun) : 0);
    return qHashMulti(seed, stand.lastCheck.has_value(), stand.lastCheck ? qHash(*stand.lastCheck) : 0);
}

} // namespace kelvast
