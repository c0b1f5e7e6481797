#pragma once

// Helpers of the widget tests: the interface fonts registered once, grab()
// saved as PNG under the build folder, colour sampling, menu contents.

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/TextLines.h"

#include "testsupport/TestHelpers.h"
#include "testsupport/TestPaths.h"
#include <QAbstractAnimation>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace quorvel::testing {

/// Keeps every thread of the global pool busy while it lives, so that work
/// a view hands to the pool waits there: the view's state while its work is
/// out can then be checked without racing the pool.
///
/// Nothing is painted meanwhile: Qt's raster engine hands the parts of a
/// large fill to the same global pool and waits for them, which would wait
/// for ever behind the held threads. The windows' updates are off until the
/// release; a window shown for the hold is best laid out without a screen
/// (`Qt::WA_DontShowOnScreen`), since the window system's own paint events
/// come whatever the updates say.
class HeldPool {
public:
    HeldPool() : m_gate(std::make_shared<Gate>())
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->updatesEnabled()) {
                window->setUpdatesEnabled(false);
                m_stilled.append(window);
            }
        }
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start(
                [gate = m_gate] {
                    std::unique_lock lock(gate->mutex);
                    ++gate->holding;
                    gate->opened.wait(lock, [&] { return gate->released; });
                },
                std::numeric_limits<int>::max());
        m_held = kelvast::testing::waitFor([&] {
            std::lock_guard lock(m_gate->mutex);
            return m_gate->holding == threads;
        });
    }
    ~HeldPool() { release(); }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    /// Whether every thread of the pool is held.
    bool isHolding() const { return m_held; }
    void release()
    {
        {
            std::lock_guard lock(m_gate->mutex);
            m_gate->released = true;
        }
        m_gate->opened.notify_all();
        for (const QPointer<QWidget>& window : std::exchange(m_stilled, {}))
            if (window)
                window->setUpdatesEnabled(true);
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        int holding = 0;
        bool released = false;
    };
    std::shared_ptr<Gate> m_gate;
    bool m_held = false;
    QList<QPointer<QWidget>> m_stilled;
};

inline void registerTestFonts()
{
    // The folder beside the pictures' one, named without "..": the pictures'
    // folder does not exist before the first picture of a fresh build, and a
    // path through a missing folder finds no fonts for the whole run.
    static const bool done = [] {
        const QString folder = QDir::cleanPath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/../fonts"));
        if (Font::registerAppFonts(folder).isEmpty())
            qWarning("No interface fonts in %s: this run draws with the system font", qPrintable(folder));
        return true;
    }();
    (void)done;
}

/// The animations of the widget and of anything in it that run now, those
/// that repeat without end (a spinner) aside.
inline QList<QPointer<QAbstractAnimation>> runningAnimations(const QWidget* widget)
{
    QList<QPointer<QAbstractAnimation>> running;
    for (QAbstractAnimation* animation : widget->findChildren<QAbstractAnimation*>())
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0)
            running.append(animation);
    return running;
}

/// Lays the widget out at `size` (or its size hint), lets the fades and
/// moves end that run when it is called, renders it and saves the picture
/// as QUORVEL_TEST_OUTPUT/<name>.png. Returns the picture at device pixel
/// ratio 1.
inline QImage saveGrab(QWidget* widget, const QString& name, QSize size = {})
{
    registerTestFonts();
    // Only these: what the showing below sets moving (a hover under the
    // pointer) is part of the picture's moment.
    const QList<QPointer<QAbstractAnimation>> moving = runningAnimations(widget);
    widget->setAttribute(Qt::WA_DontShowOnScreen, false);
    if (size.isValid())
        widget->resize(size);
    else
        widget->resize(widget->sizeHint().expandedTo(QSize(10, 10)));
    if (!widget->isVisible())
        widget->show();
    widget->ensurePolished();
    QCoreApplication::processEvents();
    // A picture only: one still moving after the bound is taken as it stands.
    kelvast::testing::waitFor(
        [&moving] {
            return std::none_of(moving.cbegin(), moving.cend(), [](const QPointer<QAbstractAnimation>& animation) {
                return animation && animation->state() == QAbstractAnimation::Running;
            });
        },
        20000);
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

/// The texts of the labels and of the wrapped texts below `root`.
inline QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        texts << label->text();
    for (const ClampedText* text : root->findChildren<ClampedText*>())
        texts << text->text();
    return texts;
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
