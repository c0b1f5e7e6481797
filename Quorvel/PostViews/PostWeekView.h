#pragma once

// The week mode of a brand's post plan: one Monday-based week in the
// brand's time zone with the missed posts, a bar with the week's progress
// against the brand's rhythm and the one line of feedback about refused
// moves, and seven day columns holding the posts as cards. A card dragged
// onto another day, or nudged a day through its accessibility actions, is
// saved as the undoable change "Post verschieben" at the same time of day.
// Everything is computed again from the assignment and brand services on
// each of their changes; no timer follows the clock.

#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/PostViews/ExportImage.h"

#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/PostWeek.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;
class QAbstractButton;
class QVariantAnimation;
class QVBoxLayout;

namespace quorvel {

class DropTargetLabel;
class MissedPosts;
class PostCard;
class SymbolGlyph;
class ToolbarIconButton;

/// The wait after which the week's hint goes: one single-shot timer that
/// each start begins anew. Tests put one in that they run themselves.
class HintWait : public QObject {
    Q_OBJECT
public:
    explicit HintWait(QObject* parent = nullptr);
    virtual void start(int ms);
    virtual void stop();
    virtual bool isWaiting() const;

signals:
    void elapsed();

private:
    QTimer m_timer;
};

/// The week's progress dots (up to 14) and sentence, or the note that the
/// brand has no rhythm; at the end the hint with the lock symbol, fading.
/// Read as one element.
class WeekBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxDots = 14;
    static constexpr double dotSize = 7;
    static constexpr double dotSpacing = 4;

    explicit WeekBar(QWidget* parent = nullptr);

    static QString noRhythmText()
    {
        return QStringLiteral("Ohne Rhythmus. Ziele pro Woche legst du unter Marken fest.");
    }
    /// Whether each dot is filled with the accent colour.
    static QList<bool> dots(const kelvast::tasks::PostWeek::Progress& progress);

    void setProgress(const std::optional<kelvast::tasks::PostWeek::Progress>& progress);
    const std::optional<kelvast::tasks::PostWeek::Progress>& progress() const { return m_progress; }
    /// Shows or hides the hint, fading when `animated`.
    void setHint(const std::optional<QString>& hint, bool animated);

    QLabel* sentence() const { return m_sentence; }
    QWidget* dotsView() const { return m_dots; }
    QWidget* hintView() const { return m_hint; }
    QLabel* hintLabel() const { return m_hintText; }

private:
    void updateAccessibleName();
    std::optional<kelvast::tasks::PostWeek::Progress> m_progress;
    bool m_shown = false;
    QWidget* m_dots;
    QLabel* m_sentence;
    QWidget* m_hint;
    QLabel* m_hintText;
};

/// One day of the week: the header (weekday, day number, today on an accent
/// circle, past days muted), the day's cards, and while a drag hovers the
/// "Hierher" label on the pale accent fill. Takes dropped post ids.
class PostDayColumn : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double targetAmount READ targetAmount WRITE setTargetAmount)
public:
    using Drop = std::function<bool(const QUuid& id, const QDateTime& day)>;
    using Refuse = std::function<void(const QString& text)>;
    using Nudge = std::function<void(const kelvast::tasks::Assignment& post, int days)>;
    using Open = std::function<void(const QUuid& id)>;
    using Clock = std::function<QDateTime()>;

    static constexpr int minimumHeight = 360;
    static constexpr double cornerRadius = 12;

    PostDayColumn(ExportPreviewSource source, kelvast::tasks::BrandProfile brand, Drop drop, Refuse refuse, Nudge nudge,
                  Open open, Clock now, QWidget* parent = nullptr);

    /// Shows the day (today or past as the week decided); a card is made
    /// again only when its post changed beyond what it can show in place.
    void setDay(const kelvast::tasks::PostDays::Day& day, const kelvast::tasks::BrandProfile& brand, bool isToday,
                bool isPast);
    const kelvast::tasks::PostDays::Day& day() const { return m_day; }
    QList<PostCard*> cards() const;
    PostCard* card(const QUuid& id) const;

    bool isToday() const { return m_today; }
    bool isPast() const { return m_past; }
    bool isTargeted() const { return m_targeted; }
    DropTargetLabel* targetLabel() const { return m_target; }
    QLabel* weekdayLabel() const { return m_weekday; }
    QLabel* dayNumberLabel() const { return m_number; }
    QWidget* header() const { return m_header; }

    /// "Dienstag, 16. Dezember", with "Heute, " before it for today.
    static QString spokenDate(const QDateTime& day, const QTimeZone& zone, bool isToday);
    /// The ids a dropped text names: each line that is a UUID, in order.
    static QList<QUuid> droppedIds(const QString& text);

    double targetAmount() const { return m_targetAmount; }
    void setTargetAmount(double amount);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargeted(bool targeted);
    void rebuildCards();

    ExportPreviewSource m_source;
    kelvast::tasks::BrandProfile m_brand;
    Drop m_drop;
    Refuse m_refuse;
    Nudge m_nudge;
    Open m_open;
    Clock m_now;
    kelvast::tasks::PostDays::Day m_day;
    bool m_built = false;
    bool m_today = false;
    bool m_past = false;
    bool m_targeted = false;
    double m_targetAmount = 0;
    QVBoxLayout* m_column;
    QWidget* m_header;
    QLabel* m_weekday;
    QLabel* m_number;
    QVBoxLayout* m_cards;
    DropTargetLabel* m_target;
    QVariantAnimation* m_fill;
};

