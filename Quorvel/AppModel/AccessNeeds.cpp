// Whether the library folder needs a grant before its media can be shown.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/FolderAccess/FolderAccess.h"

#include <QFileInfo>

namespace quorvel {

bool AppModel::libraryNeedsAccess() const
{
    const std::optional<QString> folder = m_library->folder();
    if (!folder || !FolderAccess::isSandboxed())
        return false;
    // A drive that is not connected is shown as offline elsewhere.
    if (!QFileInfo::exists(*folder))
        return false;
    return !FolderAccess::canRead(*folder);
}

} // namespace quorvel
