// The demo's six data files: each generator run again gives the same bytes as the build
// made, and what it makes reads back as the demo needs it.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/sv.h"
#include "assets/tga.h"
#include "generators/mesh_check.h"
#include "generators/tune.h"
#include "tests/support/subprocess.h"

namespace {

// Both paths end in a slash so a file name can be appended directly, as in built + "music.mp3".
const std::string built = std::string(BRINKHOEF_BINARY_DIR) + "/data/";
const std::string generators = std::string(BRINKHOEF_GENERATORS_DIR) + "/";
constexpr bool dataBuilt = BRINKHOEF_DATA_BUILT;

// Reads the whole file; a missing or unreadable file gives an empty vector, which the emptiness
// check and the byte comparisons then catch.
std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a command with a 100-second limit; the ASSERT only returns from this helper, so callers
// that must stop wrap it in ASSERT_NO_FATAL_FAILURE.
void run(const std::vector<std::string>& args)
{
    const ProcessResult r = runProcess(args, "", {}, 100);
    ASSERT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
}

// Argument 2 is the source font; FontConverter replaces it to feed the converter bad input.
std::vector<std::string> fontCommand(const std::string& out)
{
    return {BRINKHOEF_PYTHON, std::string(BRINKHOEF_SOURCE_DIR) + "/generators/make_font.py", BRINKHOEF_FONT_SOURCE,
            out, "staccato222 bt"};
}

// The quick generators (all but the music), as the build runs them, writing into dir.
std::vector<std::vector<std::string>> generatorCommands(const std::string& dir)
{
    // The font comes first because make_meshes and make_glyphs read font.ttf from the same folder.
    return {fontCommand(dir + "/font.ttf"),
            {generators + "make_texture", dir + "/texture.tga"},
            {generators + "make_background", dir + "/base.tga"},
            {generators + "make_meshes", dir + "/font.ttf", dir + "/26.sv", dir + "/feto2.sv"},
            {generators + "make_glyphs", dir + "/font.ttf", "staccato222 bt", "32", dir + "/glyphs.bin"}};
}

// The files of generatorCommands, made once for all the tests here. A generator that fails
// shows in error, which every test that reads the files checks first.
struct Made {
    TempDir dir;
    std::string error;

    // Runs every command even after one fails: error starts with the words of the first failing
    // command, and each failing command then adds ": " and its stderr, so two failures give one
    // command line and two stderr texts.
    Made()
    {
        for (const std::vector<std::string>& command : generatorCommands(dir.path)) {
            const ProcessResult r = runProcess(command, "", {}, 100);
            if (r.exitCode != 0 && error.empty())
                for (const std::string& word : command)
                    error += word + " ";
            if (r.exitCode != 0)
                error += ": " + r.err;
        }
    }
    std::string path(const std::string& name) const { return dir.path + "/" + name; }
};

const Made& made()
{
    // A function-local static: the generators run once, for the first test that asks, and the
    // folder lives until the program exits.
    static const Made files;
    return files;
}

TEST(DataFiles, EveryGeneratorMakesTheSameBytesAsTheBuildDid)
{
    ASSERT_EQ(made().error, "");
    // Without the build's copies (builds with no data), against a second run.
    TempDir again;
    // The build's files are the reference when it made them; otherwise a second run of the same
    // generators is.
    std::string reference = built;
    if (!dataBuilt) {
        for (const std::vector<std::string>& command : generatorCommands(again.path))
            ASSERT_NO_FATAL_FAILURE(run(command));
        reference = again.path + "/";
    }
    for (const char* name : {"font.ttf", "texture.tga", "base.tga", "26.sv", "feto2.sv", "glyphs.bin"}) {
        // An empty file would equal an empty reference, so emptiness is checked on its own.
        const std::vector<std::uint8_t> bytes = readBytes(made().path(name));
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(bytes == readBytes(reference + name)) << name << " differs";
    }
}

// Owns the pixels loadTga returns and frees them with delete[]; copying is deleted so two objects
// never free the same array, and pixels stays null when the load fails, which each test asserts
// against.
struct Picture {
    int width = 0, height = 0;
    Pixel* pixels = nullptr;
    explicit Picture(const std::string& path) : pixels(loadTga(path.c_str(), &width, &height)) {}
    ~Picture() { delete[] pixels; }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Row-major with no bounds check; callers keep x below width and y below height.
    Pixel at(int x, int y) const { return pixels[y * width + x]; }
};

// Rec. 601 weights on bits 16–23, 8–15 and 0–7 taken as red, green and blue, giving 0 for black
// and 1 for white.
double luma(Pixel p)
{
    return (0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255)) / 255.0;
}

