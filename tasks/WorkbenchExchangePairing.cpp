/*
 * Typed text and random bytes both end up as the 16-character code that is the object's only
 * state. Every other value is computed from that code on each call: exchangeKey hashes it behind a
 * label, and check, payloadSignature and taggedSignature use the result as the key of an HMAC. The
 * methods that verify compute the expected value again and compare it with the bytes they were
 * given.
 */
#include "tasks/WorkbenchExchangePairing.h"

#include "core/Digest.h"
#include "core/Unicode.h"

#include <QHashFunctions>

#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <new>

namespace kelvast::tasks::WorkbenchExchange {

namespace detail_workbench_pairing {

/// The alphabet character a typed character stands for: "O" is read as
/// "0", "I" and "L" as "1"; absent for anything outside the alphabet.
std::optional<char> codeCharacter(char16_t c)
{
    if (c == u'O')
        return '0';
    if (c == u'I' || c == u'L')
        return '1';
    // strchr also finds the string's closing zero, so a zero must be turned away first. It narrows
    // its argument to char as well: without the ASCII test, U+0141 would become 0x41 and pass as
    // "A".
    if (c < 0x80 && c != 0 && std::strchr(PairingKey::alphabet, int(c)) != nullptr)
        return char(c);
    return std::nullopt;
}

} // namespace detail_workbench_pairing

std::optional<PairingKey> PairingKey::fromCode(const QString& typed)
{
    using namespace detail_workbench_pairing;
    const QString upper = unicode::uppercase(typed);
    QString code;
    qsizetype lettersAndNumbers = 0;
    // By user-perceived characters: a letter with a combining mark is one
    // character, counted once, and matches no character of the alphabet.
    for (const QString& character : unicode::graphemes(upper)) {
        const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
            ? QChar::surrogateToUcs4(character.at(0), character.at(1))
            : char32_t(character.at(0).unicode());
        // Counting comes before the size test below, so a letter with a combining mark raises the
        // count but adds nothing to the code, and the final comparison fails.
        if (unicode::isLetter(first) || unicode::isNumber(first))
            ++lettersAndNumbers;
        if (character.size() != 1)
            continue;
        if (const auto c = codeCharacter(character.at(0).unicode()))
            code.append(QLatin1Char(*c));
    }
    // Sixteen valid characters and a "U" give a code of 16 but a count of 17, which is refused.
    // Hyphens and blanks change neither number.
    if (code.size() != length || lettersAndNumbers != length)
        return std::nullopt;
    return PairingKey(std::move(code));
}

PairingKey PairingKey::random()
{
    return random([](std::span<std::uint8_t> bytes) {
        if (RAND_bytes(bytes.data(), int(bytes.size())) != 1)
            throw std::bad_alloc(); // the random source failed: never a weaker code
    });
}

PairingKey PairingKey::random(const RandomBytes& source)
{
    std::array<std::uint8_t, length> bytes{};
    source(bytes);
    QString code;
    code.reserve(length);
    // The byte 0xAA is 170, its low five bits are 10, and alphabet[10] is "A".
    for (const std::uint8_t byte : bytes)
        code.append(QLatin1Char(alphabet[byte & 0x1F]));
    bytes.fill(0);
    if (auto key = fromCode(code))
        return *key;
    return PairingKey(std::move(code));
}

QString PairingKey::display() const
{
    QString text;
    for (qsizetype i = 0; i < m_code.size(); i += 4) {
        if (i > 0)
            text.append(QLatin1Char('-'));
        text.append(m_code.mid(i, 4));
    }
    return text;
}

QByteArray PairingKey::exchangeKey() const
{
    Digest digest(Digest::Algorithm::sha256);
    // The minus one leaves the label's terminating zero out of the hash.
    digest.update(keyDerivationLabel, sizeof keyDerivationLabel - 1);
    digest.update(m_code.toUtf8());
    return digest.finalize();
}

QByteArray PairingKey::check() const
{
    return Digest::hmacSha256(exchangeKey(), {QByteArrayView(pairingCheckLabel)});
}

bool PairingKey::matches(const QByteArray& bytes) const
{
    return Digest::equalInConstantTime(bytes, check());
}

QByteArray PairingKey::payloadSignature(const QByteArray& payload) const
{
    return Digest::hmacSha256(exchangeKey(), {payload});
}

bool PairingKey::isValidPayloadSignature(const QByteArray& signature, const QByteArray& payload) const
{
    return Digest::equalInConstantTime(signature, payloadSignature(payload));
}

QByteArray PairingKey::taggedSignature(const QString& tag, const QByteArray& payload) const
{
    static const char separator = '\0';
    // The zero byte marks where the tag ends: without it, "ab" with "c" and "a" with "bc" would
    // sign the same bytes. The explicit length of 1 is what keeps it in the message.
    return Digest::hmacSha256(exchangeKey(), {tag.toUtf8(), QByteArrayView(&separator, 1), payload});
}

bool PairingKey::isValidTaggedSignature(const QByteArray& signature, const QString& tag,
                                        const QByteArray& payload) const
{
    return Digest::equalInConstantTime(signature, taggedSignature(tag, payload));
}

size_t qHash(const PairingKey& key, size_t seed) noexcept
{
    return qHash(key.code(), seed);
}

} // namespace kelvast::tasks::WorkbenchExchange
