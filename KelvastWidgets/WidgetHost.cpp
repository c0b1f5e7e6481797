/*
 * Keeps the placed widget windows on the desktop, feeds them from one SnapshotFollower and stores
 * where they stand. Each entry the follower hands out goes through show to the windows in
 * m_windows and to an open gallery. Signals from a window or the gallery come back as add, remove,
 * open or a family change. Changes of the set or a family are saved at once, moves only after a
 * pause. start has to be called once the host is built, as it loads the placement and sets the
 * follower going.
 */
#include "KelvastWidgets/WidgetHost.h"

#include "KelvastWidgets/WidgetGallery.h"
#include "KelvastWidgets/WidgetWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace kelvast {

// The follower is built from m_setup because setup has been moved from by then. Members are
// initialised in the order of their declaration, so m_setup has to stay declared ahead of
// m_follower.
WidgetHost::WidgetHost(Setup setup, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)), m_follower(m_setup.store, m_setup.calendar)
{
    connect(&m_follower, &SnapshotFollower::entryChanged, this, &WidgetHost::show);
    // Positions are written once a drag has come to rest.
    m_saveSoon.setSingleShot(true);
    // Every further move restarts the 500 ms: moves at 0, 200 and 400 ms lead to a single save at
    // 900 ms.
    m_saveSoon.setInterval(500);
    connect(&m_saveSoon, &QTimer::timeout, this, &WidgetHost::save);
}

WidgetHost::~WidgetHost()
{
    // A move still waiting for its save is written now, while the windows that placement() asks
    // for their positions exist.
    if (m_saveSoon.isActive())
        save();
    qDeleteAll(m_windows);
    delete m_gallery;
}

WidgetHost::Setup WidgetHost::standard()
{
    return {GlanceProvider::sharedStore(), WidgetPlacement::file(), WidgetPlacement::autostartFile(),
            QCoreApplication::applicationFilePath(), GlanceProvider::currentCalendar()};
}

