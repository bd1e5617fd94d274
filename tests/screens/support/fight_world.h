// The fight tests' small world, shared with the fight screen's tests.
#pragma once

#include "combat/support/fight_world.h"
