#pragma once

// Video playback for the large viewer and Quick Look: a small player
// interface (so tests play with a fake), its Qt Multimedia form
// (`QMediaPlayer` with a `QAudioOutput` and a `QVideoWidget` surface, on the
// system's backend) and `PlayerView`, the video surface with the inline
// controls: play/pause and a position slider.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QSlider;

namespace quorvel {

class VideoPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    /// Moves to `ms` milliseconds from the start.
    virtual void setPosition(qint64 ms) = 0;
    virtual qint64 position() const = 0;
    /// Milliseconds; 0 while unknown.
    virtual qint64 duration() const = 0;
    /// The widget that shows the picture, made once for `parent` and
    /// deleted with the player; none for a player without a picture.
    virtual QWidget* surface(QWidget* parent) = 0;
    /// Plays without sound because nothing can put it out (no audio server).
    virtual bool withoutSound() const { return false; }
    /// Pauses a playing video, plays a paused one.
    void toggle()
    {
        if (isPlaying())
            pause();
        else
            play();
    }

signals:
    /// Playing or paused, position or length changed.
    void changed();
    /// The file cannot be played here (no backend, no decoder).
    void failed();
};

/// A Qt Multimedia player for `path`, not yet playing; none when the
/// system has no multimedia backend. Without a sound output (no audio
/// server answers) it plays the picture alone, `withoutSound`.
std::unique_ptr<VideoPlayer> makeMediaPlayer(const QString& path);

/// Whether the system has a sound output (default: Qt Multimedia's list of
/// outputs; tests: a fake). Gives the probe it replaces.
std::function<bool()> setSoundOutputProbe(std::function<bool()> probe);

class PlayerView : public QWidget {
    Q_OBJECT
public:
    explicit PlayerView(QWidget* parent = nullptr);

    /// Shows `player` (kept weakly); nothing when it is the one shown.
    void setPlayer(VideoPlayer* player);
    /// The still shown until the player has moved on from the start (a
    /// backend that cannot play the file here never does).
    void setPoster(const std::optional<QImage>& poster);
    bool showsPoster() const;
    VideoPlayer* player() const { return m_player; }

    QAbstractButton* playButton() const { return m_play; }
    /// The short note under the picture of a video that plays without sound.
    QLabel* soundNote() const { return m_soundNote; }
    QSlider* slider() const { return m_slider; }
    /// "0:07 / 0:12".
    static QString timeText(qint64 positionMs, qint64 durationMs);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<VideoPlayer> m_player;
    QPointer<QWidget> m_surface;
    QWidget* m_surfaceArea;
    QAbstractButton* m_play;
    QSlider* m_slider;
    QLabel* m_time;
    QLabel* m_soundNote;
    bool m_dragging = false;
    std::optional<QImage> m_poster;
};

} // namespace quorvel
