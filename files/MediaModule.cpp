#include "files/MediaModule.h"

#include "files/MediaLibraries.h"

#include <QFile>

#include <atomic>
#include <filesystem>
#include <mutex>

#include <dlfcn.h>

namespace kelvast {

namespace detail_mediamodule {

const QString missingText = QStringLiteral(
    "Die Medienbibliotheken von Quorvel fehlen. Installiere Quorvel neu, damit du Vorschauen und Metadaten siehst.");

struct LoadState {
    std::mutex mutex;
    std::atomic<const media::EntryPoints*> table{nullptr};
    std::atomic<bool> failed{false};
    std::optional<QString> pathForTesting;
};

/// Never destroyed: readers on pool threads may still ask while the process ends.
LoadState& loadState()
{
    static LoadState* state = new LoadState;
    return *state;
}

/// The module's table at `path`, or null with the reason in `reason`. The
/// module stays loaded for the rest of the process.
const media::EntryPoints* load(const QString& path, QString& reason)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        reason = error ? QString::fromLocal8Bit(error) : path;
        return nullptr;
    }
    using Entry = const media::EntryPoints* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, media::entrySymbol));
    const media::EntryPoints* table = entry ? entry() : nullptr;
    if (!table) {
        reason = path + QStringLiteral(": no entry points");
        return nullptr;
    }
    if (table->version != media::EntryPoints::currentVersion || table->size != int(sizeof(media::EntryPoints))) {
        reason = path + QStringLiteral(": built from another version");
        return nullptr;
    }
    return table;
}

} // namespace detail_mediamodule

namespace media {

QString defaultModulePath()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return QString::fromLatin1(moduleFileName);
    return QFile::decodeName(QByteArray::fromStdString((executable.parent_path() / moduleFileName).native()));
}

const EntryPoints* entryPoints()
{
    auto& state = detail_mediamodule::loadState();
    if (const EntryPoints* table = state.table.load(std::memory_order_acquire))
        return table;
    if (state.failed.load(std::memory_order_acquire))
        return nullptr;
    const std::lock_guard lock(state.mutex);
    if (const EntryPoints* table = state.table.load(std::memory_order_relaxed))
        return table;
    if (state.failed.load(std::memory_order_relaxed))
        return nullptr;
    const QString path = state.pathForTesting.value_or(defaultModulePath());
    QString reason;
    const EntryPoints* table = detail_mediamodule::load(path, reason);
    if (!table) {
        qWarning("%s (%s)", qUtf8Printable(detail_mediamodule::missingText), qUtf8Printable(reason));
        state.failed.store(true, std::memory_order_release);
        return nullptr;
    }
    state.table.store(table, std::memory_order_release);
    return table;
}

void setModulePathForTesting(const std::optional<QString>& path)
{
    auto& state = detail_mediamodule::loadState();
    const std::lock_guard lock(state.mutex);
    state.pathForTesting = path;
    state.table.store(nullptr, std::memory_order_release);
    state.failed.store(false, std::memory_order_release);
}

} // namespace media

std::optional<QString> mediaLibrariesProblem()
{
    if (detail_mediamodule::loadState().failed.load(std::memory_order_acquire))
        return detail_mediamodule::missingText;
    return std::nullopt;
}

} // namespace kelvast