/// The week's missed posts, bar and seven columns.
class PostWeekView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    /// How long a hint stays.
    static constexpr int hintMs = 4000;
    static QString actionName() { return QStringLiteral("Post verschieben"); }

    /// With the source of the cover pictures and the clock given.
    PostWeekView(const ContentPlanFaces& faces, BrandsModel* brands, kelvast::tasks::BrandProfile brand,
                 qint64 weekOffset, ExportPreviewSource source, Clock now, QWidget* parent = nullptr);

    const kelvast::tasks::BrandProfile& brand() const { return m_brand; }
    void setBrand(const kelvast::tasks::BrandProfile& brand);
    qint64 weekOffset() const { return m_weekOffset; }
    void setWeekOffset(qint64 offset);
    /// The post to open, owned by the page: a card sets it.
    const std::optional<QUuid>& openPost() const { return m_openPost; }
    void setOpenPost(const std::optional<QUuid>& id);

    /// The one line of feedback about refused moves.
    const std::optional<QString>& hint() const { return m_hint; }
    /// Sets the hint: a new text waits its own full time, the same text
    /// again changes nothing, none clears it.
    void setHint(const std::optional<QString>& hint, bool animated = true);
    /// Puts in the wait of the hint (taking it over).
    void setHintWait(HintWait* wait);
    HintWait* hintWait() const { return m_wait; }

    /// Moves the post to the day of `target` at its time of day; whether it
    /// moved. The card moves when the service publishes the saved record.
    bool movePost(const QUuid& id, const QDateTime& target);
    /// Moves the post by `days` calendar days in the brand's zone.
    void nudgePost(const kelvast::tasks::Assignment& post, qint64 days);

    MissedPosts* missedPosts() const { return m_missed; }
    WeekBar* weekBar() const { return m_bar; }
    const QList<PostDayColumn*>& columns() const { return m_columns; }
    /// The card of the post in the shown week; null when none.
    PostCard* card(const QUuid& id) const;
    QDateTime now() const;

    /// Computes the week from the services and the clock again.
    void refresh();

signals:
    void openPostChanged();

private:
    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    kelvast::tasks::BrandProfile m_brand;
    qint64 m_weekOffset;
    ExportPreviewSource m_source;
    Clock m_now;
    std::optional<QUuid> m_openPost;
    std::optional<QString> m_hint;
    HintWait* m_wait = nullptr;
    MissedPosts* m_missed;
    WeekBar* m_bar;
    QHBoxLayout* m_row;
    QList<PostDayColumn*> m_columns;
};

/// The page bar's week stepper: back, forward, the week's range, and
/// "Heute" while another week is shown. Changes nothing but the offset.
class PostWeekNavigator : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    PostWeekNavigator(kelvast::tasks::BrandProfile brand, qint64 weekOffset, Clock now = {}, QWidget* parent = nullptr);

    qint64 weekOffset() const { return m_weekOffset; }
    void setWeekOffset(qint64 offset);
    void setBrand(const kelvast::tasks::BrandProfile& brand);

    /// "3. bis 9. Nov." within one month, else "29. Dez. bis 4. Jan.".
    static QString rangeLabel(const QDateTime& from, const QDateTime& to, const QTimeZone& zone);
    /// The first and last day of the shown week.
    std::pair<QDateTime, QDateTime> shownWeek() const;

    ToolbarIconButton* backButton() const { return m_back; }
    ToolbarIconButton* forwardButton() const { return m_forward; }
    QLabel* range() const { return m_range; }
    /// Hidden while the offset is 0.
    QWidget* todayButton() const { return m_today; }

    /// Updates the range label (the clock may have moved on).
    void refresh();

signals:
    void weekOffsetChanged(qint64 offset);

private:
    kelvast::tasks::BrandProfile m_brand;
    qint64 m_weekOffset;
    Clock m_now;
    ToolbarIconButton* m_back;
    ToolbarIconButton* m_forward;
    QLabel* m_range;
    QWidget* m_today;
};

} // namespace quorvel
