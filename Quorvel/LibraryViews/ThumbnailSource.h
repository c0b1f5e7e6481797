#pragma once

// Where the thumbnails of the views come from: the thumbnail cache, handed
// to each `Thumbnail` by the view that builds it.

#include "Quorvel/Components/Thumbnail.h"

namespace quorvel {

class ThumbnailCache;

/// The pictures of `cache`; none: the application's shared cache.
Thumbnail::Loader thumbnailLoader(ThumbnailCache* cache = nullptr);

} // namespace quorvel
