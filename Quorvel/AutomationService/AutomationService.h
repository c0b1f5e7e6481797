#pragma once

// The application's side of the local assistant server. The one instance,
// owned by the central model on the GUI thread, starts and stops the MCP
// server on 127.0.0.1 with its port and bearer key, keeps the connection
// files "mcp.json" (the running server) and "mcp-schluessel.json" (the key
// across restarts) in the support folder, remembers the assistant's last
// contact, and carries every tool call over to the GUI thread, where it is
// routed by name to its handler.
//
// The key lies in the two connection files because the assistant's client
// reads it there (written 0600, replaced atomically). It is never logged;
// `terminalCommand` is the only text that shows it.
//
// Calls interleave: a handler that waits lets other calls and the user's
// actions run in between. Each call therefore carries its own context (the
// name as sent, the resolved name and arguments, the answer tag), and every
// handler takes the tag from there.

#include "Quorvel/AutomationService/AutomationLibraryModel.h"
#include "Quorvel/AutomationService/AutomationModel.h"
#include "core/Calendar.h"
#include "core/KelvastError.h"
#include "mcp/ActionBudget.h"
#include "mcp/ConfirmationText.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPServerCore.h"
#include "mcp/MCPTool.h"
#include "sync/CopyStatus.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace kelvast {
class MCPHTTPServer;
namespace platform {
class Defaults;
}
} // namespace kelvast

namespace quorvel {

class AutomationService : public QObject {
    Q_OBJECT
public:
    /// A change the assistant asks to make; it runs only once the user
    /// agreed in the window. At most one waits at a time.
    struct Confirmation {
        /// Fresh for every proposal; the window's sheet is keyed by it.
        QUuid id;
        /// The sheet's headline; its plain form also names the change when
        /// it fails.
        kelvast::ConfirmationText title;
        /// What will happen, with outside words marked as foreign.
        kelvast::ConfirmationText message;
        /// The accept button's label.
        QString confirmTitle;
        /// Full texts the message quotes only in part, each in its own box.
        QList<kelvast::ConfirmationDetail> details;
        /// Makes the change on the GUI thread once accepted and yields the
        /// German sentence of its result, or fails. It keeps its values by
        /// copy and reaches the service and the model only through weak
        /// pointers: it may still run while the application quits.
        std::function<QFuture<QString>()> action;

        /// The same request: same id and texts (the action is not compared).
        bool operator==(const Confirmation& other) const
        {
            return id == other.id && title == other.title && message == other.message
                && confirmTitle == other.confirmTitle && details == other.details;
        }
    };

    /// A tool's refusal in its own German sentence, which the assistant
    /// receives as the error text of the call.
    class ToolError : public kelvast::ErrorBase<ToolError> {
    public:
        explicit ToolError(QString text) : m_text(std::move(text)) {}
        QString message() const override { return m_text; }
        bool operator==(const ToolError& other) const { return m_text == other.m_text; }

    private:
        QString m_text;
    };

    /// What the service asks of the process; tests give their own.
    struct Environment {
        /// The support folder, where the connection files lie.
        QString supportFolder;
        /// Whether this process holds the support folder's instance lock.
        std::function<bool()> holdsInstanceLock;
        /// The current time.
        std::function<QDateTime()> now;
        /// The user defaults; null means the process-wide store.
        kelvast::platform::Defaults* defaults = nullptr;
        /// The version the server announces.
        QString version;

        /// The support folder of this installation, its instance lock, the
        /// system clock, the process-wide defaults and the program version.
        static Environment standard();
    };

    /// One tool call on its way through the dispatch.
    struct CallContext {
        /// The tool name exactly as the assistant sent it.
        QString sentName;
        /// The name after the earlier names were resolved.
        QString name;
        /// The arguments as the resolved tool reads them.
        kelvast::JSONValue::Object arguments;
        /// The answer tag of this call: every fenced text of its answer
        /// carries it.
        QString answerTag;
    };

    /// A tool of the core table: answers the call or fails (a failed
    /// future or a throw becomes the error text).
    using ToolHandler =
        std::function<QFuture<kelvast::MCPToolResult>(AutomationService&, AutomationModel&, const CallContext&)>;
    /// A group of tools: none when the name is none of its tools.
    using GroupHandler = std::function<QFuture<std::optional<kelvast::MCPToolResult>>(
        AutomationService&, AutomationModel&, const CallContext&)>;
    /// A tool answering one German text, at once.
    using TextTool = std::function<QString(AutomationService&, AutomationModel&, const CallContext&)>;
    /// A group answering one German text, or none when not its tool.
    using TextGroup =
        std::function<QFuture<std::optional<QString>>(AutomationService&, AutomationModel&, const CallContext&)>;

    /// The groups asked in this order for a name no core tool has.
    enum class Group { assignments, brands, posts };
    static constexpr int groupCount = 3;

    static constexpr quint16 defaultPort = 19502;
    static constexpr qint64 lowestPort = 1024;
    static constexpr qint64 highestPort = 65535;
    static constexpr qint64 maxBodySize = 4 * 1024 * 1024;
    /// A tool call more than this after the last contact is a new contact.
    static constexpr qint64 contactInterval = 60; // seconds

