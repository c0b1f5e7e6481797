#pragma once

// The command line of the intents: `quorvel --intent NAME …`, `--intent
// list`, `--entities KIND …` and `--say "SATZ"`. The call is checked here,
// sent over the single-instance channel to the running instance (started in
// the background when nobody answers) and its answer printed: the German
// dialog on standard output, the error sentence on standard error. No
// display, no lock, no settings. docs/command-line.md has the whole form.

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace quorvel::IntentClient {

enum ExitCode : int {
    answered = 0, // the dialog is printed
    failed = 1, // the intent's error sentence is printed
    usage = 2, // the call itself was wrong
    unreachable = 3, // no instance answered
};

/// Whether the program was called as the intent client: its first argument
/// is "--intent", "--entities" or "--say".
bool isClientCall(const QStringList& arguments);

/// A checked call: the line to send and how to print its answer.
struct Request {
    enum class Kind { intent, list, entities, say };
    Kind kind = Kind::intent;
    kelvast::Json line;
    bool json = false;
    /// A new assignment without --name: the name is still to be asked.
    bool asksName = false;
};

/// The call checked (the arguments after the program name); the German
/// usage error when it does not fit.
std::variant<Request, QString> parse(const QStringList& arguments);

/// An ISO-8601 date and time, with an offset or in the local zone ("Z",
/// "+02:00"; seconds optional), or a date alone (00:00 local); read without
/// any locale. Absent for anything else, also for a day that does not exist
/// ("2026-13-01", "2026-02-30").
std::optional<QDateTime> parseDue(const QString& text);
/// The date as the channel sends it: ISO-8601 with its offset
/// ("2026-05-01T00:00:00+02:00").
QString wireDate(const QDateTime& date);

/// "Wie heißt der Auftrag?"
QString nameQuestion();

/// How the client reaches the world; tests replace parts.
struct Environment {
    /// The channel; absent without a private runtime folder.
    std::optional<QString> socketPath;
    std::function<bool()> inputIsTerminal;
    /// One line typed by the user; absent at the end of the input.
    std::function<std::optional<QString>()> readLine;
    /// Starts "quorvel --background" detached; whether it started.
    std::function<bool()> startInstance;
    std::function<void(int ms)> sleep;
    int retries = 50;
    int retryMs = 100;
    /// How long an answer may take once the instance took the line.
    int replyTimeoutMs = 120000;

    /// The real ones: this program started again, the terminal, the
    /// runtime folder of the single-instance channel.
    static Environment standard(const QString& program, std::optional<QString> socketPath);
};

struct Output {
    int exitCode = answered;
    QString out;
    QString err;
};

/// Runs the call (the arguments after the program name) to its end.
Output run(const QStringList& arguments, const Environment& environment);

} // namespace quorvel::IntentClient
