#pragma once

// The fencing of text that people wrote, in answers to an AI assistant.
// Every tool call gets a fresh answer tag that the text cannot know; the
// server core makes it and hands it to the tool handler with the call
// (MCPToolCall::answerTag), never through thread-local state, so two calls
// running at the same time each carry their own.

#include <QString>

namespace kelvast {

class MCPForeignText {
public:
    MCPForeignText() = delete;

    /// A fresh answer tag: 48 bits of the system's secure random source as
    /// 12 lowercase hexadecimal digits. Throws SecureRandomError when the
    /// source gives no bytes.
    static QString newTag();
};

} // namespace kelvast
