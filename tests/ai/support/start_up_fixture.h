// The session tests' start-up fixture, under the name the shared game fixture includes it by.
#pragma once
#include "session/support/start_up_fixture.h"
