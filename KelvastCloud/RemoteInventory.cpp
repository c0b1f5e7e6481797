#include "KelvastCloud/RemoteInventory.h"

#include "core/ParallelEach.h"
#include "core/Unicode.h"
#include "sync/CloudUploadPlanner.h"

#include <thread>

namespace kelvast {

RemoteInventory::~RemoteInventory()
{
    // Releasing a table of a million files is a walk over scattered
    // entries, most of it waiting for memory; the two tables (which share
    // their paths) are released side by side when this inventory owns them.
    if (itemIDs.size() < 65536 || !itemIDs.isDetached() || std::thread::hardware_concurrency() < 2)
        return;
    const std::jthread other = releasedAside(std::move(itemIDs));
    inventory = {};
}

RemoteInventory RemoteInventory::within(const QString& folder) const
{
    const QStringList prefix = loweredPieces(folder);
    RemoteInventory result;
    result.inventory = kelvast::within(inventory, folder);
    // An identifier goes along only with the file it names.
    for (auto it = itemIDs.cbegin(); it != itemIDs.cend(); ++it) {
        const auto path = below(it.key(), prefix);
        if (!path)
            continue;
        const auto kept = result.inventory.constFind(*path);
        if (kept != result.inventory.cend() && inventory.value(it.key()) == *kept)
            result.itemIDs.insert(*path, it.value());
    }
    for (const RelativePath& path : withoutHash)
        if (const auto inner = below(path, prefix))
            result.withoutHash.append(*inner);
    return result;
}

} // namespace kelvast
