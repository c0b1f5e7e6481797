#pragma once

// Small helpers that tests of every module share.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelvast::testing {

/// Runs the event loop until `done` answers true or `ms` passed; answers
/// whether it became true. The wait ends as soon as `done` holds, so the
/// bound only decides when a failing test gives up: generous, since on two
/// loaded cores with the sanitizers a step that takes milliseconds on an
/// idle machine may take several seconds, and a picture analysis that takes
/// a quarter second there half a minute.
inline constexpr int defaultWaitMs = 120000;
bool waitFor(const std::function<bool()>& done, int ms = defaultWaitMs);

/// Whether the long runs were asked for (QUORVEL_LONG_TESTS=1 in the
/// environment): a property test then walks every case instead of the sample
/// that covers each kind of case. Neither `make test` nor CI asks for them
/// (docs/building.md, "Long runs").
bool longRun();

/// Waits until the shared pool and every pool the application object holds
/// (the background passes', the imports' …) have no work left, or `ms`
/// passed; answers whether all ended. What a test started on any of them
/// is over before its folders go.
bool waitForPools(int ms = defaultWaitMs);

/// Writes a file with its missing folders, executable for everyone when
/// asked; answers whether it was written.
bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false);

/// How a test that ran again inside a private mount namespace went.
struct MountNamespaceRun {
    std::optional<QString> skipped; // why it could not run here
    int exitCode = -1;
    QByteArray output; // its standard output and errors
};

/// Runs the disabled test `test` ("Suite.DISABLED_Name") of this test
/// program again inside a private mount namespace (`unshare`, root mapped),
/// after the shell command `mounts`, which sees `folder` as "$1" and ends
/// with 77 where it cannot mount. The test finds `variable` set to `folder`.
/// Where no such namespace or mount can be made here, `skipped` says why.
/// With `realRoot` (a test that mounts disk images: a mapped root may not)
/// the namespace keeps the real root and no user namespace is made; it is
/// skipped unless the test runs as root. Such runs take the machine's loop
/// devices one at a time: two of them at once (the test programs run side
/// by side) would take the device the other just let go.
MountNamespaceRun runInMountNamespace(const QString& mounts, const QString& folder, const QString& test,
                                      const QString& variable, bool realRoot = false);

/// What `readWithoutWaiting` saw of its call.
template <typename Result> struct UnwaitedRead {
    Result result;
    /// The call had not come back when the wait ran out: it waited on one
    /// of the FIFOs and came back only once a writer opened it.
    bool blocked = false;
};

/// Opens every FIFO of `paths` from its writing end and closes it again
/// until `done` holds, which lets a read waiting in open() or read() on
/// one of them go on (to the end of the file).
void releaseFifoReaders(const QStringList& paths, const std::function<bool()>& done);

/// Runs `read`, a call that meets FIFOs (`fifos`; other kinds of file there
/// are left alone) on its way and must not wait on them, on a thread of its
/// own and waits for it like for any condition. Where it has not come back
/// by then, the FIFOs are released so the test ends, and `blocked` says so:
/// the caller asserts on it rather than on a time.
template <typename Read>
auto readWithoutWaiting(const QStringList& fifos, Read read) -> UnwaitedRead<std::invoke_result_t<Read>>
{
    std::future<std::invoke_result_t<Read>> running = std::async(std::launch::async, std::move(read));
    const auto back = [&running] { return running.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    bool blocked = false;
    if (!waitFor(back)) {
        blocked = true;
        releaseFifoReaders(fifos, back);
    }
    return {running.get(), blocked};
}

} // namespace kelvast::testing
