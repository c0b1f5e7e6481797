// fake-onedrive: a OneDrive of its own on 127.0.0.1 for running Quorvel
// without the internet. It serves the fake Graph of the tests (the drive in
// memory, or mirrored into a folder) and a stand-in for the Microsoft
// identity platform, prints the settings that point the application at it,
// and takes commands on standard input that switch on the faults a real
// provider produces. See docs/fake-onedrive.md.

#include "core/Json.h"
#include "core/QuickXorHash.h"
#include "testsupport/FakeGraph.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using kelvast::test::FakeGraph;
namespace fs = std::filesystem;

// Set by the signal handler and by the reader thread, polled by the main loop: the one way the
// program is asked to end.
std::atomic<bool> stopping = false;

// Does no more than set the flag, since little else is allowed inside a signal handler; the main
// loop sees it at its next turn.
void stopOnSignal(int)
{
    stopping = true;
}

// Goes to standard error for arguments that cannot be used, and to standard output for a command
// word that is not known, which is how "help" gets its answer.
constexpr const char* usage =
    "usage: fake-onedrive [--port N] [--folder DIR] [--token-lifetime SECONDS] [--quota BYTES]\n"
    "                     [--sites JSON] [--libraries JSON]\n"
    "  --port N             Graph and identity on port N, upload sessions on N+1 (default: free ports)\n"
    "  --folder DIR         the drive's files are read from DIR at start and written into it\n"
    "                       as they arrive, with their modification times (default: in\n"
    "                       memory only)\n"
    "  --token-lifetime S   access tokens expire after S seconds (default 300)\n"
    "  --quota BYTES        the drive's size; an upload that does not fit is refused\n"
    "                       (default 1 TiB)\n"
    "  --sites JSON         the SharePoint sites every search finds, a Graph value array\n"
    "                       (default: none)\n"
    "  --libraries JSON     the document libraries of every site, a Graph value array\n"
    "                       (default: none)\n"
    "commands on standard input, one a line:\n"
    "  429 [N]       the next N upload chunks are answered 429 with Retry-After: 1\n"
    "  503 [N]       the next N upload chunks are answered 503 with Retry-After: 1\n"
    "  drop [N]      the connection of the next N upload chunks closes before the answer\n"
    "  expire        every access token issued so far expires now\n"
    "  quota BYTES   the drive's size from now on (\"full\": exactly what it holds)\n"
    "  files         lists the drive's files with size, QuickXorHash and modification time\n"
    "  refused       lists the requests refused as unsafe writes\n"
    "  quit          ends the program\n";

// What the command line may change. Port 0 lets the system pick free ports, and without a folder
// the drive lives in memory only.
struct Options {
    int port = 0;
    std::optional<fs::path> folder;
    long long tokenLifetime = 300;
    // 1 shifted by 40 is 1,099,511,627,776 bytes, or 1 TiB; the shift has to be done in long long,
    // as it does not fit an int.
    long long quota = 1LL << 40;
    std::string sites = "[]";
    std::string libraries = "[]";
};

// Answers nothing for a help flag as well as for a mistake: main() then prints the usage and ends
// with 2.
std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h")
            return std::nullopt;
        // From here on the flag needs a value, so one standing last is refused before argv is read
        // past its end.
        if (i + 1 >= argc)
            return std::nullopt;
        // Steps over the value too: with "--port 8080" the flag is argv[1], the value argv[2], and
        // the loop goes on at argv[3].
        const std::string value = argv[++i];
        // The number conversions throw on text that is no number or out of range. The folder is
        // made absolute, so it no longer depends on the working directory.
        try {
            if (flag == "--port")
                options.port = std::stoi(value);
            else if (flag == "--folder")
                options.folder = fs::absolute(value);
            else if (flag == "--token-lifetime")
                options.tokenLifetime = std::stoll(value);
            else if (flag == "--quota")
                options.quota = std::stoll(value);
            else if (flag == "--sites")
                options.sites = value;
            else if (flag == "--libraries")
                options.libraries = value;
            else
                return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // The highest port is 65534, not 65535, because uploads take the port after it. A quota of 0
    // is allowed, a token lifetime of 0 is not.
    if (options.port < 0 || options.port > 65534 || options.tokenLifetime < 1 || options.quota < 0)
        return std::nullopt;
    return options;
}

