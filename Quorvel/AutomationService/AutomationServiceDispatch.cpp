// The way of one tool call: from the server's worker thread to the GUI
// thread, through the core table and the groups, back as one result.

#include "Quorvel/AutomationService/AutomationService.h"

#include "core/ErrorMessage.h"
#include "core/RunDetached.h"
#include "mcp/KelvastToolCatalog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPromise>

#include <mutex>

namespace quorvel {

namespace detail_AutomationServiceDispatch {

kelvast::MCPToolResult errorResult(const QString& text)
{
    return kelvast::MCPToolResult{{kelvast::MCPContent::text(text)}, true};
}

kelvast::MCPToolResult errorResult(const std::exception_ptr& error)
{
    return errorResult(kelvast::errorMessage(error));
}

QString shuttingDown()
{
    return QStringLiteral("Quorvel beendet sich gerade.");
}

/// The outcome of a finished future: its result, none when it was cancelled
/// without one; rethrows the error it failed with.
template <typename T> std::optional<T> outcome(QFuture<T>& future)
{
    future.waitForFinished(); // rethrows a stored error
    if (future.resultCount() == 0)
        return std::nullopt;
    return future.result();
}

} // namespace detail_AutomationServiceDispatch

using namespace detail_AutomationServiceDispatch;

/// The one answer of a call. Whoever holds it last without answering (the
/// service went away while the call waited) answers that Quorvel is ending.
class AutomationService::Answer {
public:
    Answer() { m_promise.start(); }
    ~Answer() { give(errorResult(shuttingDown())); }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    QFuture<kelvast::MCPToolResult> future() { return m_promise.future(); }
    void give(const kelvast::MCPToolResult& result)
    {
        std::lock_guard guard(m_lock);
        if (m_given)
            return;
        m_given = true;
        m_promise.addResult(result);
        m_promise.finish();
    }

private:
    std::mutex m_lock;
    bool m_given = false;
    QPromise<kelvast::MCPToolResult> m_promise;
};

const std::array<QString, 12>& AutomationService::coreToolNames()
{
    static const std::array<QString, 12> names{
        QStringLiteral("status"),
        QStringLiteral("list_adventures"),
        QStringLiteral("browse"),
        QStringLiteral("rate"),
        QStringLiteral("open"),
        QStringLiteral("handoff"),
        QStringLiteral("request_backup"),
        QStringLiteral("list_collections"),
        QStringLiteral("collection_items"),
        QStringLiteral("create_collection"),
        QStringLiteral("add_to_collection"),
        QStringLiteral("create_adventure"),
    };
    return names;
}

bool AutomationService::setTool(const QString& name, ToolHandler handler)
{
    const auto& names = coreToolNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            m_tools[i] = std::move(handler);
            return true;
        }
    }
    return false;
}

void AutomationService::setGroup(Group group, GroupHandler handler)
{
    m_groups[size_t(group)] = std::move(handler);
}

AutomationService::ToolHandler AutomationService::textTool(TextTool tool)
{
    return [tool = std::move(tool)](AutomationService& service, AutomationModel& model, const CallContext& context) {
        return QtFuture::makeReadyFuture(
            kelvast::MCPToolResult{{kelvast::MCPContent::text(tool(service, model, context))}, false});
    };
}

AutomationService::GroupHandler AutomationService::textGroup(TextGroup group)
{
    return [group = std::move(group)](AutomationService& service, AutomationModel& model, const CallContext& context) {
        return group(service, model, context)
            .then(QtFuture::Launch::Sync,
                  [](const std::optional<QString>& text) -> std::optional<kelvast::MCPToolResult> {
                      if (!text)
                          return std::nullopt;
                      return kelvast::MCPToolResult{{kelvast::MCPContent::text(*text)}, false};
                  });
    };
}

kelvast::MCPToolHandler AutomationService::toolHandler()
{
    QPointer<AutomationService> weak(this);
    return [weak](const kelvast::MCPToolCall& call) -> QFuture<kelvast::MCPToolResult> {
        auto answer = std::make_shared<Answer>();
        QFuture<kelvast::MCPToolResult> future = answer->future();
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return future; // the answer, dropped here, says Quorvel is ending
        QMetaObject::invokeMethod(
            application,
            [weak, call, answer] {
                if (!weak) {
                    answer->give(errorResult(shuttingDown()));
                    return;
                }
                weak->takeCall(call, answer);
            },
            Qt::QueuedConnection);
        return future;
    };
}

