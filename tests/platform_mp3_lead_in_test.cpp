// Where an MP3's tune starts for a decoder that does not read the LAME tag, from the tag
// frames LAME writes (with the fields of the Xing tag its flags name) and what is not one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/mp3_lead_in.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fields for frameOf; the defaults make an MPEG-1 joint-stereo frame at 44.1 kHz with an Info tag
// holding all four Xing fields, then LAME's delay and padding.
struct TagFrame {
    std::uint8_t versionBits = 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int rateIndex = 0;
    bool mono = false;
    const char* tag = "Info";
    std::uint32_t flags = 0x0F;
    const char* encoder = "LAME3.100";
    int delay = 576;
    int padding = 1000;
};

// The first frame of a file as LAME writes it: header, empty side information, the tag.
Bytes frameOf(const TagFrame& f)
{
    Bytes b(400, 0);
    std::size_t at = 0;
    auto put = [&](unsigned byte) { b[at++] = std::uint8_t(byte); };
    put(0xFF);
    // Sync bits, the version, layer III (0x02) and the protection bit set, so no CRC follows the
    // header.
    put(0xE0 | f.versionBits << 3 | 0x02 | 1);
    // Bitrate index 9 in the high nibble, then the sample rate index in bits 2 and 3.
    put(0x90 | f.rateIndex << 2);
    // The top two bits are the channel mode: 11 mono, 01 joint stereo.
    put(f.mono ? 0xC4 : 0x44);
    at += f.versionBits == 3 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);  // side information
    for (int i = 0; i < 4; ++i)
        put(std::uint8_t(f.tag[i]));
    for (int shift : {24, 16, 8, 0})
        put(f.flags >> shift & 0xFF);
    // Each flag bit adds its Xing field: frames and bytes 4 bytes each, the table 100, quality 4;
    // flags 0x0F give 112.
    const std::size_t fields = ((f.flags & 1) ? 4 : 0) + ((f.flags & 2) ? 4 : 0) + ((f.flags & 4) ? 100 : 0) +
                               ((f.flags & 8) ? 4 : 0);
    for (std::size_t i = 0; i < fields; ++i)
        put(0x55);
    const std::size_t lame = at;
    for (const char* c = f.encoder; *c; ++c)
        put(std::uint8_t(*c));
    // Delay and padding sit 21 bytes into the LAME tag whatever the encoder string's length, 12
    // bits each over three bytes: 576 and 1000 give 0x24, 0x03, 0xE8.
    at = lame + 21;
    put(f.delay >> 4);
    put((f.delay & 0xF) << 4 | f.padding >> 8);
    put(f.padding & 0xFF);
    return b;
}

}  // namespace

TEST(Mp3LeadIn, TheTagFrameTheEncodersDelayAndTheDecodersAreSkipped)
{
    struct Case {
        const char* name;
        TagFrame frame;
        long samples;
        int sampleRate;
    };
    // The expected lead-in is the tag frame's own samples (1152 for MPEG-1, 576 for MPEG-2 and
    // 2.5), plus the encoder's delay, plus 529 for the decoder.
    const Case cases[] = {
        {"MPEG-1 stereo, as our music", {}, 1152 + 576 + 529, 44100},
        {"MPEG-1 mono, a Xing tag of a variable rate", {.mono = true, .tag = "Xing"}, 1152 + 576 + 529, 44100},
        {"only the frame count before LAME's tag", {.flags = 1, .delay = 1105}, 1152 + 1105 + 529, 44100},
        {"MPEG-1 at 32 kHz", {.rateIndex = 2}, 1152 + 576 + 529, 32000},
        {"MPEG-2 stereo at 24 kHz", {.versionBits = 2, .rateIndex = 1}, 576 + 576 + 529, 24000},
        {"MPEG-2.5 mono at 8 kHz", {.versionBits = 0, .rateIndex = 2, .mono = true}, 576 + 576 + 529, 8000},
        {"the largest delay", {.delay = 4095}, 1152 + 4095 + 529, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes frame = frameOf(c.frame);
        const Mp3LeadIn leadIn = mp3LeadIn(frame.data(), frame.size());
        EXPECT_EQ(leadIn.samples, c.samples);
        EXPECT_EQ(leadIn.sampleRate, c.sampleRate);
    }
}

TEST(Mp3LeadIn, WithoutLamesTagNothingIsSkipped)
{
    Bytes notLayer3 = frameOf({});
    notLayer3[1] = 0xFD;  // layer I
    Bytes reservedRate = frameOf({});
    // Sample rate index 3, which is reserved.
    reservedRate[2] |= 0x0C;
    // Version bits 01 are reserved.
    Bytes reservedVersion = frameOf({.versionBits = 1});
    const Bytes whole = frameOf({});
    // Header 4, side information 32, tag and flags 8, fields 112, then 23 LAME bytes: the last of
    // the three delay-and-padding bytes is missing.
    const Bytes cut(whole.begin(), whole.begin() + 4 + 32 + 8 + 112 + 23);  // one byte short of the delay
    struct Case {
        const char* name;
        Bytes frame;
    };
    const Case cases[] = {
        {"a frame of music", frameOf({.tag = "\x12\x34\x56\x78"})},
        {"another encoder's tag", frameOf({.encoder = "Lavf58"})},
        {"a layer I frame", notLayer3},
        {"a reserved sample rate", reservedRate},
        {"a reserved version", reservedVersion},
        {"cut short", cut},
        {"no frame header", Bytes(200, 0)},
        {"nothing", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mp3LeadIn(c.frame.data(), c.frame.size()).samples, 0);
    }
}

TEST(Mp3LeadIn, AnId3TagBeforeTheFrameIsMeasuredWithItsFooter)
{
    const Bytes plain = {'I', 'D', '3', 4, 0, 0x00, 0x00, 0x00, 0x02, 0x01};
    // The size bytes are syncsafe, seven bits each: 0x02, 0x01 give 2 × 128 + 1 = 257, plus the
    // 10-byte header.
    EXPECT_EQ(id3v2Size(plain.data(), plain.size()), 10u + 257u);
    const Bytes footer = {'I', 'D', '3', 4, 0, 0x10, 0x01, 0x7F, 0x7F, 0x7F};
    // Flag 0x10 adds a 10-byte footer; 0x01 7F 7F 7F gives 0x200000 + 0x1FFFFF = 0x3FFFFF.
    EXPECT_EQ(id3v2Size(footer.data(), footer.size()), 10u + 0x3FFFFFu + 10u);
    // Nine bytes cannot hold the 10-byte header, so nothing is measured.
    EXPECT_EQ(id3v2Size(plain.data(), 9), 0u);
    const Bytes frame = frameOf({});
    // A buffer that begins with a frame header rather than "ID3" has no tag to measure.
    EXPECT_EQ(id3v2Size(frame.data(), frame.size()), 0u);
}
