/*
 * Shows a briefing's cover: a painted picture area beside two labels for the file name and the
 * chosen second. The constructor and the setters for cover and cache end in load(), which compares
 * a key of path and second with the last one and starts work when they differ. A picture cover
 * asks the thumbnail cache; a video asks the frame sampler on the pool or the cache's large
 * preview. Answers return through a guarded pointer, are checked against the current key, and
 * trigger a repaint in which shown() picks what is drawn.
 */
#include "Quorvel/AssignmentViews/Detail/BriefingCoverPreview.h"

#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "core/MediaKind.h"
#include "workflow/CoverPicker.h"

#include <QFileInfo>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace quorvel {

namespace detail_briefingcoverpreview {

constexpr int gap = 12;
constexpr int lineGap = 2;
constexpr double symbolSide = 18;

/// What a still load found on the pool.
struct StillAnswer {
    // Kept apart from the frame because the two failures lead to different ends: a missing file
    // falls back to the cache's preview, while an existing file without a usable frame leaves the
    // still empty.
    bool fileExists = false;
    std::optional<QImage> frame;
};

} // namespace detail_briefingcoverpreview

BriefingCoverPreview::BriefingCoverPreview(const ContentPlanFaces& faces, kelvast::tasks::BriefingCover cover,
                                           QWidget* parent)
    : QWidget(parent), m_model(faces), m_cover(std::move(cover))
{
    setObjectName(QStringLiteral("BriefingCoverPreview"));
    m_sampler = [](const QString& path, const QList<double>& times, int maxSide) {
        return kelvast::VideoFrameSampler::frames(path, times, maxSide);
    };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(detail_briefingcoverpreview::gap);
    // The picture area is painted here; the spacing does not apply beside a spacer.
    row->addSpacing(areaWidth + detail_briefingcoverpreview::gap);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(detail_briefingcoverpreview::lineGap);
    m_name = makeLabel(QString(), Font::text(13, Font::Weight::semibold), Palette::ink(), this);
    m_name->setObjectName(QStringLiteral("coverName"));
    m_name->setTextFormat(Qt::PlainText);
    m_seconds = makeLabel(QString(), Font::text(12), Palette::inkMuted(), this);
    m_seconds->setObjectName(QStringLiteral("coverSeconds"));
    column->addWidget(m_name);
    column->addWidget(m_seconds);
    row->addLayout(column, 1);
    setMinimumHeight(areaHeight);
    // The library folder is not part of the load key, so the key is cleared to make load() run
    // again for an unchanged cover. An empty key matches no real one, since loadKey() puts at
    // least "|" and a number into it.
    if (faces.plan)
        faces.library->connectFolderChanges(this, [this] {
            m_key.clear();
            load();
        });
    refreshTexts();
    load();
}

void BriefingCoverPreview::setCover(const kelvast::tasks::BriefingCover& cover)
{
    m_cover = cover;
    refreshTexts();
    load();
}

void BriefingCoverPreview::setSampler(Sampler sampler)
{
    // Starts no load; a load already running keeps the copy of the sampler it was started with.
    m_sampler = std::move(sampler);
}

void BriefingCoverPreview::setCache(ThumbnailCache* cache)
{
    m_cache = cache;
    // The key knows nothing of the cache, so without clearing it load() would return early and
    // keep the old cache's picture.
    m_key.clear();
    load();
}

ThumbnailCache* BriefingCoverPreview::cache() const
{
    return m_cache ? m_cache : &ThumbnailCache::shared();
}

std::optional<QString> BriefingCoverPreview::fileURL() const
{
    if (!m_model)
        return std::nullopt;
    const std::optional<QString> folder = m_model.library()->folder();
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return m_cover.path.url(*folder);
}

bool BriefingCoverPreview::isVideo() const
{
    const std::optional<QStringView> extension = m_cover.path.fileExtensionView();
    return extension && kelvast::mediakind::fromFileExtension(*extension) == kelvast::MediaKind::video;
}

QString BriefingCoverPreview::loadKey() const
{
    // 17 significant digits tell any two different doubles apart, so even a tiny move of the
    // second gives a new key. Path "a/b.mp4" at 12.5 gives "a/b.mp4|12.5", and without a second
    // "a/b.mp4|-1".
    return m_cover.path.string() + QLatin1Char('|') + QString::number(m_cover.seconds.value_or(-1), 'g', 17);
}

QString BriefingCoverPreview::secondsText(double seconds)
{
    return QStringLiteral("Standbild bei ") + kelvast::Timecode::label(seconds);
}

QString BriefingCoverPreview::symbol() const
{
    return isVideo() ? QStringLiteral("film") : QStringLiteral("photo");
}

BriefingCoverPreview::Shown BriefingCoverPreview::shown() const
{
    // A loaded still wins. A picture cover with a file counts as thumbnail even before its image
    // has arrived; a video without a still, or a cover without a file, gets the symbol.
    if (m_still)
        return Shown::still;
    if (fileURL() && !isVideo())
        return Shown::thumbnail;
    return Shown::symbol;
}