void WidgetHost::start()
{
    // place does not save, so loading leaves the file as it is. The windows first get the
    // follower's initial missing entry; m_follower.start() then sends them the real one through
    // show.
    for (const PlacedWidget& widget : WidgetPlacement::load(m_setup.placementFile))
        place(widget);
    m_follower.start();
    // The autostart entry follows the placement, also when it was removed
    // by hand while widgets stayed.
    if (const QString problem =
            WidgetPlacement::updateAutostart(!m_windows.isEmpty(), m_setup.program, m_setup.autostartFile);
        !problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    if (m_windows.isEmpty())
        showGallery();
}

WidgetGallery* WidgetHost::gallery() const
{
    return m_gallery.data();
}

void WidgetHost::showGallery()
{
    if (!m_gallery) {
        m_gallery = new WidgetGallery(m_setup.calendar);
        // The gallery is kept when closed and used again, with its family choices as they were.
        m_gallery->setAttribute(Qt::WA_DeleteOnClose, false);
        connect(m_gallery, &WidgetGallery::addRequested, this,
                [this](GlanceWidgetKind kind, WidgetFamily family) { add(kind, family); });
        // Closing the gallery with nothing placed ends the program: it
        // would have nothing left to show.
        connect(m_gallery, &QDialog::finished, this, [this] {
            if (m_windows.isEmpty())
                QCoreApplication::quit();
        });
    }
    // A hidden gallery is passed over by show(entry), so it has to catch up with the current read
    // before it appears.
    m_gallery->setRead(m_follower.shownRead(), m_follower.currentEntry().date);
    m_gallery->show();
    m_gallery->raise();
    m_gallery->activateWindow();
}

WidgetWindow* WidgetHost::add(GlanceWidgetKind kind, WidgetFamily family)
{
    if (!GlanceWidgets::offers(kind, family))
        family = GlanceWidgets::info(kind).families.first();
    // The place is sought before the window joins m_windows, so the new window cannot be an
    // obstacle to itself.
    const QPoint at = freePlace(family);
    WidgetWindow* window = place({kind, family, at.x(), at.y()});
    save();
    return window;
}

WidgetWindow* WidgetHost::place(const PlacedWidget& widget)
{
    auto* window = new WidgetWindow(widget.kind, widget.family, m_setup.calendar);
    m_windows.append(window);
    window->setEntry(m_follower.currentEntry());
    window->move(widget.x, widget.y);
    connect(window, &WidgetWindow::linkActivated, this, &WidgetHost::open);
    connect(window, &WidgetWindow::familyChosen, this, [this, window](WidgetFamily family) {
        window->setFamily(family);
        save();
    });
    connect(window, &WidgetWindow::removeRequested, this, [this, window] { remove(window); });
    connect(window, &WidgetWindow::galleryRequested, this, &WidgetHost::showGallery);
    // Queued, so that quitting starts from the event loop after the window's own handler has
    // returned.
    connect(window, &WidgetWindow::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(window, &WidgetWindow::moved, &m_saveSoon, qOverload<>(&QTimer::start));
    window->show();
    return window;
}

// A second request for the same window finds it gone from the list and does nothing. The window
// itself sends the request, so it is deleted later and not inside its own signal. Being off the
// list already, it is missing from the saved placement and is not deleted again by the destructor.
void WidgetHost::remove(WidgetWindow* window)
{
    if (!m_windows.removeOne(window))
        return;
    window->hide();
    window->deleteLater();
    save();
}

QList<PlacedWidget> WidgetHost::placement() const
{
    QList<PlacedWidget> widgets;
    for (const WidgetWindow* window : m_windows)
        widgets.append({window->kind(), window->family(), window->x(), window->y()});
    return widgets;
}

void WidgetHost::save()
{
    // The whole placement is written here, so a save still waiting for a move has nothing to add.
    m_saveSoon.stop();
    if (const QString problem = WidgetPlacement::save(placement(), m_setup.placementFile); !problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    if (const QString problem =
            WidgetPlacement::updateAutostart(!m_windows.isEmpty(), m_setup.program, m_setup.autostartFile);
        !problem.isEmpty())
        qWarning("%s", qPrintable(problem));
}

void WidgetHost::show(const GlanceEntry& entry)
{
    for (WidgetWindow* window : m_windows)
        window->setEntry(entry);
    if (m_gallery && m_gallery->isVisible())
        m_gallery->setRead(entry.read, entry.date);
}

void WidgetHost::open(const QUrl& url)
{
    if (const QString problem = m_links.open(url); !problem.isEmpty())
        QMessageBox::warning(nullptr, QStringLiteral("Quorvel Widgets"), problem);
}

// The column x is fixed and only y moves. A window whose frame ends at 178 puts y at 178 + 1 + 16
// = 195, just clear of the gap. Each hit moves y further down, so the search ends.
QPoint WidgetHost::freePlace(WidgetFamily family) const
{
    // Down the right edge of the screen, below the widgets already there.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize size = familySize(family);
    constexpr int gap = 16;
    const int x = area.right() - size.width() - 24;
    int y = area.top() + 24;
    // m_windows is not sorted by height on the screen: a step down may run into a window already
    // passed, so the list is gone through until nothing moves.
    for (bool moved = true; moved;) {
        moved = false;
        for (const WidgetWindow* window : m_windows) {
            if (QRect(QPoint(x, y), size).adjusted(-gap, -gap, gap, gap).intersects(window->frameGeometry())) {
                y = window->frameGeometry().bottom() + 1 + gap;
                moved = true;
            }
        }
    }
    // With the column full, the window overlaps others but is staggered: with 3 windows it starts
    // 24 + 72 = 96 below the top, with 8 at 24 again.
    if (y + size.height() > area.bottom())
        y = area.top() + 24 + int(m_windows.size() % 8) * 24;
    return {x, y};
}

} // namespace kelvast
