#include "core/DockBadge.h"

namespace kelvast {

std::optional<QString> DockBadge::label(qint64 cardsWaiting, qint64 reviewsWaiting)
{
    const qint64 cards = cardsWaiting > 0 ? cardsWaiting : 0;
    const qint64 reviews = reviewsWaiting > 0 ? reviewsWaiting : 0;
    // Anything above 99 reads the same, so the sum never needs to exceed 100
    // (and never overflows, however large the counts are).
    if (cards > 99 || reviews > 99 || cards + reviews > 99)
        return QStringLiteral("99+");
    const qint64 sum = cards + reviews;
    if (sum == 0)
        return std::nullopt;
    return QString::number(sum);
}

} // namespace kelvast
