#include "core/EditedDetector.h"

#include "core/Unicode.h"
#include "core/VersionName.h"

namespace kelvast {

EditVerdict EditedDetector::verdict(const EditSignals& clues)
{
    // The tool hints in order: creator tool, software, then the encoders.
    if (const auto tool = detectEditingTool(clues.creatorTool))
        return EditVerdict::edited(tool);
    if (const auto tool = detectEditingTool(clues.software))
        return EditVerdict::edited(tool);
    for (const QString& encoder : clues.encoders) {
        if (const auto tool = detectEditingTool(encoder))
            return EditVerdict::edited(tool);
    }
    if (clues.derivedFrom)
        return EditVerdict::edited();
    if (clues.originalDocumentID && clues.documentID
        && !unicode::canonicallyEqual(*clues.originalDocumentID, *clues.documentID))
        return EditVerdict::edited();
    if (VersionName::analyze(clues.fileName).hasVersionSuffix)
        return EditVerdict::edited();
    if (clues.software)
        return EditVerdict::original();
    if (VersionName::looksLikeCameraName(clues.fileName))
        return EditVerdict::original();
    return EditVerdict::unclear();
}

} // namespace kelvast
