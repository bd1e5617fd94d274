// Upper case of texts in code page 1250, as titles and names are shown.
#pragma once

#include <string>

namespace Gfx {

unsigned char UpperCase1250(unsigned char c);
std::string UpperCase1250(const std::string& text);

}  // namespace Gfx