/// A drive path that stays inside the folder: no empty, "." or ".." piece.
bool safeRelative(const std::string& path)
{
    // Splits at each slash: "a/../b" fails at its second piece, and "/a" at its first, which is
    // empty. "a/" passes, since nothing follows the last slash.
    std::istringstream pieces(path);
    std::string piece;
    bool any = false;
    while (std::getline(pieces, piece, '/')) {
        if (piece.empty() || piece == "." || piece == ".." || piece.find('\0') != std::string::npos)
            return false;
        any = true;
    }
    // An empty path has no piece at all and is refused here; joined to the folder it would name
    // the folder itself.
    return any;
}

/// A file's modification time in Graph's form, or empty.
std::string modifiedOf(const fs::path& file)
{
    const QDateTime modified =
        QFileInfo(QFile::decodeName(file.string().c_str())).fileTime(QFileDevice::FileModificationTime);
    return modified.isValid() ? kelvast::json::isoString(modified).toStdString() : std::string();
}

/// Gives a file the drive's modification time of its item; false when the
/// time is not one or the file system refuses it.
bool setModified(const fs::path& file, const std::string& modified)
{
    const std::optional<QDateTime> date = kelvast::json::dateFromIso(QString::fromStdString(modified));
    if (!date)
        return false;
    // Opened for reading and writing because the time is set through an open file, and opening for
    // writing alone would empty it.
    QFile handle(QFile::decodeName(file.string().c_str()));
    return handle.open(QIODevice::ReadWrite) && handle.setFileTime(*date, QFileDevice::FileModificationTime);
}

/// The drive mirrored into a folder: its files are read at start, with
/// their modification times; files the drive gains are written as they
/// arrive and carry the time the drive keeps for them, which follows when
/// it changes. The stand-in never deletes or replaces an item, so neither
/// does the mirror.
class FolderMirror {
public:
    // Fills the drive from the folder, creating the folder when it is missing. File system errors
    // are thrown on to main(), which ends the program with 1.
    FolderMirror(FakeGraph& graph, fs::path folder) : m_graph(graph), m_folder(std::move(folder))
    {
        fs::create_directories(m_folder);
        // The walk reaches a folder before what lies in it, so the drive has each folder before
        // its files. Symbolic links are skipped, whether they lead to a file or a folder.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_folder)) {
            // The path with forward slashes, as the drive names it; the same text is the key in
            // m_written.
            const std::string relative = fs::relative(entry.path(), m_folder).generic_string();
            if (entry.is_directory() && !entry.is_symlink()) {
                m_graph.addFolder(relative);
            } else if (entry.is_regular_file() && !entry.is_symlink()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                const std::string modified = modifiedOf(entry.path());
                // Marks the file as mirrored already, so write() does not write back what was just
                // read from there.
                m_written[relative] = modified;
                m_graph.addFile(relative, std::move(content), modified);
            }
        }
    }
    /// Writes every file the drive gained since the last call.
    void write()
    {
        // Makes the regular call cheap while nothing happens. The count is read before the files,
        // so a change that arrives during the loop is met by the next call.
        const long long changes = m_graph.changeCount();
        if (changes == m_changesWritten)
            return;
        m_changesWritten = changes;
        for (const auto& [path, content] : m_graph.files()) {
            const std::optional<FakeGraph::Item> item = m_graph.item(path);
            const std::string modified = item ? item->modified : std::string();
            // A file mirrored before keeps its content; only its time is brought up to date, and
            // only when it differs from the one remembered.
            if (const auto written = m_written.find(path); written != m_written.end()) {
                if (written->second != modified && safeRelative(path)) {
                    if (!setModified(m_folder / fs::path(path), modified))
                        std::cerr << "could not date " << (m_folder / fs::path(path)) << std::endl;
                    // Remembered even when dating failed, so the message appears once for each new
                    // time, not at every later change of the drive.
                    written->second = modified;
                }
                continue;
            }
            if (!safeRelative(path)) {
                std::cerr << "not mirrored (unsafe path): " << path << std::endl;
                // Entered as if written, so the path is reported once and not again at the next
                // change.
                m_written[path] = modified;
                continue;
            }
            const fs::path target = m_folder / fs::path(path);
            std::error_code error;
            // An error here needs no message of its own: without the folder the file below cannot
            // be opened, and that is reported.
            fs::create_directories(target.parent_path(), error);
            // Written under another name beside the target, "a/b.txt.fake-onedrive-partial" for
            // "a/b.txt", so a half-written file never bears the real name and the rename stays
            // within one folder.
            const fs::path partial = target.string() + ".fake-onedrive-partial";
            {
                // The block closes the stream before the file is dated: data flushed afterwards
                // would set the modification time to now.
                std::ofstream out(partial, std::ios::binary | std::ios::trunc);
                out.write(content.data(), std::streamsize(content.size()));
                if (!out) {
                    std::cerr << "could not write " << target << std::endl;
                    continue;
                }
            }
            // Dated before the rename, so the file appears under its own name with its time
            // already set.
            if (!modified.empty() && !setModified(partial, modified))
                std::cerr << "could not date " << target << std::endl;
            fs::rename(partial, target, error);
            if (error) {
                std::cerr << "could not write " << target << ": " << error.message() << std::endl;
                continue;
            }
            // Reached only after the rename worked. A file that failed has no entry and is tried
            // again once the drive's change count moves.
            m_written[path] = modified;
        }
    }

