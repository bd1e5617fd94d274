// The fight tests' small world, under the name the map-spell world includes it by.
#pragma once
#include "combat/support/fight_world.h"
