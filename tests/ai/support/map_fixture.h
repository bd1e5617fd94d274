// The world tests' map helpers, under the name the shared small world includes them by.
#pragma once
#include "world/support/map_fixture.h"
