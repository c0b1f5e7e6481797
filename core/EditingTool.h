#pragma once

// The editing programs Quorvel recognises in a file's metadata.

#include "core/Json.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {

enum class EditingTool { lightroomClassic, lightroom, captureOne, davinciResolve, finalCut, edits, capcut, photoshop };

/// Every tool, in the order they are listed.
inline constexpr std::array<EditingTool, 8> allEditingTools{
    EditingTool::lightroomClassic, EditingTool::lightroom, EditingTool::captureOne, EditingTool::davinciResolve,
    EditingTool::finalCut,         EditingTool::edits,     EditingTool::capcut,     EditingTool::photoshop};

/// Raw value: the case name ("lightroomClassic", …).
QString toString(EditingTool tool);
/// Exactly one of the eight raw values (case-sensitive), else absent.
std::optional<EditingTool> editingToolFromString(const QString& text);
/// "Lightroom Classic", "Lightroom", "Capture One", "DaVinci Resolve",
/// "Final Cut", "Edits", "CapCut", "Photoshop".
QString label(EditingTool tool);

/// The tool a software or encoder name points to, judged on its whole
/// words; absent when the text is absent or names none of the tools.
std::optional<EditingTool> detectEditingTool(const std::optional<QString>& text);

inline size_t qHash(EditingTool tool, size_t seed = 0) noexcept
{
    return ::qHash(int(tool), seed);
}

/// Stored as the raw value; any other text fails to decode.
void to_json(Json& j, EditingTool tool);
void from_json(const Json& j, EditingTool& tool);

} // namespace kelvast
