/*
 * Renders a fixed chiptune score into interleaved 16-bit stereo samples. The score is a table of
 * eight-bar sections, each naming chord and melody strings and the drum, bass, arpeggio and pad
 * styles to use. renderTune walks the table, parses the strings, and has each part add its notes
 * through the synthesiser into full-length buses at absolute frame positions. The arpeggios use
 * their own bus so one cutoff sweep covers them all, and lead, harmony and arpeggios also feed an
 * echo bus. Once every section is written, the arpeggio bus is filtered and mixed in, the echo is
 * added, and master converts the result to PCM.
 */
#include "generators/tune.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>

#include "base/rounding.h"
#include "generators/synth.h"

// The synthesiser counts synthRate frames and the score counts tuneRate frames, so the two must be
// equal for the frame counts to mean the same time.
static_assert(tuneRate == synthRate);

namespace {

constexpr int stepsPerBar = 16;
// A bar is sixteen steps, the grid for every drum, bass and arpeggio pattern.
constexpr std::int64_t barFrames = stepsPerBar * tuneStepFrames;

// Chords, one a bar. Melodies: bars split by '|', each bar's tokens share it equally (8
// tokens are eighths, 16 sixteenths); a note name with its octave starts a note, '-' holds
// the one before (also across a bar line), '.' is silence.
constexpr const char* verseChords = "Am F C G Am F G E";
constexpr const char* bridgeChords = "F G Em Am Dm G C E";
constexpr const char* chorusChords = "Am F C G Am F C G";
constexpr const char* buildChords = "F G Am Am F G E E";
constexpr const char* outroChords = "Am F C G F G E Am";

constexpr const char* themeA =
    "A4 - - C5 E5 - A5 - | G5 - F5 - E5 - C5 - | D5 - E5 - G5 - - - | F5 - E5 D5 - - B4 - |"
    "A4 - - C5 E5 - A5 - | C6 - B5 - A5 - F5 - | G5 - F5 - D5 - B4 D5 | E5 - - - G#4 - B4 -";
constexpr const char* themeAHigh =
    "A4 - - C5 E5 - A5 - | G5 - F5 - E5 - C5 - | D5 - E5 - G5 - - - | F5 - E5 D5 - - B4 - |"
    "E5 - - A5 C6 - B5 A5 | C6 - - - A5 - F5 - | D6 - C6 - B5 - G5 - | G#5 - - - B5 - E5 -";
constexpr const char* themeB =
    "A4 - C5 - F5 - - E5 | D5 - - - B4 - G4 - | B4 - E5 - G5 - - F5 | E5 - - - . . C5 D5 |"
    "F5 - - E5 D5 - A4 - | B4 - D5 - G5 - F5 - | E5 - G5 - C6 - B5 - | B5 - - - G#5 - - -";
constexpr const char* chorus =
    "A5 - - - G5 - A5 - - - E5 - - - C5 - | - - - - D5 - C5 - - - A4 - - - - - |"
    "G4 - - - C5 - E5 - - - G5 - - - E5 - | D5 - - - - - - - B4 - D5 - G5 - - - |"
    "A5 - - - G5 - A5 - - - E5 - - - C5 - | - - - - F5 - A5 - - - C6 - - - A5 - |"
    "G5 - - - E5 - G5 - - - C6 - - - B5 - | - - - - - - - - D6 - - - B5 - G5 - ";
constexpr const char* chorusHigh =
    "A5 - - - G5 - A5 - - - E5 - - - C5 - | - - - - D5 - C5 - - - A4 - - - - - |"
    "G4 - - - C5 - E5 - - - G5 - - - E5 - | D5 - - - - - - - B4 - D5 - G5 - - - |"
    "C6 - - - B5 - C6 - - - E6 - - - C6 - | - - - - A5 - C6 - - - F6 - - - E6 - |"
    "- - - - D6 - C6 - - - G5 - - - E6 - | D6 - - - - - - - B5 - - - G5 - D5 - ";
constexpr const char* breakTheme =
    "E5 - - - - - - - | F5 - - - C5 - - - | G5 - - - - - E5 - | D5 - - - - - - - |"
    "A5 - - - - - - - | C6 - - - A5 - - - | B5 - - - D6 - - - | B5 - - - G#5 - - -";
constexpr const char* outroTheme =
    "A4 - - C5 E5 - A5 - | G5 - F5 - E5 - C5 - | D5 - E5 - G5 - - - | F5 - E5 D5 - - B4 - |"
    "C6 - B5 - A5 - F5 - | G5 - F5 - D5 - B4 D5 | E5 - D5 - B4 - G#4 B4 | A4 - - - - - - -";

enum class Drums { None, Intro, Verse, Bridge, Chorus, Break, Build };
enum class Bass { None, Pulse, Octave, Drive, Long, Chorus };
enum class Arp { Climb, Cross, Wave };
enum class Lead { Main, Soft };

struct Section {
    const char* chords;
    const char* melody;  // null: no lead
    Lead lead;
    bool harmony;        // a second voice a chord tone under the lead
    Drums drums;
    bool fill;           // a drum fill in the last bar
    bool crash;          // a cymbal on the first beat
    Bass bass;
    Arp arp;
    float arpFrom;       // cutoff of the arpeggios at the start and end of the section, Hz
    float arpTo;
    bool pad;
    int transpose;       // semitones
};

// Thirteen sections of eight bars each, played in order; transpose 2 lifts the last three a whole
// tone. Each chord string holds eight chords, one per bar, because the parts index them by bar
// with no bound check.
constexpr std::array sections = {
    Section{verseChords, nullptr, Lead::Main, false, Drums::None, true, false, Bass::None, Arp::Climb, 250, 3000, true, 0},
    Section{verseChords, nullptr, Lead::Main, false, Drums::Intro, true, false, Bass::Pulse, Arp::Climb, 3000, 6000, true, 0},
    Section{verseChords, themeA, Lead::Main, false, Drums::Verse, false, true, Bass::Octave, Arp::Cross, 6000, 6000, false, 0},
    Section{verseChords, themeAHigh, Lead::Main, false, Drums::Verse, true, false, Bass::Octave, Arp::Cross, 6000, 6000, true, 0},
    Section{bridgeChords, themeB, Lead::Main, false, Drums::Bridge, false, true, Bass::Drive, Arp::Wave, 4000, 4000, false, 0},
    Section{bridgeChords, themeB, Lead::Main, true, Drums::Bridge, true, false, Bass::Drive, Arp::Wave, 4000, 7000, false, 0},
    Section{chorusChords, chorus, Lead::Main, false, Drums::Chorus, false, true, Bass::Chorus, Arp::Climb, 7000, 7000, true, 0},
    Section{chorusChords, chorusHigh, Lead::Main, true, Drums::Chorus, false, false, Bass::Chorus, Arp::Climb, 7000, 7000, true, 0},
    Section{verseChords, breakTheme, Lead::Soft, false, Drums::Break, false, true, Bass::Long, Arp::Wave, 700, 1400, true, 0},
    Section{buildChords, nullptr, Lead::Main, false, Drums::Build, false, false, Bass::Pulse, Arp::Climb, 400, 7000, false, 0},
    Section{chorusChords, chorus, Lead::Main, false, Drums::Chorus, false, true, Bass::Chorus, Arp::Climb, 7000, 7000, true, 2},
    Section{chorusChords, chorusHigh, Lead::Main, true, Drums::Chorus, true, false, Bass::Chorus, Arp::Climb, 7000, 7000, true, 2},
    Section{outroChords, outroTheme, Lead::Main, false, Drums::Verse, false, true, Bass::Octave, Arp::Cross, 6000, 2500, true, 2},
};
// Ties the table to tuneBars, so the sections fill exactly the bars the tune declares.
static_assert(sections.size() * 8 == tuneBars);

struct DrumBar {
    const char* kick;
    const char* snare;  // 'x' a hit, 'g' a ghost note
    const char* hat;    // 'x' closed, 'o' open
    const char* tom;    // 'h', 'm', 'l': high, middle, low
};

// Each pattern has sixteen characters, one per step, read at indices 0 to 15.
constexpr DrumBar silentBar = {"................", "................", "................", "................"};
constexpr DrumBar introBar = {"x.......x.......", "................", "..x...x...x...x.", "................"};
constexpr DrumBar verseBar = {"x.....x...x.....", "....x.......x...", "x.x.x.x.x.x.x.x.", "................"};
constexpr DrumBar bridgeBar = {"x.........x.x...", "....x..g....x...", "xxxxxxxxxxxxxxxx", "................"};
constexpr DrumBar chorusBar = {"x...x...x...x...", "....x.......x..g", "x.o.x.o.x.o.x.o.", "................"};
constexpr DrumBar fillBar = {"x.....x.........", "....x.........xx", "x.x.x.x.........", "........hhm.ml.l"};

// Indices into chord tones counted upward: with three tones, 3 is the root an octave up and 6 is
// the root two octaves up (see playArps).
constexpr std::array<int, 16> climb = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6};
constexpr std::array<int, 16> cross = {0, 2, 4, 2, 1, 3, 5, 3, 0, 2, 4, 2, 1, 3, 5, 3};
constexpr std::array<int, 16> wave = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 2, 3, 4, 5, 4, 3};

