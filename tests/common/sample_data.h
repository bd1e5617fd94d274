// The whole sample data set, written by the data tool once per test program.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "temp_folder.h"

namespace TestSupport {

// The folder (ending with '/') that holds the set: ".dat" archives, or loose-file folders.
inline const std::string& SampleDataFolder(bool asFolders = false) {
    struct Set {
        explicit Set(bool folders) {
            const char* tool = std::getenv("THORNVALE_MKDATA");
            std::string command = std::string(tool ? tool : "mkdata") + " all '" + folder.Path() + "'" +
                                  (folders ? " --folders" : "") + " >/dev/null";
            if (std::system(command.c_str()) != 0) throw std::runtime_error("mkdata all failed");
        }
        TempFolder folder;
    };
    if (asFolders) {
        static Set folders(true);
        return folders.folder.Path();
    }
    static Set archives(false);
    return archives.folder.Path();
}

}  // namespace TestSupport
