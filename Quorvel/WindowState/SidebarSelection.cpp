/*
 * Compares and hashes sidebar selections by their case and the one payload that case uses. Both
 * functions ask the same two predicates, so equal selections hash alike and a field the case does
 * not use counts for neither.
 */
#include "Quorvel/WindowState/SidebarSelection.h"

#include <QHashFunctions>

namespace quorvel {

bool SidebarSelection::carriesID(Case which)
{
    switch (which) {
    case Case::team:
    case Case::assignment:
    case Case::collection:
    case Case::folder:
    case Case::project:
        return true;
    case Case::today:
    case Case::trip:
    case Case::assignments:
    case Case::postPlan:
    case Case::prepared:
    case Case::organize:
        return false;
    }
    return false;
}

bool SidebarSelection::operator==(const SidebarSelection& other) const
{
    if (which != other.which)
        return false;
    if (carriesFolder(which))
        return folder == other.folder;
    if (carriesID(which))
        return id == other.id;
    return true;
}

size_t qHash(const SidebarSelection& selection, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    // The case goes in first, so a team (2) and a project (10) with the same UUID start from
    // different values.
    size_t hash = combine(seed, static_cast<int>(selection.which));
    if (SidebarSelection::carriesFolder(selection.which))
        hash = combine(hash, selection.folder);
    else if (SidebarSelection::carriesID(selection.which))
        hash = combine(hash, qHashBits(&selection.id, sizeof(QUuid)));
    return hash;
}

} // namespace quorvel
