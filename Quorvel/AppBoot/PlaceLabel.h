#pragma once

// The short German phrase that says where a folder lies: „Fotos“ auf SSD,
// „Bilder“ auf diesem Rechner, or only the drive when the folder is the
// drive itself. Used wherever a folder is named in a sentence or a row (the
// first start, the settings, the pages that name a folder).

#include <QString>

namespace quorvel {

/// The phrase for `folder`; pure, may be called from any thread.
QString placeLabel(const QString& folder);

} // namespace quorvel
