/*
 * A window system with no screen: the picture lives in memory, and each present writes it raw to
 * standard output, writes it as a numbered PNG into the record directory, or drops it when no
 * directory is set. nextEvent grants the focus on its first call and asks to close once presented_
 * reaches a positive frameLimit_. Whenever any output is set, screenFormat offers R, G, B bytes
 * and createPicture refuses every other format. prepareRecordDirectory readies the output before a
 * run.
 */
#include "display/headless/null_window_system.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/replace_file.h"
#include "base/utf8_path.h"
#include "display/headless/png_writer.h"

// The picture format a PNG row wants: bytes R, G, B.
static bool isRgbBytes(const DisplayFormat& f)
{
    return f.bits == 24 && f.redMask == 0xFF && f.greenMask == 0xFF00 && f.blueMask == 0xFF0000;
}

NullWindowSystem::NullWindowSystem(std::string recordDirectory, long frameLimit)
    : directory_(std::move(recordDirectory)), frameLimit_(frameLimit)
{
}

bool NullWindowSystem::createWindow(const char*, int width, int height, bool)
{
    width_ = width;
    height_ = height;
    return true;
}

bool NullWindowSystem::screenFormat(DisplayFormat& format)
{
    // Recording offers the PNG's own byte order, so nothing is converted twice.
    if (directory_.empty())
        return false;
    format = {24, 0xFF, 0xFF00, 0xFF0000};
    return true;
}

bool NullWindowSystem::createPresenter(bool)
{
    return true;
}

bool NullWindowSystem::createPicture(const DisplayFormat& format, int width, int height, DisplayFormat& obtained)
{
    // Pixels must be whole bytes, 8 to 32 bits, and the size positive.
    if (format.bits % 8 != 0 || format.bits <= 0 || format.bits > 32 || width <= 0 || height <= 0)
        return false;
    if (!directory_.empty() && !isRgbBytes(format))
        return false;
    // Rows are packed with no padding, e.g. 320 pixels at 24 bits give a pitch of 960; the zero
    // fill makes the first frame's background black.
    pitch_ = width * (format.bits / 8);
    picture_.assign(std::size_t(pitch_) * height, 0);
    // Makes only the next lock report the picture as fresh.
    pictureNew_ = true;
    obtained = format;
    return true;
}

WindowEvent NullWindowSystem::nextEvent()
{
    // The first event activates the display, which shows frames only while it has the focus; after
    // that only the frame limit yields an event.
    if (!focusGiven_) {
        focusGiven_ = true;
        return WindowEvent::focusGained;
    }
    // A limit of 0 or less never closes; with a limit of 3, the poll after the third present
    // returns closeRequest.
    if (frameLimit_ > 0 && presented_ >= frameLimit_)
        return WindowEvent::closeRequest;
    return WindowEvent::none;
}

bool NullWindowSystem::lock(Picture& picture)
{
    // The frame's size, as the display asked.
    picture.pixels = picture_.data();
    picture.pitch = pitch_;
    picture.fresh = pictureNew_;
    pictureNew_ = false;
    return true;
}

bool NullWindowSystem::present()
{
    if (directory_ == recordToStdout) {
        // Flushed frame by frame: what the reader has not got is known now, not at exit.
        errno = 0;
        if (std::fwrite(picture_.data(), 1, picture_.size(), stdout) != picture_.size() || std::fflush(stdout) != 0) {
            failure_ = std::string("cannot write to standard output: ") +
                       (errno ? std::strerror(errno) : "write error");
            return false;
        }
    } else if (!directory_.empty()) {
        char name[32];
        // Six digits from zero, e.g. presented_ 7 gives frame-000007.png, so names sort in
        // presentation order.
        std::snprintf(name, sizeof name, "frame-%06ld.png", presented_);
        const std::string path = directory_ + "/" + name;
        std::string reason;
        if (!writePngRgb(path, picture_.data(), width_, height_, &reason)) {
            failure_ = "cannot write " + path + ": " + reason;
            return false;
        }
    }
    // Counted even with no output, so the frame limit still ends a run that records nothing.
    ++presented_;
    return true;
}

void NullWindowSystem::destroyPicture()
{
    picture_.clear();
}

static bool isFrameName(const std::string& name)
{
    // Longer than 10 rejects "frame-.png", which has nothing between prefix and suffix.
    return name.size() > 10 && name.compare(0, 6, "frame-") == 0 && name.compare(name.size() - 4, 4, ".png") == 0;
}

bool prepareRecordDirectory(const std::string& directory, bool overwrite, std::string& error)
{
    namespace fs = std::filesystem;
    if (directory == recordToStdout) {
#ifdef SIGPIPE
        // A reader that goes away is a write that fails, said in one line, not a silent death.
        std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef _WIN32
        // Raw pictures, with no line ends put into them.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        return true;
    }
    const fs::path folder = pathFromUtf8(directory);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        error = "cannot create record directory '" + directory + "'" + (ec ? ": " + ec.message() : "");
        return false;
    }
    std::vector<fs::path> frames;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isFrameName(utf8FromPath(it->path().filename())))
            frames.push_back(it->path());
    if (ec) {
        error = "cannot read record directory '" + directory + "': " + ec.message();
        return false;
    }
    // Checked before anything is removed, so without overwrite an earlier recording stays whole.
    if (!frames.empty() && !overwrite) {
        error = "record directory '" + directory + "' already holds " + std::to_string(frames.size()) +
                " frame-*.png files; give --overwrite to replace them";
        return false;
    }
    for (const fs::path& frame : frames)
        if (!fs::remove(frame, ec)) {  // a link goes, not what it points to
            error = "cannot remove " + utf8FromPath(frame) + ": " + ec.message();
            return false;
        }
    std::string reason;
    // Writing is tested now, so an unwritable folder fails before the run rather than at its first
    // frame.
    if (!canCreateFilesIn(directory, reason)) {
        error = "cannot write into record directory '" + directory + "': " + reason;
        return false;
    }
    return true;
}
