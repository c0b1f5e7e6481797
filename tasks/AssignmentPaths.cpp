#include "tasks/AssignmentPaths.h"

namespace kelvast::tasks::AssignmentPaths {

std::optional<RelativePath> relative(const QString& text)
{
    return RelativePath::strict(text);
}

std::optional<QString> adventureID(const QString& text)
{
    if (const auto path = RelativePath::strict(text))
        return path->string();
    return std::nullopt;
}

bool isFileName(const QString& text)
{
    return RelativePath::isFileName(text);
}

std::optional<QString> url(const RelativePath& path, const QString& folder)
{
    return path.url(folder, RelativePath::DirectoryHint::inferFromPath);
}

} // namespace kelvast::tasks::AssignmentPaths