// Bass lines: 'r' the root, 'o' its octave, 'f' the fifth, '-' holds, '.' silence.
const char* bassLine(Bass bass)
{
    switch (bass) {
    case Bass::Pulse: return "r-r-r-r-r-r-r-r-";
    case Bass::Octave: return "r-o-r-o-r-o-r-o-";
    case Bass::Drive: return "r-.rr-.rr-.ro-f-";
    case Bass::Long: return "r---------------";
    case Bass::Chorus: return "r-rro-r-r-rro-f-";
    case Bass::None: break;
    }
    return "................";
}

struct Chord {
    int root = 0;  // pitch class, 0 = C
    std::vector<int> intervals;
};

int pitchClass(char letter)
{
    // Indexed by letter - 'A', so only capital A to G are valid.
    static constexpr int classes[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    return classes[letter - 'A'];
}

std::vector<Chord> parseChords(std::string_view text)
{
    std::vector<Chord> chords;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        Chord chord;
        // Root letter, optional '#', optional 'm': "Em" gives root 4 with {0, 3, 7}, and "G" gives
        // root 7 with {0, 4, 7}.
        chord.root = pitchClass(text[i++]);
        if (i < text.size() && text[i] == '#')
            chord.root = (chord.root + 1) % 12, ++i;
        const bool minor = i < text.size() && text[i] == 'm';
        if (minor)
            ++i;
        chord.intervals = {0, minor ? 3 : 4, 7};
        chords.push_back(chord);
    }
    return chords;
}

