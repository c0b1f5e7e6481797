#pragma once

// Writing a large stored document piece by piece, exactly as the compact
// form of its whole tree would be written, without building that tree or
// holding the whole text: the members of a keyed table in the order a
// document keeps its keys, each value made as a small document of its own
// when it is written, and the text handed on in pieces as it grows.

#include "core/Json.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvast::json {

/// Takes a text piece by piece in order; false once a piece could not be
/// taken (the writing stops then).
using PieceWriter = std::function<bool(const char* data, std::size_t size)>;

/// A text made piece by piece: appended to `text()` and handed to the writer
/// whenever it holds at least `pieceBytes`.
class PieceText {
public:
    PieceText(const PieceWriter& write, std::size_t pieceBytes);

    std::string& text() { return m_text; }
    /// Hands the text on once it holds a piece; false once the writer failed.
    bool pass();
    /// Hands on the rest; false once the writer failed.
    bool finish();

private:
    const PieceWriter& m_write;
    std::size_t m_pieceBytes;
    std::string m_text;
};

/// The members of an object in the order a document keeps its keys (by their
/// UTF-8 bytes). Of two keys with the same bytes (a lone surrogate is
/// written as "?") the one added later counts, as in
/// a document filled in the order they were added. Keeps the keys' bytes in
/// one buffer and the caller's item of each beside them.
template <typename Item> class MemberOrder {
public:
    void reserve(qsizetype count) { m_members.reserve(std::size_t(count)); }
    void add(const QString& key, Item item)
    {
        const QByteArray utf8 = key.toUtf8();
        m_members.push_back(Member{m_bytes.size(), std::size_t(utf8.size()), std::move(item)});
        m_bytes.append(utf8.constData(), std::size_t(utf8.size()));
    }

    /// Calls `each(key, item)` for every member in document order, the key as
    /// its UTF-8 bytes; stops and answers false once `each` does.
    template <typename Each> bool visit(Each&& each)
    {
        const auto text = [this](const Member& m) { return std::string_view(m_bytes).substr(m.offset, m.length); };
        std::stable_sort(m_members.begin(), m_members.end(),
                         [&text](const Member& a, const Member& b) { return text(a) < text(b); });
        for (std::size_t i = 0; i < m_members.size(); ++i) {
            if (i + 1 < m_members.size() && text(m_members[i]) == text(m_members[i + 1]))
                continue;
            if (!each(text(m_members[i]), m_members[i].item))
                return false;
        }
        return true;
    }

private:
    struct Member {
        std::size_t offset;
        std::size_t length;
        Item item;
    };
    std::string m_bytes;
    std::vector<Member> m_members;
};

/// Appends `"<key>":` for a key given as UTF-8, as a document writes it.
void appendKey(std::string& out, std::string_view key);

/// Writes {"<name>":{<key>:<value>,…}} as the compact form of that document
/// would be written, through `text`: `order` gives the members, `value(item,
/// out)` appends each member's value. Answers false once the writer failed.
template <typename Item, typename Value>
bool writeTable(PieceText& text, std::string_view name, MemberOrder<Item>& order, Value&& value)
{
    std::string& out = text.text();
    out.push_back('{');
    appendKey(out, name);
    out.push_back('{');
    bool first = true;
    const bool written = order.visit([&](std::string_view key, const Item& item) {
        if (!first)
            out.push_back(',');
        first = false;
        appendKey(out, key);
        value(item, out);
        return text.pass();
    });
    if (!written)
        return false;
    out.append("}}");
    return true;
}

} // namespace kelvast::json