    explicit AutomationService(Environment environment = Environment::standard());
    ~AutomationService() override;

    // ---- lifecycle -------------------------------------------------------------

    /// Keeps the model (weakly) and follows "automationEnabled": starts the
    /// server when it is on; otherwise stops it and, holding the instance
    /// lock, removes "mcp.json".
    virtual void attach(QObject* model);
    /// Starts the server unless one exists; without the instance lock
    /// nothing happens. The listener starts off the GUI thread; `isRunning`
    /// follows when it listens.
    void startServer();
    /// Stops and drops the server; a start still under way then stops its
    /// own server. "mcp.json" goes when it holds what this process wrote.
    void stopServer();
    /// A new key: stops, removes both connection files (also without the
    /// instance lock) and starts again.
    void renewKey();
    /// "kelvast verbinden <port> <key>" while the server listens.
    std::optional<QString> terminalCommand() const;
    /// The key in "mcp.json", else in "mcp-schluessel.json"; none when
    /// neither holds one.
    std::optional<QString> storedToken() const;
    /// Removes "mcp.json" when it still holds the port and key this process
    /// last wrote there. Process-wide: the quit path calls it.
    static void removeConnectionFile();

    /// "mcp.json" and "mcp-schluessel.json" in the support folder.
    QString connectionFilePath() const;
    QString keyFilePath() const;
    /// The port a start asks for: "automationPort" when it lies in
    /// 1024…65535, else 19502.
    quint16 requestedPort() const;
    /// Stores the port the next start asks for ("automationPort").
    void setRequestedPort(quint16 port);
    /// "automationEnabled": the user wants the server; false when absent or
    /// of another type.
    bool enabled() const;
    /// Stores the wish only; starting and stopping stay with the caller.
    void setEnabled(bool on);

    bool isRunning() const { return m_isRunning; }
    std::optional<quint16> port() const { return m_port; }
    const std::optional<QString>& token() const { return m_token; }
    const std::optional<QString>& problem() const { return m_problem; }
    const std::optional<QDateTime>& lastContact() const { return m_lastContact; }
    void setLastContact(const std::optional<QDateTime>& contact);
    /// A server exists (starting or running).
    bool hasServer() const { return m_server != nullptr; }

    // ---- the backup request and the pending change ------------------------------

    /// What the assistant asks to back up now; present opens the request alert.
    const std::optional<QString>& secureRequest() const { return m_secureRequest; }
    void setSecureRequest(const std::optional<QString>& request);
    /// The number of pending transfers when the request was made.
    qint64 secureRequestCount() const { return m_secureRequestCount; }
    void setSecureRequestCount(qint64 count) { m_secureRequestCount = count; }

    /// The change that waits for the user's answer; none when none waits.
    /// The window declines by setting none.
    const std::optional<Confirmation>& confirmation() const { return m_confirmation; }
    void setConfirmation(const std::optional<Confirmation>& confirmation);
    /// Hands a change to the user: it waits unless another one already
    /// does (then it is dropped and never runs), and the model draws the
    /// user's attention. Returns the sentence the assistant receives.
    QString proposeConfirmation(Confirmation confirmation, AutomationModel& model);
    /// The user accepted: the waiting change is cleared first (a newer one
    /// can be proposed at once), then its action runs; its sentence or its
    /// failure goes to the notices. Nothing when none waits.
    void confirmPending();
    /// The user agreed to the backup request: the request is cleared, and
    /// securing starts with the stored scopes when the number of pending
    /// transfers is still the one asked about; a number that changed (and
    /// is not zero) is asked about again, after this turn.
    void confirmSecureRequest(AutomationModel& model);
    /// The answer of "request_backup": sets the request to the number of
    /// pending transfers and brings the today page up.
    QString requestBackup(AutomationModel& model);

    static QString waitingAnswer();
    static QString alreadyWaitingAnswer();

    // ---- dispatch -------------------------------------------------------------

    /// The handler the server core calls for every tool call, on a worker
    /// thread. It holds the service weakly and moves the call to the GUI
    /// thread; with the service gone it answers "Quorvel beendet sich gerade.".
    /// Calls that arrive together wait there in their order and start one
    /// per turn of the event loop, so the window's own events run between
    /// them.
    kelvast::MCPToolHandler toolHandler();
    /// The dispatch on the GUI thread: notes the contact, resolves earlier
    /// names, finds the model and routes the call. Never fails: every error
    /// becomes an error result.
    QFuture<kelvast::MCPToolResult> handleToolCall(const kelvast::MCPToolCall& call);

    /// The twelve names of the core table, in routing order.
    static const std::array<QString, 12>& coreToolNames();
    /// Installs the handler of a core tool; false for a name not in the table.
    bool setTool(const QString& name, ToolHandler handler);
    void setGroup(Group group, GroupHandler handler);
    static ToolHandler textTool(TextTool tool);
    static GroupHandler textGroup(TextGroup group);

    // ---- tools ------------------------------------------------------------------

