#pragma once

// The QuickXorHash that OneDrive publishes for its files: 160 bits, so a
// local file can be compared directly with the hash a cloud listing reports.
// Every copy and every inventory feeds all its bytes through it, so the
// running state only XORs input into 160 byte lanes (whole 160-byte blocks
// word by word); the bit spreading happens once, in finalize().
//
// Also the 20-byte digest with its hex and base64 forms, and the comparison
// key of a file's content (size plus digest).

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <vector>

namespace kelvast {

struct QuickXorDigest {
    std::array<std::uint8_t, 20> bytes{};

    bool operator==(const QuickXorDigest&) const = default;

    /// 40 lowercase hexadecimal digits in byte order.
    QString hex() const;
    /// Standard base64 with "=" padding (28 characters).
    QString base64() const;
};

size_t qHash(const QuickXorDigest& digest, size_t seed = 0);

/// The running state: a plain value. A copy forks the computation; both
/// copies continue independently.
class QuickXorHash {
public:
    static constexpr std::size_t laneCount = 160;

    QuickXorHash() = default;

    /// Feeds bytes. Byte number i of the whole stream (over all calls) is
    /// XORed into lane i mod 160, however the stream is cut into calls.
    /// An empty buffer (also a null pointer with size 0) changes nothing.
    void update(const void* data, std::size_t size);
    void update(std::span<const std::uint8_t> bytes) { update(bytes.data(), bytes.size()); }
    void update(std::span<const std::byte> bytes) { update(bytes.data(), bytes.size()); }
    void update(const QByteArray& bytes) { update(bytes.constData(), std::size_t(bytes.size())); }
    /// Any other range of bytes: contiguous storage is used directly, other
    /// ranges are first copied into one buffer.
    template <std::ranges::input_range R>
    requires(
        sizeof(std::ranges::range_value_t<R>) == 1
        && std::is_integral_v<std::ranges::range_value_t<
            R>> && !std::is_convertible_v<const R&, std::span<const std::uint8_t>> && !std::is_convertible_v<const R&, const QByteArray&>) void update(const R&
                                                                                                                                                           range)
    {
        if constexpr (std::ranges::contiguous_range<R> && std::ranges::sized_range<R>) {
            update(std::ranges::data(range), std::size_t(std::ranges::size(range)));
        } else {
            std::vector<std::uint8_t> copy;
            for (auto b : range)
                copy.push_back(std::uint8_t(b));
            update(copy.data(), copy.size());
        }
    }

    /// The digest of everything fed so far. The state is not consumed: more
    /// updates may follow and finalize() may be called again.
    QuickXorDigest finalize() const;

    /// The digest of one buffer.
    static QuickXorDigest hash(const void* data, std::size_t size);
    static QuickXorDigest hash(const QByteArray& bytes);
    static QuickXorDigest hash(std::span<const std::uint8_t> bytes);

    /// Lane k holds the XOR of every input byte at a position congruent to
    /// k modulo 160.
    const std::array<std::uint8_t, laneCount>& lanes() const { return m_lanes; }
    /// Bytes fed in so far.
    std::uint64_t length() const { return m_length; }

private:
    alignas(16) std::array<std::uint8_t, laneCount> m_lanes{};
    std::uint64_t m_length = 0;
};

/// The comparison key of a file's content: size and lowercase digest text
/// (for local files the hex form of the QuickXorDigest). Two places hold the
/// same content when both are equal.
struct Fingerprint {
    qint64 size = 0;
    QString digest;

    Fingerprint() = default;
    /// Stores the digest in lowercase.
    Fingerprint(qint64 size, const QString& digest);
    Fingerprint(qint64 size, const QuickXorDigest& digest);

    /// From the base64 form a cloud service reports: absent unless the text
    /// is strict base64 (no blanks, nothing outside the alphabet) of exactly
    /// 20 bytes.
    static std::optional<Fingerprint> fromQuickXorBase64(qint64 size, const QString& quickXorBase64);

    /// The first 8 characters of the digest.
    QString shortText() const;

    bool operator==(const Fingerprint&) const = default;
};

size_t qHash(const Fingerprint& fingerprint, size_t seed = 0);

} // namespace kelvast

template <> struct std::hash<kelvast::QuickXorDigest> {
    size_t operator()(const kelvast::QuickXorDigest& d) const { return kelvast::qHash(d); }
};

template <> struct std::hash<kelvast::Fingerprint> {
    size_t operator()(const kelvast::Fingerprint& f) const { return kelvast::qHash(f); }
};
