#pragma once

// Called once when the program ends, after the display is gone: must not use it.
using CloseHandler = void (*)();

// The handlers a display runs at close, in registration order; at most eight.
struct CloseHandlerList {
    static constexpr int capacity = 8;
    CloseHandler handlers[capacity] = {};
    int count = 0;

    // False, and nothing stored, when eight are registered already.
    bool add(CloseHandler handler);
    // Runs them in order, each once; the count is read again before each call.
    void runAll();
};
