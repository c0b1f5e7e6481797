#pragma once

// The strip below a video in the large viewer: the suggested cover still,
// the cover and opening times, buttons that move the player there and the
// menu that hands the cover to an assignment. The still is loaded at 320 px
// on the shared pool, once per cover second; a still that arrives for an
// older cover second is dropped.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "workflow/CoverPicker.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace quorvel {

class ActivitySpinner;
class AdoptIntoAssignmentMenu;

class LinkButton;

/// The 96 × 54 still on a rounded light well, or the picture symbol.
class CoverThumbnail : public QWidget {
    Q_OBJECT
public:
    explicit CoverThumbnail(QWidget* parent = nullptr);
    void setStill(const QImage& still);
    const QImage& still() const { return m_still; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_still;
};

class CoverPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Cover-Vorschlag");
    static inline const QString searchingText = QStringLiteral("Suche das stärkste Standbild");
    static inline const QString missingText = QStringLiteral("Noch keiner. Die SSD muss angesteckt sein.");
    static inline const QString coverTitle = QStringLiteral("Zum Cover");
    static inline const QString openingTitle = QStringLiteral("Zum Einstieg");
    static constexpr int stillSide = 320;

    struct Values {
        MediaItem item;
        std::optional<kelvast::CoverSuggestion> suggestion;
        bool isWorking = false;
        std::optional<QString> safeZoneProfile;
        bool operator==(const Values&) const = default;
    };
    /// Reads the still of a video at a second (blocking; runs on the pool).
    using StillReader = std::function<QImage(const QString& path, double second)>;

    explicit CoverPanel(const ContentPlanFaces& faces, QWidget* parent = nullptr);

    void setValues(const Values& values);
    const Values& values() const { return m_values; }
    /// The FFmpeg sampler unless a test puts in its own.
    void setStillReader(StillReader reader) { m_reader = std::move(reader); }

    /// Shows the video at a time in seconds.
    std::function<void(double seconds)> seek;

    /// "Cover bei 0:07, erste Sekunde ab 0:00", the search, or the missing text.
    static QString line(const Values& values);

    // The parts, for tests.
    QString lineText() const;
    bool showsButtons() const;
    bool showsSpinner() const;
    AdoptIntoAssignmentMenu* adoptionMenu() const { return m_menu; }
    const QImage& still() const { return m_thumbnail->still(); }
    /// Still loads whose answer has not come back yet.
    int stillsLoading() const { return m_stillsLoading; }

private:
    void loadStill();
    void rebuildMenu();

    ContentPlanFacesPointer m_model;
    Values m_values;
    StillReader m_reader;
    QHBoxLayout* m_row = nullptr;
    CoverThumbnail* m_thumbnail = nullptr;
    QLabel* m_line = nullptr;
    QWidget* m_buttons = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    AdoptIntoAssignmentMenu* m_menu = nullptr;
    std::optional<QString> m_menuFor;
    /// The cover second the shown or loading still belongs to.
    std::optional<double> m_stillKey;
    bool m_stillStarted = false;
    quint64 m_stillGeneration = 0;
    int m_stillsLoading = 0;
};

} // namespace quorvel