// The calls the server's workers hand over together are all delivered in
// one pass of the event loop; run back to back they would hold the window's
// own events (painting, input, timers) behind all of them. So one call
// starts per turn and the turn ends with an event posted behind whatever
// arrived meanwhile; a handler that waits still lets the next call start.
void AutomationService::takeCall(kelvast::MCPToolCall call, std::shared_ptr<Answer> answer)
{
    if (m_turnTaken) {
        m_waitingCalls.emplace_back(std::move(call), std::move(answer));
        return;
    }
    m_turnTaken = true;
    startCall(call, answer);
    // Behind what the call itself posted.
    QMetaObject::invokeMethod(this, &AutomationService::nextTurn, Qt::QueuedConnection);
}

void AutomationService::nextTurn()
{
    m_turnTaken = false;
    if (m_waitingCalls.empty())
        return;
    auto [call, answer] = std::move(m_waitingCalls.front());
    m_waitingCalls.pop_front();
    m_turnTaken = true;
    startCall(call, answer);
    QMetaObject::invokeMethod(this, &AutomationService::nextTurn, Qt::QueuedConnection);
}

void AutomationService::startCall(const kelvast::MCPToolCall& call, const std::shared_ptr<Answer>& answer)
{
    answerWith(answer, handleToolCall(call));
}

void AutomationService::answerWith(const std::shared_ptr<Answer>& answer, QFuture<kelvast::MCPToolResult> future)
{
    // Watched by the service: when it goes first, the answer is dropped
    // unanswered and says that Quorvel is ending.
    auto deliver = [answer](QFuture<kelvast::MCPToolResult> done) {
        try {
            if (std::optional<kelvast::MCPToolResult> result = outcome(done))
                answer->give(*result);
            else
                answer->give(errorResult(shuttingDown()));
        } catch (...) {
            answer->give(errorResult(std::current_exception()));
        }
    };
    if (future.isFinished()) {
        deliver(future);
        return;
    }
    kelvast::whenFinished(this, future, deliver);
}

void AutomationService::noteContact()
{
    const QDateTime now = m_environment.now();
    if (!m_lastContact || m_lastContact->msecsTo(now) > contactInterval * 1000)
        setLastContact(now);
}

QFuture<kelvast::MCPToolResult> AutomationService::handleToolCall(const kelvast::MCPToolCall& call)
{
    auto answer = std::make_shared<Answer>();
    QFuture<kelvast::MCPToolResult> future = answer->future();
    try {
        noteContact();
        auto [name, arguments] = kelvast::KelvastToolCatalog::resolveAlias(call.name, call.arguments);
        const CallContext context{call.name, std::move(name), std::move(arguments), call.answerTag};
        AutomationModel* current = model();
        if (!current)
            throw ToolError(QStringLiteral("Quorvel ist nicht bereit."));
        const auto& names = coreToolNames();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == context.name && m_tools[i]) {
                answerWith(answer, m_tools[i](*this, *current, context));
                return future;
            }
        }
        askGroup(answer, context, 0);
    } catch (...) {
        answer->give(errorResult(std::current_exception()));
    }
    return future;
}

void AutomationService::askGroup(const std::shared_ptr<Answer>& answer, const CallContext& context, int index)
{
    while (index < groupCount && !m_groups[size_t(index)])
        ++index;
    if (index >= groupCount) {
        answer->give(errorResult(QStringLiteral("Unbekanntes Werkzeug ") + context.sentName + QLatin1Char('.')));
        return;
    }
    // A group that waited may find the model gone.
    AutomationModel* current = model();
    if (!current) {
        answer->give(errorResult(QStringLiteral("Quorvel ist nicht bereit.")));
        return;
    }
    QFuture<std::optional<kelvast::MCPToolResult>> asked;
    try {
        asked = m_groups[size_t(index)](*this, *current, context);
    } catch (...) {
        answer->give(errorResult(std::current_exception()));
        return;
    }
    auto next = [this, answer, context, index](QFuture<std::optional<kelvast::MCPToolResult>> done) {
        try {
            const std::optional<std::optional<kelvast::MCPToolResult>> result = outcome(done);
            if (!result) {
                answer->give(errorResult(shuttingDown()));
                return;
            }
            if (*result) {
                answer->give(**result);
                return;
            }
        } catch (...) {
            // The group knew the tool and failed: the later groups are not asked.
            answer->give(errorResult(std::current_exception()));
            return;
        }
        askGroup(answer, context, index + 1);
    };
    if (asked.isFinished()) {
        next(asked);
        return;
    }
    kelvast::whenFinished(this, asked, next);
}

} // namespace quorvel
