// The oracle for base/trig: MPFR's correctly rounded sin and cos.
//   trig_cases tables                 the constants of base/trig.cpp: 2/pi, pi/4, 1/n!
//   trig_cases fixture HARD.txt       tests/support/trig_cases.h, the unit tests' cases
//   trig_cases random N               N arguments of each of four kinds against MPFR and libm
//   trig_cases demo FPS SECONDS STEP  every sine and cosine the scenes take over SECONDS of
//                                     demo time at FPS, against libm; MPFR checks every
//                                     disagreement and every STEP-th frame
// Built with the tests where libmpfr-dev is installed; the tests do not need it. Exits 1
// when sine or cosine differs from MPFR anywhere.
#include <cstdint>  // before mpfr.h, for its intmax_t functions

#include <gmp.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/trig.h"

namespace {

using u64 = std::uint64_t;

u64 bitsOf(double d)
{
    return std::bit_cast<u64>(d);
}

// Correctly rounded to double, subnormals included.
double reference(double x, bool sine)
{
    // MPFR keeps significands in [1/2, 1), so the exponent range -1073 to 1024 matches double's,
    // from 2^-1074 up to just under 2^1024. The static inputs are set up once, on the first call,
    // when `ready` is initialised; the range is set before the variables are made.
    static mpfr_t in, out;
    static const bool ready = [] {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_init2(in, 53);
        mpfr_init2(out, 53);
        return true;
    }();
    (void)ready;
    mpfr_set_d(in, x, MPFR_RNDN);
    // The ternary value says which way the 53-bit result was rounded, so the second rounding by
    // mpfr_subnormalize to a subnormal's fewer bits is still correct.
    int inexact = sine ? mpfr_sin(out, in, MPFR_RNDN) : mpfr_cos(out, in, MPFR_RNDN);
    mpfr_subnormalize(out, inexact, MPFR_RNDN);
    return mpfr_get_d(out, MPFR_RNDN);
}

// libm's own, one call each: never merged into a sincos call.
double libmSine(double x)
{
    // Because the argument is volatile, the compiler cannot fold sin and cos of one argument into
    // one call or evaluate them ahead of time.
    volatile double argument = x;
    return std::sin(argument);
}
double libmCosine(double x)
{
    volatile double argument = x;
    return std::cos(argument);
}

void printTables()
{
    mpfr_t a, whole;
    // At 1600 bits, the 21 words of 2/pi (1344 bits) are taken without running out of fraction.
    // Every shift by 2^64, floor and subtraction below is exact.
    mpfr_inits2(1600, a, whole, static_cast<mpfr_ptr>(nullptr));
    // Prints `count` 64-bit words of the fraction in `a`, most significant first, five to a line.
    // Each round lifts 64 more bits above the binary point, prints them as the integer part and
    // keeps the rest.
    const auto printWords = [&](const char* name, int count) {
        std::printf("%s:", name);
        for (int j = 0; j < count; ++j) {
            mpfr_mul_2ui(a, a, 64, MPFR_RNDN);  // exact at this precision
            mpfr_floor(whole, a);
            mpfr_sub(a, a, whole, MPFR_RNDN);
            // `whole` is an integer below 2^64, so mpfr_get_uj returns it exactly.
            std::printf("%s0x%016jx,", j % 5 == 0 ? "\n    " : " ", mpfr_get_uj(whole, MPFR_RNDZ));
        }
        std::printf("\n");
    };
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_ui_div(a, 2, a, MPFR_RNDN);
    printWords("2/pi", 21);
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_div_2ui(a, a, 2, MPFR_RNDN);
    printWords("pi/4", 4);
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_div_2ui(a, a, 1, MPFR_RNDN);
    // pi/2 as a pair: the nearest double, then the rounded part it misses.
    const double halfPi = mpfr_get_d(a, MPFR_RNDN);
    mpfr_sub_d(a, a, halfPi, MPFR_RNDN);
    std::printf("pi/2: {%a, %a}\n", halfPi, mpfr_get_d(a, MPFR_RNDN));
    // The quick phase's pieces of pi/2: 33 bits, 33 bits, the rest rounded; and 2/pi rounded.
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_div_2ui(a, a, 1, MPFR_RNDN);
    std::printf("pi/2 in pieces:");
    for (int bits : {33, 33, 53}) {
        mpfr_t piece;
        mpfr_init2(piece, bits);
        // The two 33-bit pieces are truncated toward zero, so they never overshoot. The last piece
        // is rounded to nearest.
        mpfr_set(piece, a, bits == 53 ? MPFR_RNDN : MPFR_RNDZ);
        std::printf(" %a", mpfr_get_d(piece, MPFR_RNDN));
        // The working value keeps 1600 bits, so this subtraction leaves exactly what the next
        // piece takes.
        mpfr_sub(a, a, piece, MPFR_RNDN);
        mpfr_clear(piece);
    }
    mpfr_const_pi(a, MPFR_RNDN);
    mpfr_ui_div(a, 2, a, MPFR_RNDN);
    std::printf("\n2/pi: %a\n", mpfr_get_d(a, MPFR_RNDN));
    // Each 1/n!, for n = 2..28, is printed as the same hi, lo pair as pi/2.
    for (int n = 2; n <= 28; ++n) {
        mpfr_fac_ui(a, n, MPFR_RNDN);
        mpfr_ui_div(a, 1, a, MPFR_RNDN);
        const double hi = mpfr_get_d(a, MPFR_RNDN);
        mpfr_sub_d(a, a, hi, MPFR_RNDN);
        std::printf("1/%d!: {%a, %a}\n", n, hi, mpfr_get_d(a, MPFR_RNDN));
    }
    mpfr_clears(a, whole, static_cast<mpfr_ptr>(nullptr));
}

// For each power 2^j, the double p * 2^j (p < 2^53) nearest a multiple of pi/2 that the
// continued fraction of pi/2^(j+1) finds: the arguments that lose the most bits to the
// reduction, the worst of all doubles among them.
std::vector<double> nearMultiplesOfHalfPi()
{
    std::vector<double> found;
    mpfr_t c, whole;
    // Precision must cover pi scaled by up to 2^-972 and up to 200 partial quotients.
    mpfr_inits2(2400, c, whole, static_cast<mpfr_ptr>(nullptr));
    mpz_t a, p, previous, next, limit;
    mpz_inits(a, p, previous, next, limit, nullptr);
    // A numerator must stay below 2^53 to fit a double's significand.
    mpz_ui_pow_ui(limit, 2, 53);
    for (int j = -53; j <= 971; ++j) {
        mpfr_const_pi(c, MPFR_RNDN);
        if (j + 1 >= 0)
            mpfr_div_2ui(c, c, unsigned(j + 1), MPFR_RNDN);
        else
            mpfr_mul_2ui(c, c, unsigned(-(j + 1)), MPFR_RNDN);
        mpz_set_ui(p, 1);  // numerators of the convergents: p_-1 = 1, p_-2 = 0
        mpz_set_ui(previous, 0);
        // Each step takes the next partial quotient a of c, forms the next numerator a*p +
        // previous, and keeps it only while it is below 2^53. The loop also stops when the
        // expansion ends or after 200 terms.
        for (int step = 0; step < 200; ++step) {
            mpfr_floor(whole, c);
            mpfr_get_z(a, whole, MPFR_RNDN);
            mpz_mul(next, a, p);
            mpz_add(next, next, previous);
            if (mpz_cmp(next, limit) >= 0)
                break;
            mpz_set(previous, p);
            mpz_set(p, next);
            mpfr_sub(c, c, whole, MPFR_RNDN);
            if (mpfr_zero_p(c))
                break;
            mpfr_ui_div(c, 1, c, MPFR_RNDN);
        }
        // Only a numerator above 1 counts. For j = -53, c = pi * 2^52 is already above 2^53, so
        // the first numerator breaks the loop, p stays 1 and nothing is added.
        if (mpz_cmp_ui(p, 1) > 0)
            found.push_back(std::ldexp(mpz_get_d(p), j));
    }
    mpz_clears(a, p, previous, next, limit, nullptr);
    mpfr_clears(c, whole, static_cast<mpfr_ptr>(nullptr));
    return found;
}

// One sine or cosine the demo takes in a frame.
struct DemoCall {
    double x;
    bool sine;
    // `what` is the label printed beside the case or the disagreement.
    const char* what;
};

// What the mesh and warp scenes hand to sin and cos in the frame at `time`, as they compute it.
void demoCalls(float time, std::vector<DemoCall>& calls)
{
    calls.clear();
    static const float rates[2][3] = {{1.21f, 0.33f, 1.01f}, {0.21f, 0.33f, 0.81f}};
    for (const auto& rate : rates) {
        // The products are taken in float and only then widened, as the scenes compute them.
        const float a = time * rate[0], b = time * rate[1], c = time * rate[2];
        calls.push_back({double(a), true, "mesh sin a"});
        calls.push_back({double(b), true, "mesh sin b"});
        calls.push_back({double(c), true, "mesh sin c"});
        calls.push_back({double(c), false, "mesh cos c"});
        calls.push_back({double(a), false, "mesh cos a"});
        calls.push_back({double(b), false, "mesh cos b"});
    }
    const double t = time * 0.25f;
    // Here t is a float product widened to double, and the multiplications by the widened
    // constants are done in double.
    calls.push_back({double(3.13f) * t, true, "warp zoom"});
    calls.push_back({2.0 * t, false, "warp cos angle"});
    calls.push_back({2.0 * t, true, "warp sin angle"});
    calls.push_back({double(-1.03f) * t, true, "warp drift x"});
    calls.push_back({double(0.91f) * t, false, "warp drift y"});
    const double phase = 4.0 * t;
    // The wobble step is a float given by its bit pattern, widened to double.
    const double wobbleStep = std::bit_cast<float>(0x3E4232C8u);
    for (int k = 0; k < 33; ++k)
        calls.push_back({phase + wobbleStep * k, true, "warp row wobble"});
    for (int k = 0; k < 33; ++k)
        calls.push_back({phase + wobbleStep * k, false, "warp column wobble"});
}

// The demo clock at a fixed FPS: each frame adds 1/FPS to a float.
float advance(float time, int fps)
{
    // Each frame is summed in double and rounded back to float. Over long runs the time therefore
    // drifts from frame / FPS as a float's spacing grows.
    return float(time + 1.0 / double(fps));
}

// Each argument once, in the group that first names it.
void printCase(double x, const char* comment = nullptr)
{
    static std::set<u64> printed;
    // Arguments are keyed by bit pattern, so 0.0 and -0.0 are both printed. A repeat is dropped
    // silently, keeping the first group's comment.
    if (!printed.insert(bitsOf(x)).second)
        return;
    // Each row holds the bits of x, its sine and its cosine.
    std::printf("    {0x%016jx, 0x%016jx, 0x%016jx},", std::uintmax_t(bitsOf(x)),
                std::uintmax_t(bitsOf(reference(x, true))), std::uintmax_t(bitsOf(reference(x, false))));
    if (comment)
        std::printf("  // %s", comment);
    std::printf("\n");
}

int printFixture(const char* hardCasesPath)
{
    std::vector<double> hard;
    std::ifstream in(hardCasesPath);
    if (!in) {
        std::fprintf(stderr, "trig_cases: cannot read %s\n", hardCasesPath);
        // An unreadable file ends the run with status 2 before anything is printed.
        return 2;
    }
    // Lines that are empty or start with '#' are skipped. strtod reads hex floats too; a line it
    // cannot parse gives 0.0, which the edges have already printed.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            hard.push_back(std::strtod(line.c_str(), nullptr));

    std::printf("// Generated by tests/trig_cases/ from its trig_hard_cases.txt: arguments with their sine and\n"
                "// cosine correctly rounded by MPFR, as IEEE bit patterns.\n"
                "#pragma once\n\n#include <cstdint>\n\n"
                "struct TrigCase {\n    std::uint64_t x, sine, cosine;\n};\n\n"
                "inline constexpr TrigCase trigCases[] = {\n");

    std::printf("    // Edges: zero, subnormals, the shortcut at 2^-27, pi/4 where the reduction starts,\n"
                "    // the largest doubles.\n");
    const double edges[] = {
        0.0, -0.0, 0x1p-1074, 0x0.fffffffffffffp-1022, 0x1p-1022, 0x1p-600, std::nextafter(0x1p-27, 0.0), 0x1p-27,
        std::nextafter(0x1p-27, 1.0), 0x1p-26, 0x1.6a09e667f3bcdp-27, 1e-5, 0.5, 1.0, 2.0, -1.0,
        0x1.921fb54442d17p-1, 0x1.921fb54442d18p-1, 0x1.921fb54442d19p-1, 0x1.921fb54442d1ap-1,
        0x1.921fb54442d18p+0, 0x1.921fb54442d19p+0, 0x1.921fb54442d18p+1, 0x1.921fb54442d19p+1,
        0x1.2d97c7f3321d2p+2, 0x1.921fb54442d18p+2, 10.0, 100.0, 0x1p20, 0x1p52, 0x1p53, 0x1p63, 0x1p64, 0x1p100,
        0x1p500, 0x1p1000, 0x1p1023, 0x1.fffffffffffffp+1023, 0x1.ffffffffffffep+1023, -0x1.fffffffffffffp+1023,
        // 6381956970095103 * 2^797, the double nearest a multiple of pi/2
        0x1.6ac5b262ca1ffp+849};
    for (double x : edges)
        printCase(x);

    std::printf("    // Near multiples of pi/2, from the continued fractions of pi/2^(j+1), j = -53..971.\n");
    for (double x : nearMultiplesOfHalfPi())
        printCase(x);

    std::printf("    // Hard to round: within 2^-99 of a rounding boundary.\n");
    for (double x : hard)
        printCase(x);

    // A fixed seed keeps the generated fixture the same from run to run.
    std::mt19937_64 random(20240611);
    std::printf("    // Random bit patterns: every size of argument.\n");
    // `i` counts only finite draws: patterns that are infinities or NaNs are drawn again.
    for (int i = 0; i < 300;) {
        const double x = std::bit_cast<double>(random());
        if (std::isfinite(x)) {
            printCase(x);
            ++i;
        }
    }
    std::printf("    // Random, |x| from 2^-30 to 2^30.\n");
    for (int i = 0; i < 200; ++i) {
        // The top 53 random bits scaled by 2^-53 give a value in [0, 1).
        const double mantissa = double(random() >> 11) * 0x1p-53;
        printCase(std::ldexp(mantissa, int(random() % 61) - 30) * (random() & 1 ? -1 : 1));
    }

    std::printf("    // The demo's own: every call of frames after a second, a minute, an hour and three days\n"
                "    // at 60 and at 10 frames a second.\n");
    std::vector<DemoCall> calls;
    // `frame` and `time` carry on across the checkpoints. At 60 fps they are frames 60, 3600,
    // 216000 and 15552000, each reached by adding one frame at a time.
    for (int fps : {60, 10}) {
        float time = 0.0f;
        long frame = 0;
        for (long until : {1L, 60L, 3600L, 3 * 86400L}) {
            for (; frame < until * fps; ++frame)
                time = advance(time, fps);
            demoCalls(time, calls);
            for (const DemoCall& call : calls) {
                char comment[96];
                // snprintf cuts a longer comment to fit the 96 bytes.
                std::snprintf(comment, sizeof comment, "%d fps, frame %ld: %s", fps, frame, call.what);
                printCase(call.x, comment);
            }
        }
    }
    std::printf("};\n");
    return 0;
}

struct Tally {
    // `calls` counts every check, while `checked` counts only those compared with MPFR.
    long calls = 0, oursWrong = 0, libmWrong = 0, oursVsLibm = 0, checked = 0;
};

void check(double x, bool sine, bool checkReference, Tally& tally, const char* label)
{
    // The parameter `sine` hides the function, so the function is named with `::`.
    const double ours = sine ? ::sine(x) : cosine(x);
    const double libm = sine ? libmSine(x) : libmCosine(x);
    tally.calls += 1;
    const bool differ = bitsOf(ours) != bitsOf(libm);
    tally.oursVsLibm += differ;
    // When ours and libm agree and no MPFR check is asked for, neither result is looked at
    // further.
    if (!differ && !checkReference)
        return;
    const double right = reference(x, sine);
    tally.checked += 1;
    if (bitsOf(ours) != bitsOf(right)) {
        tally.oursWrong += 1;
        std::printf("WRONG %s(%a) = %a, correctly rounded %a (%s)\n", sine ? "sin" : "cos", x, ours, right, label);
    }
    if (bitsOf(libm) != bitsOf(right)) {
        tally.libmWrong += 1;
        // Only the first five libm errors are printed; every one of ours is printed.
        if (tally.libmWrong <= 5)
            std::printf("  libm %s(%a) = %a, ours and correctly rounded %a (%s)\n", sine ? "sin" : "cos", x,
                        libm, right, label);
    }
}

void report(const char* what, const Tally& t)
{
    std::printf("%-34s %12ld calls, %11ld against MPFR: ours wrong %ld, libm wrong %ld; ours != libm %ld\n",
                what, t.calls, t.checked, t.oursWrong, t.libmWrong, t.oursVsLibm);
}

int compareRandom(long count)
{
    std::mt19937_64 random(1);
    const char* kinds[] = {"any finite double", "|x| 2^-30 .. 2^30", "0 .. 2 pi", "0 .. 2^20"};
    bool wrong = false;
    for (int kind = 0; kind < 4; ++kind) {
        Tally tally;
        for (long i = 0; i < count; ++i) {
            double x = 0;
            // `unit` is drawn for every kind, so the random sequence advances the same way
            // whichever kind is used.
            const double unit = double(random() >> 11) * 0x1p-53;
            switch (kind) {
            // Kind 0 draws bit patterns until one is finite.
            case 0:
                do
                    x = std::bit_cast<double>(random());
                while (!std::isfinite(x));
                break;
            case 1: x = std::ldexp(unit, int(random() % 61) - 30); break;
            case 2: x = unit * 0x1.921fb54442d18p+2; break;
            default: x = unit * 0x1p20; break;
            }
            check(x, true, true, tally, kinds[kind]);
            check(x, false, true, tally, kinds[kind]);
        }
        report(kinds[kind], tally);
        // Only our own errors decide the exit status; libm's are only reported.
        wrong = wrong || tally.oursWrong != 0;
    }
    return wrong ? 1 : 0;
}

int compareDemo(int fps, long seconds, long step)
{
    Tally tally;
    std::vector<DemoCall> calls;
    float time = 0.0f;
    long differentFrames = 0;
    // Frames start at 1 and time advances before the calls are made, so the first frame is at
    // 1/FPS.
    for (long frame = 1; frame <= seconds * fps; ++frame) {
        time = advance(time, fps);
        demoCalls(time, calls);
        const long before = tally.oursVsLibm;
        for (const DemoCall& call : calls) {
            char label[80];
            std::snprintf(label, sizeof label, "frame %ld, time %a, %s", frame, double(time), call.what);
            // MPFR sees every call where ours and libm differ, plus every call of each STEP-th
            // frame.
            check(call.x, call.sine, frame % step == 0, tally, label);
        }
        // A frame counts once, however many of its calls differ.
        differentFrames += tally.oursVsLibm != before;
    }
    char what[64];
    std::snprintf(what, sizeof what, "demo, %d fps, %ld s", fps, seconds);
    report(what, tally);
    std::printf("%-34s %12ld frames with a call where ours != libm\n", "", differentFrames);
    return tally.oursWrong != 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Each mode needs exactly its own number of arguments. Anything else prints the usage and
    // exits with 2.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "tables" && argc == 2) {
        printTables();
        return 0;
    }
    if (mode == "fixture" && argc == 3)
        return printFixture(argv[2]);
    if (mode == "random" && argc == 3)
        return compareRandom(std::atol(argv[2]));
    if (mode == "demo" && argc == 5)
        return compareDemo(std::atoi(argv[2]), std::atol(argv[3]), std::atol(argv[4]));
    std::fprintf(stderr, "usage: trig_cases tables | fixture HARD.txt | random N | demo FPS SECONDS STEP\n");
    return 2;
}
