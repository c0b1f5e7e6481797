#include "core/EditingTool.h"

#include "core/EditedName.h"

namespace kelvast {

QString toString(EditingTool tool)
{
    switch (tool) {
    case EditingTool::lightroomClassic:
        return QStringLiteral("lightroomClassic");
    case EditingTool::lightroom:
        return QStringLiteral("lightroom");
    case EditingTool::captureOne:
        return QStringLiteral("captureOne");
    case EditingTool::davinciResolve:
        return QStringLiteral("davinciResolve");
    case EditingTool::finalCut:
        return QStringLiteral("finalCut");
    case EditingTool::edits:
        return QStringLiteral("edits");
    case EditingTool::capcut:
        return QStringLiteral("capcut");
    case EditingTool::photoshop:
        return QStringLiteral("photoshop");
    }
    return {};
}

std::optional<EditingTool> editingToolFromString(const QString& text)
{
    for (const EditingTool tool : allEditingTools) {
        if (toString(tool) == text)
            return tool;
    }
    return std::nullopt;
}

QString label(EditingTool tool)
{
    switch (tool) {
    case EditingTool::lightroomClassic:
        return QStringLiteral("Lightroom Classic");
    case EditingTool::lightroom:
        return QStringLiteral("Lightroom");
    case EditingTool::captureOne:
        return QStringLiteral("Capture One");
    case EditingTool::davinciResolve:
        return QStringLiteral("DaVinci Resolve");
    case EditingTool::finalCut:
        return QStringLiteral("Final Cut");
    case EditingTool::edits:
        return QStringLiteral("Edits");
    case EditingTool::capcut:
        return QStringLiteral("CapCut");
    case EditingTool::photoshop:
        return QStringLiteral("Photoshop");
    }
    return {};
}

std::optional<EditingTool> detectEditingTool(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QSet<QString> words = EditedName::words(*text);
    if (words.isEmpty())
        return std::nullopt;
    const auto has = [&words](const QString& word) { return words.contains(word); };

    if (has(QStringLiteral("lightroom")))
        return has(QStringLiteral("classic")) ? EditingTool::lightroomClassic : EditingTool::lightroom;
    if (has(QStringLiteral("photoshop")))
        return EditingTool::photoshop;
    if (has(QStringLiteral("captureone")) || (has(QStringLiteral("capture")) && has(QStringLiteral("one"))))
        return EditingTool::captureOne;
    if (has(QStringLiteral("davinci")) || has(QStringLiteral("resolve")) || has(QStringLiteral("blackmagic")))
        return EditingTool::davinciResolve;
    if (has(QStringLiteral("finalcut")) || has(QStringLiteral("fcpx"))
        || (has(QStringLiteral("final")) && has(QStringLiteral("cut"))))
        return EditingTool::finalCut;
    if (has(QStringLiteral("capcut")))
        return EditingTool::capcut;
    if (has(QStringLiteral("edits")))
        return EditingTool::edits;
    return std::nullopt;
}

void to_json(Json& j, EditingTool tool)
{
    j = toString(tool);
}

void from_json(const Json& j, EditingTool& tool)
{
    if (!j.is_string())
        throw DecodingError(QStringLiteral("Bearbeitungsprogramm erwartet"));
    const auto parsed = editingToolFromString(j.get<QString>());
    if (!parsed)
        throw DecodingError(QStringLiteral("Unbekanntes Bearbeitungsprogramm: ") + j.get<QString>());
    tool = *parsed;
}

} // namespace kelvast