struct Note {
    std::int64_t start;
    std::int64_t length;
    int pitch;  // MIDI note number
};

int parsePitch(std::string_view token)
{
    int pitch = pitchClass(token[0]);
    std::size_t i = 1;
    if (token[i] == '#')
        ++pitch, ++i;
    else if (token[i] == 'b')
        --pitch, ++i;
    // "G#4" gives 7 + 1 = 8, plus 12 * (4 + 1) = 68; "A4" gives 69. The octave is a single digit.
    return pitch + 12 * (token[i] - '0' + 1);
}

std::vector<Note> parseMelody(std::string_view text, std::int64_t origin, int transpose)
{
    std::vector<Note> notes;
    bool open = false;
    std::int64_t barStart = origin;
    std::size_t barBegin = 0;
    // The <= lets the text after the last '|' be read as the final bar; a trailing '|' would add
    // an empty bar that only moves barStart.
    while (barBegin <= text.size()) {
        std::size_t barEnd = text.find('|', barBegin);
        if (barEnd == std::string_view::npos)
            barEnd = text.size();
        std::vector<std::string_view> tokens;
        std::size_t i = barBegin;
        while (i < barEnd) {
            while (i < barEnd && text[i] == ' ')
                ++i;
            std::size_t j = i;
            while (j < barEnd && text[j] != ' ')
                ++j;
            if (j > i)
                tokens.push_back(text.substr(i, j - i));
            i = j;
        }
        // Integer share of the bar: eight tokens last two steps each, sixteen tokens one step
        // each.
        const std::int64_t tokenFrames = tokens.empty() ? 0 : barFrames / static_cast<std::int64_t>(tokens.size());
        for (std::size_t k = 0; k < tokens.size(); ++k) {
            const std::int64_t at = barStart + static_cast<std::int64_t>(k) * tokenFrames;
            if (tokens[k] == "-") {
                // open persists across bar lines: in chorus, "C5 -" at a bar's end followed by "-
                // - - -" makes one C5 six steps long.
                if (open)
                    notes.back().length += tokenFrames;
            } else if (tokens[k] == ".") {
                open = false;
            } else {
                // Pitches carry the transpose here, while chord roots do not; playHarmony removes
                // it again.
                notes.push_back({at, tokenFrames, parsePitch(tokens[k]) + transpose});
                open = true;
            }
        }
        barStart += barFrames;
        barBegin = barEnd + 1;
    }
    return notes;
}

