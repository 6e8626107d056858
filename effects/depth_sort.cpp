#include "effects/depth_sort.h"

#include <cstring>

int sortHistogram[256];

namespace {

// One counting pass on the byte at shift: from reads in order, to receives them stably.
void sortByDigit(const std::uint32_t* from, std::uint32_t* to, std::uint32_t count, int shift)
{
    std::memset(sortHistogram, 0, sizeof sortHistogram);
    for (std::uint32_t i = 0; i < count; ++i)
        ++sortHistogram[(from[i] >> shift) & 0xFF];
    int start = 0;
    for (int& bucket : sortHistogram) {
        const int size = bucket;
        bucket = start;
        start += size;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        to[sortHistogram[(from[i] >> shift) & 0xFF]++] = from[i];
}

}  // namespace

void sortDepthKeys(std::uint32_t* keys, std::uint32_t* scratch, std::uint32_t count)
{
    if (count == 0)
        return;
    sortByDigit(keys, scratch, count, 0);
    std::memcpy(keys, scratch, count * sizeof *keys);
    sortByDigit(keys, scratch, count, 8);
}