// Sum of the absolute differences of the three low bytes, 0 to 765; the top byte is ignored.
int channelDistance(Pixel a, Pixel b)
{
    int sum = 0;
    for (int shift : {0, 8, 16})
        sum += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
    return sum;
}

TEST(Pictures, AreUncompressed24BitStoredBottomToTopAtTheirSizes)
{
    ASSERT_EQ(made().error, "");
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"texture.tga", 256, 256}, {"base.tga", 640, 320}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = readBytes(made().path(c.name));
        // An 18-byte header plus three bytes a pixel and nothing more: 256 × 256 gives 196626 and
        // 640 × 320 gives 614418, so compression or trailing data fails here.
        ASSERT_EQ(bytes.size(), 18u + std::size_t(c.width) * c.height * 3);
        EXPECT_EQ(bytes[2], 2) << "image type";
        // Width and height are 16-bit little-endian at offsets 12 and 14.
        EXPECT_EQ(bytes[12] | bytes[13] << 8, c.width);
        EXPECT_EQ(bytes[14] | bytes[15] << 8, c.height);
        EXPECT_EQ(bytes[16], 24) << "pixel depth";
        EXPECT_EQ(bytes[17], 0x00) << "descriptor: rows bottom to top";
        const Picture picture(made().path(c.name));
        ASSERT_NE(picture.pixels, nullptr);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

TEST(Pictures, TextureTilesWithoutASeamAndIsColourful)
{
    ASSERT_EQ(made().error, "");
    const Picture t(made().path("texture.tga"));
    ASSERT_NE(t.pixels, nullptr);
    // Across the wrap-around the colours must change no more than between neighbours
    // anywhere else; a texture that does not tile jumps there.
    double inside = 0.0, acrossX = 0.0, acrossY = 0.0;
    // Each row and column gives 255 neighbour pairs, 2 × 256 × 255 pairs in all, and one pair
    // across each wrap.
    for (int i = 0; i < 256; ++i) {
        acrossX += channelDistance(t.at(255, i), t.at(0, i));
        acrossY += channelDistance(t.at(i, 255), t.at(i, 0));
        for (int k = 0; k < 255; ++k)
            inside += channelDistance(t.at(k, i), t.at(k + 1, i)) + channelDistance(t.at(i, k), t.at(i, k + 1));
    }
    // Dividing by 2 × 255 makes inside the mean pair difference times 256, the same scale as
    // acrossX and acrossY, which each sum 256 pairs.
    inside /= 2.0 * 255.0;
    EXPECT_LT(acrossX, 1.5 * inside);
    EXPECT_LT(acrossY, 1.5 * inside);

    // Every sixth of the hue circle is present among the saturated pixels.
    int sectors[6] = {};
    for (int i = 0; i < 256 * 256; ++i) {
        const Pixel p = t.pixels[i];
        const double r = ((p >> 16) & 255) / 255.0, g = ((p >> 8) & 255) / 255.0, b = (p & 255) / 255.0;
        const double high = std::max({r, g, b}), low = std::min({r, g, b});
        // Pixels whose channels spread less than 0.3 have no clear hue and are skipped.
        if (high - low < 0.3)
            continue;
        // Hue in sixths of the circle: for r = 1, g = 0, b = 0.5 the red branch gives -0.5, which
        // the fmod below turns into 5.5, sector 5.
        double hue = high == r ? (g - b) / (high - low) : high == g ? 2.0 + (b - r) / (high - low) : 4.0 + (r - g) / (high - low);
        hue = std::fmod(hue + 6.0, 6.0);
        ++sectors[std::min(5, int(hue))];
    }
    for (int s = 0; s < 6; ++s)
        EXPECT_GT(sectors[s], 256 * 256 / 50) << "hue sector " << s;
}

