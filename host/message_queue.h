// A queue of window messages that any thread may add to.
#pragma once

#include <deque>
#include <mutex>

#include "host/window_message.h"

namespace r72 {

class MessageQueue {
public:
    void push(const WindowMessage& message)
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(message);
    }

    bool take(WindowMessage& out)
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return false;
        out = queue_.front();
        queue_.pop_front();
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<WindowMessage> queue_;
};

}  // namespace r72
