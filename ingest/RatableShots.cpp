#include "ingest/RatableShots.h"

#include "core/Unicode.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kelvast {

size_t qHash(const RatableShot& s, size_t seed)
{
    size_t h = qHashMulti(seed, s.id, s.preview, s.destinations.size());
    for (const auto& d : s.destinations)
        h = qHash(d, h);
    return qHashMulti(h, s.captured.has_value(), s.captured ? s.captured->toMSecsSinceEpoch() : 0);
}

QList<RatableShot> RatableShots::make(const QList<ImportStep>& steps)
{
    static const QSet<QString> previewExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
                                                 QStringLiteral("heif")};
    QStringList order;
    QHash<QString, QList<const ImportStep*>> groups;
    for (const ImportStep& step : steps) {
        if (step.item.kind != MediaKind::photo)
            continue;
        if (!groups.contains(step.item.group))
            order.push_back(step.item.group);
        groups[step.item.group].push_back(&step);
    }
    QList<RatableShot> shots;
    for (const QString& id : order) {
        QList<const ImportStep*> list = groups.value(id);
        std::stable_sort(list.begin(), list.end(),
                         [](const ImportStep* a, const ImportStep* b) { return a->item.path < b->item.path; });
        RatableShot shot;
        shot.id = id;
        shot.preview = list.first()->item.path;
        for (const ImportStep* s : list) {
            const auto ext = s->item.path.fileExtension();
            if (ext && previewExtensions.contains(unicode::lowercase(*ext))) {
                shot.preview = s->item.path;
                break;
            }
        }
        for (const ImportStep* s : list) {
            shot.destinations.push_back(s->destination);
            if (s->item.captured && (!shot.captured || *s->item.captured < *shot.captured))
                shot.captured = s->item.captured;
        }
        shots.push_back(std::move(shot));
    }
    std::stable_sort(shots.begin(), shots.end(), [](const RatableShot& a, const RatableShot& b) {
        if (a.captured.has_value() != b.captured.has_value())
            return a.captured.has_value();
        if (a.captured && *a.captured != *b.captured)
            return *a.captured < *b.captured;
        return unicode::compareCodePoints(a.id, b.id) < 0;
    });
    return shots;
}

} // namespace kelvast
