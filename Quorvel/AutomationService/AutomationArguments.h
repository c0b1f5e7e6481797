#pragma once

// The one reader of a tool call's arguments. A value counts only in the
// JSON kind the tool reads (an integer only as a JSON integer, so 5.0 is
// none; a flag only as the boolean true); in any other kind it is absent.
//
// Building a reader checks every argument against the caps before a tool
// looks anything up or proposes a change: no text longer than 100,000
// characters and no list longer than 10,000 elements, also inside lists
// and objects. What the tools write lands in stores with read limits of
// their own (a team file must stay readable for every member), so an
// argument above the caps is refused with "„<name>“ ist zu lang.".

#include "mcp/JSONValue.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class AutomationArguments {
public:
    /// The longest text, in characters (grapheme clusters).
    static constexpr qsizetype maxTextLength = 100000;
    /// The most elements of one list.
    static constexpr qsizetype maxListLength = 10000;

    /// Throws AutomationService::ToolError naming the first argument (in
    /// key order) that holds a text or a list above the caps.
    explicit AutomationArguments(kelvast::JSONValue::Object arguments);

    const kelvast::JSONValue::Object& values() const { return m_arguments; }

    /// The text, when the argument is a JSON string.
    std::optional<QString> string(const QString& name) const;
    /// The text trimmed of white space and line breaks at both ends; none
    /// when it is no string or nothing remains.
    std::optional<QString> trimmed(const QString& name) const;
    /// The number, when the argument is a JSON integer.
    std::optional<qint64> integer(const QString& name) const;
    /// True only for the JSON boolean true.
    bool flag(const QString& name) const;
    /// The texts of a JSON list, in order; elements of other kinds are
    /// skipped. None when the argument is no list.
    std::optional<QStringList> strings(const QString& name) const;

    /// The text in full case folding ("Straße" and "STRASSE" fold alike),
    /// for lookups that disregard letter case.
    static QString folded(const QString& text);
    static bool equalIgnoringCase(const QString& a, const QString& b);
    /// The number of characters (grapheme clusters) of a text.
    static qsizetype characterCount(const QString& text);

private:
    kelvast::JSONValue::Object m_arguments;
};

} // namespace quorvel
