#include "Quorvel/FolderAccess/AccessPlace.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "platform/Defaults.h"

#include <QFileInfo>
#include <QHashFunctions>

namespace quorvel {

bool AccessPlace::readsOnly() const
{
    using Step = kelvast::FirstStartPlan::Step;
    return step == Step::data || step == Step::settings || step == Step::exports;
}

QString AccessPlace::explanation() const
{
    using Step = kelvast::FirstStartPlan::Step;
    switch (step) {
    case Step::data:
        return QStringLiteral("Quorvel kopiert Bewertungen, Abenteuer und Sammlungen aus diesem Ordner. Hier wird "
                              "nichts verändert.");
    case Step::settings:
        return QStringLiteral("Wähl „") + QFileInfo(url).fileName()
            + QStringLiteral("“. Quorvel liest deine Einstellungen daraus. Hier wird nichts verändert.");
    case Step::library:
        return QStringLiteral("Erlaub Quorvel den Ordner mit deiner Bibliothek. Quorvel liest und schreibt nur dort.");
    case Step::backup:
        return QStringLiteral(
            "Erlaub Quorvel den Ordner mit deinem Backup. Quorvel legt dort nur dazu und löscht nie.");
    case Step::exports:
        return QStringLiteral("Erlaub Quorvel deinen Export-Ordner. Quorvel liest dort nur.");
    }
    return {};
}

size_t qHash(const AccessPlace& place, size_t seed)
{
    return qHashMulti(seed, place.id(), place.url);
}

QList<AccessPlace> storedFolderPlaces()
{
    using Step = kelvast::FirstStartPlan::Step;
    const std::pair<const char*, Step> keys[] = {
        {"libraryFolderPath", Step::library},
        {"backupFolderPath", Step::backup},
        {"exportFolder", Step::exports},
    };
    const auto& defaults = kelvast::platform::Defaults::standard();
    QList<AccessPlace> places;
    for (const auto& [key, step] : keys) {
        const std::optional<QString> path = defaults.string(QString::fromLatin1(key));
        if (path && !path->isEmpty())
            places.append(AccessPlace{step, *path});
    }
    return places;
}

QList<AccessPlace> unreadableFolderPlaces()
{
    if (!FolderAccess::isSandboxed())
        return {};
    QList<AccessPlace> places;
    for (const AccessPlace& place : storedFolderPlaces()) {
        if (QFileInfo::exists(place.url) && !FolderAccess::isReadable(place.url))
            places.append(place);
    }
    return places;
}

} // namespace quorvel
