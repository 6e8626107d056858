#include "effects/depth_sort.h"

#include <cstring>

namespace {

// The bucket counters, module-level and shared by both mesh scenes, which sort one at a time.
int sortHistogram[256];

// Turns the counts of sortHistogram into the buckets' starting positions.
void bucketStarts()
{
    int start = 0;
    for (int& bucket : sortHistogram) {
        const int size = bucket;
        bucket = start;
        start += size;
    }
}

// Scatters from into to by the byte at Shift: each key lands after the keys of lower digits
// and after those of its own digit read before it. to never overlaps from or the
// histogram, which keeps the loop free of reloads.
template <int Shift>
void scatter(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        to[sortHistogram[(from[i] >> Shift) & 0xFF]++] = from[i];
}

}  // namespace

void sortDepthKeys(std::uint32_t* keys, std::uint32_t* scratch, std::uint32_t count)
{
    if (count == 0)
        return;
    // Both passes' counts in one read: the high byte's counts do not depend on the order.
    int highCounts[256] = {};
    std::memset(sortHistogram, 0, sizeof sortHistogram);
    for (std::uint32_t i = 0; i < count; ++i) {
        ++sortHistogram[keys[i] & 0xFF];
        ++highCounts[(keys[i] >> 8) & 0xFF];
    }
    bucketStarts();
    scatter<0>(keys, scratch, count);
    std::memcpy(keys, scratch, count * sizeof *keys);
    std::memcpy(sortHistogram, highCounts, sizeof sortHistogram);
    bucketStarts();
    scatter<8>(keys, scratch, count);
}
