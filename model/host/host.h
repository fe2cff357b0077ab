// The host of a run: the front end that asks for it and shows its events.
#pragma once

#include "host/run_events.h"