TEST(Pictures, BackgroundIsDarkUnderTheTextAndFramesTheEffectWindow)
{
    ASSERT_EQ(made().error, "");
    const Picture base(made().path("base.tga"));
    ASSERT_NE(base.pixels, nullptr);
    // The pages are blended toward white from column 320 on: the picture there stays dark.
    std::vector<double> right;
    // Every pixel in columns 320 to 639: 320 × 320 = 102400 values.
    for (int y = 0; y < 320; ++y)
        for (int x = 320; x < 640; ++x)
            right.push_back(luma(base.at(x, y)));
    std::sort(right.begin(), right.end());
    double mean = 0.0;
    for (double l : right)
        mean += l / right.size();
    EXPECT_LT(mean, 0.12);
    // Once sorted, index 102400 × 99 / 100 = 101376 is the 99th percentile.
    EXPECT_LT(right[right.size() * 99 / 100], 0.3) << "the brightest percent";

    // Around the effect window (columns 10..265, rows 32..287) there is something to see:
    // the ring a few pixels outside it is several times brighter than the text's side.
    double ring = 0.0;
    int count = 0;
    // The loops cover the window plus six pixels on each side; the outside and near tests keep
    // only a band four pixels wide just outside the window.
    for (int y = 26; y <= 293; ++y)
        for (int x = 4; x <= 271; ++x) {
            const bool outside = x < 10 || x > 265 || y < 32 || y > 287;
            const bool near = x >= 6 && x <= 269 && y >= 28 && y <= 291;
            if (outside && near) {
                ring += luma(base.at(x, y));
                ++count;
            }
        }
    // The band's mean luma must exceed 0.2, against a mean under 0.12 on the text side.
    EXPECT_GT(ring / count, 0.2);
}

// Frees the mesh on every exit path; mesh stays null if loadMesh does not set it, which the tests
// assert.
struct LoadedMesh {
    Mesh* mesh = nullptr;
    explicit LoadedMesh(const std::string& path) { loadMesh(path.c_str(), mesh); }
    ~LoadedMesh() { freeMesh(mesh); }
    LoadedMesh(const LoadedMesh&) = delete;
    LoadedMesh& operator=(const LoadedMesh&) = delete;
};

