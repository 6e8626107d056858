#include "display/wayland/shm_way.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wayland-client.h>

#include "display/refresh_pacer.h"
#include "display/wayland/output_scale.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// How long a present waits for the compositor to take a frame (its frame callback) or give a
// buffer back. A window it shows answers within a refresh; one it hides (another workspace)
// never does, and the loop then passes ten times a second, keeping the window's events
// answered.
constexpr int waitMilliseconds = 100;
// Two buffers alternate while the compositor keeps the last one it was given; a third when
// it is slow to give one back.
constexpr int maxBuffers = 3;

bool isEmpty(const PictureArea& a) { return a.width <= 0 || a.height <= 0; }

PictureArea unite(const PictureArea& a, const PictureArea& b)
{
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// The wl_shm format whose pixels are stored as format describes, or -1.
long shmFormat(const DisplayFormat& f)
{
    struct Row {
        int bits;
        std::uint32_t red, green, blue, alpha;
        wl_shm_format shm;
    };
    static constexpr Row rows[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0, WL_SHM_FORMAT_XRGB8888},
        {32, 0xFF, 0xFF00, 0xFF0000, 0, WL_SHM_FORMAT_XBGR8888},
        {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, WL_SHM_FORMAT_ABGR8888},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, WL_SHM_FORMAT_RGB888},
        {24, 0xFF, 0xFF00, 0xFF0000, 0, WL_SHM_FORMAT_BGR888},
        {16, 0xF800, 0x7E0, 0x1F, 0, WL_SHM_FORMAT_RGB565},
        {16, 0x1F, 0x7E0, 0xF800, 0, WL_SHM_FORMAT_BGR565},
        {16, 0x7C00, 0x3E0, 0x1F, 0, WL_SHM_FORMAT_XRGB1555},
        {16, 0x1F, 0x3E0, 0x7C00, 0, WL_SHM_FORMAT_XBGR1555},
    };
    for (const Row& r : rows)
        if (r.bits == f.bits && r.red == f.redMask && r.green == f.greenMask && r.blue == f.blueMask &&
            r.alpha == f.alphaMask)
            return r.shm;
    return -1;
}

// An output as the compositor describes it: its mode in pixels and its layout in logical units.
struct Output {
    std::uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    int modeWidth = 0, modeHeight = 0, refreshMillihertz = 0;
    int transform = WL_OUTPUT_TRANSFORM_NORMAL;
    int integerScale = 1;
    int x = 0, y = 0, width = 0, height = 0;
    bool laidOut = false;  // the logical position and size are known
};

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    bool busy = false;  // the compositor holds it
    PictureArea stale;  // what of the picture it does not hold yet
};

struct ShmWay final : ScreenWay {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    WaylandPlaceFinder place;
    wl_event_queue* queue = nullptr;
    wl_display* displayOnQueue = nullptr;  // wrappers whose new objects' events come to our queue
    wl_surface* surfaceOnQueue = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_manager_v1* fractionalManager = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::uint32_t> formats;  // those wl_shm offers
    int preferredScale = 0;               // in 120ths, where the compositor names one
    bool lost = false;

    long format = -1;
    int bytesPerPixel = 0;
    int width = 0, height = 0;  // the picture's, in pixels
    int logicalWidth = 0, logicalHeight = 0;
    int pitch = 0;
    std::vector<std::uint8_t> picture;
    bool fresh = true;
    Buffer buffers[maxBuffers];
    int bufferCount = 0;
    PictureArea damage;  // what changed since the last commit
    wl_callback* frame = nullptr;  // the frame callback asked for at the last commit, until done
    int destinationWidth = 0, destinationHeight = 0;  // the viewport's, as last set
    RefreshPacer idlePacer;

    ~ShmWay() override
    {
        dropBuffers();
        if (frame)
            wl_callback_destroy(frame);
        if (fractional)
            wp_fractional_scale_v1_destroy(fractional);
        if (viewport)
            wp_viewport_destroy(viewport);
        keepOutputs();
        if (fractionalManager)
            wp_fractional_scale_manager_v1_destroy(fractionalManager);
        if (viewporter)
            wp_viewporter_destroy(viewporter);
        if (outputManager)
            zxdg_output_manager_v1_destroy(outputManager);
        if (shm)
            wl_shm_destroy(shm);
        if (registry)
            wl_registry_destroy(registry);
        if (surfaceOnQueue)
            wl_proxy_wrapper_destroy(surfaceOnQueue);
        if (displayOnQueue)
            wl_proxy_wrapper_destroy(displayOnQueue);
        if (!lost)
            wl_display_flush(display);
        if (queue)
            wl_event_queue_destroy(queue);
    }

