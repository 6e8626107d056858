#pragma once
#include <cstddef>
#include <cstdint>

// What a decoder that does not read the LAME tag plays before an MP3's tune starts: the tag's
// own frame, as a frame of silence, then the encoder's delay and the decoder's 529 samples.
// libmpg123 reads the tag and starts at the tune; the mixer's own decoder (dr_mp3) does not.

// The size of the ID3v2 tag the file starts with (header and footer included), given at
// least its first 10 bytes; 0 when it starts with none.
std::size_t id3v2Size(const std::uint8_t* head, std::size_t size);

struct Mp3LeadIn {
    long samples = 0;     // per channel
    int sampleRate = 0;
};
// From the bytes of the first frame on (about 200 are enough); no samples when that frame
// holds no LAME tag or the bytes are too few.
Mp3LeadIn mp3LeadIn(const std::uint8_t* frame, std::size_t size);