QRect BriefingCoverPreview::pictureArea() const
{
    // Centred vertically when the layout gives more than the minimum height: at height 74 the area
    // starts at y = 10.
    return QRect(0, (height() - areaHeight) / 2, areaWidth, areaHeight);
}

void BriefingCoverPreview::refreshTexts()
{
    m_name->setText(m_cover.path.name());
    if (m_cover.seconds)
        m_seconds->setText(secondsText(*m_cover.seconds));
    // Without a second the label keeps its former text but is hidden.
    m_seconds->setVisible(m_cover.seconds.has_value());
}

void BriefingCoverPreview::load()
{
    using detail_briefingcoverpreview::StillAnswer;
    const QString key = loadKey();
    if (key == m_key)
        return;
    // Set before any request goes out, because each answer compares its own key with this one. It
    // also stays set when there is no file, so the same cover is not tried again until the key is
    // cleared.
    m_key = key;
    m_still.reset();
    m_thumbnail.reset();
    m_thumbnailAnswered = false;
    update();
    emit pictureChanged();
    const std::optional<QString> url = fileURL();
    if (!url || !m_model)
        return;
    const QPointer<BriefingCoverPreview> self(this);
    ThumbnailCache* thumbnails = cache();
    if (!isVideo()) {
        // A picture cover shows its thumbnail.
        thumbnails->image(*url, thumbnailSide, m_model.object(), [self, key](std::optional<QImage> image) {
            if (!self || self->m_key != key)
                return;
            ++self->m_answers;
            self->m_thumbnailAnswered = true;
            self->m_thumbnail = std::move(image);
            self->update();
            emit self->pictureChanged();
        });
        return;
    }
    // Runs either at once or after the sampler's answer, so it checks the pointer and key itself
    // before asking, and once more when the image arrives.
    const auto takePreview = [self, key, thumbnails, url = *url] {
        if (!self || self->m_key != key)
            return;
        ++self->m_previewCalls;
        thumbnails->preview(url, self->m_model.object(), [self, key](std::optional<QImage> image) {
            if (!self || self->m_key != key)
                return;
            ++self->m_answers;
            self->m_still = std::move(image);
            self->update();
            emit self->pictureChanged();
        });
    };
    if (!m_cover.seconds) {
        takePreview();
        return;
    }
    // A chosen second: a frame there when the file exists, else the preview.
    QFuture<StillAnswer> sampled = QtConcurrent::run([sampler = m_sampler, path = *url, second = *m_cover.seconds] {
        StillAnswer answer;
        answer.fileExists = QFileInfo(path).isFile();
        if (!answer.fileExists || !sampler)
            return answer;
        const QList<kelvast::VideoFrameSampler::Frame> frames = sampler(path, {second}, stillSide);
        if (!frames.isEmpty() && !frames.first().image.isNull())
            answer.frame = frames.first().image;
        return answer;
    });
    // The model object as context brings the continuation to that object's thread, so the counters
    // and the still are not written from the pool.
    sampled.then(m_model.object(), [self, key, takePreview](StillAnswer answer) {
        if (!self || self->m_key != key)
            return;
        if (!answer.fileExists) {
            takePreview();
            return;
        }
        ++self->m_samplerCalls;
        ++self->m_answers;
        // May be empty when the file yielded no frame; the area then shows the film symbol, and no
        // preview is requested.
        self->m_still = std::move(answer.frame);
        self->update();
        emit self->pictureChanged();
    });
}

void BriefingCoverPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = pictureArea();
    QPainterPath rounded;
    rounded.addRoundedRect(area, radius, radius);
    painter.setClipPath(rounded);
    painter.fillPath(rounded, Palette::paper());
    switch (shown()) {
    case Shown::still: {
        // Scaled to cover the area, with the overflow cut by the clip path. A 320 × 320 still
        // becomes 96 × 96 and loses 21 pixels each at top and bottom.
        QSizeF fill = m_still->size();
        fill.scale(area.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), fill);
        target.moveCenter(area.center());
        painter.drawImage(target, *m_still);
        break;
    }
    case Shown::thumbnail:
        // The fourth argument turns true once the cache has answered without an image; while the
        // answer is pending it stays false.
        Thumbnail::paint(painter, area, m_thumbnail, m_thumbnailAnswered && !m_thumbnail, m_cover.path.string(),
                         thumbnailSide);
        break;
    case Shown::symbol: {
        QRectF box(0, 0, detail_briefingcoverpreview::symbolSide, detail_briefingcoverpreview::symbolSide);
        box.moveCenter(area.center());
        Symbols::paint(painter, box, symbol(), Palette::withOpacity(Palette::inkMuted(), 0.5));
        break;
    }
    }
}

} // namespace quorvel