TEST(Meshes, FillTheWindowAtTheirScenesScalesAndAreCleanClosedSolids)
{
    ASSERT_EQ(made().error, "");
    const struct {
        const char* name;
        std::uint32_t minFaces, maxFaces;
        double radius;  // 2 and 5 pixels a unit: most of the 256 x 256 window
    } cases[] = {{"26.sv", 500, 4000, 55.0}, {"feto2.sv", 300, 2000, 22.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedMesh m(made().path(c.name));
        ASSERT_NE(m.mesh, nullptr);
        // A range of face counts, so a much coarser or much finer mesh fails.
        EXPECT_GE(m.mesh->faceCount, c.minFaces);
        EXPECT_LE(m.mesh->faceCount, c.maxFaces);
        const MeshReport r = analyseMesh(*m.mesh);
        // Within 5% of the size; turned any way, no vertex comes near the eye at z = -256.
        EXPECT_NEAR(r.radius, c.radius, 0.05 * c.radius);
        EXPECT_EQ(r.degenerateFaces, 0u);
        EXPECT_EQ(r.duplicateFaces, 0u);
        EXPECT_TRUE(r.closed()) << r.openEdges << " open, " << r.tangledEdges << " tangled edges";
        // A positive signed volume means the faces wind outward; the inside-out cube in the svtool
        // tests gives a negative one.
        EXPECT_GT(r.volume, 0.0) << "wound inside out";
    }
}

TEST(Meshes, TheNumbersFrontIsDrawnFullyLitAtRest)
{
    ASSERT_EQ(made().error, "");
    // At time 0 the scene does not turn the mesh, and draws a face when its normal has a
    // positive z, lit by that z. The number's front, nearest the eye, must be drawn at 1.
    const LoadedMesh m(made().path("26.sv"));
    ASSERT_NE(m.mesh, nullptr);
    // The smallest z, the side nearest the eye at negative z.
    const float nearest = analyseMesh(*m.mesh).low.z;
    int front = 0;
    // A face belongs to the front when all three of its corners lie at that smallest z.
    for (std::uint32_t f = 0; f < m.mesh->faceCount; ++f) {
        const std::uint16_t* c = m.mesh->faces[f];
        if (m.mesh->vertices[c[0]].z == nearest && m.mesh->vertices[c[1]].z == nearest &&
            m.mesh->vertices[c[2]].z == nearest) {
            ++front;
            EXPECT_FLOAT_EQ(m.mesh->faceNormals[f].z, 1.0f) << "face " << f;
        }
    }
    // More than 50 such faces, so the test checks a real front and not a stray triangle.
    EXPECT_GT(front, 50);
}

std::string nameText(const FT_SfntName& name)
{
    std::string text;
    // Microsoft and Apple Unicode names are UTF-16 big-endian: starting at byte 1 and stepping by
    // 2 takes each low byte, so 00 73 00 74 gives "st"; other platforms use one byte a character.
    const bool utf16 = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
    for (FT_UInt i = utf16 ? 1 : 0; i < name.string_len; i += utf16 ? 2 : 1)
        text += char(name.string[i]);  // the names here are ASCII
    return text;
}

TEST(FontFile, IsTrueTypeNamedStaccatoWithEveryPrintableCharacter)
{
    ASSERT_EQ(made().error, "");
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, made().path("font.ttf").c_str(), 0, &face), 0);
    EXPECT_STREQ(face->family_name, "staccato222 bt");
    EXPECT_STREQ(face->style_name, "Regular");
    FT_ULong length = 0;
    // A null buffer asks only for the table's length; 0 means the table exists.
    EXPECT_EQ(FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length), 0) << "TrueType outlines";
    EXPECT_NE(FT_Load_Sfnt_Table(face, TTAG_CFF, 0, nullptr, &length), 0) << "no CFF outlines left";
    // Printable ASCII 32 to 126; glyph index 0 means the character is missing.
    for (int code = 32; code <= 126; ++code)
        EXPECT_NE(FT_Get_Char_Index(face, FT_ULong(code)), 0u) << "code " << code;

    int families = 0;
    for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face); ++i) {
        FT_SfntName name;
        ASSERT_EQ(FT_Get_Sfnt_Name(face, i, &name), 0);
        const std::string text = nameText(name);
        SCOPED_TRACE(testing::Message() << "name " << name.name_id << " \"" << text << '"');
        // IDs 16 and 17 are the typographic family and subfamily.
        EXPECT_NE(name.name_id, 16) << "a typographic family would win over ours";
        EXPECT_NE(name.name_id, 17);
        // ID 1 is the family and 4 the full name; both must read the family, so at least two
        // records are expected.
        if (name.name_id == 1 || name.name_id == 4) {
            EXPECT_EQ(text, "staccato222 bt");
            ++families;
        }
        // ID 6 is the PostScript name, written without spaces.
        if (name.name_id == 6) {
            EXPECT_EQ(text, "staccato222bt-Regular");
        }
    }
    EXPECT_GE(families, 2);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(FontFile, FontconfigFindsItByFamilyOnceAddedAsAnApplicationFont)
{
    ASSERT_EQ(made().error, "");
    const std::string path = made().path("font.ttf");
    FcConfig* config = FcConfigCreate();
    // The font is added to this new configuration only; the listing must then find exactly one
    // font of the family, at the path that was added.
    ASSERT_EQ(FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())), FcTrue);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("staccato222 bt"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* found = FcFontList(config, pattern, objects);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->nfont, 1);
    FcChar8* file = nullptr;
    ASSERT_EQ(FcPatternGetString(found->fonts[0], FC_FILE, 0, &file), FcResultMatch);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file)), path);
    FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
}

