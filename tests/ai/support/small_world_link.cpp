// The world tests' small scenario, built into the AI tests as well.
#include "world/support/small_world.cpp"
