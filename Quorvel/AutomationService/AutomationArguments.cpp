/*
 * Checks a tool call's arguments against size caps once, at construction, and then hands them out
 * by name and expected kind. The check walks nested lists and objects, so the getters can read
 * without measuring again. A missing argument and one of the wrong kind look the same to the
 * caller: none, or false for a flag. The static helpers give text comparison and length one shared
 * meaning.
 */
#include "Quorvel/AutomationService/AutomationArguments.h"

#include "Quorvel/AutomationService/AutomationService.h"
#include "core/Unicode.h"

namespace quorvel {

namespace detail_AutomationArguments {

/// A text above the cap. Graphemes never outnumber UTF-16 units, so only a
/// text longer than the cap in units is counted.
bool tooLong(const QString& text)
{
    // Counting is the costly step. A text of 150,000 units made of two-unit characters goes on to
    // the count, gives 75,000 and passes.
    return text.size() > AutomationArguments::maxTextLength
        && AutomationArguments::characterCount(text) > AutomationArguments::maxTextLength;
}

// Walks the value depth first and stops at the first breach. Numbers, booleans and null fall
// through to false, as they have no length.
bool exceedsCaps(const kelvast::JSONValue& value)
{
    if (const std::optional<QString> text = value.stringValue())
        return tooLong(*text);
    if (const kelvast::JSONValue::Array* list = value.arrayValue()) {
        // Exactly 10,000 elements still pass. The size is checked before the elements, so an
        // overlong list is refused without being walked.
        if (qsizetype(list->size()) > AutomationArguments::maxListLength)
            return true;
        for (const kelvast::JSONValue& element : *list) {
            if (exceedsCaps(element))
                return true;
        }
        return false;
    }
    if (const kelvast::JSONValue::Object* object = value.objectValue()) {
        for (const auto& [key, member] : *object) {
            // Keys count as text too, since they are as free in length as the values.
            if (tooLong(key) || exceedsCaps(member))
                return true;
        }
    }
    return false;
}

} // namespace detail_AutomationArguments

using namespace detail_AutomationArguments;

AutomationArguments::AutomationArguments(kelvast::JSONValue::Object arguments) : m_arguments(std::move(arguments))
{
    for (const auto& [name, value] : m_arguments) {
        // The outer argument is named even when the breach lies deep inside it. Throwing here
        // means no reader exists for oversized input.
        if (exceedsCaps(value))
            throw AutomationService::ToolError(QStringLiteral("„") + name + QStringLiteral("“ ist zu lang."));
    }
}

std::optional<QString> AutomationArguments::string(const QString& name) const
{
    const kelvast::JSONValue* value = m_arguments.find(name);
    return value ? value->stringValue() : std::nullopt;
}

std::optional<QString> AutomationArguments::trimmed(const QString& name) const
{
    const std::optional<QString> text = string(name);
    if (!text)
        return std::nullopt;
    QString cut = kelvast::unicode::trimmed(*text);
    // White space alone counts as not given.
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

std::optional<qint64> AutomationArguments::integer(const QString& name) const
{
    const kelvast::JSONValue* value = m_arguments.find(name);
    return value ? value->intValue() : std::nullopt;
}

bool AutomationArguments::flag(const QString& name) const
{
    const kelvast::JSONValue* value = m_arguments.find(name);
    return value && value->boolValue() == std::optional<bool>(true);
}

std::optional<QStringList> AutomationArguments::strings(const QString& name) const
{
    const kelvast::JSONValue* value = m_arguments.find(name);
    const kelvast::JSONValue::Array* list = value ? value->arrayValue() : nullptr;
    if (!list)
        return std::nullopt;
    QStringList texts;
    for (const kelvast::JSONValue& element : *list) {
        if (std::optional<QString> text = element.stringValue())
            texts.append(*text);
    }
    return texts;
}

QString AutomationArguments::folded(const QString& text)
{
    return kelvast::unicode::caseFold(text);
}

bool AutomationArguments::equalIgnoringCase(const QString& a, const QString& b)
{
    return folded(a) == folded(b);
}

qsizetype AutomationArguments::characterCount(const QString& text)
{
    return kelvast::unicode::graphemeCount(text);
}

} // namespace quorvel
