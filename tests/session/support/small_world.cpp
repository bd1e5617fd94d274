// The world tests' small worlds, built for the session's window tests as well.
#include "world/support/small_world.cpp"
