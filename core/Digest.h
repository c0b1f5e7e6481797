#pragma once

// A running MD5, SHA-1 or SHA-256 state over OpenSSL's EVP. It is a plain
// value: a copy continues from the same point as the original (the state is
// copied with EVP_MD_CTX_copy_ex), and `finalize()` works on a copy, so more
// bytes may follow it. Beside it the HMAC-SHA256 authentication code and the
// constant-time comparison that every check of a signature uses.

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <initializer_list>
#include <memory>

struct evp_md_ctx_st;

namespace kelvast {

class Digest {
public:
    enum class Algorithm { md5, sha1, sha256 };

    explicit Digest(Algorithm algorithm);
    ~Digest();
    Digest(const Digest& other);
    Digest& operator=(const Digest& other);
    Digest(Digest&& other) noexcept;
    Digest& operator=(Digest&& other) noexcept;

    Algorithm algorithm() const { return m_algorithm; }
    /// The digest length in bytes: 16, 20 or 32.
    static int length(Algorithm algorithm);

    void update(const void* data, std::size_t size);
    void update(const QByteArray& bytes) { update(bytes.constData(), std::size_t(bytes.size())); }
    /// The digest of everything fed so far; the state goes on unchanged.
    QByteArray finalize() const;
    /// Starts afresh.
    void reset();

    /// The digest of one buffer.
    static QByteArray hash(Algorithm algorithm, const void* data, std::size_t size);
    static QByteArray hash(Algorithm algorithm, const QByteArray& bytes)
    {
        return hash(algorithm, bytes.constData(), std::size_t(bytes.size()));
    }

    /// The HMAC-SHA256 authentication code (32 bytes) under `key` of the
    /// message made of `parts`, one after another with nothing between them.
    static QByteArray hmacSha256(QByteArrayView key, std::initializer_list<QByteArrayView> parts);

    /// True when both hold the same bytes: a length test, then a comparison
    /// that takes the same time wherever the bytes differ (CRYPTO_memcmp).
    /// For signatures and check values, never for secrets of secret length.
    static bool equalInConstantTime(QByteArrayView a, QByteArrayView b);

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };

    Algorithm m_algorithm;
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
};

} // namespace kelvast
