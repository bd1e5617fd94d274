#include "session/front_end.h"

namespace Main {

TFrontEnd* FrontEnd = nullptr;

}  // namespace Main
