#pragma once
#include <algorithm>
#include <span>

// A rectangle of a picture in its pixels: the part of a frame that a drawing step wrote, or
// of a screen that a present changes.
struct PictureArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(const PictureArea& o) const
    {
        return o.x >= x && o.y >= y && o.x + o.width <= x + width && o.y + o.height <= y + height;
    }
};

// The smallest area holding both; an empty one adds nothing.
inline PictureArea boundingArea(const PictureArea& a, const PictureArea& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

// The part of a inside b; empty where they do not meet.
inline PictureArea clipArea(const PictureArea& a, const PictureArea& b)
{
    const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= x || bottom <= y)
        return {};
    return {x, y, right - x, bottom - y};
}

// The parts of a picture that changed, gathered without allocating: an area inside one
// already held adds nothing, one holding others replaces them, and past the capacity the
// last area grows to hold the new one (more pixels than changed, never fewer).
class AreaList {
public:
    static constexpr int capacity = 48;  // a frame of the demo: a mesh's 32 strips, the lines typed, the band

    void add(const PictureArea& area)
    {
        if (area.empty())
            return;
        int kept = 0;
        for (int i = 0; i < count_; ++i) {
            if (areas_[i].contains(area))
                return;
            if (!area.contains(areas_[i]))
                areas_[kept++] = areas_[i];
        }
        count_ = kept;
        if (count_ == capacity)
            areas_[capacity - 1] = boundingArea(areas_[capacity - 1], area);
        else
            areas_[count_++] = area;
    }
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    std::span<const PictureArea> areas() const { return {areas_, std::size_t(count_)}; }

private:
    PictureArea areas_[capacity];
    int count_ = 0;
};
