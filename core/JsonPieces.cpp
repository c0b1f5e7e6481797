#include "core/JsonPieces.h"

namespace kelvast::json {

PieceText::PieceText(const PieceWriter& write, std::size_t pieceBytes) : m_write(write), m_pieceBytes(pieceBytes)
{
    m_text.reserve(std::min<std::size_t>(pieceBytes, std::size_t(1) << 24) + 4096);
}

bool PieceText::pass()
{
    if (m_text.size() < m_pieceBytes)
        return true;
    const bool written = m_write(m_text.data(), m_text.size());
    m_text.clear();
    return written;
}

bool PieceText::finish()
{
    const bool written = m_write(m_text.data(), m_text.size());
    m_text.clear();
    return written;
}

void appendKey(std::string& out, std::string_view key)
{
    appendCompact(out, Json(std::string(key)));
    out.push_back(':');
}

} // namespace kelvast::json
