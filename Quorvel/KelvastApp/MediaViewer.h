#pragma once

// The large viewer over the whole window, for one `ViewerState`: the
// header above, the versions strip under it while switched on, the file's
// name where the picture will be, the footer below. It steps through its
// list (←, →, the footer), rates and moves on (1 to 5, X, the stars),
// opens the file in the desktop's own viewer for Quick Look (space, the
// header's menu), shows another member of the family from the strip and
// closes with Escape or the header's button.

#include "Quorvel/Services/InterfaceTypes.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel {

class AppModel;
class VersionsBar;
class ViewerFooter;
class ViewerHeader;

class MediaViewer : public QWidget {
    Q_OBJECT
public:
    MediaViewer(AppModel* model, ViewerState state, QWidget* parent = nullptr);
    const ViewerState& state() const { return m_state; }
    /// The view's identity: the first item's id (empty without items).
    static QString identity(const ViewerState& state);
    /// "3 von 12": the place of the current item.
    static QString position(const ViewerState& state);

    /// Moves by `delta` through the list; nothing past either end.
    void step(int delta);
    /// Rates the current item (1 to 5, -1 reject) and moves on; nothing
    /// for an item without a library key.
    void rateAndAdvance(int value);
    /// Shows the member of the current item's family with the same id,
    /// with the family as the list; nothing when none matches.
    void openVersion(const MediaItem& member);
    /// Opens the current file in the desktop's viewer.
    void showQuickLook();
    /// How Quick Look opens a file (tests record it).
    std::function<void(const QString& path)> openPreview;

    /// The footer's hint: the note on a sidecar of another program kept
    /// as it was, else none.
    QString hint() const;

    bool showsFormats() const { return m_showFormats; }
    bool showsVersions() const { return m_showVersions; }
    ViewerHeader* header() const { return m_header; }
    ViewerFooter* footer() const { return m_footer; }
    VersionsBar* versionsBar() const { return m_versions; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void placeVersions();
    std::optional<MediaItem> current() const;
    void close();

    QPointer<AppModel> m_model;
    ViewerState m_state;
    bool m_showFormats = false;
    bool m_showVersions = false;
    ViewerHeader* m_header;
    QWidget* m_versionsArea;
    VersionsBar* m_versions;
    QLabel* m_media;
    ViewerFooter* m_footer;
};

} // namespace quorvel