// The root's pitch class placed in [low, low + 12).
int placeRoot(int root, int low) { return low + ((root - low) % 12 + 12) % 12; }

PulseVoice mainLead()
{
    PulseVoice v;
    v.duty = 0.35f;
    v.pwmDepth = 0.12f;
    v.pwmRate = 0.37f;
    v.vibratoDepth = 0.2f;
    v.vibratoRate = 5.6f;
    v.vibratoDelay = 0.16f;
    v.cutoff = 5500.0f;
    v.envelope = {0.004f, 0.25f, 0.6f, 0.09f};
    return v;
}

PulseVoice softLead()
{
    PulseVoice v;
    v.duty = 0.125f;
    v.pwmDepth = 0.05f;
    v.pwmRate = 0.2f;
    v.vibratoDepth = 0.25f;
    v.vibratoRate = 5.0f;
    v.vibratoDelay = 0.25f;
    v.cutoff = 2500.0f;
    v.envelope = {0.03f, 0.5f, 0.7f, 0.4f};
    return v;
}

PulseVoice harmonyVoice()
{
    PulseVoice v;
    v.duty = 0.25f;
    v.vibratoDepth = 0.15f;
    v.vibratoRate = 5.3f;
    v.cutoff = 4000.0f;
    v.envelope = {0.006f, 0.25f, 0.55f, 0.09f};
    return v;
}

PulseVoice arpVoice()
{
    PulseVoice v;
    v.duty = 0.25f;
    v.pwmDepth = 0.1f;
    v.pwmRate = 0.23f;
    v.cutoff = 9000.0f;
    v.envelope = {0.001f, 0.09f, 0.0f, 0.05f};
    return v;
}

PulseVoice padVoice()
{
    PulseVoice v;
    v.duty = 0.3f;
    v.pwmDepth = 0.15f;
    v.pwmRate = 0.3f;
    v.cutoff = 2200.0f;
    v.envelope = {0.05f, 1.0f, 0.8f, 0.3f};
    return v;
}

// Every bus spans the whole tune, and the parts add into them at absolute frames.
struct Buses {
    Mix main{tuneFrames};
    Mix arps{tuneFrames};   // filtered as a group, so a sweep runs over the whole figure
    Mix echo{tuneFrames};   // what feeds the echo
};

