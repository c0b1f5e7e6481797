#include "core/Digest.h"

#include <openssl/evp.h>

#include <new>

namespace kelvast {

namespace detail_digest {

const EVP_MD* method(Digest::Algorithm algorithm)
{
    switch (algorithm) {
    case Digest::Algorithm::md5:
        return EVP_md5();
    case Digest::Algorithm::sha1:
        return EVP_sha1();
    case Digest::Algorithm::sha256:
        return EVP_sha256();
    }
    return EVP_sha256();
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
    Digest digest(algorithm);
    digest.update(data, size);
    return digest.finalize();
}

} // namespace kelvast
