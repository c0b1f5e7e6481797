#include "core/Digest.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <new>

namespace kelvast {

namespace detail_digest {

/// The implementation looked up once, or the library's built-in one where
/// the lookup fails. Given the built-in one, OpenSSL 3 looks the
/// implementation up again on every initialisation, under a lock all
/// threads share: a folder load digests thousands of small files.
const EVP_MD* fetched(const char* name, const EVP_MD* builtIn)
{
    const EVP_MD* found = EVP_MD_fetch(nullptr, name, nullptr);
    return found ? found : builtIn;
}

const EVP_MD* method(Digest::Algorithm algorithm)
{
    switch (algorithm) {
    case Digest::Algorithm::md5: {
        static const EVP_MD* const md5 = fetched("MD5", EVP_md5());
        return md5;
    }
    case Digest::Algorithm::sha1: {
        static const EVP_MD* const sha1 = fetched("SHA1", EVP_sha1());
        return sha1;
    }
    case Digest::Algorithm::sha256:
        break;
    }
    static const EVP_MD* const sha256 = fetched("SHA256", EVP_sha256());
    return sha256;
}

// OpenSSL fails these calls only when it runs out of memory (or the
// algorithm is missing from the library, which would be a broken install):
// both are treated as an allocation failure, never as a wrong digest.
void require(int result)
{
    if (result != 1)
        throw std::bad_alloc();
}

} // namespace detail_digest

void Digest::Free::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

Digest::Digest(Algorithm algorithm) : m_algorithm(algorithm), m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        throw std::bad_alloc();
    reset();
}

Digest::~Digest() = default;

Digest::Digest(const Digest& other) : m_algorithm(other.m_algorithm), m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        throw std::bad_alloc();
    detail_digest::require(EVP_MD_CTX_copy_ex(m_context.get(), other.m_context.get()));
}

Digest& Digest::operator=(const Digest& other)
{
    if (this != &other) {
        Digest copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Digest::Digest(Digest&& other) noexcept = default;
Digest& Digest::operator=(Digest&& other) noexcept = default;

int Digest::length(Algorithm algorithm)
{
    return EVP_MD_get_size(detail_digest::method(algorithm));
}

void Digest::reset()
{
    detail_digest::require(EVP_DigestInit_ex(m_context.get(), detail_digest::method(m_algorithm), nullptr));
}

void Digest::update(const void* data, std::size_t size)
{
    if (size == 0)
        return;
    detail_digest::require(EVP_DigestUpdate(m_context.get(), data, size));
}

QByteArray Digest::finalize() const
{
    Digest copy(*this);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    detail_digest::require(EVP_DigestFinal_ex(copy.m_context.get(), digest, &length));
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

QByteArray Digest::hash(Algorithm algorithm, const void* data, std::size_t size)
{
    // In one call: no context of its own that the result would copy.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    detail_digest::require(
        EVP_Digest(size == 0 ? "" : data, size, digest, &length, detail_digest::method(algorithm), nullptr));
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

QByteArray Digest::hmacSha256(QByteArrayView key, std::initializer_list<QByteArrayView> parts)
{
    using detail_digest::require;
    struct FreeMac {
        void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
        void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
    };
    const std::unique_ptr<EVP_MAC, FreeMac> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac)
        throw std::bad_alloc();
    const std::unique_ptr<EVP_MAC_CTX, FreeMac> context(EVP_MAC_CTX_new(mac.get()));
    if (!context)
        throw std::bad_alloc();
    char digestName[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    // An empty key is a valid HMAC key; OpenSSL wants a non-null pointer.
    static const unsigned char noKey = 0;
    const auto* keyBytes = key.isEmpty() ? &noKey : reinterpret_cast<const unsigned char*>(key.data());
    require(EVP_MAC_init(context.get(), keyBytes, size_t(key.size()), params));
    for (const QByteArrayView part : parts)
        if (!part.isEmpty())
            require(EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(part.data()),
                                   size_t(part.size())));
    unsigned char code[EVP_MAX_MD_SIZE];
    size_t length = 0;
    require(EVP_MAC_final(context.get(), code, &length, sizeof code));
    return QByteArray(reinterpret_cast<const char*>(code), qsizetype(length));
}

bool Digest::equalInConstantTime(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    if (a.isEmpty())
        return true;
    return CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

} // namespace kelvast
