/*
 * Turns a command line into one line of JSON, sends it over a local socket to the running instance
 * and turns the answer line into output text and an exit code. parse checks the arguments without
 * connecting, so a wrong call is refused before anything is sent or started. run then asks for a
 * missing name, exchanges the lines, starts a background instance if nobody accepts the
 * connection, and hands the reply to printed. The stages share no global state: the Request
 * carries the JSON line and what printing needs, and results come back as an Output. Only the
 * question for a name is written directly, to stderr.
 */
#include "Quorvel/AppIntents/IntentClient.h"

#include "Quorvel/AppIntents/IntentChannel.h"
#include "Quorvel/AppIntents/KelvastShortcuts.h"
#include "platform/Terminal.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimeZone>

#include <cstdio>
#include <iostream>
#include <string>

namespace quorvel::IntentClient {

namespace detail_intentclient {

using kelvast::Json;

/// The largest answer read: far above any list of entities.
constexpr qsizetype maximumAnswer = 64 * 1024 * 1024;

QString quoted(const QString& value)
{
    return QStringLiteral("„") + value + QStringLiteral("“");
}

QString usageLine()
{
    return QStringLiteral(
        "Aufruf: quorvel --intent NAME [--name T] [--format F] [--due D] [--target ID] [--json], "
        "quorvel --intent list, quorvel --entities adventure|assignment|collection [--matching TEXT] [--json] "
        "oder quorvel --say \"SATZ\" [--json].");
}

QString withUsage(const QString& problem)
{
    return problem + QLatin1Char('\n') + usageLine();
}

QString intentNames()
{
    QStringList names;
    for (const IntentDefinition& definition : IntentChannel::definitions())
        names.append(definition.name);
    return names.join(QStringLiteral(", "));
}

/// The fields of a printed line: tabs and line breaks inside become blanks.
QString field(const Json& value)
{
    // Null, numbers and objects give an empty column; get<std::string>() must not be reached for
    // them.
    if (!value.is_string())
        return {};
    QString text = QString::fromStdString(value.get<std::string>());
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// UTF-8 bytes, the form in which Json strings and the socket line carry text.
std::string wire(const QString& text)
{
    return text.toStdString();
}

// noServer means that no connection came about, so the request was surely not delivered and may be
// repeated. noAnswer comes after connecting: the instance may already have acted on the request,
// so run does not send it again.
enum class Exchange { answered, noServer, noAnswer };

/// Sends the line and reads the answer line.
Exchange exchange(const QString& path, const QByteArray& line, int replyTimeoutMs, QByteArray& answer)
{
    // The socket is used through its blocking wait calls, so no event loop is needed here.
    // `answer` must come in empty, since a line break left in it would end the read loop at once.
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000))
        return Exchange::noServer;
    socket.write(line);
    if (!socket.waitForBytesWritten(replyTimeoutMs))
        return Exchange::noAnswer;
    QElapsedTimer clock;
    clock.start();
    // The answer may arrive in pieces; its first line break ends it. One clock covers the whole
    // read and each wait gets only what is left: with a timeout of 5000 ms and 1200 ms gone, the
    // next wait lasts 3800 ms at most.
    while (!answer.contains('\n')) {
        const qint64 left = replyTimeoutMs - clock.elapsed();
        if (left <= 0 || answer.size() > maximumAnswer)
            return Exchange::noAnswer;
        const bool more = socket.waitForReadyRead(int(left));
        // Read before the result of the wait is judged, so that bytes which came just before the
        // other side closed still count.
        answer += socket.readAll();
        if (!more && !answer.contains('\n'))
            return Exchange::noAnswer;
    }
    answer.truncate(answer.indexOf('\n'));
    return Exchange::answered;
}

/// Entities as lines "id⇥title⇥detail".
QString entityLines(const Json& entities)
{
    // Anything but an array gives no lines, which lets printed pass the value of every failure
    // through here.
    QString lines;
    if (!entities.is_array())
        return lines;
    for (const Json& entity : entities) {
        if (!entity.is_object())
            continue;
        // A "title" wins over a "name" as soon as the key exists, even if it holds no string. The
        // tabs are written for empty columns too: {"id":"a1","name":"Rom"} becomes "a1", tab,
        // "Rom", tab and an empty detail.
        const QString title = entity.contains("title") ? field(entity["title"])
            : entity.contains("name")                  ? field(entity["name"])
                                                       : QString();
        const QString detail = entity.contains("detail") ? field(entity["detail"]) : QString();
        lines += field(entity.value("id", Json())) + QLatin1Char('\t') + title + QLatin1Char('\t') + detail
            + QLatin1Char('\n');
    }
    return lines;
}

/// What the answer prints for this kind of request.
Output printed(const Request& request, const IntentReply& reply)
{
    Output output;
    // Failures are handled before --json is looked at, so their message goes to err as plain text
    // in either mode.
    if (!reply.ok) {
        output.exitCode = reply.usage ? usage : failed;
        output.err = reply.message + QLatin1Char('\n');
        // A phrase that fits several targets: they are the candidates.
        output.out = entityLines(reply.value);
        return output;
    }
    // The value is passed on unshaped, whatever the kind of request. dump() without an indent
    // escapes line breaks inside strings, so the output stays a single line.
    if (request.json) {
        const Json line = {{"dialog", wire(reply.dialog)}, {"value", reply.value}};
        output.out = QString::fromStdString(line.dump()) + QLatin1Char('\n');
        return output;
    }
    switch (request.kind) {
    case Request::Kind::entities:
        output.out = entityLines(reply.value);
        break;
    case Request::Kind::list:
        if (reply.value.is_array())
            for (const Json& shortcut : reply.value) {
                if (!shortcut.is_object())
                    continue;
                QStringList phrases;
                if (shortcut.contains("phrases") && shortcut["phrases"].is_array())
                    for (const Json& phrase : shortcut["phrases"])
                        phrases.append(field(phrase));
                output.out += field(shortcut.value("intent", Json())) + QLatin1Char('\t')
                    + field(shortcut.value("shortTitle", Json())) + QLatin1Char('\t')
                    + phrases.join(QStringLiteral(" | ")) + QLatin1Char('\n');
            }
        break;
    case Request::Kind::intent:
    case Request::Kind::say:
        // simplified() folds line breaks and runs of blanks into single blanks, so a dialog takes
        // one line; an empty one prints nothing.
        if (!reply.dialog.isEmpty())
            output.out = reply.dialog.simplified() + QLatin1Char('\n');
        break;
    }
    return output;
}

Output usageOutput(const QString& message)
{
    Output output;
    output.exitCode = usage;
    output.err = message + QLatin1Char('\n');
    return output;
}

// Shared by the cases without a usable reply: no socket path, no connection, no answer in time, or
// an answer that is no reply object.
Output unreachableOutput(const QString& message)
{
    Output output;
    output.exitCode = unreachable;
    output.err = message + QLatin1Char('\n');
    return output;
}

} // namespace detail_intentclient

