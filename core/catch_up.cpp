#include "core/catch_up.h"

#include "core/scene_registry.h"

namespace {

// What the steps change, to be put back after a dry run.
struct Timeline {
    float time, countdown, elapsed;
    std::int32_t part, page, reveal;
    std::int64_t lastCounter;

    explicit Timeline(const Demo& d)
        : time(d.time), countdown(pageCountdown), elapsed(pageElapsed), part(d.currentPart), page(pageIndex),
          reveal(revealCounter), lastCounter(d.lastCounter)
    {
    }
    void restore(Demo& d) const
    {
        d.time = time;
        d.currentPart = part;
        d.lastCounter = lastCounter;
        pageCountdown = countdown;
        pageElapsed = elapsed;
        pageIndex = page;
        revealCounter = reveal;
    }
};

bool drawsWholeWindow(const Demo& demo)
{
    return !sceneKeepsWindow(partToScene[demo.currentPart]);
}

// The first of the steps 1..count whose scene picture a later frame still shows: the last one
// that draws the whole window anew, count + 1 when the final update does, 1 when every step
// keeps what the window held. Found by running the steps' clock and timeline alone, the very
// arithmetic of the real run, and putting them back.
std::int64_t firstPictureNeeded(Demo& demo, std::int64_t count, std::int64_t step)
{
    const Timeline saved(demo);
    std::int64_t first = 1;
    for (std::int64_t k = 1; k <= count; ++k) {
        if (drawsWholeWindow(demo))
            first = k;
        demo.skip(demo.lastCounter + step, false);
    }
    if (drawsWholeWindow(demo))
        first = count + 1;
    saved.restore(demo);
    return first;
}

}  // namespace

std::int64_t catchUp(Demo& demo, std::int64_t now, std::int64_t step, bool keepFeedback)
{
    const std::int64_t gap = now - demo.lastCounter;
    if (step <= 0 || gap <= step + step / 2) {
        demo.update(now);
        return 1;
    }
    const std::int64_t between = (gap - 1) / step;  // the steps before the one at now
    const std::int64_t firstDrawn = keepFeedback ? firstPictureNeeded(demo, between, step) : between + 1;
    for (std::int64_t k = 1; k <= between; ++k)
        demo.skip(demo.lastCounter + step, k >= firstDrawn);
    demo.update(now);
    return between + 1;
}
