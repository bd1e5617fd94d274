// The world tests' map fixtures, for the small worlds that the session's tests build.
#pragma once

#include "world/support/map_fixture.h"
