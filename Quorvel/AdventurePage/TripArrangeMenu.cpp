/*
 * Builds the arranging part of an adventure's context menu and carries out what is chosen there.
 * addEntries runs while the menu is being filled and needs the adventure and library models at
 * that moment. Its handlers run later, so they hold copies of the trip and the model pointers, ask
 * again for the model they need and do nothing when it is gone. The static helpers hold no state,
 * so each can be called without a menu.
 */
#include "Quorvel/AdventurePage/TripArrangeMenu.h"

#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "core/PlatformWords.h"
#include "library/AdventureMerge.h"
#include "library/TripArrangement.h"
#include "platform/FileReveal.h"

#include <QDir>
#include <QMenu>
#include <QPointer>

namespace quorvel {

QString TripArrangeMenu::kindWord(kelvast::TripKind kind)
{
    switch (kind) {
    case kelvast::TripKind::adventure:
        return QStringLiteral("Abenteuer");
    case kelvast::TripKind::shoot:
        return QStringLiteral("Shooting");
    case kelvast::TripKind::collection:
        return QStringLiteral("Sonstige");
    }
    // Reached only by a value outside the three kinds; such a kind gets an empty word.
    return {};
}

kelvast::TripKind TripArrangeMenu::currentKind(const LibraryReadingsModel& library, const kelvast::Trip& trip)
{
    return library.arrangement().apply(library.trips()).kind(trip);
}

void TripArrangeMenu::choose(TripArrangingModel& arranging, const kelvast::Trip& trip, kelvast::TripKind kind)
{
    // Compares with the trip's own kind, not the one in effect. For a shoot now arranged as a
    // collection, choosing shoot passes nullopt, while choosing collection again passes
    // collection.
    arranging.setKind(kind == trip.kind ? std::nullopt : std::optional<kelvast::TripKind>(kind), trip);
}

std::optional<QString> TripArrangeMenu::folderOnDisk(const LibraryReadingsModel& readings, const kelvast::Trip& trip)
{
    const std::optional<QString> library = readings.folder();
    if (!library || library->isEmpty())
        return std::nullopt;
    // A trip with an empty folder lies in the library folder itself. cleanPath drops doubled
    // slashes: library "/a/b/" and folder "c" give "/a/b/c".
    return trip.folder.isEmpty() ? QDir::cleanPath(*library)
                                 : QDir::cleanPath(*library + QLatin1Char('/') + trip.folder);
}

void TripArrangeMenu::reveal(const LibraryReadingsModel& library, const kelvast::Trip& trip)
{
    if (const std::optional<QString> folder = folderOnDisk(library, trip))
        kelvast::platform::FileReveal::showItems({*folder});
}

void TripArrangeMenu::addEntries(QMenu& menu, const AdventureFaces& faces, const kelvast::Trip& trip)
{
    if (!faces.adventure || !faces.library)
        return;
    AdventureFacesPointer guarded = faces;
    QMenu* kinds = menu.addMenu(QStringLiteral("Art"));
    const kelvast::TripKind current = currentKind(*faces.library, trip);
    for (const kelvast::TripKind kind : kelvast::allTripKinds) {
        // The submenu is the context object, so the connection ends with it.
        QAction* action = kinds->addAction(kindWord(kind), kinds, [guarded, trip, kind] {
            if (TripArrangingModel* arranging = guarded.arranging())
                choose(*arranging, trip, kind);
        });
        if (kind == current)
            action->setIcon(Symbols::icon(QStringLiteral("checkmark"), Palette::ink()));
    }
    menu.addSeparator();
    if (kelvast::AdventureMerge::canMerge(trip))
        menu.addAction(QStringLiteral("Mit Abenteuer zusammenführen …"), &menu, [guarded, trip] {
            if (AdventureWindowModel* window = guarded.window())
                window->setMergeSource(trip);
        });
    menu.addAction(QStringLiteral("Im ") + kelvast::PlatformWords::word(QStringLiteral("Finder"))
                       + QStringLiteral(" zeigen"),
                   &menu, [guarded, trip] {
                       if (const LibraryReadingsModel* library = guarded.library())
                           reveal(*library, trip);
                   });
}

} // namespace quorvel
