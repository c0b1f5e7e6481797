/*
 * Chooses the sheet for a post by the format of its assignment and opens it over the window
 * without blocking the caller.
 */
#include "Quorvel/KelvastApp/PostSheets.h"

#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/PostEditor/PostEditor.h"
#include "Quorvel/PostEditor/ReelSheet.h"

#include <QDialog>

namespace quorvel {

QDialog* openPostSheet(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* publishing,
                       PostExportsModel* exports, const PostEditorID& post, QWidget* window)
{
    const std::optional<AssignmentEntry> entry = faces.assignments ? faces.assignments->entry(post.id) : std::nullopt;
    QDialog* sheet = nullptr;
    if (entry && entry->assignment.format == kelvast::tasks::AssignmentFormat::reel)
        sheet = new ReelSheet(faces, brands, exports, post.id, window);
    else
        sheet = new PostEditor(faces, brands, publishing, exports, post.id, window);
    // The returned pointer is valid only until the sheet closes, so a caller that keeps it needs a
    // QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once, with the sheet still showing.
    sheet->open();
    return sheet;
}

} // namespace quorvel
