#pragma once

// SIGINT and SIGTERM ask the program to end (on Windows: Ctrl+C, Ctrl+Break or the closing of
// the console it was started from). They are caught from the start, so that every phase ends
// in its own way and with its own exit code: the display as it ends on a close request, a
// message box as if it had been dismissed.
void catchTerminationSignals();
// True once SIGINT or SIGTERM has arrived.
bool terminationRequested();

// While one lives, a child process forked on this thread (a message box's, which the
// library shows from a child and waits for) is sent SIGTERM when termination is requested,
// so that the call waiting for it returns; on Windows, where the box is this thread's own
// dialog, the dialog is closed. Needs catchTerminationSignals first.
struct EndChildOnTermination {
    EndChildOnTermination();
    ~EndChildOnTermination();
    EndChildOnTermination(const EndChildOnTermination&) = delete;
    EndChildOnTermination& operator=(const EndChildOnTermination&) = delete;
};
