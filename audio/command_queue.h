// The command queue of a music worker thread: 8 entries of {command,
// priority, argument}, filled by the main thread and emptied by the worker
// in order. A new command removes every queued command whose priority is
// not above its own, so a newer command of equal or higher priority
// replaces what waits: play, play, stop leaves only the stop.
//
// The worker takes the queue's entries one after another until it is
// empty. (Taking only one command per wake-up, as an auto-reset event
// would, can leave a command queued behind a higher one until some later
// command arrives.)
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace r72 {

inline constexpr int worker_command_quit = 4;
inline constexpr int worker_priority_quit = 999;

template <typename Argument>
class CommandQueue {
public:
    static constexpr size_t capacity = 8;

    struct Entry {
        int command = 0;  // 0: free
        int priority = 0;
        Argument argument{};
    };

    // Queues a command (any thread): see the replacement rule above.
    void push(int command, int priority, Argument argument)
    {
        {
            std::lock_guard lock(mutex_);
            for (size_t i = capacity; i-- > 0;) {
                if (entries_[i].command != 0 && entries_[i].priority <= priority)
                    remove_at(i);
            }
            for (Entry& entry : entries_) {
                if (entry.command == 0) {
                    entry = {command, priority, std::move(argument)};
                    break;
                }
            }
        }
        signal_.notify_all();
    }

    // Takes the first entry, or nothing when the queue is empty.
    std::optional<Entry> take()
    {
        std::lock_guard lock(mutex_);
        return take_locked();
    }

    // Blocks until an entry is queued, then takes it; marks the worker busy
    // until done() is called.
    Entry wait_take()
    {
        std::unique_lock lock(mutex_);
        signal_.wait(lock, [&] { return entries_[0].command != 0; });
        busy_ = true;
        return *take_locked();
    }

    void done()
    {
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        signal_.notify_all();
    }

    // Waits until the queue is empty and no command runs.
    void wait_idle()
    {
        std::unique_lock lock(mutex_);
        signal_.wait(lock, [&] { return entries_[0].command == 0 && !busy_; });
    }

    // The queued commands in order (for tests and traces).
    std::array<Entry, capacity> snapshot() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    void remove_at(size_t index)
    {
        for (size_t i = index; i + 1 < capacity; ++i)
            entries_[i] = std::move(entries_[i + 1]);
        entries_[capacity - 1] = {};
    }

    std::optional<Entry> take_locked()
    {
        if (entries_[0].command == 0)
            return std::nullopt;
        Entry first = std::move(entries_[0]);
        remove_at(0);
        return first;
    }

    mutable std::mutex mutex_;
    std::condition_variable signal_;
    std::array<Entry, capacity> entries_{};
    bool busy_ = false;
};

// A worker thread that runs the commands of its queue until the quit
// command (4), which it runs too before it ends.
template <typename Argument>
class Worker {
public:
    using Run = std::function<void(int command, const Argument& argument)>;

    ~Worker() { stop(); }

    bool running() const { return state_ != nullptr; }

    void start(Run run)
    {
        if (state_)
            return;
        state_ = std::make_shared<State>();
        std::shared_ptr<State> state = state_;
        std::thread([state, run = std::move(run)] {
            for (;;) {
                auto entry = state->queue.wait_take();
                run(entry.command, entry.argument);
                bool quit = entry.command == worker_command_quit;
                state->queue.done();
                if (quit) {
                    std::lock_guard lock(state->done_mutex);
                    state->finished = true;
                    state->done_signal.notify_all();
                    return;
                }
            }
        }).detach();
    }

    // Queues quit with priority 999 and waits for the end at most
    // `limit`; a worker that does not end in time is left behind.
    void stop(std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
    {
        if (!state_)
            return;
        state_->queue.push(worker_command_quit, worker_priority_quit, Argument{});
        std::unique_lock lock(state_->done_mutex);
        state_->done_signal.wait_for(lock, limit, [&] { return state_->finished; });
        lock.unlock();
        state_.reset();
    }

    // Queues a command; false when the worker is not running.
    bool push(int command, int priority, Argument argument)
    {
        if (!state_)
            return false;
        state_->queue.push(command, priority, std::move(argument));
        return true;
    }

    void wait_idle()
    {
        if (state_)
            state_->queue.wait_idle();
    }

private:
    // Shared with the thread, so that a thread left behind at exit still
    // owns what it touches.
    struct State {
        CommandQueue<Argument> queue;
        std::mutex done_mutex;
        std::condition_variable done_signal;
        bool finished = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace r72
