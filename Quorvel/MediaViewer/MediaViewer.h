#pragma once

// The large viewer over the whole window, for one `ViewerState`. It keeps
// its own copy of the list and the index, shows the current recording (a
// photo as a large picture, a video in the player, the small cached preview
// with a notice or a panel when the library cannot be read), steps without
// wrapping, rates and moves on, opens Quick Look on the current file,
// switches to the edited versions of a photo and lays the crop frame of a
// chosen aspect format over the picture.
//
// Keys reach it through a key monitor of the application while it is
// shown; a mouse drag of more than 40 px across the picture steps. The
// files are read through `Parts` and the post preparation through
// `PostPrep`, both the real ones unless a test puts in its own.

#include "Quorvel/CropEditor/CropTypes.h"
#include "Quorvel/EditedStore/EditedVersionsModel.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/OrganizeStores/RecordingUsesModel.h"
#include "Quorvel/Ratings/RatingReadingsModel.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/WindowState/WindowSheets.h"
#include "core/LibraryReach.h"
#include "workflow/CoverPicker.h"

#include <QImage>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace quorvel {

class CoverPanel;
class FormatBar;
class LocalKeyMonitor;
class PlayerView;
class VersionsBar;
class VideoPlayer;
class ViewerFooter;
class ViewerHeader;

namespace detail_mediaviewer {
class MediaArea;
}

class MediaViewer : public QWidget {
    Q_OBJECT
public:
    using ImageSource = std::function<void(const QString& path, QObject* context, ThumbnailCache::Result done)>;

    /// How the viewer reads files.
    struct Parts {
        std::function<bool(const QString& path)> canRead;
        std::function<bool(const QString& path)> exists;
        /// The 1600-pixel picture (also of a video: its still frame).
        ImageSource viewerImage;
        /// The cached small preview, read while the library is away.
        ImageSource preview;
        /// A player for a video; none without a backend.
        std::function<std::unique_ptr<VideoPlayer>(const QString& path)> makePlayer;
        std::function<void(const QString& path, QObject* context, std::function<void(std::optional<QSizeF>)> done)>
            videoSize;

        /// The folder access, the shared thumbnail cache, Qt Multimedia and the video reader.
        static Parts system();
    };

    /// What the viewer asks of the post preparation.
    struct PostPrep {
        std::function<std::optional<kelvast::CropProposal>(const QString& key)> cropProposal;
        std::function<QSet<QString>()> working;
        std::function<bool(const QString& key, const QString& format)> hasChosenCrop;
        std::function<void(const MediaItem& item, const QString& folder)> proposeCrops;
        std::function<std::optional<kelvast::CoverSuggestion>(const QString& key)> coverSuggestion;
        std::function<void(const MediaItem& item, const QString& folder)> suggestCover;
        std::function<void(const kelvast::UnitRect& rect, const QString& format, const MediaItem& item,
                           const QString& folder)>
            setCrop;
        std::function<void(const QString& format, const MediaItem& item, const QString& folder)> resetCrop;

        /// The post preparation's own; nothing without it.
        static PostPrep of(PostPrepModel* model);
    };

    /// Makes the library access button (`quiet` for the link form; `granted`
    /// runs after a grant). The window sets it once; without it no button shows.
    using AccessButtonMaker = std::function<QWidget*(const LibraryPagesFaces& model, bool quiet,
                                                     std::function<void()> granted, QWidget* parent)>;
    static void setAccessButtonMaker(AccessButtonMaker maker);

    /// The header takes the grid's surfaces (and counts and lists the
    /// recording's uses through them); the footer's rating and the hint read
    /// `ratings`, the versions strip `edited`.
    MediaViewer(const LibraryPagesFaces& model, const MediaGridFaces& grid, RatingReadingsModel* ratings,
                EditedVersionsModel* edited, ViewerState state, QWidget* parent = nullptr);
    ~MediaViewer() override;

    /// Before the viewer is first shown.
    void setParts(Parts parts);
    void setPostPrep(PostPrep prep);

    const ViewerState& state() const { return m_state; }
    /// The view's identity: the first item's id (empty without items).
    static QString identity(const ViewerState& state);
    /// "3 von 12": the place of the current item.
    static QString position(const ViewerState& state);

    const MediaItem& current() const;
    /// The current item's rating: 1 to 5, -1 rejected, none.
    std::optional<qint64> rating() const;
    QString hint() const;
    bool showsHint() const;

