#include "sync/UploadPriority.h"

#include "core/Saturating.h"

#include "core/EditedName.h"
#include "core/Json.h"
#include "platform/DefaultsKeys.h"

#include <QHashFunctions>

#include <algorithm>
#include <limits>
#include <map>

namespace kelvast {

QString toString(MeteredUploads policy)
{
    switch (policy) {
    case MeteredUploads::wait:
        return QStringLiteral("wait");
    case MeteredUploads::urgentOnly:
        return QStringLiteral("urgentOnly");
    case MeteredUploads::everything:
        return QStringLiteral("everything");
    }
    return {};
}

namespace meteredUploads {

namespace {
// The policy the general settings write and the uploads read.
const platform::DefaultsKeys::Registration registration({defaultsKey});
} // namespace

std::optional<MeteredUploads> fromString(const QString& text)
{
    for (const MeteredUploads p : allCases())
        if (text == toString(p))
            return p;
    return std::nullopt;
}

QList<MeteredUploads> allCases()
{
    return {MeteredUploads::wait, MeteredUploads::urgentOnly, MeteredUploads::everything};
}

MeteredUploads migrated(const std::optional<QString>& stored, std::optional<bool> legacyAllowExpensive)
{
    if (stored)
        if (const auto policy = fromString(*stored))
            return *policy;
    return legacyAllowExpensive.value_or(false) ? MeteredUploads::everything : MeteredUploads::wait;
}

void migrateStoredSetting(platform::Defaults& defaults)
{
    if (!defaults.contains(legacyDefaultsKey))
        return;
    const MeteredUploads policy = migrated(defaults.string(defaultsKey), defaults.boolean(legacyDefaultsKey));
    defaults.setString(defaultsKey, toString(policy));
    defaults.remove(legacyDefaultsKey);
}

} // namespace meteredUploads

QString toString(UploadPriority::Tier tier)
{
    switch (tier) {
    case UploadPriority::Tier::dueSoon:
        return QStringLiteral("dueSoon");
    case UploadPriority::Tier::edited:
        return QStringLiteral("edited");
    case UploadPriority::Tier::rated:
        return QStringLiteral("rated");
    case UploadPriority::Tier::rest:
        return QStringLiteral("rest");
    case UploadPriority::Tier::rejected:
        return QStringLiteral("rejected");
    }
    return {};
}

namespace uploadPriority {
std::optional<UploadPriority::Tier> tierFromRawValue(qint64 rawValue)
{
    if (rawValue < 1 || rawValue > 5)
        return std::nullopt;
    return UploadPriority::Tier(rawValue);
}
} // namespace uploadPriority

namespace detail_UploadPriority {

struct SortKey {
    int tier;
    double secondary;
    qsizetype position;
    bool operator<(const SortKey& o) const
    {
        if (tier != o.tier)
            return tier < o.tier;
        if (secondary != o.secondary)
            return secondary < o.secondary;
        return position < o.position;
    }
};

} // namespace detail_UploadPriority

UploadPriority::Tier UploadPriority::tier(const RelativePath& path, const UploadSignals& uploadSignals,
                                          const QDateTime& now, double horizon)
{
    const auto deadline = uploadSignals.deadlines.constFind(path);
    if (deadline != uploadSignals.deadlines.cend() && deadline->isValid() && now.isValid()
        && double(now.msecsTo(*deadline)) / 1000.0 <= horizon)
        return Tier::dueSoon;
    const auto rating = uploadSignals.ratings.constFind(path);
    if (rating != uploadSignals.ratings.cend() && *rating < 0)
        return Tier::rejected;
    if (uploadSignals.rejected.contains(path))
        return Tier::rejected;
    if (uploadSignals.edited.contains(path))
        return Tier::edited;
    if (EditedName::looksEdited(path, 0))
        return Tier::edited;
    if (rating == uploadSignals.ratings.cend() || *rating == 0)
        return Tier::rest;
    return Tier::rated;
}

QList<Transfer> UploadPriority::ordered(const QList<Transfer>& transfers, const UploadSignals& uploadSignals,
                                        const QDateTime& now, double horizon)
{
    std::vector<std::pair<detail_UploadPriority::SortKey, qsizetype>> uploads;
    for (qsizetype i = 0; i < transfers.size(); ++i) {
        const Transfer& t = transfers[i];
        if (t.from != Side::local)
            continue;
        const Tier tier_ = tier(t.source, uploadSignals, now, horizon);
        double secondary = 0;
        if (tier_ == Tier::dueSoon)
            secondary = json::secondsSince1970(uploadSignals.deadlines.value(t.source));
        else if (tier_ == Tier::rated)
            secondary = -double(uploadSignals.ratings.value(t.source));
        uploads.push_back({{int(tier_), secondary, i}, i});
    }
    std::sort(uploads.begin(), uploads.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    QList<Transfer> result;
    result.reserve(transfers.size());
    for (const auto& u : uploads)
        result.append(transfers[u.second]);
    for (const Transfer& t : transfers)
        if (t.from != Side::local)
            result.append(t);
    return result;
}

SyncPlan UploadPriority::ordered(const SyncPlan& plan, const UploadSignals& uploadSignals, const QDateTime& now,
                                 double horizon)
{
    return SyncPlan{ordered(plan.transfers, uploadSignals, now, horizon)};
}

SyncPlan UploadPriority::admitted(const SyncPlan& plan, const UploadSignals& uploadSignals, const QDateTime& now,
                                  bool isMetered, MeteredUploads policy, double horizon)
{
    const SyncPlan inOrder = ordered(plan, uploadSignals, now, horizon);
    if (!isMetered)
        return inOrder;
    switch (policy) {
    case MeteredUploads::wait:
        return {};
    case MeteredUploads::everything:
        return inOrder;
    case MeteredUploads::urgentOnly:
        return inOrder.filtered([&](const Transfer& t) {
            if (t.from != Side::local)
                return false;
            const Tier tier_ = tier(t.source, uploadSignals, now, horizon);
            return tier_ == Tier::dueSoon || tier_ == Tier::edited;
        });
    }
    return {};
}

QList<UploadPriority::Group> UploadPriority::groups(const SyncPlan& plan, const UploadSignals& uploadSignals,
                                                    const QDateTime& now, double horizon)
{
    // Ordered by tier, then more stars first (absent stars count as 0).
    std::map<std::pair<int, qint64>, Group> byKey;
    for (const Transfer& t : plan.transfers) {
        if (t.from != Side::local)
            continue;
        const Tier tier_ = tier(t.source, uploadSignals, now, horizon);
        std::optional<qint64> stars;
        if (tier_ == Tier::rated)
            stars = std::min<qint64>(uploadSignals.ratings.value(t.source), 5);
        Group& group = byKey[{int(tier_), -stars.value_or(0)}];
        group.tier = tier_;
        group.stars = stars;
        ++group.files;
        group.bytes = saturatingAdd(group.bytes, t.fingerprint.size);
    }
    QList<Group> result;
    for (const auto& entry : byKey)
        result.append(entry.second);
    return result;
}

size_t qHash(const UploadPriority::Key& key, size_t seed)
{
    return qHashMulti(seed, int(key.tier), key.stars.has_value(), key.stars.value_or(0));
}

size_t qHash(const UploadPriority::Group& group, size_t seed)
{
    return qHashMulti(seed, int(group.tier), group.stars.has_value(), group.stars.value_or(0), group.files,
                      group.bytes);
}

} // namespace kelvast
