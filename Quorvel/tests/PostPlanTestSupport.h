#pragma once

// What the post plan's view tests share: a post page over one export and a
// picture source that loads nothing.

#include "Quorvel/PostViews/ExportImage.h"

#include "tasks/PostPage.h"

namespace quorvel::testing {

/// A page of one export named `name` in the export folder "export-1".
inline kelvast::tasks::PostPage
postPlanPage(const QString& name, kelvast::tasks::PostLayoutKind layout = kelvast::tasks::PostLayoutKind::fill)
{
    return kelvast::tasks::PostPage(
        {kelvast::tasks::PostItem{kelvast::tasks::ExportRef{QStringLiteral("export-1"),
                                                            *kelvast::RelativePath::make(name),
                                                            QStringLiteral("hash-") + name},
                                  {}}},
        layout);
}

/// Resolves no export, so covers keep their placeholder.
inline ExportPreviewSource noPostPictures()
{
    ExportPreviewSource made;
    made.resolve = [](const kelvast::tasks::ExportRef&) -> std::optional<QString> { return std::nullopt; };
    return made;
}

} // namespace quorvel::testing
