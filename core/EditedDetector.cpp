#include "core/EditedDetector.h"

#include "core/Unicode.h"
#include "core/VersionName.h"

namespace kelvast {

namespace detail_editeddetector {

/// The rules in order; `toolOf` names the program a tool text points to.
template <typename ToolOf> EditVerdict decide(const EditSignals& clues, ToolOf&& toolOf)
{
    // The tool hints in order: creator tool, software, then the encoders.
    if (clues.creatorTool) {
        if (const auto tool = toolOf(*clues.creatorTool))
            return EditVerdict::edited(tool);
    }
    if (clues.software) {
        if (const auto tool = toolOf(*clues.software))
            return EditVerdict::edited(tool);
    }
    for (const QString& encoder : clues.encoders) {
        if (const auto tool = toolOf(encoder))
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

} // namespace detail_editeddetector

EditVerdict EditedDetector::verdict(const EditSignals& clues)
{
    return detail_editeddetector::decide(clues, [](const QString& text) { return detectEditingTool(text); });
}

EditVerdict EditedDetector::Verdicts::verdict(const EditSignals& clues)
{
    return detail_editeddetector::decide(clues, [this](const QString& text) { return tool(text); });
}

std::optional<EditingTool> EditedDetector::Verdicts::tool(const QString& text)
{
    auto it = m_tools.constFind(text);
    if (it == m_tools.constEnd())
        it = m_tools.insert(text, detectEditingTool(text));
    return *it;
}

} // namespace kelvast
