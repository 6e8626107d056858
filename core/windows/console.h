#pragma once

// A program with a window gets no console on Windows. Call first thing in main: stdout and
// stderr stay where they were redirected (a file, a pipe); otherwise they go to the console
// of the terminal the program was started from, which then shows UTF-8 until the program
// ends. Started without one (a double click), whatever the program writes is kept, and shown
// in a message box as it ends: --help, --version, every one-line error.
void connectConsole();
