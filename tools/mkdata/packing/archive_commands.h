// Archives as the data tool's commands name them on the command line.
#pragma once

#include <memory>
#include <string>

#include "foundation/archive.h"

namespace MkData {

// Opens ARCHIVE (a ".dat" file or an archive folder) the way the game does; the folder it lies in
// becomes the data path.
std::unique_ptr<Data::TArchive> OpenArchive(const std::string& argument);

}  // namespace MkData
