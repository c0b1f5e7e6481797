#pragma once

// The quick preview of recordings: one window above the main window with
// the large picture of one file of a list, stepped with the Left and Right
// keys and closed with Space or Escape. The media grid opens it on its
// selection; the large viewer reuses it for its item. A photo shows at its
// own size fitted to the window, a video in the player that the window
// provides (`setVideoView`).

#include "Quorvel/Thumbnails/ThumbnailCache.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class QuickLookPanel : public QWidget {
    Q_OBJECT
public:
    using Source = std::function<void(const QString& path, QObject* context, ThumbnailCache::Result done)>;

    /// The one panel of the application, made on first use.
    static QuickLookPanel& shared();
    explicit QuickLookPanel(QWidget* parent = nullptr);

    /// The large previews of the shared thumbnail cache unless a test sets
    /// another source.
    void setSource(Source source) { m_source = std::move(source); }
    /// Makes the view that plays a video inside the panel; without one a
    /// video shows its still.
    using VideoView = std::function<QWidget*(const QString& path, QWidget* parent)>;
    static void setVideoView(VideoView make);
    /// The video's view while one plays.
    QWidget* videoView() const { return m_video; }

    /// Shows `current` out of `files` (all file paths); a file not in the
    /// list is shown alone.
    void showFiles(const QStringList& files, const QString& current);
    const QStringList& files() const { return m_files; }
    /// The file shown; none while the panel is closed.
    std::optional<QString> current() const;
    qsizetype index() const { return m_index; }
    /// One file on, or back; stays at the ends.
    void step(int by);
    /// Hides the panel and tells its owner.
    void dismiss();
    /// The shown file's name; "Quick Look" while it shows none.
    QString title() const;
    const std::optional<QImage>& picture() const { return m_picture; }

signals:
    /// The file shown changed by a step.
    void currentChanged(const QString& file);
    /// The panel was closed (by a key, its window or `dismiss`).
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();

    Source m_source;
    QStringList m_files;
    qsizetype m_index = -1;
    std::optional<QImage> m_picture;
    bool m_loading = false;
    QPointer<QWidget> m_video;
};

} // namespace quorvel
