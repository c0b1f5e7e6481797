#pragma once

// The widget program's whole: the placed widgets' windows, the gallery, the
// snapshot follower that feeds every window the same entry, the placement
// file and the autostart entry, and the links.

#include "KelvastWidgets/SnapshotFollower.h"
#include "KelvastWidgets/WidgetLinks.h"
#include "KelvastWidgets/WidgetPlacement.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace kelvast {

class WidgetGallery;
class WidgetWindow;

class WidgetHost : public QObject {
    Q_OBJECT
public:
    struct Setup {
        /// The snapshot followed; none: every read is missing.
        std::optional<GlanceStore> store;
        QString placementFile;
        QString autostartFile;
        /// The program the autostart entry starts.
        QString program;
        Calendar calendar;
    };

    explicit WidgetHost(Setup setup, QObject* parent = nullptr);
    ~WidgetHost() override;

    /// The setup of the running program: the shared store, the user's
    /// files, this executable, the computer's calendar.
    static Setup standard();

    /// Places the saved widgets, starts following the snapshot and opens
    /// the gallery when nothing is placed.
    void start();

    SnapshotFollower& follower() { return m_follower; }
    WidgetLinks& links() { return m_links; }
    const QList<WidgetWindow*>& windows() const { return m_windows; }
    /// The gallery; null until it was first opened.
    WidgetGallery* gallery() const;

    void showGallery();
    WidgetWindow* add(GlanceWidgetKind kind, WidgetFamily family);
    void remove(WidgetWindow* window);
    /// The placement as it is now.
    QList<PlacedWidget> placement() const;
    /// Writes the placement and the autostart entry now.
    void save();

private:
    WidgetWindow* place(const PlacedWidget& widget);
    void show(const GlanceEntry& entry);
    void open(const QUrl& url);
    QPoint freePlace(WidgetFamily family) const;

    Setup m_setup;
    SnapshotFollower m_follower;
    WidgetLinks m_links;
    QList<WidgetWindow*> m_windows;
    QPointer<WidgetGallery> m_gallery;
    QTimer m_saveSoon;
};

} // namespace kelvast
