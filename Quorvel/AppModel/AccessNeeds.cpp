// Whether the library folder needs a grant, and the request for it.

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

bool AppModel::libraryNeedsAccess() const
{
    return m_library->needsAccess();
}

std::optional<QString> AppModel::grantMissingAccess()
{
    const FolderAccess::Answer answer = m_grantRequests->requestLibrary();
    if (answer.kind == FolderAccess::Answer::Kind::refused)
        return answer.message;
    return std::nullopt;
}

} // namespace quorvel
