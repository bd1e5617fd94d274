#include "engine/action_thread.h"

#include <system_error>

#include "platform/exceptions.h"

namespace DXApp {

namespace {

std::atomic<bool> failNextCreation{false};

}  // namespace

void TActionThread::FailNextThreadCreation() { failNextCreation = true; }

TActionThread::TActionThread() = default;

TActionThread::~TActionThread() { Stop(); }

bool TActionThread::IsRunning() {
    std::lock_guard<std::mutex> guard(lock);
    return running;
}

void TActionThread::SetAction(TAction action) {
    if (IsRunning()) throw Platform::Exception("TActionThread: Cannot initialize when running.");
    function = action;
    method = nullptr;
}

void TActionThread::SetActionMethod(TActionMethod action) {
    if (IsRunning()) throw Platform::Exception("TActionThread: Cannot initialize when running.");
    method = std::move(action);
    function = nullptr;
}

void TActionThread::Start(int priority) {
    (void)priority;
    if (IsRunning()) throw Platform::Exception("TActionThread: Already running.");
    // The previous run has returned; its thread is joined before a new one takes its place.
    if (thread.joinable()) thread.join();
    {
        std::lock_guard<std::mutex> guard(lock);
        running = true;
    }
    success = false;
    stopRequested = false;
    try {
        if (failNextCreation.exchange(false)) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        thread = std::thread([this] { Execute(); });
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> guard(lock);
            running = false;
        }
        throw Platform::Exception("TActionThread: Thread could not be created.");
    }
}

void TActionThread::Execute() {
    bool ok = true;
    std::string error;
    try {
        if (function)
            function();
        else if (method)
            method();
    } catch (const std::exception& e) {
        ok = false;
        error = e.what();
    } catch (...) {
        // Nothing may leave the worker: it would end the whole program.
        ok = false;
        error = "Unknown exception.";
    }
    // Outcome first, then the flag: the owner reads the outcome once it sees the flag clear.
    std::lock_guard<std::mutex> guard(lock);
    success = ok;
    if (!ok) errorText = error;
    running = false;
}

void TActionThread::Stop() {
    if (!thread.joinable()) return;
    stopRequested = true;
    thread.join();
}

}  // namespace DXApp
