// Linked into every test: the environment a test runs in, whoever starts it (ctest, a debugger,
// by hand): SDL's dummy drivers, so nothing opens a window or an audio device unasked; a network
// that reaches this machine only (a broadcast or any address beyond 127.0.0.0/8 ends the test);
// and the data tool's path for tests that build fixtures with it.
#include <cstdlib>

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
