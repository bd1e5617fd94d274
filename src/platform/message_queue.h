// The window's message queue: first in, first out, WM_QUIT after everything else. Posting is
// safe from any thread; taking is for the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/messages.h"

namespace Platform {

class MessageQueue {
public:
    void Post(const Message& message);
    // A pointer move replaces a move still waiting at the end of the queue, as Windows keeps
    // only the newest; true when it did.
    bool CoalesceMouseMove(const Message& message);
    void PostQuit(int exitCode);
    // The next message (WM_QUIT only when nothing else waits); with remove it is taken.
    bool Peek(Message& out, bool remove);
    bool Empty() const;
    // Waits at most timeoutMs for a message to be there; true when one is.
    bool WaitFor(int timeoutMs);
    void Clear();

private:
    mutable std::mutex lock_;
    std::condition_variable posted_;
    std::deque<Message> messages_;
    bool quitPending_ = false;
    int quitCode_ = 0;
};

}  // namespace Platform
