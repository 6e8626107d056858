#pragma once
#include <span>

#include "base/cpu.h"

// Sine and cosine of our own, so that the pictures are the same bits on every CPU and in the
// browser: the C libraries differ in the last bit from one another and from one CPU to the
// next. Both are correctly rounded (to nearest, ties to even) for every finite argument, so
// any two builds agree. NaN and infinities give the one quiet NaN 0x7FF8000000000000, and
// sine(-0.0) is -0.0.
double sine(double x);
double cosine(double x);

// The slow exact evaluation sine and cosine fall back on when their fast one cannot decide
// the last bit. Declared for the tests, which hold both to the same results.
double sineExact(double x);
double cosineExact(double x);

// sines[i] = sine(x[i]) and cosines[i] = cosine(x[i]) for i < count, the same bits: one call
// for a row of arguments, which a vector form may take several at a time.
void sineAndCosine(const double* x, int count, double* sines, double* cosines);

// One form of sine and cosine; every one gives the very same bits.
struct TrigVariant {
    CpuLevel level;
    double (*sine)(double x);
    double (*cosine)(double x);
    void (*sineAndCosine)(const double* x, int count, double* sines, double* cosines);
};
// Every form this build has, from plain up; sine and cosine use the best that cpuRuns. Listed
// so that tests and benchmarks can reach each.
std::span<const TrigVariant> trigVariants();
