/*
 * Gives paths and texts numbers in the order they arrive and finds them again. Path lookup probes
 * linearly through a slot table that add() enlarges before storing, so a search ends at a match or
 * a free slot. Texts are scanned one by one up to sixteen, then looked up in a hash filled on
 * demand.
 */
#include "library/CompactIndex.h"

#include <QHashFunctions>

namespace kelvast {

namespace detail_CompactIndex {

constexpr quint32 freeSlot = 0;

size_t hashOf(const RelativePath& path)
{
    return qHash(path, 0);
}

qsizetype slotsFor(qsizetype count)
{
    // Doubles from 16 until half the slots can stay free: 8 paths give 16, 9 need 18 and give 32.
    // The power of two lets callers use size - 1 as a bit mask.
    qsizetype wanted = 16;
    while (wanted < 2 * count)
        wanted *= 2;
    return wanted;
}

} // namespace detail_CompactIndex

qsizetype PathIndex::indexOf(const RelativePath& path) const
{
    // Without slots the mask would wrap to all ones and the first read would be out of range.
    if (m_slots.isEmpty())
        return -1;
    const size_t mask = size_t(m_slots.size()) - 1;
    for (size_t at = detail_CompactIndex::hashOf(path) & mask;; at = (at + 1) & mask) {
        const quint32 slot = m_slots.at(qsizetype(at));
        if (slot == detail_CompactIndex::freeSlot)
            return -1;
        if (m_paths.at(qsizetype(slot - 1)) == path)
            return qsizetype(slot - 1);
    }
}

qsizetype PathIndex::add(const RelativePath& path)
{
    const qsizetype known = indexOf(path);
    if (known >= 0)
        return known;
    // Must run before the append: rebuild() places every stored path, so the new one would
    // otherwise take two slots.
    if (m_slots.size() < detail_CompactIndex::slotsFor(m_paths.size() + 1))
        rebuild(detail_CompactIndex::slotsFor(m_paths.size() + 1));
    m_paths.push_back(path);
    place(m_paths.size() - 1);
    return m_paths.size() - 1;
}

void PathIndex::reserve(qsizetype size)
{
    m_paths.reserve(size);
    if (m_slots.size() < detail_CompactIndex::slotsFor(size))
        rebuild(detail_CompactIndex::slotsFor(size));
}

void PathIndex::squeeze()
{
    m_paths.squeeze();
    // A slot's position depends on the table size, so shrinking means placing all paths anew.
    if (m_slots.size() > detail_CompactIndex::slotsFor(m_paths.size()))
        rebuild(detail_CompactIndex::slotsFor(m_paths.size()));
    m_slots.squeeze();
}

void PathIndex::place(qsizetype number)
{
    const size_t mask = size_t(m_slots.size()) - 1;
    size_t at = detail_CompactIndex::hashOf(m_paths.at(number)) & mask;
    while (m_slots.at(qsizetype(at)) != detail_CompactIndex::freeSlot)
        at = (at + 1) & mask;
    m_slots[qsizetype(at)] = quint32(number + 1);
}

void PathIndex::rebuild(qsizetype count)
{
    m_slots = QList<quint32>(count, detail_CompactIndex::freeSlot);
    for (qsizetype i = 0; i < m_paths.size(); ++i)
        place(i);
}

quint32 TextIndex::numberOf(const std::optional<QString>& text)
{
    if (!text)
        return none;
    if (m_texts.size() <= fewTexts) {
        for (qsizetype i = 0; i < m_texts.size(); ++i)
            if (m_texts.at(i) == *text)
                return quint32(i + 1);
    } else {
        // First runs with 17 texts stored, and takes in all of them.
        if (m_numbers.isEmpty())
            for (qsizetype i = 0; i < m_texts.size(); ++i)
                m_numbers.insert(m_texts.at(i), quint32(i + 1));
        auto known = m_numbers.constFind(*text);
        if (known != m_numbers.constEnd())
            return *known;
    }
    m_texts.push_back(*text);
    const quint32 number = quint32(m_texts.size());
    // An empty hash stays empty here; a lone entry would stop the full fill above and earlier
    // texts would be added twice.
    if (!m_numbers.isEmpty())
        m_numbers.insert(*text, number);
    return number;
}

std::optional<QString> TextIndex::text(quint32 number) const
{
    if (number == none)
        return std::nullopt;
    return m_texts.at(qsizetype(number - 1));
}

bool TextIndex::same(quint32 number, const TextIndex& other, quint32 otherNumber) const
{
    if ((number == none) != (otherNumber == none))
        return false;
    // Numbers are local to their index, so the texts themselves are compared.
    return number == none || m_texts.at(qsizetype(number - 1)) == other.m_texts.at(qsizetype(otherNumber - 1));
}

} // namespace kelvast
