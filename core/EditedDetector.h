#pragma once

// Decides from the clues of one file whether it is a camera original, an
// edited version (naming the program when it can) or unclear. Pure and
// thread-safe.

#include "core/EditSignals.h"
#include "core/EditVerdict.h"

namespace kelvast::EditedDetector {

/// The first rule that holds decides: an editing program named by the
/// creator tool, software or an encoder; a recorded source document; a
/// document history whose identifiers differ; a version suffix in the name;
/// any other software tag (original); the camera naming pattern (original);
/// otherwise unclear.
EditVerdict verdict(const EditSignals& clues);

} // namespace kelvast::EditedDetector