void playLead(Buses& buses, const std::vector<Note>& notes, Lead lead, float gain, float sendGain, bool last)
{
    const PulseVoice base = lead == Lead::Main ? mainLead() : softLead();
    int previous = -1;
    std::int64_t previousEnd = -1;
    for (const Note& n : notes) {
        PulseVoice voice = base;
        // Legato is judged on full lengths, not gates, so only a rest breaks the slide. The first
        // note passes -1 as the previous pitch with glide 0, and fromNote only applies when glide
        // > 0.
        const bool legato = previous >= 0 && previousEnd == n.start;
        voice.glide = legato ? 0.03f : 0.0f;
        if (last && &n == &notes.back())
            voice.envelope.release = 0.8f;  // the closing note rings out with the chord
        // Re-attacked notes get a short gap so that repeated pitches are heard as two.
        const std::int64_t gate = n.length - tuneStepFrames / 4;
        pulseNote(buses.main, voice, n.start, gate, static_cast<float>(n.pitch), static_cast<float>(previous),
                  gain, -0.1f, &buses.echo, sendGain);
        previous = n.pitch;
        previousEnd = n.start + n.length;
    }
}

// Each melody note doubled by the nearest chord tone at least a minor third below it.
void playHarmony(Buses& buses, const std::vector<Note>& notes, const std::vector<Chord>& chords,
                 std::int64_t origin, int transpose)
{
    const PulseVoice voice = harmonyVoice();
    for (const Note& n : notes) {
        // Bar within the section, clamped so a note past the last chord still finds one.
        const std::size_t bar = static_cast<std::size_t>((n.start - origin) / barFrames);
        const Chord& chord = chords[std::min(bar, chords.size() - 1)];
        // Example: A5 (81) over F (root 5, {0, 4, 7}) at transpose 0. 78 gives pitch class 1 and
        // 77 gives 0, so F5 plays. Every chord contains interval 0, so the search ends within
        // twelve steps.
        int below = n.pitch - 3;
        for (;; --below) {
            const int pc = ((below - transpose - chord.root) % 12 + 12) % 12;
            if (std::find(chord.intervals.begin(), chord.intervals.end(), pc) != chord.intervals.end())
                break;
        }
        pulseNote(buses.main, voice, n.start, n.length - tuneStepFrames / 4, static_cast<float>(below),
                  0.0f, 0.14f, 0.4f, &buses.echo, 0.15f);
    }
}

void playDrumBar(Mix& mix, const DrumBar& bar, std::int64_t start, float gain)
{
    for (int s = 0; s < stepsPerBar; ++s) {
        const std::int64_t at = start + s * tuneStepFrames;
        // Accent shapes only closed hats: 1 on each beat (steps 0, 4, 8, 12), 0.75 on other even
        // steps, 0.55 on odd steps.
        const float accent = s % 4 == 0 ? 1.0f : s % 2 == 0 ? 0.75f : 0.55f;
        if (bar.kick[s] == 'x')
            kickDrum(mix, at, 0.8f * gain);
        if (bar.snare[s] == 'x')
            snareDrum(mix, at, 0.45f * gain, 0.05f);
        else if (bar.snare[s] == 'g')
            snareDrum(mix, at, 0.14f * gain, 0.05f);
        if (bar.hat[s] == 'x')
            hiHat(mix, at, false, 0.13f * accent * gain, 0.3f);
        else if (bar.hat[s] == 'o')
            hiHat(mix, at, true, 0.09f * gain, 0.3f);
        if (bar.tom[s] != '.') {
            // Toms use fixed MIDI pitches and spread high left, middle centre, low right.
            const float note = bar.tom[s] == 'h' ? 52.0f : bar.tom[s] == 'm' ? 47.0f : 42.0f;
            const float pan = bar.tom[s] == 'h' ? -0.4f : bar.tom[s] == 'm' ? 0.0f : 0.4f;
            tomDrum(mix, at, note, 0.5f * gain, pan);
        }
    }
}

