#pragma once

// The Unsplash entries of the menus that act on a selection of library
// photos (the grid's tile menu, the viewer's add menu, the "Bild" menu):
// one entry that marks the photos for the Unsplash portfolio or takes them
// out again, and, when any is marked, one that opens the studio on its
// portfolio. Only for users who work with Unsplash.

#include "core/WorkSetup.h"
#include "unsplash/UnsplashPortfolio.h"

#include <QStringList>

class QMenu;

namespace quorvel {

class UnsplashMarksModel;

namespace UnsplashMarkMenuItems {

/// How the selection stands in the portfolio; a path that is no valid
/// library path counts as not in it.
struct Standing {
    bool allMarked = false;
    bool allOnline = false;
    bool anyMarked = false;
};
Standing standing(const kelvast::unsplash::UnsplashPortfolio& portfolio, const QStringList& paths);

/// "Für Unsplash" for one path, else the count and " für Unsplash".
QString markText(const QStringList& paths);

/// Whether the menus offer the entries at all: Unsplash is in use (a
/// username, a sign-in or a portfolio entry) or the work is stock
/// photography.
bool offered(const UnsplashMarksModel& unsplash, const kelvast::WorkSetup& setup);

/// Appends the entries for the paths to `menu`; the number appended (none
/// for an empty selection, without the marks, or when Unsplash is not in
/// use and the work (`setup`) is not stock photography).
int add(QMenu& menu, UnsplashMarksModel* marks, const kelvast::WorkSetup& setup, const QStringList& paths);

} // namespace UnsplashMarkMenuItems

} // namespace quorvel
