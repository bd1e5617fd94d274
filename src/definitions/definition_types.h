// Types of other modules that the game definitions point to, declared once here.
#pragma once

namespace Astreams {
class TAudioStream;
}

namespace GameData {
using TAudioStreamPtr = Astreams::TAudioStream*;
}