// The build-up: a snare roll that doubles its rate every two bars and grows louder.
void playBuild(Mix& mix, std::int64_t start)
{
    for (int bar = 0; bar < 8; ++bar) {
        // Snare every four steps in bars 0-1, every two in bars 2-3, every step in bars 4-7.
        const int every = bar < 2 ? 4 : bar < 4 ? 2 : 1;
        for (int s = 0; s < stepsPerBar; s += every) {
            const std::int64_t at = start + (bar * stepsPerBar + s) * tuneStepFrames;
            // rise runs from 0 at the first step to 127/128 at the last, taking the snare from 0.1
            // to about 0.45.
            const float rise = static_cast<float>(bar * stepsPerBar + s) / (8 * stepsPerBar);
            snareDrum(mix, at, 0.1f + 0.35f * rise, 0.05f);
            if (bar >= 4 && s % 4 == 0)
                kickDrum(mix, at, 0.75f);
        }
    }
    noiseRiser(mix, start, 8 * barFrames, 300.0f, 9000.0f, 0.05f);
}

void playDrums(Mix& mix, const Section& section, std::int64_t start, bool last)
{
    // Checked before the Build branch, so a crash would also sound on a build section.
    if (section.crash)
        crashCymbal(mix, start, 0.28f);
    if (section.drums == Drums::Build) {
        playBuild(mix, start);
        return;
    }
    for (int bar = 0; bar < 8; ++bar) {
        const std::int64_t at = start + bar * barFrames;
        if (last && bar == 7) {  // the closing chord: one hit, then the cymbal rings
            kickDrum(mix, at, 0.8f);
            crashCymbal(mix, at, 0.32f);
            continue;
        }
        if (section.fill && bar == 7) {
            playDrumBar(mix, fillBar, at, 1.0f);
            continue;
        }
        const DrumBar* pattern = &silentBar;
        switch (section.drums) {
        case Drums::Intro: pattern = &introBar; break;
        case Drums::Verse: pattern = &verseBar; break;
        case Drums::Bridge: pattern = &bridgeBar; break;
        case Drums::Chorus: pattern = &chorusBar; break;
        // Break plays four silent bars, then the intro pattern. Build never gets here because of
        // the early return.
        case Drums::Break: pattern = bar < 4 ? &silentBar : &introBar; break;
        case Drums::None:
        case Drums::Build: break;
        }
        playDrumBar(mix, *pattern, at, 1.0f);
    }
}

void playBass(Mix& mix, const Section& section, const std::vector<Chord>& chords, std::int64_t start, bool last)
{
    const Envelope envelope{0.002f, 0.3f, 0.75f, 0.04f};
    const char* line = bassLine(section.bass);
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& chord = chords[static_cast<std::size_t>(bar)];
        // Bass roots sit in [36, 48): A gives 45, E gives 40.
        const int root = placeRoot(chord.root + section.transpose, 36);
        const std::int64_t barStart = start + bar * barFrames;
        if (last && bar == 7) {
            // The closing bar swaps the bass line for one triangle note a bar long with a long
            // decay and release.
            triangleNote(mix, {0.002f, 1.2f, 0.5f, 0.9f}, barStart, barFrames, static_cast<float>(root), 0.6f, 0.0f);
            continue;
        }
        for (int s = 0; s < stepsPerBar; ++s) {
            const char c = line[s];
            if (c == '-' || c == '.')
                continue;
            // Holds count only to the bar's end. Example Drive: 'r' at step 0 with one '-' lasts
            // two steps, gated to two steps minus a fifth; the 'r' at step 3 lasts one step.
            int length = 1;
            while (s + length < stepsPerBar && line[s + length] == '-')
                ++length;
            const int pitch = root + (c == 'o' ? 12 : c == 'f' ? 7 : 0);
            const std::int64_t gate = length * tuneStepFrames - tuneStepFrames / 5;
            triangleNote(mix, envelope, barStart + s * tuneStepFrames, gate, static_cast<float>(pitch), 0.55f, 0.0f);
        }
    }
}

