// Linked into every test: the environment a test runs in, whoever starts it (ctest, a debugger,
// by hand): SDL's dummy drivers, so nothing opens a window or an audio device unasked; a network
// that reaches this machine only (a broadcast or any address beyond 127.0.0.0/8 ends the test);
// and the data tool's path for tests that build fixtures with it.
#include <cstdlib>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(__has_feature)
#define THORNVALE_WATCH_THREADS 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer)
#define THORNVALE_WATCH_THREADS 1
#endif
#endif

#if defined(THORNVALE_WATCH_THREADS) && !defined(THORNVALE_TEST_STARTS_THREADS)
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#endif

namespace {

struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("THORNVALE_NET_LOOPBACK_ONLY", "1", 1);
        setenv("THORNVALE_MKDATA", THORNVALE_MKDATA_PATH, 0);
    }
};

const TestEnvironment testEnvironment;

}  // namespace

#if defined(THORNVALE_WATCH_THREADS) && !defined(THORNVALE_TEST_STARTS_THREADS)
// Only the programs labelled "threads" run under ThreadSanitizer in CI, so a program outside the
// label that starts a thread (itself or through the game, SDL, the sound framework) fails at exit
// instead of going unchecked. The sanitizers put their own pthread_create here, so this watch is
// left out of sanitizer builds.
namespace {

std::atomic<bool> threadStarted{false};

struct ThreadWatch {
    ~ThreadWatch() {
        if (!threadStarted.load()) return;
        std::fputs("This test program starts a thread: add it to THORNVALE_THREADED_TESTS in "
                   "tests/CMakeLists.txt, so that CI runs it under ThreadSanitizer.\n", stderr);
        std::fflush(stderr);
        _exit(1);
    }
};

const ThreadWatch threadWatch;

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    threadStarted.store(true);
    return real(thread, attributes, start, argument);
}
#endif
