/*
 * Works out how a selection of photos stands in the portfolio and appends up to two matching
 * entries to a menu. Callers use add(): offered() decides whether anything is added, standing()
 * which form the first entry takes and markText() its words. The entries act later, on the paths
 * copied while the menu was built.
 */
#include "Quorvel/UnsplashViews/UnsplashMarkMenuItems.h"

#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/UnsplashService/UnsplashMarksModel.h"
#include "core/RelativePath.h"
#include "core/WorkSetup.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace quorvel::UnsplashMarkMenuItems {

using kelvast::unsplash::UnsplashPortfolioState;

Standing standing(const kelvast::unsplash::UnsplashPortfolio& portfolio, const QStringList& paths)
{
    Standing result;
    // Both flags start true and the loop can only clear them. An empty selection has to start at
    // false, or it would count as fully marked and online. One online path plus one without an
    // entry ends with only anyMarked set.
    result.allMarked = !paths.isEmpty();
    result.allOnline = !paths.isEmpty();
    for (const QString& text : paths) {
        const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::make(text);
        const std::optional<kelvast::unsplash::UnsplashPortfolioEntry> entry =
            path ? portfolio.entry(*path) : std::nullopt;
        if (entry) {
            result.anyMarked = true;
            if (entry->state != UnsplashPortfolioState::online)
                result.allOnline = false;
        } else {
            result.allMarked = false;
            result.allOnline = false;
        }
    }
    return result;
}

QString markText(const QStringList& paths)
{
    if (paths.size() == 1)
        return QStringLiteral("Für Unsplash");
    return QString::number(paths.size()) + QStringLiteral(" für Unsplash");
}

bool offered(const UnsplashMarksModel& unsplash, const kelvast::WorkSetup& setup)
{
    return unsplash.inUse() || setup.kinds.contains(kelvast::WorkSetup::Kind::stock);
}

int add(QMenu& menu, UnsplashMarksModel* marks, const kelvast::WorkSetup& setup, const QStringList& paths)
{
    if (paths.isEmpty() || !marks)
        return 0;
    UnsplashMarksModel& unsplash = *marks;
    if (!offered(unsplash, setup))
        return 0;

    const Standing state = standing(unsplash.portfolio(), paths);
    const QIcon check = Symbols::icon(QStringLiteral("checkmark"), Palette::ink());
    QAction* mark = nullptr;
    // Has to be tested before allMarked, which is also true here; otherwise photos that are
    // already online would be offered for unmarking.
    if (state.allOnline) {
        mark = menu.addAction(check, QStringLiteral("Liegt auf Unsplash"));
        mark->setEnabled(false);
    } else {
        mark = state.allMarked ? menu.addAction(check, markText(paths)) : menu.addAction(markText(paths));
    }
    mark->setObjectName(QStringLiteral("unsplashMark"));
    mark->setIconVisibleInMenu(true);
    const UnsplashMarksPointer service(&unsplash);
    // Fixed while the menu is built, so the click does what the check mark announced even if the
    // portfolio has changed since. A partly marked selection counts as not marked, and the click
    // passes all its paths to mark().
    const bool unmark = state.allMarked;
    // The action outlives the menu's own life only as long as the service.
    QObject::connect(mark, &QAction::triggered, unsplash.unsplashMarksObject(), [service, paths, unmark] {
        if (!service)
            return;
        if (unmark)
            service->unmark(paths);
        else
            service->mark(paths);
    });
    // One marked photo is enough for the second entry, so it also follows the disabled "Liegt auf
    // Unsplash".
    if (!state.anyMarked)
        return 1;
    QAction* open = menu.addAction(QStringLiteral("Unsplash öffnen …"));
    open->setObjectName(QStringLiteral("unsplashOpenPortfolio"));
    QObject::connect(open, &QAction::triggered, unsplash.unsplashMarksObject(), [service] {
        if (service)
            service->openStudio(UnsplashStudioTab::portfolio);
    });
    return 2;
}

} // namespace quorvel::UnsplashMarkMenuItems
