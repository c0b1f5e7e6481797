#include "sync/SyncDiagnosis.h"

#include "core/Saturating.h"

#include "core/Unicode.h"

#include <QHashFunctions>
#include <QSet>

#include <algorithm>
#include <limits>

namespace kelvast {

namespace detail_SyncDiagnosis {

SyncDiagnosis::Key keyOf(const RelativePath& path, const Fingerprint& fp)
{
    return SyncDiagnosis::Key{unicode::lowercase(path.name()), fp.size};
}

void sortPaths(QList<RelativePath>& paths)
{
    std::sort(paths.begin(), paths.end());
}

} // namespace detail_SyncDiagnosis

SyncDiagnosis SyncDiagnosis::analyze(const QHash<RelativePath, Fingerprint>& local,
                                     const QHash<RelativePath, Fingerprint>& remote)
{
    using namespace detail_SyncDiagnosis;
    QSet<Fingerprint> localContents;
    localContents.reserve(local.size());
    for (auto it = local.cbegin(); it != local.cend(); ++it)
        localContents.insert(it.value());
    QSet<Fingerprint> remoteContents;
    remoteContents.reserve(remote.size());
    for (auto it = remote.cbegin(); it != remote.cend(); ++it)
        remoteContents.insert(it.value());

    SyncDiagnosis d;
    QSet<Key> remoteOnlyKeys;
    for (auto it = remote.cbegin(); it != remote.cend(); ++it) {
        if (localContents.contains(it.value()))
            continue;
        d.onlyRemote.append(it.key());
        d.onlyRemoteBytes = saturatingAdd(d.onlyRemoteBytes, it.value().size);
        remoteOnlyKeys.insert(keyOf(it.key(), it.value()));
    }
    for (auto it = local.cbegin(); it != local.cend(); ++it) {
        if (it.value().size == 0)
            d.emptyLocal.append(it.key());
        if (remoteContents.contains(it.value())) {
            ++d.sameContent;
            continue;
        }
        d.onlyLocal.append(it.key());
        d.onlyLocalBytes = saturatingAdd(d.onlyLocalBytes, it.value().size);
        if (remoteOnlyKeys.contains(keyOf(it.key(), it.value())))
            d.sameNameAndSizeButDifferentHash.append(it.key());
    }
    sortPaths(d.onlyLocal);
    sortPaths(d.onlyRemote);
    sortPaths(d.sameNameAndSizeButDifferentHash);
    sortPaths(d.emptyLocal);
    return d;
}

size_t qHash(const SyncDiagnosis::Key& key, size_t seed)
{
    return qHashMulti(seed, key.name, key.size);
}

size_t qHash(const SyncDiagnosis& d, size_t seed)
{
    seed = qHashMulti(seed, d.sameContent, d.onlyLocalBytes, d.onlyRemoteBytes);
    for (const auto* list : {&d.onlyLocal, &d.onlyRemote, &d.sameNameAndSizeButDifferentHash, &d.emptyLocal}) {
        seed = qHashMulti(seed, list->size());
        for (const RelativePath& p : *list)
            seed = qHashMulti(seed, p);
    }
    return seed;
}

} // namespace kelvast