    // ---- the actions ----
    void step(int delta);
    void rateAndAdvance(int value);
    void openVersion(const MediaItem& member);
    void showQuickLook();
    void close();
    /// Pauses the player and shows the video at `ms` milliseconds.
    void seek(qint64 ms);
    /// Loads the current item again (after a grant).
    void reload();
    /// The end of a drag across the media area, by its horizontal distance.
    void swipeEnded(double dx);
    /// The key monitor's handler: whether the key is the viewer's; `act`
    /// false only asks.
    bool handleKey(QKeyEvent* event, QWidget* receiver, bool act = true);

    // ---- crop frames ----
    bool showsFormats() const { return m_showFormats; }
    void setShowFormats(bool shows);
    bool showsVersions() const { return m_showVersions; }
    const std::optional<QString>& format() const { return m_format; }
    void setFormat(const std::optional<QString>& format);
    bool cropActive() const { return m_cropActive; }
    void setCropActive(bool active);
    const std::optional<kelvast::UnitRect>& draggingCrop() const { return m_draggingCrop; }
    /// The stored "safeZoneProfile".
    static QString profileID();
    std::optional<double> imageAspect() const;
    std::optional<CropSuggestion> shownCrop() const;
    bool isCropWorking() const;
    bool isAdjusted() const;
    std::optional<QString> coverSafeZone() const;
    void cropChanged(bool finished, const kelvast::UnitRect& rect);
    void commitCrop(const kelvast::UnitRect& rect);
    void nudgeCrop(bool shift, double dx, double dy, double factor);
    void resetCrop();

    // ---- what it shows, for checks ----
    const std::optional<QImage>& image() const { return m_image; }
    VideoPlayer* player() const { return m_player.get(); }
    const std::optional<kelvast::LibraryReach>& reach() const { return m_reach; }
    const std::optional<double>& videoAspect() const { return m_videoAspect; }
    const std::optional<QString>& quickLook() const { return m_quickLook; }
    void setQuickLook(const std::optional<QString>& file);
    qint64 sessionsBefore() const { return m_sessionsBefore; }
    bool isMonitoring() const;
    /// 0.45 for a rejected photo, else 1.
    double imageOpacity() const;
    /// The notice over a small preview, the panel without one; none when hidden.
    QString noticeText() const;
    QString panelTitle() const;
    QString panelText() const;
    bool showsProgress() const;
    ViewerHeader* header() const { return m_header; }
    ViewerFooter* footer() const { return m_footer; }
    VersionsBar* versionsBar() const { return m_versions; }
    FormatBar* formatBar() const { return m_formatBar; }
    CoverPanel* coverPanel() const { return m_coverPanel; }
    PlayerView* playerView() const;
    /// The crop editor over the picture; none while no frame shows.
    QWidget* cropEditor() const;
    QWidget* mediaArea() const;

signals:
    /// The item, the picture or a value the bars show changed.
    void shownChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class detail_mediaviewer::MediaArea;
    void load();
    void followCurrent();
    void refresh();
    void placeBars();
    void pausePlayer();
    void dropPlayer();
    void showStill(int ticket);
    void startTasks();
    std::optional<QString> libraryFolder() const;
    std::function<void()> keyAction(QKeyEvent* event, QWidget* receiver);
    bool frameActive() const;

    LibraryFacesPointer m_model;
    RatingReadingsPointer m_ratings;
    ViewerState m_state;
    Parts m_parts;
    PostPrep m_prep;
    std::optional<QImage> m_image;
    std::unique_ptr<VideoPlayer> m_player;
    std::optional<kelvast::LibraryReach> m_reach;
    LocalKeyMonitor* m_monitor;
    bool m_showFormats = false;
    bool m_showVersions = false;
    std::optional<QString> m_format;
    bool m_cropActive = false;
    std::optional<kelvast::UnitRect> m_draggingCrop;
    std::optional<double> m_videoAspect;
    std::optional<QString> m_quickLook;
    qint64 m_sessionsBefore = 0;
    bool m_appeared = false;
    int m_ticket = 0;
    QString m_loadedId;
    QString m_coverTask;
    QString m_proposalTask;

    ViewerHeader* m_header;
    QWidget* m_formatArea;
    FormatBar* m_formatBar;
    QWidget* m_versionsArea;
    VersionsBar* m_versions;
    detail_mediaviewer::MediaArea* m_media;
    QWidget* m_coverArea;
    CoverPanel* m_coverPanel;
    ViewerFooter* m_footer;
};

} // namespace quorvel
