#pragma once

// The cover of an assignment's briefing in small: a 16:9 picture area
// (96 × 54, rounded by 8) beside the file name and, for a still chosen in a
// video, "Standbild bei 0:12". The area shows the still when one is loaded,
// else the thumbnail of a picture cover, else a "film" or "photo" symbol.
//
// Loading is keyed by the path and the second. A new key empties the still
// and, for a video, asks the frame sampler for the chosen second (at most
// 320 pixels a side; only when the file exists) or the thumbnail cache for
// its large preview. The work runs on the pool and continues on the model;
// it reaches the preview only through a guarded pointer, and a result whose
// key is no longer current is dropped. Nothing is written anywhere.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "files/VideoFrameSampler.h"
#include "tasks/Briefing.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

class ThumbnailCache;

class BriefingCoverPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int areaWidth = 96;
    static constexpr int areaHeight = 54;
    static constexpr double radius = 8;
    static constexpr int stillSide = 320;
    static constexpr int thumbnailSide = 220;

    /// Blocking: frames of a video at the given seconds, at most `maxSide`
    /// pixels a side. Called on the pool.
    using Sampler = std::function<QList<kelvast::VideoFrameSampler::Frame>(const QString& path,
                                                                           const QList<double>& times, int maxSide)>;

    /// What the picture area shows.
    enum class Shown { still, thumbnail, symbol };

    BriefingCoverPreview(const ContentPlanFaces& faces, kelvast::tasks::BriefingCover cover, QWidget* parent = nullptr);

    /// Another cover; a new path or second loads afresh, the same one keeps
    /// what is shown.
    void setCover(const kelvast::tasks::BriefingCover& cover);
    const kelvast::tasks::BriefingCover& cover() const { return m_cover; }

    /// Replaces the frame sampler (tests); the default is FFmpeg's.
    void setSampler(Sampler sampler);
    /// Replaces the thumbnail cache (tests, benchmarks); the default is the
    /// shared one. Loads afresh.
    void setCache(ThumbnailCache* cache);

    /// The file inside the library folder; none without a folder or for a
    /// path that would leave it.
    std::optional<QString> fileURL() const;
    /// The path's extension makes it a video.
    bool isVideo() const;
    /// The key of the current loading: path, "|", seconds (or -1).
    QString loadKey() const;

    const std::optional<QImage>& still() const { return m_still; }
    const std::optional<QImage>& thumbnail() const { return m_thumbnail; }
    Shown shown() const;
    /// "film" for a video, else "photo".
    QString symbol() const;
    /// The rectangle of the picture area inside the preview.
    QRect pictureArea() const;

    QLabel* nameLabel() const { return m_name; }
    /// "Standbild bei …"; hidden without seconds.
    QLabel* secondsLabel() const { return m_seconds; }

    /// How often the sampler and the large preview were asked (tests).
    int samplerCalls() const { return m_samplerCalls; }
    int previewCalls() const { return m_previewCalls; }
    /// Loads whose answer has arrived (taken or dropped as stale).
    int answers() const { return m_answers; }

    /// The caption's second line for a cover second.
    static QString secondsText(double seconds);

signals:
    /// The shown picture changed.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTexts();
    void load();
    ThumbnailCache* cache() const;

    ContentPlanFacesPointer m_model;
    kelvast::tasks::BriefingCover m_cover;
    Sampler m_sampler;
    ThumbnailCache* m_cache = nullptr;
    QString m_key;
    std::optional<QImage> m_still;
    std::optional<QImage> m_thumbnail;
    QLabel* m_name = nullptr;
    QLabel* m_seconds = nullptr;
    int m_samplerCalls = 0;
    int m_previewCalls = 0;
    int m_answers = 0;
    bool m_thumbnailAnswered = false;
};

} // namespace quorvel
