#pragma once

// The marks a post wears wherever it is shown: its state word in a
// coloured pill and, on its cover, the reel or carousel badge.

#include "Quorvel/Components/StatusPill.h"

#include "tasks/Assignment.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

/// The post's state word (`Assignment::postStateWord(now)`) in a pill of
/// the matching style, without symbol.
class PostStatePill : public StatusPill {
    Q_OBJECT
public:
    /// `now` decides whether a reel's turn has come.
    PostStatePill(const kelvast::tasks::Assignment& post, bool shrinks, const QDateTime& now,
                  QWidget* parent = nullptr);
    /// At the current time.
    explicit PostStatePill(const kelvast::tasks::Assignment& post, bool shrinks = false, QWidget* parent = nullptr);

    using StatusPill::style;

    /// The style of the word: `hint` for a reel ready for Edits, then by the
    /// release's state (a withdrawn release counts as none), then `visible`
    /// for a posted post and `neutral` for every other.
    static Style style(const kelvast::tasks::Assignment& post, const QDateTime& now);
};

/// The reel or carousel mark on a post's cover: the symbol in paper colour
/// on a rounded patch of ink at 35 %, padded by 0.3 × its size. A post of
/// one slide that is no reel has no badge: the widget is then empty and
/// takes no room. Hidden from assistive technologies.
class PostKindBadge : public QWidget {
    Q_OBJECT
public:
    /// `size`: the symbol's size in points.
    PostKindBadge(const kelvast::tasks::Assignment& post, double size, QWidget* parent = nullptr);

    /// "play.rectangle.fill" for a reel, "square.on.square.fill" for a post
    /// of two or more slides, else none.
    static std::optional<QString> symbol(const kelvast::tasks::Assignment& post);

    const std::optional<QString>& shownSymbol() const { return m_symbol; }
    double symbolSize() const { return m_size; }
    /// The patch's side: the symbol's square plus the padding on both sides;
    /// 0 without symbol.
    double side() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_symbol;
    double m_size;
};

} // namespace quorvel
