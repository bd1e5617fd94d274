// One action (a plain function or a bound method) run on a worker thread. The owner polls
// IsRunning and then reads the outcome: success, or the message of the exception that ended the
// action. Stopping is cooperative: Stop asks the action to end (it polls StopRequested) and
// waits for it; no thread is ever killed.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace DXApp {

class TActionThread {
public:
    using TAction = void (*)();
    using TActionMethod = std::function<void()>;

    TActionThread();
    ~TActionThread();
    TActionThread(const TActionThread&) = delete;
    TActionThread& operator=(const TActionThread&) = delete;

    bool IsRunning();
    void SetAction(TAction action);
    void SetActionMethod(TActionMethod method);
    // The priority is accepted and left to the system.
    void Start(int priority = 0);
    void Stop();

    // For the action: true once Stop has asked it to end.
    bool StopRequested() const { return stopRequested.load(); }

    // The outcome of the last run, valid once IsRunning has turned false.
    bool Success() const { return success; }
    const std::string& ErrorText() const { return errorText; }

    // Tests: the next Start fails as if no thread could be made.
    static void FailNextThreadCreation();

private:
    void Execute();

    std::thread thread;
    std::mutex lock;
    TAction function = nullptr;
    TActionMethod method;
    bool running = false;
    bool success = false;
    std::string errorText;
    std::atomic<bool> stopRequested{false};
};

}  // namespace DXApp
