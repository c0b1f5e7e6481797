#include "mcp/MCPForeignText.h"

#include "mcp/MCPConnectionFile.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdint>

namespace kelvast {

QString MCPForeignText::newTag()
{
    unsigned char random[8];
    if (RAND_bytes(random, int(sizeof random)) != 1)
        throw SecureRandomError();
    std::uint64_t value = 0;
    for (unsigned char byte : random)
        value = (value << 8) | byte;
    OPENSSL_cleanse(random, sizeof random);
    value &= (std::uint64_t(1) << 48) - 1;
    return QStringLiteral("%1").arg(qulonglong(value), 12, 16, QLatin1Char('0'));
}

} // namespace kelvast