void playArps(Buses& buses, const Section& section, const std::vector<Chord>& chords, std::int64_t start,
              bool last, bool fadeIn)
{
    const PulseVoice voice = arpVoice();
    const std::array<int, 16>& pattern =
        section.arp == Arp::Climb ? climb : section.arp == Arp::Cross ? cross : wave;
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& chord = chords[static_cast<std::size_t>(bar)];
        // Arpeggio bases sit in [57, 69).
        const int base = placeRoot(chord.root + section.transpose, 57);
        const int steps = last && bar == 7 ? 7 : stepsPerBar;  // the final chord is rolled once
        for (int s = 0; s < steps; ++s) {
            const int index = pattern[static_cast<std::size_t>(s)];
            const std::size_t count = chord.intervals.size();
            // The index wraps over the chord tones and adds octaves: climb's 5 with three tones is
            // intervals[2] + 12, the fifth an octave up.
            const int pitch = base + chord.intervals[static_cast<std::size_t>(index) % count] +
                              12 * (index / static_cast<int>(count));
            float gain = 0.2f;
            if (fadeIn)  // the opening arpeggio grows in over four bars
                gain *= std::min(1.0f, (bar * stepsPerBar + s + 1) / (4.0f * stepsPerBar));
            pulseNote(buses.arps, voice, start + (bar * stepsPerBar + s) * tuneStepFrames, tuneStepFrames,
                      static_cast<float>(pitch), 0.0f, gain, s % 2 == 0 ? -0.4f : 0.4f);
        }
    }
}

// The shimmering chord: three notes stepped through fifty times a second, a second voice
// a little sharp and slower on the other side.
void playPad(Mix& mix, const Section& section, const std::vector<Chord>& chords, std::int64_t start, bool last)
{
    PulseVoice voice = padVoice();
    for (int bar = 0; bar < 8; ++bar) {
        const Chord& chord = chords[static_cast<std::size_t>(bar)];
        // Pad bases sit in [60, 72).
        const int base = placeRoot(chord.root + section.transpose, 60);
        std::vector<float> notes, sharp;
        for (int interval : chord.intervals) {
            notes.push_back(static_cast<float>(base + interval));
            sharp.push_back(static_cast<float>(base + interval) + 0.07f);
        }
        std::int64_t length = barFrames - tuneStepFrames / 4;
        if (last && bar == 7) {
            // voice is changed only in the last bar drawn, so every earlier bar keeps the preset
            // release.
            voice.envelope.release = 0.9f;
            length = barFrames;
        }
        const std::int64_t at = start + bar * barFrames;
        // At 44100 Hz the first voice holds each tone 882 frames, fifty a second. The second uses
        // 1323 frames, about 33 a second, 0.07 semitones sharp and panned right.
        chordArpeggio(mix, voice, at, length, notes, tuneRate / 50, 0.085f, -0.5f);
        chordArpeggio(mix, voice, at, length, sharp, tuneRate * 3 / 100, 0.07f, 0.5f);
    }
}

std::vector<CutoffPoint> arpCutoffs()
{
    std::vector<CutoffPoint> points;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Each section gets a point at its first frame and one at its last. The cutoff sweeps
        // within a section and jumps between sections over one frame, for example from 1400 Hz at
        // the break's end to 400 Hz at the build's start. Points come out in frame order.
        const std::int64_t start = static_cast<std::int64_t>(i) * 8 * barFrames;
        points.push_back({start, sections[i].arpFrom});
        points.push_back({start + 8 * barFrames - 1, sections[i].arpTo});
    }
    return points;
}

