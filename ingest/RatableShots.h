#pragma once
// The photo shots of an import offered for rating: one per group of card
// files, with a quick preview file and the library destinations.
#include "ingest/ImportPlanner.h"

#include <QDateTime>
#include <QList>
#include <cstddef>
#include <optional>

namespace kelvast {

struct RatableShot {
    QString id;
    RelativePath preview;
    QList<RelativePath> destinations;
    std::optional<QDateTime> captured;
    bool operator==(const RatableShot&) const = default;
};
size_t qHash(const RatableShot& shot, size_t seed = 0);

struct RatableShots {
    RatableShots() = delete;
    static QList<RatableShot> make(const QList<ImportStep>& steps);
};

} // namespace kelvast