    /// The status lines of the library, its copies, the protection's work,
    /// the backup disk, OneDrive and the mounted cards.
    QString status(AutomationModel& model);
    /// The status lines on how often the library's files are kept.
    static QStringList copyCountLines(const kelvast::CopyStatus& status);

    /// An ISO 8601 timestamp with time and zone, else a bare day
    /// (YYYY-MM-DD) at the start of that day in `calendar`'s zone; none
    /// otherwise.
    static std::optional<QDateTime> isoDate(const QString& text, const kelvast::Calendar& calendar);
    /// The same, but a bare day means 18:00 of that day in `calendar`'s zone
    /// (in a gap the next valid time, of a repeated hour the first; when
    /// that cannot be formed, the start of the day). Throws TeamUIError for
    /// a text that is neither.
    static QDateTime parseDate(const QString& text, const kelvast::Calendar& calendar);

    // ---- the library's adventures ------------------------------------------------

    /// One line per planned adventure still without recordings, then one per
    /// adventure of the library, joined by line feeds.
    QString listAdventures(AutomationModel& model);
    /// A page of an adventure's recordings: a header, then per recording a
    /// line and, where the thumbnail cache has one, a JPEG preview. The
    /// previews are fetched one after the other on the GUI thread.
    QFuture<kelvast::MCPToolResult> browse(AutomationModel& model, const CallContext& context);
    /// Shows the adventure in the window, at the stage when one is given.
    QString open(AutomationModel& model, const CallContext& context);
    /// Rates one recording of an adventure; beyond the budget the rating
    /// waits for the user's consent.
    QString rate(AutomationModel& model, const CallContext& context);

    /// The adventure "id" names (its folder, exactly); a copy.
    static kelvast::Trip resolveAdventure(const kelvast::JSONValue::Object& arguments, AutomationModel& model);
    /// The model's library surface; fails with "Quorvel ist nicht bereit."
    /// when the model has none.
    static AutomationLibraryModel& libraryModel(AutomationModel& model);
    /// "★★★", "Ausschuss" or "unbewertet" for the rating in force.
    static QString ratingWord(AutomationLibraryModel& model, const QString& path);
    /// Day, abbreviated month, year, hour and minute in German.
    static QString dateTimeText(const QDateTime& date);
    /// The decimal digits of a number that may lie beyond 64 bits.
    static QString wideNumber(__int128 value);

    /// The model, when it is still there.
    AutomationModel* model() const;
    /// The ratings the assistant made lately: a few go through at once,
    /// more wait for the user's consent. Kept in memory only.
    kelvast::ActionBudget& rateBudget() { return m_rateBudget; }
    /// The current time, as the tools read it.
    QDateTime now() const { return m_environment.now(); }

signals:
    void isRunningChanged();
    void portChanged();
    void tokenChanged();
    void problemChanged();
    void lastContactChanged();
    void secureRequestChanged();
    void confirmationChanged();

private:
    class Answer;

    kelvast::platform::Defaults& defaults() const;
    QString portProblem() const;
    void listenerStarted(const std::shared_ptr<kelvast::MCPHTTPServer>& server, qint64 generation, const QString& key,
                         QFuture<quint16> started);
    void failStart(const std::shared_ptr<kelvast::MCPHTTPServer>& server, qint64 generation);
    void setRunning(bool running);
    void setPort(const std::optional<quint16>& port);
    void setToken(const std::optional<QString>& token);
    void setProblem(const std::optional<QString>& problem);

    void noteContact();
    /// A call the GUI thread has taken; it starts now when no other call has
    /// started in this turn of the event loop, otherwise after those before it.
    void takeCall(kelvast::MCPToolCall call, std::shared_ptr<Answer> answer);
    /// Ends the turn: starts the next waiting call, if any, and takes the
    /// next turn for the one after it.
    void nextTurn();
    void startCall(const kelvast::MCPToolCall& call, const std::shared_ptr<Answer>& answer);
    void askGroup(const std::shared_ptr<Answer>& answer, const CallContext& context, int index);
    void answerWith(const std::shared_ptr<Answer>& answer, QFuture<kelvast::MCPToolResult> future);

    Environment m_environment;
    QPointer<QObject> m_model;

    bool m_isRunning = false;
    std::optional<quint16> m_port;
    std::optional<QString> m_token;
    std::optional<QString> m_problem;
    std::optional<QDateTime> m_lastContact;
    std::shared_ptr<kelvast::MCPHTTPServer> m_server;
    qint64 m_generation = 0;

    std::optional<QString> m_secureRequest;
    qint64 m_secureRequestCount = 0;
    std::optional<Confirmation> m_confirmation;
    kelvast::ActionBudget m_rateBudget;

    std::array<ToolHandler, 12> m_tools;
    std::array<GroupHandler, groupCount> m_groups;

    /// Calls taken while another call had the turn, oldest first.
    std::deque<std::pair<kelvast::MCPToolCall, std::shared_ptr<Answer>>> m_waitingCalls;
    /// A call started in this turn; the end of the turn is posted.
    bool m_turnTaken = false;
};

} // namespace quorvel
