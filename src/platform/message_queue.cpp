/*
 * Holds posted messages in a deque and the quit request in a separate flag, both under one mutex,
 * so quit is reported last however early it was requested. Posting wakes WaitFor, which takes
 * nothing; Peek then fetches the message.
 */
#include "platform/message_queue.h"

#include <chrono>

namespace Platform {

void MessageQueue::Post(const Message& message) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        messages_.push_back(message);
    }
    posted_.notify_all();
}

bool MessageQueue::CoalesceMouseMove(const Message& message) {
    std::lock_guard<std::mutex> guard(lock_);
    if (message.message != WM_MOUSEMOVE || messages_.empty() || messages_.back().message != WM_MOUSEMOVE)
        return false;
    // Only the tail is replaced, so a move never jumps over a click: move, click, move stays three
    // messages. On false nothing was queued, and the caller still has to post the move.
    messages_.back() = message;
    return true;
}

void MessageQueue::PostQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        quitPending_ = true;
        quitCode_ = exitCode;
    }
    posted_.notify_all();
}

bool MessageQueue::Peek(Message& out, bool remove) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!messages_.empty()) {
        out = messages_.front();
        if (remove) messages_.pop_front();
        return true;
    }
    if (quitPending_) {
        // Going through uint32_t keeps a negative code to 32 bits: -1 becomes 0xFFFFFFFF.
        out = Message{WM_QUIT, uintptr_t(uint32_t(quitCode_)), 0};
        if (remove) quitPending_ = false;
        return true;
    }
    return false;
}

bool MessageQueue::Empty() const {
    std::lock_guard<std::mutex> guard(lock_);
    return messages_.empty() && !quitPending_;
}

bool MessageQueue::WaitFor(int timeoutMs) {
    std::unique_lock<std::mutex> guard(lock_);
    return posted_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                            [this] { return !messages_.empty() || quitPending_; });
}

void MessageQueue::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    messages_.clear();
    quitPending_ = false;
}

}  // namespace Platform
