#include "Quorvel/Handoff/AestheticsScore.h"

namespace quorvel {

std::optional<AestheticsScore> aestheticsScore(const QImage& image)
{
    Q_UNUSED(image);
    return std::nullopt;
}

} // namespace quorvel
