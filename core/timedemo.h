#pragma once
#include "platform/headless_platform.h"

// Starts the demo on the headless platform, runs `passes` passes of the frame loop timing
// update, compose and present separately, prints the figures and ends through the close
// handlers with exit code 0. Returns only when start-up fails, with its exit code.
int runTimedemo(HeadlessPlatform& headless, long passes, const char* formatName);