    // --- the compositor's globals and outputs, on our queue

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        auto* way = static_cast<ShmWay*>(data);
        if (std::strcmp(interface, wl_shm_interface.name) == 0 && !way->shm) {
            way->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
            wl_shm_add_listener(way->shm, &shmListener, way);
        } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !way->viewporter) {
            way->viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
        } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 &&
                   !way->fractionalManager) {
            way->fractionalManager = static_cast<wp_fractional_scale_manager_v1*>(
                wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !way->outputManager) {
            way->outputManager = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
            for (auto& o : way->outputs)
                way->describe(*o);
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto o = std::make_unique<Output>();
            o->name = name;
            o->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
            wl_output_add_listener(o->output, &outputListener, o.get());
            way->describe(*o);
            way->outputs.push_back(std::move(o));
        }
    }

    static void globalRemoved(void* data, wl_registry*, std::uint32_t name)
    {
        auto* way = static_cast<ShmWay*>(data);
        for (auto& o : way->outputs)
            if (o->name == name)
                o->laidOut = false;  // gone: no window is on it any more (kept, as keepOutputs says)
    }

    static constexpr wl_registry_listener registryListener = {global, globalRemoved};

    void describe(Output& o)
    {
        if (outputManager && !o.xdg) {
            o.xdg = zxdg_output_manager_v1_get_xdg_output(outputManager, o.output);
            zxdg_output_v1_add_listener(o.xdg, &xdgOutputListener, &o);
        }
    }

    // Our outputs are never destroyed: the compositor names them too when it tells the window
    // which outputs it is on, and SDL 2.26 reads the user data of an output it is told of
    // before it checks whether the output is its own, which crashes on one we destroyed. Kept
    // for the life of the process (a few bytes each), on the window system's queue once ours
    // goes, with nothing to do.
    void keepOutputs()
    {
        static std::vector<std::unique_ptr<Output>> kept;
        for (auto& o : outputs) {
            wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(o->output), nullptr);
            if (o->xdg)
                wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(o->xdg), nullptr);
            kept.push_back(std::move(o));
        }
        outputs.clear();
    }

    static void shmFormatOffered(void* data, wl_shm*, std::uint32_t format)
    {
        static_cast<ShmWay*>(data)->formats.push_back(format);
    }
    static constexpr wl_shm_listener shmListener = {shmFormatOffered};

    static void outputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, const char*, const char*, std::int32_t transform)
    {
        static_cast<Output*>(data)->transform = transform;
    }
    static void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                           std::int32_t refresh)
    {
        if (!(flags & WL_OUTPUT_MODE_CURRENT))
            return;
        auto* o = static_cast<Output*>(data);
        o->modeWidth = width;
        o->modeHeight = height;
        o->refreshMillihertz = refresh;
    }
    static void outputDone(void*, wl_output*) {}
    static void outputScale(void* data, wl_output*, std::int32_t factor) { static_cast<Output*>(data)->integerScale = factor; }
    static void outputText(void*, wl_output*, const char*) {}  // name and description, of version 4
    static constexpr wl_output_listener outputListener = {outputGeometry, outputMode, outputDone, outputScale,
                                                          outputText, outputText};

    static void xdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y)
    {
        auto* o = static_cast<Output*>(data);
        o->x = x;
        o->y = y;
    }
    static void xdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height)
    {
        auto* o = static_cast<Output*>(data);
        o->width = width;
        o->height = height;
        o->laidOut = true;
    }
    static void xdgDone(void*, zxdg_output_v1*) {}
    static void xdgName(void*, zxdg_output_v1*, const char*) {}
    static void xdgDescription(void*, zxdg_output_v1*, const char*) {}
    static constexpr zxdg_output_v1_listener xdgOutputListener = {xdgPosition, xdgSize, xdgDone, xdgName,
                                                                  xdgDescription};

    static void preferredScaleChanged(void* data, wp_fractional_scale_v1*, std::uint32_t scale)
    {
        static_cast<ShmWay*>(data)->preferredScale = int(scale);
    }
    static constexpr wp_fractional_scale_v1_listener fractionalListener = {preferredScaleChanged};

    static void frameDone(void* data, wl_callback* callback, std::uint32_t)
    {
        auto* way = static_cast<ShmWay*>(data);
        wl_callback_destroy(callback);
        if (way->frame == callback)
            way->frame = nullptr;
    }
    static constexpr wl_callback_listener frameListener = {frameDone};

    static void bufferReleased(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
    static constexpr wl_buffer_listener bufferListener = {bufferReleased};

    bool start(std::string& why)
    {
        queue = wl_display_create_queue(display);
        displayOnQueue = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        surfaceOnQueue = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
        if (!queue || !displayOnQueue || !surfaceOnQueue) {
            why = "no memory for an event queue";
            return false;
        }
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(displayOnQueue), queue);
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surfaceOnQueue), queue);
        registry = wl_display_get_registry(displayOnQueue);
        wl_registry_add_listener(registry, &registryListener, this);
        // The globals, then what the outputs and wl_shm say of themselves.
        if (wl_display_roundtrip_queue(display, queue) < 0 || wl_display_roundtrip_queue(display, queue) < 0) {
            why = waylandConnectionLost(display);
            lost = true;
            return false;
        }
        if (!shm) {
            why = "the compositor offers no shared memory buffers (wl_shm)";
            return false;
        }
        if (viewporter)
            viewport = wp_viewporter_get_viewport(viewporter, surface);
        if (fractionalManager) {
            fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalManager, surface);
            wp_fractional_scale_v1_add_listener(fractional, &fractionalListener, this);
        }
        return true;
    }

    // --- reading the connection

    // Runs what came for our queue. False once the connection broke.
    bool dispatch()
    {
        if (!lost && wl_display_dispatch_queue_pending(display, queue) < 0)
            lost = true;
        return !lost;
    }

    // Reads the connection until done() or the milliseconds have passed. False once the
    // connection broke.
    template <typename Done>
    bool waitUntil(Done done, int milliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (dispatch() && !done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return true;
            while (wl_display_prepare_read_queue(display, queue) != 0)
                if (!dispatch())
                    return false;
            // What we asked for is on its way only once it is sent; a connection that broke
            // shows as the read fails.
            wl_display_flush(display);
            pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
            if (poll(&fd, 1, int(left.count())) > 0) {
                if (wl_display_read_events(display) < 0)
                    lost = true;
            } else {
                wl_display_cancel_read(display);
            }
        }
        return !lost;
    }

    // --- the picture and its buffers

    bool nativeFormat(DisplayFormat& f) override
    {
        f = {32, 0xFF0000, 0xFF00, 0xFF, 0};  // XRGB8888, which every compositor takes
        return true;
    }

    bool setFormat(const DisplayFormat& f, DisplayFormat& obtained) override
    {
        const long shm = shmFormat(f);
        if (shm < 0 || std::find(formats.begin(), formats.end(), std::uint32_t(shm)) == formats.end())
            return false;
        format = shm;
        bytesPerPixel = f.bits / 8;
        obtained = f;
        return true;
    }

    const Output* outputAt(int x, int y) const
    {
        for (const auto& o : outputs)
            if (o->laidOut && o->x == x && o->y == y)
                return o.get();
        return outputs.size() == 1 ? outputs.front().get() : nullptr;
    }

    // The scale the window is drawn at, as a fraction.
    OutputScale scaleFor(const WaylandWindowPlace& p) const
    {
        if (!viewport)
            return {};  // no way to map more pixels to the window than its logical size
        if (preferredScale > 0)
            return {preferredScale, 120};
        const Output* o = outputAt(p.outputX, p.outputY);
        if (!o)
            return {};
        if (o->laidOut && o->modeWidth > 0) {
            // The mode is the output's own way round; the layout is turned as it shows.
            const bool turned = o->transform % 2 == 1;
            return guessOutputScale(turned ? o->modeHeight : o->modeWidth, turned ? o->modeWidth : o->modeHeight,
                                    o->width, o->height);
        }
        return {std::max(1, o->integerScale), 1};
    }

    // Makes the picture anew at the window's size in pixels where that changed. False where
    // the window has no size yet.
    bool fit()
    {
        dispatch();
        WaylandWindowPlace p;
        if (!place(p) || p.width <= 0 || p.height <= 0 || bytesPerPixel == 0)
            return false;
        const OutputScale s = scaleFor(p);
        const int w = std::max(1, scaledLength(p.width, s)), h = std::max(1, scaledLength(p.height, s));
        logicalWidth = p.width;
        logicalHeight = p.height;
        if (w == width && h == height && !picture.empty())
            return true;
        width = w;
        height = h;
        // Rows of whole 32-bit words, as the compositor's pixman wants them.
        pitch = (width * bytesPerPixel + 3) / 4 * 4;
        picture.assign(std::size_t(pitch) * std::size_t(height), 0);
        fresh = true;
        dropBuffers();
        damage = {0, 0, width, height};
        return true;
    }

    void dropBuffers()
    {
        for (int i = 0; i < bufferCount; ++i) {
            Buffer& b = buffers[i];
            // The compositor keeps what it was given until it is replaced; our mapping goes.
            wl_buffer_destroy(b.buffer);
            munmap(b.data, b.bytes);
            b = Buffer{};
        }
        bufferCount = 0;
    }

    Buffer* newBuffer()
    {
        if (bufferCount == maxBuffers)
            return nullptr;
        const std::size_t bytes = std::size_t(pitch) * std::size_t(height);
        const int fd = memfd_create("brinkhoef-picture", MFD_CLOEXEC);
        if (fd < 0)
            return nullptr;
        void* data = ftruncate(fd, off_t(bytes)) == 0 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                                                      : MAP_FAILED;
        if (data == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, std::int32_t(bytes));
        close(fd);  // the pool has it
        Buffer& b = buffers[bufferCount++];
        b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, pitch, std::uint32_t(format));
        wl_shm_pool_destroy(pool);
        b.data = static_cast<std::uint8_t*>(data);
        b.bytes = bytes;
        b.stale = {0, 0, width, height};
        wl_buffer_add_listener(b.buffer, &bufferListener, &b);
        return &b;
    }

    Buffer* freeBuffer()
    {
        for (int i = 0; i < bufferCount; ++i)
            if (!buffers[i].busy)
                return &buffers[i];
        return newBuffer();
    }

    bool lock(Picture& lent) override
    {
        if (!fit())
            return false;
        lent.pixels = picture.data();
        lent.pitch = pitch;
        lent.width = width;
        lent.height = height;
        lent.fresh = fresh;
        fresh = false;
        return true;
    }

    void markChanged(const PictureArea& area) override
    {
        damage = unite(damage, area);
        for (int i = 0; i < bufferCount; ++i)
            buffers[i].stale = unite(buffers[i].stale, area);
    }

    // Brings the buffer up to the picture where it is behind: whole rows' spans of what changed.
    void fill(Buffer& b)
    {
        const PictureArea& s = b.stale;
        if (isEmpty(s))
            return;
        const std::size_t offset = std::size_t(s.x) * bytesPerPixel, bytes = std::size_t(s.width) * bytesPerPixel;
        for (int y = s.y; y < s.y + s.height; ++y)
            std::memcpy(b.data + std::size_t(y) * pitch + offset, picture.data() + std::size_t(y) * pitch + offset, bytes);
        b.stale = {};
    }

    bool present() override
    {
        if (!dispatch())
            return true;  // the window system tells the display the connection is gone
        if (isEmpty(damage) || picture.empty()) {
            idlePacer.wait();
            return true;
        }
        // Paced by the compositor: the next picture once it has taken the last one.
        if (frame && (!waitUntil([this] { return frame == nullptr; }, waitMilliseconds) || frame))
            return true;  // not shown now: what changed stays to be sent
        Buffer* b = freeBuffer();
        if (!b && (!waitUntil([this] { return freeBuffer() != nullptr; }, waitMilliseconds) || !(b = freeBuffer())))
            return true;
        fill(*b);
        wl_surface_attach(surfaceOnQueue, b->buffer, 0, 0);
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
            wl_surface_damage_buffer(surfaceOnQueue, damage.x, damage.y, damage.width, damage.height);
        else
            wl_surface_damage(surfaceOnQueue, 0, 0, INT32_MAX, INT32_MAX);  // in the surface's units: all of it
        if (viewport && (destinationWidth != logicalWidth || destinationHeight != logicalHeight)) {
            wp_viewport_set_destination(viewport, logicalWidth, logicalHeight);
            destinationWidth = logicalWidth;
            destinationHeight = logicalHeight;
        }
        frame = wl_surface_frame(surfaceOnQueue);
        wl_callback_add_listener(frame, &frameListener, this);
        wl_surface_commit(surfaceOnQueue);
        b->busy = true;
        damage = {};
        wl_display_flush(display);
        return true;
    }

    void showBlack() override
    {
        if (!fit())
            return;
        std::fill(picture.begin(), picture.end(), std::uint8_t(0));
        markChanged({0, 0, width, height});
        present();
    }

    // The compositor keeps what it was given: only what was not sent yet goes.
    void repaint() override
    {
        if (!isEmpty(damage))
            present();
    }

    void resized() override {}  // every lock measures the window
};

}  // namespace

std::unique_ptr<ScreenWay> makeWaylandShmWay(wl_display* display, wl_surface* surface, WaylandPlaceFinder place,
                                             std::string& why)
{
    auto way = std::make_unique<ShmWay>();
    way->display = display;
    way->surface = surface;
    way->place = std::move(place);
    if (!way->start(why))
        return nullptr;
    int refresh = 0;
    for (const auto& o : way->outputs)
        refresh = std::max(refresh, o->refreshMillihertz);
    way->idlePacer.start(refresh / 1000.0);
    return way;
}

std::string waylandConnectionLost(wl_display* display)
{
    const int error = display ? wl_display_get_error(display) : 0;
    if (error == 0)
        return "";
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return std::string("lost the connection to the Wayland compositor") +
           (name && *name ? std::string(" (") + name + ")" : std::string()) + ": " + std::strerror(error);
}
