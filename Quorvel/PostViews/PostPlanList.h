#pragma once

// The list mode of a brand's post plan: first the posts whose day passed
// without their going online ("Liegen geblieben"), then the next 14 days in
// the brand's time zone, each post as one row that opens it. The week view
// shows the same missed posts above its columns. Everything is computed
// again from the assignment and brand services on each of their changes;
// no timer follows the clock.

#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/PostViews/ExportImage.h"

#include "Quorvel/Assignments/AssignmentEntry.h"

#include "tasks/Assignment.h"
#include "tasks/Brand.h"
#include "tasks/PostWeek.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class EmptyState;
class PostCover;
class PostKindBadge;
class PostStatePill;
class PostDrag;

/// The days a view shows, for choosing what its rules are asked over.
struct PostWindow {
    /// The shown days: [from, to).
    QDateTime from;
    QDateTime to;
    /// The start of today: missed posts were planned before it.
    QDateTime today;
};

/// The assignments of all entries that belong to the brand, in the
/// service's order: what the plan's day and week rules are asked over. With
/// a window, only those that may concern it: planned or posted within the
/// shown days, or planned before today (the rules decide the rest).
QList<kelvast::tasks::Assignment> brandPosts(const QList<AssignmentEntry>& entries, const QUuid& brandID,
                                             const std::optional<PostWindow>& window = std::nullopt);

/// One post as one row: cover, title and detail line, state pill. A flat
/// button that opens the post; a post that may move drags as its id.
class PostRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int coverPixel = 160;
    static constexpr int coverWidth = 52;
    static constexpr int coverHeight = 65;
    static constexpr double coverRadius = 4;
    static constexpr double badgeSize = 9;
    static constexpr int badgeInset = 3;

    PostRow(ExportPreviewSource source, const kelvast::tasks::Assignment& post,
            const kelvast::tasks::BrandProfile& brand, std::function<void()> open, const QDateTime& now,
            QWidget* parent = nullptr);

    const kelvast::tasks::Assignment& post() const { return m_post; }
    PostCover* cover() const { return m_cover; }
    PostKindBadge* kindBadge() const { return m_badge; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    PostStatePill* statePill() const { return m_pill; }
    PostDrag* drag() const { return m_drag; }

    /// Two-digit hour and minute in the zone ("09:30").
    static QString timeText(const QDateTime& date, const QTimeZone& zone);
    /// The time (when posted, else planned) and the failed release's error
    /// or the kind, joined by " · ": "09:30 · Karussell · 5 Seiten".
    static QString detail(const kelvast::tasks::Assignment& post, const kelvast::tasks::BrandProfile& brand);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    kelvast::tasks::Assignment m_post;
    QPointF m_pressedAt;
    std::function<void()> m_open;
    PostCover* m_cover = nullptr;
    PostKindBadge* m_badge = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    PostStatePill* m_pill = nullptr;
    PostDrag* m_drag = nullptr;
};

/// Rows one under the other without spacing, a hairline across the top.
class PostRowBlock : public QWidget {
    Q_OBJECT
public:
    PostRowBlock(ExportPreviewSource source, const QList<kelvast::tasks::Assignment>& posts,
                 const kelvast::tasks::BrandProfile& brand, std::function<void(const QUuid&)> open,
                 const QDateTime& now, QWidget* parent = nullptr);
    QList<PostRow*> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The shared part of both lists: the model, the brand, the clock, the
/// source of the covers and the open post that the page owns.
class PostListBase : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    const kelvast::tasks::BrandProfile& brand() const { return m_brand; }
    /// Shows another brand (or the same one as saved since).
    void setBrand(const kelvast::tasks::BrandProfile& brand);
    /// The post to open, owned by the page: a row sets it.
    const std::optional<QUuid>& openPost() const { return m_openPost; }
    void setOpenPost(const std::optional<QUuid>& id);
    QDateTime now() const;
    /// Computes what is shown from the services and the clock again.
    virtual void refresh() = 0;

signals:
    void openPostChanged();

protected:
    PostListBase(const ContentPlanFaces& faces, BrandsModel* brands, kelvast::tasks::BrandProfile brand,
                 ExportPreviewSource source, Clock now, QWidget* parent);
    /// Observes both services; call at the end of the derived constructor.
    void observe();
    QList<kelvast::tasks::Assignment> posts() const;

    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    kelvast::tasks::BrandProfile m_brand;
    ExportPreviewSource m_source;
    Clock m_now;
    std::optional<QUuid> m_openPost;
};

/// "Liegen geblieben" in alert red and the missed posts' rows; nothing at
/// all (hidden) when no post is missed.
class MissedPosts : public PostListBase {
    Q_OBJECT
public:
    /// Without `observes` the view that holds it refreshes it.
    MissedPosts(const ContentPlanFaces& faces, BrandsModel* brands, kelvast::tasks::BrandProfile brand,
                ExportPreviewSource source, Clock now = {}, QWidget* parent = nullptr, bool observes = true);

    static QString title() { return QStringLiteral("Liegen geblieben"); }
    const QList<kelvast::tasks::Assignment>& missed() const { return m_missed; }
    QLabel* heading() const { return m_heading; }
    /// Null while nothing is missed.
    PostRowBlock* block() const { return m_block; }

    void refresh() override;
    /// Shows the missed ones of the brand's posts given (a holding view
    /// passes those it has already collected).
    void showMissedOf(const QList<kelvast::tasks::Assignment>& posts);

private:
    QVBoxLayout* m_column;
    QLabel* m_heading;
    PostRowBlock* m_block = nullptr;
    QList<kelvast::tasks::Assignment> m_missed;
    bool m_built = false;
};

/// The missed posts, then the day sections of the next 14 days that hold
/// posts, or the empty state when none does. No scroll area of its own.
class PostDaysList : public PostListBase {
    Q_OBJECT
public:
    static constexpr qint64 dayCount = 14;

    PostDaysList(const ContentPlanFaces& faces, BrandsModel* brands, kelvast::tasks::BrandProfile brand,
                 ExportPreviewSource source, Clock now = {}, QWidget* parent = nullptr);

    /// "Dienstag, 16. Dezember" in the brand's zone.
    static QString dayTitle(const QDateTime& day, const kelvast::tasks::BrandProfile& brand);
    static QString emptyTitle() { return QStringLiteral("Noch nichts geplant"); }
    static QString emptyDetail();

    MissedPosts* missedPosts() const { return m_missed; }
    /// The days that hold posts, in date order.
    const QList<kelvast::tasks::PostDays::Day>& shownDays() const { return m_days; }
    /// One section per shown day.
    QList<QWidget*> sections() const;
    /// Null while a day holds posts.
    EmptyState* emptyState() const { return m_empty; }

    void refresh() override;

private:
    QVBoxLayout* m_column;
    MissedPosts* m_missed;
    QWidget* m_sections = nullptr;
    EmptyState* m_empty = nullptr;
    QList<kelvast::tasks::PostDays::Day> m_days;
    bool m_built = false;
};

} // namespace quorvel
