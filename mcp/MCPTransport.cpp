#include "mcp/MCPTransport.h"

namespace kelvast {

std::optional<QByteArray> MCPHeaderFields::value(QByteArrayView name) const
{
    for (const auto& [fieldName, fieldValue] : fields) {
        if (fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return fieldValue;
    }
    return std::nullopt;
}

void MCPHeaderFields::add(QByteArray name, QByteArray value)
{
    fields.append({std::move(name), std::move(value)});
}

} // namespace kelvast
