#include "Quorvel/MediaViewer/PlayerView.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "platform/DesktopHandoff.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <algorithm>
#include <limits>
#include <utility>

namespace quorvel {

namespace detail_playerview {

class MediaPlayer final : public VideoPlayer {
public:
    MediaPlayer(const QString& path, bool sound) : m_withoutSound(!sound)
    {
        // Without an audio server an audio output keeps the whole player
        // from playing: the picture then plays alone.
        if (sound)
            m_player.setAudioOutput(&m_audio);
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::changed);
        connect(&m_player, &QMediaPlayer::positionChanged, this, &VideoPlayer::changed);
        connect(&m_player, &QMediaPlayer::durationChanged, this, &VideoPlayer::changed);
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
            if (error != QMediaPlayer::NoError)
                emit failed();
        });
        m_player.setSource(QUrl::fromLocalFile(path));
    }
    bool available() const { return m_player.isAvailable(); }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void setPosition(qint64 ms) override { m_player.setPosition(ms); }
    qint64 position() const override { return m_player.position(); }
    qint64 duration() const override { return m_player.duration(); }
    bool withoutSound() const override { return m_withoutSound; }
    QWidget* surface(QWidget* parent) override
    {
        if (!m_surface) {
            m_surface = new QVideoWidget(parent);
            m_player.setVideoOutput(m_surface);
        }
        return m_surface;
    }
    ~MediaPlayer() override
    {
        m_player.stop();
        m_player.setVideoOutput(nullptr);
        // The surface goes with its player.
        delete m_surface;
    }

private:
    QMediaPlayer m_player;
    QAudioOutput m_audio;
    QPointer<QVideoWidget> m_surface;
    bool m_withoutSound;
};

std::function<bool()>& soundOutputProbe()
{
    static std::function<bool()> probe;
    return probe;
}

bool hasSoundOutput()
{
    if (const std::function<bool()>& probe = soundOutputProbe())
        return probe();
    return !QMediaDevices::audioOutputs().isEmpty();
}

QString clock(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QString::number(seconds / 60) + QLatin1Char(':') + QString::number(seconds % 60).rightJustified(2, u'0');
}

} // namespace detail_playerview

std::unique_ptr<VideoPlayer> makeMediaPlayer(const QString& path)
{
    auto player = std::make_unique<detail_playerview::MediaPlayer>(path, detail_playerview::hasSoundOutput());
    if (!player->available())
        return nullptr;
    return player;
}

std::function<bool()> setSoundOutputProbe(std::function<bool()> probe)
{
    return std::exchange(detail_playerview::soundOutputProbe(), std::move(probe));
}

PlayerView::PlayerView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PlayerView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_surfaceArea = new QWidget(this);
    auto* surfaceLayout = new QVBoxLayout(m_surfaceArea);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_surfaceArea, 1);
    using kelvast::platform::DesktopHandoff::Missing;
    m_soundNote = makeLabel(kelvast::platform::DesktopHandoff::sentence(Missing::audioOutput), Font::text(11),
                            Palette::inkMuted(), this);
    m_soundNote->setObjectName(QStringLiteral("SoundNote"));
    m_soundNote->setWordWrap(true);
    m_soundNote->setContentsMargins(8, 0, 8, 0);
    m_soundNote->hide();
    column->addWidget(m_soundNote);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(8, 0, 8, 0);
    controls->setSpacing(10);
    auto* play = new ToolbarIconButton(QStringLiteral("play.fill"), QStringLiteral("Abspielen"), 28, this);
    m_play = play;
    controls->addWidget(play);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setAccessibleName(QStringLiteral("Position"));
    m_slider->setRange(0, 0);
    controls->addWidget(m_slider, 1);
    m_time = makeLabel(timeText(0, 0), Font::figures(11), Palette::inkMuted(), this);
    controls->addWidget(m_time);
    column->addLayout(controls);

    connect(play, &QAbstractButton::clicked, this, [this] {
        if (m_player)
            m_player->toggle();
    });
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_dragging = true; });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_dragging = false;
        if (m_player) {
            m_player->pause();
            m_player->setPosition(m_slider->value());
        }
    });
    refresh();
}

void PlayerView::setPlayer(VideoPlayer* player)
{
    if (player == m_player)
        return;
    if (m_player)
        m_player->disconnect(this);
    if (m_surface)
        m_surface->hide();
    m_player = player;
    m_surface.clear();
    if (m_player) {
        connect(m_player, &VideoPlayer::changed, this, &PlayerView::refresh);
        if (QWidget* surface = m_player->surface(m_surfaceArea)) {
            m_surfaceArea->layout()->addWidget(surface);
            m_surface = surface;
        }
    }
    refresh();
}

void PlayerView::setPoster(const std::optional<QImage>& poster)
{
    if (poster.has_value() == m_poster.has_value() && (!poster || poster->cacheKey() == m_poster->cacheKey()))
        return;
    m_poster = poster;
    update();
}

bool PlayerView::showsPoster() const
{
    return m_poster && (!m_surface || !m_surface->isVisible());
}

void PlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
    if (!showsPoster())
        return;
    const QRectF area = m_surfaceArea->geometry();
    QSizeF fitted = m_poster->deviceIndependentSize();
    fitted.scale(area.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(area.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, *m_poster);
}

QString PlayerView::timeText(qint64 positionMs, qint64 durationMs)
{
    return detail_playerview::clock(positionMs) + QStringLiteral(" / ") + detail_playerview::clock(durationMs);
}

void PlayerView::refresh()
{
    const bool playing = m_player && m_player->isPlaying();
    auto* play = static_cast<ToolbarIconButton*>(m_play);
    play->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    play->setToolTip(playing ? QStringLiteral("Anhalten (K)") : QStringLiteral("Abspielen (K)"));
    play->setAccessibleName(playing ? QStringLiteral("Anhalten") : QStringLiteral("Abspielen"));
    play->setEnabled(m_player);
    const qint64 duration = m_player ? m_player->duration() : 0;
    const qint64 position = m_player ? m_player->position() : 0;
    m_slider->setEnabled(m_player && duration > 0);
    m_slider->setRange(0, int(std::min<qint64>(duration, std::numeric_limits<int>::max())));
    if (!m_dragging)
        m_slider->setValue(int(std::min<qint64>(position, std::numeric_limits<int>::max())));
    m_time->setText(timeText(position, duration));
    m_soundNote->setVisible(m_player && m_player->withoutSound());
    // The picture shows once the video has moved; until then the still.
    if (m_surface)
        m_surface->setVisible(position > 0);
    update();
}

} // namespace quorvel
