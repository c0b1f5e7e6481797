#pragma once

// Helpers of the widget tests: the interface fonts registered once, grab()
// saved as PNG under the build folder, colour sampling, menu contents.

#include "Quorvel/Brand/Font.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QWidget>
#include "testsupport/TestPaths.h"

namespace quorvel::testing {

inline void registerTestFonts()
{
    static const bool done = [] {
        Font::registerAppFonts(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/../fonts"));
        return true;
    }();
    (void)done;
}

/// Lays the widget out at `size` (or its size hint), renders it and saves
/// the picture as QUORVEL_TEST_OUTPUT/<name>.png. Returns the picture at
/// device pixel ratio 1.
inline QImage saveGrab(QWidget* widget, const QString& name, QSize size = {})
{
    registerTestFonts();
    widget->setAttribute(Qt::WA_DontShowOnScreen, false);
    if (size.isValid())
        widget->resize(size);
    else
        widget->resize(widget->sizeHint().expandedTo(QSize(10, 10)));
    if (!widget->isVisible())
        widget->show();
    widget->ensurePolished();
    QCoreApplication::processEvents();
    QImage image = widget->grab().toImage();
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    image.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/") + name + QStringLiteral(".png"));
    return image;
}

/// Whether two colours match within a small tolerance per channel.
inline bool nearColour(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

/// The titles of a menu's actions, a checkmarked one with "✓ ", a divider
/// "—"; none without a menu.
inline QStringList menuLines(const QMenu* menu)
{
    QStringList titles;
    if (!menu)
        return titles;
    for (const QAction* action : menu->actions())
        titles << (action->isSeparator()
                       ? QStringLiteral("—")
                       : (action->icon().isNull() ? QString() : QStringLiteral("✓ ")) + action->text());
    return titles;
}

/// The submenu of the menu's first action of that title, if any.
inline QMenu* submenu(const QMenu* menu, const QString& title)
{
    if (menu)
        for (const QAction* action : menu->actions())
            if (action->text() == title)
                return action->menu();
    return nullptr;
}

} // namespace quorvel::testing