private:
    // Not owned: the graph must outlive the mirror, which main() ensures by declaring it first.
    FakeGraph& m_graph;
    fs::path m_folder;
    /// Each mirrored file with the modification time it was given.
    std::map<std::string, std::string> m_written;
    // Differs from a count of 0, so the first write() goes through the files even if the drive has
    // seen no change.
    long long m_changesWritten = -1;
};

// Prints the same three values twice, as plain settings and as JSON entries to paste. The last
// line flushes, so a script reading through a pipe gets them at once.
void printSettings(const FakeGraph& graph, const std::string& clientID)
{
    const std::string base = graph.baseURL().toStdString();
    const std::string authority = graph.authority().toStdString();
    std::cout << "fake-onedrive is listening on " << graph.graphOrigin() << " (uploads on " << graph.transferOrigin()
              << ").\n"
              << "Set these user settings to sign Quorvel in to it:\n"
              << "  microsoftClientID  = " << clientID << "\n"
              << "  graphBaseURL       = " << base << "\n"
              << "  microsoftAuthority = " << authority << "\n"
              << "As defaults.json entries (APP_LOOK_DEFAULTS or the settings file):\n"
              << "  \"microsoftClientID\": {\"t\": \"string\", \"v\": \"" << clientID << "\"},\n"
              << "  \"graphBaseURL\": {\"t\": \"string\", \"v\": \"" << base << "\"},\n"
              << "  \"microsoftAuthority\": {\"t\": \"string\", \"v\": \"" << authority << "\"}\n"
              << "Type \"help\" for the fault switches." << std::endl;
}

