#pragma once

// Flushes what the program wrote to stdout and tells whether all of it got there; when not
// (a full disk, a closed pipe), says so in one line on stderr. What a user asked for and did
// not get is a failure, never a silent success.
bool finishOutput();
