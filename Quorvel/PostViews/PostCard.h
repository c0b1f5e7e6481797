#pragma once

// One post in a day column of the week view: cover, time, kind and state at
// a glance. The whole card is a flat button that opens the post; it carries
// the post's drag (a post that may move is dragged as its id, a locked one
// tells why it stays through the card's refusal).

#include "Quorvel/PostViews/ExportImage.h"
#include "Quorvel/PostViews/PostDrag.h"

#include "tasks/Assignment.h"
#include "tasks/Brand.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace quorvel {

class PostCover;
class PostKindBadge;
class PostStatePill;
class SymbolGlyph;

/// Whether a release at `at` after a press at `pressedAt` ends a drag
/// attempt rather than a click: the pointer moved the drag distance.
bool endsDragAttempt(const QPointF& pressedAt, const QPointF& at);

/// Paints the corners outside a rounded rectangle in the surface colour and
/// a hairline just inside its edge, over a picture that cannot clip itself.
/// Takes no pointer events and is hidden from assistive technologies.
class RoundedPictureFrame : public QWidget {
    Q_OBJECT
public:
    RoundedPictureFrame(double radius, QWidget* parent);
    double radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
};

class PostCard : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(double hoverAmount READ hoverAmount WRITE setHoverAmount)
public:
    using Clock = std::function<QDateTime()>;
    /// A signed number of days: the day column's nudge of this card's post.
    using Nudge = std::function<void(int days)>;

    static constexpr double padding = 6;
    static constexpr double spacing = 6;
    static constexpr double cornerRadius = 10;
    static constexpr double coverRadius = 8;
    static constexpr int coverPixel = 360;
    static constexpr double badgeSize = 11;
    static constexpr double badgeInset = 6;
    /// Room around the surface for its shadow.
    static constexpr int shadowReach = 5;

    /// The two accessibility actions the day column adds.
    static QString earlierAction() { return QStringLiteral("Einen Tag früher"); }
    static QString laterAction() { return QStringLiteral("Einen Tag später"); }

    /// `refuse` may be empty; `open` runs on a click; `now` gives the time
    /// the state word is read at (empty: the current time).
    PostCard(ExportPreviewSource source, const kelvast::tasks::Assignment& post,
             const kelvast::tasks::BrandProfile& brand, PostDrag::Refuse refuse, std::function<void()> open,
             Clock now = {}, QWidget* parent = nullptr);

    const kelvast::tasks::Assignment& post() const { return m_post; }
    /// Whether `setPost` can show the post in this card: the same post with
    /// the same parts (cover, badge, lock, pill style) as now.
    bool canShow(const kelvast::tasks::Assignment& post, const QDateTime& now) const;
    /// Shows the post as it is now (see `canShow`).
    void setPost(const kelvast::tasks::Assignment& post, const kelvast::tasks::BrandProfile& brand,
                 const QDateTime& now);
    /// Null for a post without pages.
    PostCover* cover() const { return m_cover; }
    PostKindBadge* kindBadge() const { return m_badge; }
    QLabel* timeLabel() const { return m_time; }
    /// Null unless the post's release is active.
    SymbolGlyph* lockSymbol() const { return m_lock; }
    QLabel* kindText() const { return m_kind; }
    PostStatePill* statePill() const { return m_pill; }
    PostDrag* drag() const { return m_drag; }

    /// "Reel", "Foto", or "Karussell · " and the slide count.
    static QString kindLabel(const kelvast::tasks::Assignment& post);
    /// The planned time, else the time it went online, in the brand's zone;
    /// "–" with neither.
    static QString timeText(const kelvast::tasks::Assignment& post, const kelvast::tasks::BrandProfile& brand);
    /// The title, and " · " with the lock reason when there is one.
    static QString toolTipText(const kelvast::tasks::Assignment& post);
    /// The time text, the kind and the state word, joined by ", ".
    static QString accessibleValue(const kelvast::tasks::Assignment& post, const kelvast::tasks::BrandProfile& brand,
                                   const QDateTime& now);
    static QString accessibleHint() { return QStringLiteral("Öffnet den Post"); }

    /// The day column's nudge; with one the card offers the two actions.
    void setNudge(Nudge nudge) { m_nudge = std::move(nudge); }
    /// The accessibility actions besides pressing.
    QStringList nudgeActionNames() const;
    /// Runs one of them.
    void performNudgeAction(const QString& name);
    void open();

    bool isHovering() const { return m_hovering; }
    double hoverAmount() const { return m_hoverAmount; }
    void setHoverAmount(double amount);
    /// The shadow's opacity and blur radius at the hover amount now.
    double shadowOpacity() const { return 0.05 + 0.05 * m_hoverAmount; }
    double shadowBlur() const { return 1.5 + 2.5 * m_hoverAmount; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovering(bool hovering);
    void place();
    /// The card's surface inside the shadow's margin.
    QRectF surfaceRect() const;
    int coverHeight(int width) const;
    int textHeight() const;

    kelvast::tasks::Assignment m_post;
    std::function<void()> m_open;
    Nudge m_nudge;
    PostCover* m_cover = nullptr;
    RoundedPictureFrame* m_frame = nullptr;
    PostKindBadge* m_badge = nullptr;
    QWidget* m_timeRow = nullptr;
    QLabel* m_time = nullptr;
    SymbolGlyph* m_lock = nullptr;
    QLabel* m_kind = nullptr;
    PostStatePill* m_pill = nullptr;
    PostDrag* m_drag = nullptr;
    bool m_hovering = false;
    QPointF m_pressedAt;
    double m_hoverAmount = 0;
    QVariantAnimation* m_hoverAnimation = nullptr;
};

} // namespace quorvel
