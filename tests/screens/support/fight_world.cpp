// The fight tests' world, built into the fight screen's tests as well.
#include "combat/support/fight_world.cpp"
