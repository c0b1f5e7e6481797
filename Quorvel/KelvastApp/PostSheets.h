#pragma once

// The sheet over a planned post, presented for the post plan page: the reel
// sheet for a reel, the post editor for every other post (also for an id no
// entry has). The shell presents it, since the post plan's page area does
// not reach the editor's.

#include "Quorvel/PostPlanPage/PostPlanPage.h"

class QDialog;
class QWidget;

namespace quorvel {

class BrandsModel;
struct ContentPlanFaces;
class PostExportsModel;
class PostPublishingModel;

/// Opens the sheet window-modal over `window`; it deletes itself when closed.
QDialog* openPostSheet(const ContentPlanFaces& faces, BrandsModel* brands, PostPublishingModel* publishing,
                       PostExportsModel* exports, const PostEditorID& post, QWidget* window);

} // namespace quorvel
