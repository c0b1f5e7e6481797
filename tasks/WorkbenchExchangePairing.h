#pragma once

// The pairing code that the computer and the phone companion share, and what
// comes from it: the exchange key, the pairing check that the sheet carries,
// and the two signature forms of the inbox files and the receipt.
//
// The code is 16 characters of Crockford's Base32 alphabet. The exchange key
// is SHA-256 of the key-derivation label followed by the code; it is derived
// anew for every use and never stored, logged or written. Every check of a
// check value or a signature compares in constant time after a length test.
// The labels are part of the exchange contract (docs/workbench-exchange.md):
// the phone uses the same ones.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace kelvast::tasks::WorkbenchExchange {

class PairingKey {
public:
    /// The 32 characters of the code, in index order: the ten digits and the
    /// upper-case Latin letters without I, L, O and U.
    static constexpr char alphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    /// Characters of a code.
    static constexpr qsizetype length = 16;

    /// Put in front of the code before hashing it into the exchange key.
    static constexpr char keyDerivationLabel[] = "kelvast.werkbank.key";
    /// The message whose authentication code is the pairing check.
    static constexpr char pairingCheckLabel[] = "kelvast.werkbank.ok";
    /// The tag of the receipt's tagged signature.
    static constexpr char receiptTag[] = "kelvast.quittung";

    /// Fills the span with random bytes.
    using RandomBytes = std::function<void(std::span<std::uint8_t>)>;

    /// A code as the user typed it: upper-cased (full Unicode mapping), "O"
    /// read as "0", "I" and "L" as "1", everything outside the alphabet
    /// dropped. Absent unless that leaves 16 characters and the upper-cased
    /// text holds exactly 16 letters and numbers, so that separators may
    /// stand anywhere while a letter or number outside the alphabet (a "U",
    /// an umlaut, a superscript digit) spoils the code.
    static std::optional<PairingKey> fromCode(const QString& typed);
    /// A new code from the system's secure random source (RAND_bytes).
    static PairingKey random();
    /// A new code from the given source: one byte per position, its low five
    /// bits the index into the alphabet (every index equally likely for
    /// uniform bytes, as 256 is a multiple of 32).
    static PairingKey random(const RandomBytes& source);

    /// The 16 characters, upper case, without separators.
    const QString& code() const { return m_code; }
    /// Four groups of four joined by "-" (19 characters).
    QString display() const;

    /// The pairing check: HMAC-SHA256 of the pairing-check label under the
    /// exchange key (32 bytes).
    QByteArray check() const;
    /// Whether the bytes are this key's pairing check.
    bool matches(const QByteArray& bytes) const;

    /// The exchange key: SHA-256 of the key-derivation label followed by
    /// the code (32 bytes). Derived anew on every call.
    QByteArray exchangeKey() const;

    /// HMAC-SHA256 of the payload bytes exactly as they stand.
    QByteArray payloadSignature(const QByteArray& payload) const;
    bool isValidPayloadSignature(const QByteArray& signature, const QByteArray& payload) const;
    /// HMAC-SHA256 of the tag's UTF-8 bytes, one 0x00 byte and the payload.
    QByteArray taggedSignature(const QString& tag, const QByteArray& payload) const;
    bool isValidTaggedSignature(const QByteArray& signature, const QString& tag, const QByteArray& payload) const;

    bool operator==(const PairingKey&) const = default;

private:
    explicit PairingKey(QString code) : m_code(std::move(code)) {}

    QString m_code;
};

size_t qHash(const PairingKey& key, size_t seed = 0) noexcept;

} // namespace kelvast::tasks::WorkbenchExchange