TEST(FontConverter, RefusesWhatItCannotConvertWithOneLine)
{
    TempDir dir;
    const std::string text = dir.path + "/text.otf";
    // A text file with a font's extension, which the converter cannot read.
    std::ofstream(text) << "not a font\n";
    const std::string truetype = dir.path + "/made.ttf";
    // Converted once, so the third case feeds the converter a file with no CFF outlines left.
    run(fontCommand(truetype));
    const struct {
        std::string input, message;
    } cases[] = {
        {dir.path + "/missing.otf", "cannot read"},
        {text, "cannot read"},
        {truetype, "no CFF outlines"},  // already converted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::vector<std::string> command = fontCommand(dir.path + "/out.ttf");
        command[2] = c.input;
        const ProcessResult r = runProcess(command, "", {}, 60);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Exactly one newline on stderr: the refusal is a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(Music, RegeneratesAsBuiltAndDecodesToExactLengthStereoEndingInSilence)
{
    TempDir dir;
    const std::string path = dir.path + "/music.mp3";
    ASSERT_NO_FATAL_FAILURE(run({generators + "make_music", path}));
    // With built data the fresh file must match the build's byte for byte; otherwise only the
    // decoding below is checked.
    if (dataBuilt) {
        EXPECT_TRUE(readBytes(path) == readBytes(built + "music.mp3")) << "differs from the build's";
    }

    mpg123_init();  // needed before 1.27, harmless after
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    ASSERT_NE(decoder, nullptr);
    // GAPLESS lets the decoder trim the delay and padding the LAME tag records, and QUIET keeps
    // its messages off stderr.
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // format_none clears every output format, so only 44100 Hz stereo signed 16-bit is allowed
    // after the next call.
    mpg123_format_none(decoder);
    mpg123_format(decoder, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    ASSERT_EQ(mpg123_open(decoder, path.c_str()), MPG123_OK);

    // Loudness a second at a time, and the end.
    std::vector<double> secondRms;
    double sum = 0.0, tailPeak = 0.0;
    std::int64_t frames = 0, clipped = 0, sidesDiffer = 0;
    // 8192 samples, 4096 stereo frames; the read size is given in bytes, twice the sample count.
    std::vector<std::int16_t> buffer(8192);
    for (;;) {
        std::size_t bytes = 0;
        const int status = mpg123_read(decoder, reinterpret_cast<unsigned char*>(buffer.data()),
                                       buffer.size() * 2, &bytes);
        // Samples alternate left and right, so each step is one frame; i + 1 < bytes / 2 leaves
        // out an unpaired last sample.
        for (std::size_t i = 0; i + 1 < bytes / 2; i += 2) {
            const int left = buffer[i], right = buffer[i + 1];
            sum += double(left) * left + double(right) * right;
            clipped += std::abs(left) >= 32767 || std::abs(right) >= 32767;
            sidesDiffer += std::abs(left - right) > 64;
            // Peak of either side over the frames from tuneFrames - tuneRate / 4 on, as a fraction
            // of full scale.
            if (frames >= tuneFrames - tuneRate / 4)
                tailPeak = std::max({tailPeak, std::abs(left) / 32768.0, std::abs(right) / 32768.0});
            // Each full second pushes the RMS of its 2 × tuneRate samples over both channels, as a
            // fraction of full scale; a final partial second is never pushed.
            if (++frames % tuneRate == 0) {
                secondRms.push_back(std::sqrt(sum / (2.0 * tuneRate)) / 32768.0);
                sum = 0.0;
            }
        }
        // DONE ends the loop only after its last samples are counted; NEW_FORMAT is let through,
        // and any other status but OK fails the test.
        if (status == MPG123_DONE)
            break;
        if (status != MPG123_NEW_FORMAT) {  // announced once, before the first samples
            ASSERT_EQ(status, MPG123_OK) << mpg123_strerror(decoder);
        }
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_getformat(decoder, &rate, &channels, &encoding);
    mpg123_close(decoder);
    mpg123_delete(decoder);

    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(frames, tuneFrames) << "the LAME tag trims the decoder's padding exactly";
    // Between 180 and 300 seconds of sound.
    EXPECT_GE(frames, 180 * tuneRate);
    EXPECT_LE(frames, 300 * tuneRate);
    EXPECT_LT(tailPeak, 0.01) << "the last quarter second has rung out";
    EXPECT_LT(clipped, 10);
    EXPECT_GT(sidesDiffer, frames / 10) << "stereo, not two copies of one channel";
    // Sound from the first second to the closing chord: no gap anywhere.
    for (std::size_t s = 0; s + 3 < secondRms.size(); ++s)
        EXPECT_GT(secondRms[s], 0.005) << "second " << s;
}

}  // namespace
