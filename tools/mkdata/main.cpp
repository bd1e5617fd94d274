// mkdata: writes and inspects the game's data files through the game's own readers and writers.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "registry.h"

namespace MkData {

// Registrars fill this list while static objects are being set up, in no fixed order between
// source files. A static inside the function is built on first use, so it exists whichever
// registrar comes first.
std::vector<Command>& Commands() {
    static std::vector<Command> commands;
    return commands;
}

std::vector<Step>& Steps() {
    static std::vector<Step> steps;
    return steps;
}

static int Help() {
    std::printf("usage: mkdata COMMAND [ARGS]\n\ncommands:\n");
    // A copy, so sorting for display leaves the registration order alone.
    auto commands = Commands();
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
    for (const auto& c : commands)
        std::printf("  %-10s %s\n             %s\n", c.name.c_str(), c.usage.c_str(), c.help.c_str());
    return 0;
}

}  // namespace MkData

int main(int argc, char** argv) {
    using namespace MkData;
    if (argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help") return Help();
    // The check above guarantees argc is at least 2, so a bare command gets an empty list.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : Commands()) {
        if (c.name != argv[1]) continue;
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "mkdata %s: %s\n", argv[1], e.what());
            return 1;
        }
    }
    // Exit code 2 marks an unknown command, 1 one that threw.
    std::fprintf(stderr, "mkdata: unknown command '%s' (try 'mkdata help')\n", argv[1]);
    return 2;
}
