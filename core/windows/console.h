#pragma once

// A program with a window gets no console on Windows. Call first thing in main: stdout and
// stderr stay where they go (a file, a pipe, a console); a stream that goes nowhere goes to
// the console of the terminal the program was started from, if there is one. A console shows
// UTF-8 until the program ends. Started without one (a double click), whatever the program
// writes is kept, and shown in a message box as it ends: --help, --version, every one-line
// error.
void connectConsole();
