#include "core/QuickXorHash.h"

#include <QHashFunctions>

#include <cstdint>
#include <cstring>

namespace kelvast {

namespace detail_QuickXorHash {

constexpr std::size_t blockWords = QuickXorHash::laneCount / sizeof(std::uint64_t); // 20

bool isBase64Letter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/';
}

// Standard base64 with padding: a multiple of four characters from the
// alphabet, at most two "=" and only at the end.
bool isStrictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return false;
    qsizetype padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == QLatin1Char('='))
        ++padding;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Letter(text[i]))
            return false;
    }
    return true;
}

} // namespace detail_QuickXorHash

QString QuickXorDigest::hex() const
{
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return QString::fromLatin1(raw.toHex());
}

QString QuickXorDigest::base64() const
{
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return QString::fromLatin1(raw.toBase64());
}

size_t qHash(const QuickXorDigest& digest, size_t seed)
{
    seed = qHashMulti(seed, digest.bytes.size());
    return qHashBits(digest.bytes.data(), digest.bytes.size(), seed);
}

void QuickXorHash::update(const void* data, std::size_t size)
{
    if (size == 0 || data == nullptr)
        return;
    const auto* in = static_cast<const std::uint8_t*>(data);
    std::size_t remaining = size;
    std::size_t lane = std::size_t(m_length % laneCount);

    // Head: up to the end of the lanes, byte by byte.
    if (lane != 0) {
        while (remaining > 0 && lane < laneCount) {
            m_lanes[lane++] ^= *in++;
            --remaining;
        }
        if (lane == laneCount)
            lane = 0;
    }

    // Body: whole blocks, one 64-bit word at a time. The loads go through
    // memcpy, so any alignment of the input is fine.
    if (remaining >= laneCount) {
        std::uint64_t acc[detail_QuickXorHash::blockWords];
        std::memcpy(acc, m_lanes.data(), laneCount);
        while (remaining >= laneCount) {
            for (std::size_t w = 0; w < detail_QuickXorHash::blockWords; ++w) {
                std::uint64_t word;
                std::memcpy(&word, in + w * sizeof(word), sizeof(word));
                acc[w] ^= word;
            }
            in += laneCount;
            remaining -= laneCount;
        }
        std::memcpy(m_lanes.data(), acc, laneCount);
    }

    // Tail: lane is 0 here whenever bytes remain.
    for (std::size_t i = 0; i < remaining; ++i)
        m_lanes[lane + i] ^= in[i];

    m_length += size;
}

QuickXorDigest QuickXorHash::finalize() const
{
    QuickXorDigest digest;
    auto& out = digest.bytes;
    // Byte i of the stream lands at bit 11·i mod 160 of the little-endian
    // 160-bit result; that depends only on i mod 160, so each lane is
    // shifted once. Bits past position 159 wrap to position 0.
    for (std::size_t k = 0; k < laneCount; ++k) {
        const std::uint8_t value = m_lanes[k];
        if (value == 0)
            continue;
        const std::size_t bit = (11 * k) % laneCount;
        const std::size_t index = bit / 8;
        const unsigned spread = unsigned(value) << (bit % 8);
        out[index] ^= std::uint8_t(spread & 0xffu);
        out[(index + 1) % out.size()] ^= std::uint8_t(spread >> 8);
    }
    for (std::size_t i = 0; i < 8; ++i)
        out[12 + i] ^= std::uint8_t(m_length >> (8 * i));
    return digest;
}

QuickXorDigest QuickXorHash::hash(const void* data, std::size_t size)
{
    QuickXorHash state;
    state.update(data, size);
    return state.finalize();
}

QuickXorDigest QuickXorHash::hash(const QByteArray& bytes)
{
    return hash(bytes.constData(), std::size_t(bytes.size()));
}

QuickXorDigest QuickXorHash::hash(std::span<const std::uint8_t> bytes)
{
    return hash(bytes.data(), bytes.size());
}

Fingerprint::Fingerprint(qint64 size, const QString& digest) : size(size), digest(digest.toLower())
{}

Fingerprint::Fingerprint(qint64 size, const QuickXorDigest& digest) : size(size), digest(digest.hex())
{}

std::optional<Fingerprint> Fingerprint::fromQuickXorBase64(qint64 size, const QString& quickXorBase64)
{
    if (!detail_QuickXorHash::isStrictBase64(quickXorBase64))
        return std::nullopt;
    // The usual form, 20 bytes in 27 letters and one "=", is decoded
    // straight into the hex text (one allocation instead of four): drive
    // snapshots convert a million of them at a time.
    if (quickXorBase64.size() == 28 && quickXorBase64[27] == QLatin1Char('=')
        && quickXorBase64[26] != QLatin1Char('=')) {
        const auto value = [](QChar c) -> std::uint32_t {
            const char16_t u = c.unicode();
            if (u >= u'A' && u <= u'Z')
                return u - u'A';
            if (u >= u'a' && u <= u'z')
                return u - u'a' + 26;
            if (u >= u'0' && u <= u'9')
                return u - u'0' + 52;
            return u == u'+' ? 62 : 63;
        };
        static constexpr char digits[] = "0123456789abcdef";
        QString hex(40, Qt::Uninitialized);
        QChar* out = hex.data();
        std::uint32_t bits = 0;
        int count = 0;
        for (qsizetype i = 0; i < 27; ++i) {
            bits = (bits << 6) | value(quickXorBase64[i]);
            count += 6;
            if (count >= 8) {
                count -= 8;
                const std::uint32_t byte = (bits >> count) & 0xFF;
                *out++ = QLatin1Char(digits[byte >> 4]);
                *out++ = QLatin1Char(digits[byte & 0xF]);
            }
        }
        // Lower case already: no second pass over the letters.
        Fingerprint fingerprint;
        fingerprint.size = size;
        fingerprint.digest = std::move(hex);
        return fingerprint;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(quickXorBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 20)
        return std::nullopt;
    return Fingerprint(size, QString::fromLatin1(decoded.decoded.toHex()));
}

QString Fingerprint::shortText() const
{
    return digest.left(8);
}

size_t qHash(const Fingerprint& fingerprint, size_t seed)
{
    return qHashMulti(seed, fingerprint.size, fingerprint.digest);
}

} // namespace kelvast
