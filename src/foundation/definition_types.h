// Types of other modules that the game definitions point to, declared once here.
#pragma once

namespace DSFrame {
class TAudioStream;
}

namespace GameData {
using TAudioStreamPtr = DSFrame::TAudioStream*;
}
