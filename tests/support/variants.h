#pragma once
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