/// One command line; false for "quit".
bool command(FakeGraph& graph, const std::string& line)
{
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb.empty())
        return true;
    // Without an argument a fault hits one chunk: "429" means the same as "429 1".
    long long number = 1;
    std::string argument;
    words >> argument;
    // Only "quota" takes a word, "full", and reads its argument itself; for the other commands an
    // argument must be a number.
    if (!argument.empty() && verb != "quota") {
        try {
            number = std::stoll(argument);
        } catch (const std::exception&) {
            std::cout << "not a number: " << argument << std::endl;
            return true;
        }
    }
    if (verb == "429" || verb == "503" || verb == "drop") {
        const FakeGraph::ChunkFault fault = verb == "429" ? FakeGraph::ChunkFault::tooManyRequests
            : verb == "503"                               ? FakeGraph::ChunkFault::busy
                                                          : FakeGraph::ChunkFault::dropped;
        graph.failNextChunks(fault, int(number));
        std::cout << "the next " << number << " upload chunk(s): " << verb << std::endl;
    } else if (verb == "expire") {
        graph.expireTokens();
        std::cout << "every access token issued so far has expired" << std::endl;
    } else if (verb == "quota") {
        long long bytes = 0;
        if (argument == "full") {
            // Sums the contents: with files of 300 and 700 bytes the quota becomes 1000, and there
            // is no room for another byte.
            for (const auto& [path, content] : graph.files())
                bytes += (long long)content.size();
        } else {
            try {
                // "quota" alone comes here with an empty argument, which throws like any other
                // text that is no number and gets the short usage line.
                bytes = std::stoll(argument);
            } catch (const std::exception&) {
                std::cout << "usage: quota BYTES|full" << std::endl;
                return true;
            }
        }
        graph.setQuota(bytes);
        std::cout << "the drive holds " << bytes << " bytes" << std::endl;
    } else if (verb == "files") {
        for (const auto& [path, content] : graph.files()) {
            const std::optional<FakeGraph::Item> item = graph.item(path);
            std::cout << path << "\t" << content.size() << "\t"
                      << kelvast::QuickXorHash::hash(content.data(), content.size()).base64().toStdString() << "\t"
                      << (item ? item->modified : std::string()) << std::endl;
        }
    } else if (verb == "refused") {
        for (const std::string& what : graph.violations())
            std::cout << what << std::endl;
    } else if (verb == "quit" || verb == "exit") {
        return false;
    } else {
        std::cout << usage;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::cerr << usage;
        return 2;
    }
    // Installed before the servers start and the folder is read, so an early Ctrl+C still leads to
    // the ordinary end below.
    std::signal(SIGINT, stopOnSignal);
    std::signal(SIGTERM, stopOnSignal);
    // Optional so that it can be built inside the try block and still live for the rest of main().
    std::optional<FakeGraph> graph;
    try {
        // Port 0 is passed on as 0 for both servers; a given port such as 8080 puts the uploads on
        // 8081.
        graph.emplace(options->port, options->port == 0 ? 0 : options->port + 1);
    } catch (const std::exception& error) {
        std::cerr << "fake-onedrive: " << error.what() << std::endl;
        return 1;
    }
    // Only the tokens this stand-in issues are good.
    graph->setValidToken(std::string());
    graph->setTokenLifetime(std::chrono::seconds(options->tokenLifetime));
    graph->setQuota(options->quota);
    graph->setSites(options->sites);
    graph->setLibraries(options->libraries);
    // Filled before the settings are printed, so an application pointed here by them finds the
    // folder's files in the drive.
    std::optional<FolderMirror> mirror;
    if (options->folder) {
        try {
            mirror.emplace(*graph, *options->folder);
        } catch (const std::exception& error) {
            std::cerr << "fake-onedrive: " << error.what() << std::endl;
            return 1;
        }
    }
    printSettings(*graph, "fake-onedrive");

    // Keeps a command and a regular pass of the mirror from running at the same time.
    std::mutex commands;
    // Standard input gets its own thread because getline() blocks until a line comes. Its end
    // stops only this thread: started with no input, the program runs on until a signal.
    std::thread reader([&] {
        std::string line;
        while (!stopping && std::getline(std::cin, line)) {
            const std::lock_guard lock(commands);
            if (!command(*graph, line))
                stopping = true;
        }
    });
    // Detached because a thread blocked in getline() could not be joined. It uses main()'s
    // variables by reference, so main() must not return while it may run.
    reader.detach();
    while (!stopping) {
        // A new file reaches the folder, and a request to stop is noticed, after about half a
        // second at most, plus the time a pass takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (mirror) {
            const std::lock_guard lock(commands);
            mirror->write();
        }
    }
    // Catches what the drive gained after the last regular pass.
    if (mirror)
        mirror->write();
    std::cout << "fake-onedrive ends" << std::endl;
    // The reader may still wait on standard input: end without unwinding it.
    std::cout.flush();
    // Ends the process without running destructors, so the graph and the mutex are not destroyed
    // under the reader. Nothing after this point would flush the output, hence the flush before
    // it.
    std::_Exit(0);
}
