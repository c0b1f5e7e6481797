#include "Quorvel/MediaGrid/QuickLookPanel.h"

#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"

#include "core/MediaKind.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace quorvel {

namespace detail_quicklookpanel {
QuickLookPanel::VideoView& videoView()
{
    static QuickLookPanel::VideoView make;
    return make;
}
} // namespace detail_quicklookpanel

void QuickLookPanel::setVideoView(VideoView make)
{
    detail_quicklookpanel::videoView() = std::move(make);
}

QuickLookPanel& QuickLookPanel::shared()
{
    static QPointer<QuickLookPanel> panel;
    if (!panel)
        panel = new QuickLookPanel;
    return *panel;
}

QuickLookPanel::QuickLookPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    resize(900, 640);
    m_source = [](const QString& path, QObject* context, ThumbnailCache::Result done) {
        if (kelvast::mediakind::fromFileExtension(QFileInfo(path).suffix()) == kelvast::MediaKind::video)
            ThumbnailCache::shared().largePreview(path, context, std::move(done));
        else
            ThumbnailCache::shared().fullImage(path, context, std::move(done));
    };
}

void QuickLookPanel::showFiles(const QStringList& files, const QString& current)
{
    m_files = files;
    m_index = m_files.indexOf(current);
    if (m_index < 0) {
        m_files = {current};
        m_index = 0;
    }
    load();
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

std::optional<QString> QuickLookPanel::current() const
{
    if (!isVisible() || m_index < 0 || m_index >= m_files.size())
        return std::nullopt;
    return m_files[m_index];
}

void QuickLookPanel::step(int by)
{
    if (m_files.isEmpty())
        return;
    const qsizetype next = std::clamp<qsizetype>(m_index + by, 0, m_files.size() - 1);
    if (next == m_index)
        return;
    m_index = next;
    load();
    emit currentChanged(m_files[m_index]);
}

void QuickLookPanel::dismiss()
{
    if (!isVisible())
        return;
    hide();
    emit closed();
}

QString QuickLookPanel::title() const
{
    if (m_index < 0 || m_index >= m_files.size())
        return QStringLiteral("Quick Look");
    return QFileInfo(m_files[m_index]).fileName();
}

void QuickLookPanel::load()
{
    setWindowTitle(title());
    m_picture.reset();
    m_loading = true;
    delete m_video;
    update();
    if (m_index < 0)
        return;
    const QString file = m_files[m_index];
    const auto& makeVideo = detail_quicklookpanel::videoView();
    if (makeVideo && kelvast::mediakind::fromFileExtension(QFileInfo(file).suffix()) == kelvast::MediaKind::video)
        if (QWidget* video = makeVideo(file, this)) {
            m_video = video;
            m_video->setGeometry(rect().adjusted(16, 16, -16, -16));
            m_video->show();
            m_loading = false;
            return;
        }
    if (!m_source)
        return;
    QPointer<QuickLookPanel> self(this);
    m_source(file, this, [self, file](std::optional<QImage> image) {
        if (!self || self->m_index < 0 || self->m_files.value(self->m_index) != file)
            return;
        self->m_picture = std::move(image);
        self->m_loading = false;
        self->update();
    });
}

void QuickLookPanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        step(-1);
        return;
    case Qt::Key_Right:
        step(1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        dismiss();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void QuickLookPanel::closeEvent(QCloseEvent* event)
{
    const bool wasVisible = isVisible();
    QWidget::closeEvent(event);
    if (wasVisible && event->isAccepted())
        emit closed();
}

void QuickLookPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A video stops with the panel.
    if (!event->spontaneous())
        delete m_video;
}

void QuickLookPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_video)
        m_video->setGeometry(rect().adjusted(16, 16, -16, -16));
}

void QuickLookPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::ink());
    if (m_index < 0)
        return;
    if (m_picture) {
        QSizeF size = m_picture->size();
        size.scale(QSizeF(rect().size()) - QSizeF(32, 32), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(QRectF(rect()).center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *m_picture);
    } else if (!m_loading) {
        Thumbnail::paint(painter, QRectF(rect()).adjusted(16, 16, -16, -16), std::nullopt, true, m_files[m_index], 540);
    }
}

} // namespace quorvel