// Takes off DC and subsonic rumble, rounds the loudest peaks off gently (a tanh curve that
// leaves quiet parts linear) and scales so that the loudest sample sits at -1 dBFS.
std::vector<std::int16_t> master(Mix& m)
{
    double inLeft = 0.0, inRight = 0.0, outLeft = 0.0, outRight = 0.0;
    // One-pole DC blocker y = x - previous x + keep * previous y, with keep = 1 - 2π·20/44100 ≈
    // 0.99715 for a corner near 20 Hz. The filtered signal is written back into m.
    const double keep = 1.0 - 2.0 * std::numbers::pi * 20.0 / tuneRate;
    float peak = 0.0f;
    for (std::int64_t f = 0; f < m.frames(); ++f) {
        const double l = m.left[f], r = m.right[f];
        outLeft = l - inLeft + keep * outLeft;
        outRight = r - inRight + keep * outRight;
        inLeft = l;
        inRight = r;
        m.left[f] = static_cast<float>(outLeft);
        m.right[f] = static_cast<float>(outRight);
        peak = std::max({peak, std::abs(m.left[f]), std::abs(m.right[f])});
    }
    // A silent mix keeps scale 1 and needs no division.
    const double scale = peak > 0.0f ? 1.0 / peak : 1.0;
    // After scaling the peak is 1, and tanh(1) * finish = 0.891, about -1 dBFS, or 29195 of 32767.
    // Small samples get roughly 1.134 * scale, almost linear.
    const double finish = 0.891 / std::tanh(1.0);
    const std::int64_t fadeFrames = tuneRate / 2;  // the last ringing is tiny; end on true silence
    // Interleaved: left at 2f, right at 2f + 1.
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(2 * m.frames()));
    for (std::int64_t f = 0; f < m.frames(); ++f) {
        // fade stays 1 until the last 22050 frames, then falls linearly to 0 at the final frame.
        const double fade = std::min<double>(1.0, static_cast<double>(m.frames() - 1 - f) / fadeFrames);
        pcm[static_cast<std::size_t>(2 * f)] =
            static_cast<std::int16_t>(roundToInt(32767.0 * finish * std::tanh(m.left[f] * scale) * fade));
        pcm[static_cast<std::size_t>(2 * f + 1)] =
            static_cast<std::int16_t>(roundToInt(32767.0 * finish * std::tanh(m.right[f] * scale) * fade));
    }
    return pcm;
}

}  // namespace

std::vector<std::int16_t> renderTune()
{
    Buses buses;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& section = sections[i];
        // Each section starts eight bars after the previous one; only the first gets the arpeggio
        // fade-in and only the last gets the closing bar.
        const std::int64_t start = static_cast<std::int64_t>(i) * 8 * barFrames;
        const bool last = i + 1 == sections.size();
        const std::vector<Chord> chords = parseChords(section.chords);
        if (section.melody) {
            const std::vector<Note> notes = parseMelody(section.melody, start, section.transpose);
            const bool soft = section.lead == Lead::Soft;
            // The soft lead plays louder and sends more to the echo: 0.4 and 0.6 against 0.36 and
            // 0.35.
            playLead(buses, notes, section.lead, soft ? 0.4f : 0.36f, soft ? 0.6f : 0.35f, last);
            if (section.harmony)
                playHarmony(buses, notes, chords, start, section.transpose);
        }
        playDrums(buses.main, section, start, last);
        playBass(buses.main, section, chords, start, last);
        playArps(buses, section, chords, start, last, i == 0);
        if (section.pad)
            playPad(buses.main, section, chords, start, last);
    }
    // Filtered before any mixing, so the dry arpeggios and their echo share the same sweep.
    lowPass(buses.arps, arpCutoffs(), 0.45f);
    addMix(buses.main, buses.arps, 1.0f);
    // The arpeggios must reach the echo send before pingPongEcho reads it.
    addMix(buses.echo, buses.arps, 0.22f);
    // Repeats come three steps apart, each at 0.4 of the one before.
    pingPongEcho(buses.echo, buses.main, 3 * tuneStepFrames, 0.4f, 0.45f);
    return master(buses.main);
}