using detail_intentclient::Json;
using detail_intentclient::quoted;
using detail_intentclient::wire;
using detail_intentclient::withUsage;

// Only the first argument decides, so a call that begins with --json is not a client call even if
// --say follows.
bool isClientCall(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return false;
    const QString& first = arguments.first();
    return first == QLatin1String("--intent") || first == QLatin1String("--entities")
        || first == QLatin1String("--say");
}

// Serves as the prompt on a terminal and as the error text when no name can be had.
QString nameQuestion()
{
    return KelvastShortcuts::newAssignment().question;
}

// Takes a date alone or with a time, and a zone only after a time. "2025-03-09" is local midnight;
// "2025-03-09T14:30+02:00" is 14:30 at an offset of 7200 seconds.
std::optional<QDateTime> parseDue(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2}))?(Z|[+-]\\d{2}:\\d{2})?)?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // The pattern checks digits only; a day such as 2025-02-30 is refused here, and a time such as
    // 24:00 by the check on QTime below.
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (match.hasCaptured(4)) {
        time = QTime(number(4), number(5), match.hasCaptured(6) ? number(6) : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    QDateTime result;
    if (match.hasCaptured(7)) {
        const QStringView offset = match.capturedView(7);
        int seconds = 0;
        // For "-05:30" the hours are read at position 1 and the minutes at 4: (5 * 3600 + 30 * 60)
        // * -1 = -19800.
        if (offset != u"Z") {
            const int hours = offset.mid(1, 2).toInt();
            const int minutes = offset.mid(4, 2).toInt();
            if (hours > 18 || minutes > 59)
                return std::nullopt;
            seconds = (hours * 3600 + minutes * 60) * (offset.front() == QLatin1Char('-') ? -1 : 1);
        }
        result = QDateTime(date, time, QTimeZone(seconds));
    } else {
        // Without a zone the time is meant in the zone of the machine that runs the command.
        result = QDateTime(date, time, Qt::LocalTime);
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

// Writes the offset out in digits, so the receiver needs no knowledge of this side's time zone.
// UTC becomes "+00:00", not "Z".
QString wireDate(const QDateTime& date)
{
    const QDateTime shown = date.toOffsetFromUtc(date.offsetFromUtc());
    const QDate day = shown.date();
    const QTime time = shown.time();
    const int offset = shown.offsetFromUtc();
    // The sign is written separately, because dividing would lose it for offsets under an hour:
    // -1800 gives 0 hours and 30 minutes, and must read "-00:30".
    const int absolute = offset < 0 ? -offset : offset;
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", day.year(), day.month(), day.day(),
                             time.hour(), time.minute(), time.second(), offset < 0 ? '-' : '+', absolute / 3600,
                             (absolute % 3600) / 60);
}

// Gives either a request ready to send or the text of the problem. The options are first collected
// without regard to the mode, then each mode refuses those that do not fit it.
std::variant<Request, QString> parse(const QStringList& arguments)
{
    Request request;
    if (!isClientCall(arguments))
        return detail_intentclient::usageLine();
    const QString mode = arguments.first();
    if (arguments.size() < 2 || arguments.at(1).startsWith(QLatin1String("--")))
        return withUsage(mode + QStringLiteral(" braucht einen Wert."));
    const QString subject = arguments.at(1);

    // The options after the subject: each value option takes the next
    // argument, given once.
    QHash<QString, QString> values;
    const QStringList valueOptions{QStringLiteral("--name"), QStringLiteral("--format"), QStringLiteral("--due"),
                                   QStringLiteral("--target"), QStringLiteral("--matching")};
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        // Kept apart from the value options: it fits every mode and may be repeated.
        if (option == QLatin1String("--json")) {
            request.json = true;
            continue;
        }
        if (!valueOptions.contains(option))
            return withUsage(QStringLiteral("Unbekannte Angabe ") + quoted(option) + QLatin1Char('.'));
        if (i + 1 >= arguments.size())
            return withUsage(option + QStringLiteral(" braucht einen Wert."));
        if (values.contains(option))
            return withUsage(option + QStringLiteral(" steht zweimal da."));
        // The increment consumes the value, which is taken as it stands even if it begins with
        // "--".
        values.insert(option, arguments.at(++i));
    }
    // Holds `values` by reference, so it sees what the loop above collected. QHash has no fixed
    // order, so with several misfits it is open which one is named.
    const auto refuseOthers = [&values](const QStringList& allowed, const QString& what) -> std::optional<QString> {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (!allowed.contains(it.key()))
                return withUsage(it.key() + QStringLiteral(" passt nicht zu ") + what + QLatin1Char('.'));
        return std::nullopt;
    };

    if (mode == QLatin1String("--entities")) {
        if (!IntentChannel::entityKind(subject))
            return withUsage(IntentChannel::entitiesProblem(subject));
        if (const auto problem = refuseOthers({QStringLiteral("--matching")}, QStringLiteral("--entities")))
            return *problem;
        request.kind = Request::Kind::entities;
        request.line = {{"kind", "entities"}, {"type", wire(subject)}};
        // An option given with an empty text is still sent; the key is left out only when the
        // option is absent.
        if (values.contains(QStringLiteral("--matching")))
            request.line["matching"] = wire(values.value(QStringLiteral("--matching")));
        return request;
    }
    if (mode == QLatin1String("--say")) {
        if (const auto problem = refuseOthers({}, QStringLiteral("--say")))
            return *problem;
        // The trimmed text serves the check alone; the sentence is sent as typed.
        if (subject.trimmed().isEmpty())
            return withUsage(QStringLiteral("--say braucht einen Satz."));
        request.kind = Request::Kind::say;
        request.line = {{"kind", "say"}, {"phrase", wire(subject)}};
        return request;
    }
    // Caught before the lookup, as "list" is none of the nine names. It travels as an intent; its
    // own kind only selects how the answer is printed.
    if (subject == QLatin1String("list")) {
        if (const auto problem = refuseOthers({}, QStringLiteral("--intent list")))
            return *problem;
        request.kind = Request::Kind::list;
        request.line = {{"kind", "intent"}, {"name", "list"}};
        return request;
    }
    const std::optional<IntentDefinition> definition = IntentChannel::definition(subject);
    if (!definition)
        return withUsage(QStringLiteral("Quorvel kennt kein Intent ") + quoted(subject)
                         + QStringLiteral(". Möglich sind list, ") + detail_intentclient::intentNames()
                         + QLatin1Char('.'));
    // Derived from the definition, so an intent with a target and no assignment fields takes
    // --target and refuses --due.
    QStringList allowed;
    if (definition->assignmentFields)
        allowed << QStringLiteral("--name") << QStringLiteral("--format") << QStringLiteral("--due");
    if (definition->target != IntentTarget::none)
        allowed << QStringLiteral("--target");
    if (const auto problem = refuseOthers(allowed, subject))
        return *problem;

    // Starts as an empty object, so an intent without values sends {} instead of null, and run can
    // add the name later.
    Json params = Json::object();
    if (values.contains(QStringLiteral("--format"))) {
        const QString given = values.value(QStringLiteral("--format"));
        const std::optional<AssignmentFormatOption> format = assignmentFormatOptionFromText(given);
        if (!format)
            return withUsage(IntentChannel::formatProblem(given));
        params["format"] = wire(toString(*format));
    }
    if (values.contains(QStringLiteral("--due"))) {
        const QString given = values.value(QStringLiteral("--due"));
        const std::optional<QDateTime> due = parseDue(given);
        if (!due)
            return withUsage(IntentChannel::dueProblem(given));
        // The normalised form is sent, not the typed one: "2025-03-09" typed in a zone one hour
        // ahead of UTC goes out as "2025-03-09T00:00:00+01:00".
        params["due"] = wire(wireDate(*due));
    }
    if (definition->target != IntentTarget::none) {
        const QString target = values.value(QStringLiteral("--target"));
        if (target.isEmpty())
            return withUsage(subject + QStringLiteral(" braucht --target. Die Kennungen zeigt „quorvel --entities ")
                             + IntentChannel::toString(definition->target) + QStringLiteral("“."));
        params["target"] = wire(target);
    }
    if (definition->assignmentFields) {
        // A blank name counts as missing. That is no error yet: run asks for it, after format and
        // due date have already passed their checks.
        const QString name = values.value(QStringLiteral("--name")).trimmed();
        if (name.isEmpty())
            request.asksName = true;
        else
            params["name"] = wire(name);
    }
    request.kind = Request::Kind::intent;
    request.line = {{"kind", "intent"}, {"name", wire(subject)}, {"params", params}};
    return request;
}

Environment Environment::standard(const QString& program, std::optional<QString> socketPath)
{
    Environment environment;
    environment.socketPath = std::move(socketPath);
    environment.inputIsTerminal = [] { return kelvast::platform::Terminal::inputIsTerminal(); };
    // The end of the input gives an absent value, unlike an empty line; run treats both as no
    // name.
    environment.readLine = []() -> std::optional<QString> {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        return QString::fromUtf8(line.data(), qsizetype(line.size()));
    };
    environment.startInstance = [program] {
        // Its own executable with an argument list, detached, its output
        // not on this call's terminal or pipe.
        QProcess process;
        process.setProgram(program);
        process.setArguments({QStringLiteral("--background")});
        // An inherited pipe would stay open as long as the background instance lives, and whoever
        // reads this command's output would wait for its end.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        return process.startDetached();
    };
    environment.sleep = [](int ms) { QThread::msleep(ulong(ms)); };
    return environment;
}

Output run(const QStringList& arguments, const Environment& environment)
{
    const std::variant<Request, QString> parsed = parse(arguments);
    if (const QString* problem = std::get_if<QString>(&parsed))
        return detail_intentclient::usageOutput(*problem);
    Request request = std::get<Request>(parsed);

    if (request.asksName) {
        // Without a terminal nobody can reply, so a script gets the question as a usage error
        // instead of a call that hangs.
        if (!environment.inputIsTerminal())
            return detail_intentclient::usageOutput(nameQuestion());
        // Written to stderr so that stdout carries results only, and flushed so that the question
        // shows before the read blocks.
        std::fputs((nameQuestion() + QLatin1Char(' ')).toUtf8().constData(), stderr);
        std::fflush(stderr);
        const std::optional<QString> answer = environment.readLine();
        const QString name = answer ? answer->trimmed() : QString();
        if (name.isEmpty())
            return detail_intentclient::usageOutput(nameQuestion());
        request.line["params"]["name"] = detail_intentclient::wire(name);
    }

    if (!environment.socketPath)
        return detail_intentclient::unreachableOutput(QStringLiteral(
            "Quorvel findet keinen eigenen Laufzeitordner (XDG_RUNTIME_DIR) und erreicht darum kein laufendes "
            "Quorvel."));

    const std::string text = request.line.dump();
    // The line break marks the end of the request. dump() leaves none inside the text, so it
    // cannot be cut short.
    const QByteArray line = QByteArray(text.data(), qsizetype(text.size())) + '\n';
    QByteArray answer;
    detail_intentclient::Exchange result =
        detail_intentclient::exchange(*environment.socketPath, line, environment.replyTimeoutMs, answer);
    if (result == detail_intentclient::Exchange::noServer) {
        // Nobody listens: a background instance is started and asked again.
        environment.startInstance();
        // Sleeps before each attempt, since a fresh instance needs time before it listens. Any
        // result other than noServer ends the loop, so a request that may have been delivered is
        // not repeated.
        for (int attempt = 0; attempt < environment.retries && result == detail_intentclient::Exchange::noServer;
             ++attempt) {
            environment.sleep(environment.retryMs);
            answer.clear();
            result = detail_intentclient::exchange(*environment.socketPath, line, environment.replyTimeoutMs, answer);
        }
    }
    if (result != detail_intentclient::Exchange::answered)
        return detail_intentclient::unreachableOutput(KelvastIntentError::notRunning());
    // With exceptions switched off, broken JSON gives a discarded value, which fromJson turns into
    // an absent reply; it is then reported like an instance that is not running.
    const Json value = Json::parse(answer.constData(), answer.constData() + answer.size(), nullptr, false);
    const std::optional<IntentReply> reply = IntentReply::fromJson(value);
    if (!reply)
        return detail_intentclient::unreachableOutput(KelvastIntentError::notRunning());
    return detail_intentclient::printed(request, *reply);
}

} // namespace quorvel::IntentClient
