#include "Quorvel/Protection/Protection.h"

#include "platform/Defaults.h"

namespace quorvel {

kelvast::MeteredUploads meteredUploadSetting()
{
    const std::optional<QString> stored =
        kelvast::platform::Defaults::standard().string(kelvast::meteredUploads::defaultsKey);
    return stored ? kelvast::meteredUploads::fromString(*stored).value_or(kelvast::MeteredUploads::wait)
                  : kelvast::MeteredUploads::wait;
}

} // namespace quorvel
