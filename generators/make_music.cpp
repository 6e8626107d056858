// Renders the demo's tune and encodes it as MP3: make_music OUT.mp3
#include <lame.h>

#include <cstdio>
#include <string>
#include <vector>

#include "generators/tune.h"

namespace {

bool encode(const std::vector<std::int16_t>& pcm, const char* path)
{
    lame_global_flags* lame = lame_init();
    if (!lame)
        return false;
    lame_set_in_samplerate(lame, tuneRate);
    lame_set_out_samplerate(lame, tuneRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_VBR(lame, vbr_mtrh);
    lame_set_VBR_quality(lame, 2.0f);  // about 190 kbit/s: transparent for square waves and noise
    lame_set_quality(lame, 3);
    lame_set_bWriteVbrTag(lame, 1);  // the LAME tag carries the encoder delay and padding
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    // The tag is written into the first frame once encoding is done, so the file must be
    // open for reading and writing.
    std::FILE* file = std::fopen(path, "w+b");
    if (!file) {
        lame_close(lame);
        return false;
    }
    bool ok = true;
    const int chunkFrames = 8192;
    std::vector<unsigned char> mp3(static_cast<std::size_t>(chunkFrames * 5 / 4 + 7200));
    const std::int64_t frames = static_cast<std::int64_t>(pcm.size() / 2);
    for (std::int64_t at = 0; ok && at < frames; at += chunkFrames) {
        const int count = static_cast<int>(std::min<std::int64_t>(chunkFrames, frames - at));
        // lame wants a mutable pointer but does not write through it.
        short* samples = const_cast<short*>(pcm.data() + 2 * at);
        const int bytes = lame_encode_buffer_interleaved(lame, samples, count, mp3.data(), static_cast<int>(mp3.size()));
        ok = bytes >= 0 && std::fwrite(mp3.data(), 1, static_cast<std::size_t>(bytes), file) == static_cast<std::size_t>(bytes);
    }
    if (ok) {
        const int bytes = lame_encode_flush(lame, mp3.data(), static_cast<int>(mp3.size()));
        ok = bytes >= 0 && std::fwrite(mp3.data(), 1, static_cast<std::size_t>(bytes), file) == static_cast<std::size_t>(bytes);
    }
    if (ok)
        lame_mp3_tags_fid(lame, file);
    ok = std::fclose(file) == 0 && ok;
    lame_close(lame);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_music OUT.mp3\n");
        return 2;
    }
    const std::string target = argv[1];
    const std::string temporary = target + ".tmp";
    if (!encode(renderTune(), temporary.c_str()) || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "make_music: cannot write %s\n", target.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
