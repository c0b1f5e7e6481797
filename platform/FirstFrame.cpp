#include "platform/FirstFrame.h"

#include <QList>
#include <QPointer>

#include <chrono>
#include <utility>

namespace kelvast::platform::FirstFrame {

namespace {

struct Waiting {
    QPointer<QObject> context;
    std::function<void()> work;
};

struct State {
    bool awaited = false;
    QList<Waiting> waiting;
    std::vector<std::pair<const char*, std::int64_t>> marks;
};

State& state()
{
    static State shared;
    return shared;
}

} // namespace

void expect()
{
    state().awaited = true;
}

void drawn()
{
    State& shared = state();
    shared.awaited = false;
    // Work handed over by the work below runs at once: nothing waits now.
    const QList<Waiting> due = std::exchange(shared.waiting, {});
    for (const Waiting& entry : due)
        if (entry.context)
            entry.work();
}

bool isAwaited()
{
    return state().awaited;
}

void afterward(QObject* context, std::function<void()> work)
{
    if (!context || !work)
        return;
    State& shared = state();
    if (!shared.awaited) {
        work();
        return;
    }
    shared.waiting.append({QPointer<QObject>(context), std::move(work)});
}

void mark(const char* name)
{
    State& shared = state();
    if (shared.marks.capacity() == 0)
        shared.marks.reserve(32);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    shared.marks.emplace_back(name, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

std::vector<std::pair<const char*, std::int64_t>> marks()
{
    return state().marks;
}

} // namespace kelvast::platform::FirstFrame
