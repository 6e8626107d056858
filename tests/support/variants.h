#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <vector>

#include "base/cpu.h"

// The rows of a variant table that may run here (BRINKHOEF_CPU lowers that), with a note on
// stdout for each one left out, so that a run on a smaller processor says what it skipped.
template <class Row>
std::vector<Row> runnableVariants(std::span<const Row> rows)
{
    std::vector<Row> runnable;
    for (const Row& row : rows) {
        if (cpuRuns(row.level))
            runnable.push_back(row);
        else
            std::printf("note: the %s variant cannot run here; not tested\n", cpuLevelName(row.level));
    }
    return runnable;
}

// The rows after the plain one that may run here, for a test that holds each to it. Where
// this target compiles the 128-bit forms, a table without one fails the test: one lost to
// a misplaced #ifdef would otherwise leave the test comparing nothing, and passing.
template <class Row>
std::vector<Row> vectorVariants(std::span<const Row> rows)
{
#ifdef BRINKHOEF_SIMD128
    EXPECT_GT(rows.size(), 1u) << "the table has no 128-bit form, though this target compiles them";
#endif
    return runnableVariants(rows.subspan(1));
}
