#include "platform/sdl/mp3_lead_in.h"

#include <cstring>

namespace {

constexpr long decoderDelay = 529;  // the polyphase filter bank's, in every layer III decoder

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

std::size_t id3v2Size(const std::uint8_t* head, std::size_t size)
{
    if (size < 10 || std::memcmp(head, "ID3", 3) != 0)
        return 0;
    // A syncsafe size: seven bits a byte, then the footer when flag bit 4 says there is one.
    const std::size_t body = std::size_t(head[6] & 0x7F) << 21 | std::size_t(head[7] & 0x7F) << 14 |
                             std::size_t(head[8] & 0x7F) << 7 | std::size_t(head[9] & 0x7F);
    return 10 + body + ((head[5] & 0x10) ? 10 : 0);
}

Mp3LeadIn mp3LeadIn(const std::uint8_t* frame, std::size_t size)
{
    if (size < 4 || frame[0] != 0xFF || (frame[1] & 0xE0) != 0xE0 || (frame[1] & 0x06) != 0x02)
        return {};  // not a layer III frame header
    const int version = (frame[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int rateIndex = (frame[2] >> 2) & 3;
    if (version == 1 || rateIndex == 3)
        return {};
    static const int mpeg1Rates[3] = {44100, 48000, 32000};
    const int sampleRate = mpeg1Rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const bool mono = (frame[3] >> 6) == 3;
    const std::size_t sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const long samplesPerFrame = version == 3 ? 1152 : 576;

    // The Xing tag ("Info" when the bit rate is constant) where the first frame's data
    // starts, its optional fields as its flags say, then LAME's own: the encoder's name, and
    // 21 bytes on, 12 bits of delay and 12 of padding.
    std::size_t at = 4 + sideInfo;
    if (size < at + 8 || (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0))
        return {};
    const std::uint32_t flags = bigEndian32(frame + at + 4);
    at += 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
    if (size < at + 24 || std::memcmp(frame + at, "LAME", 4) != 0)
        return {};
    const long encoderDelay = long(frame[at + 21]) << 4 | frame[at + 22] >> 4;
    return {samplesPerFrame + encoderDelay + decoderDelay, sampleRate};
}
