// PNG sheets: each colour type and depth read into the BMP form its rule gives, alpha dropped and counted,
// interlaced and animated files, the resolution both ways, damaged files refused, and PNGs we write read
// back into the same pixels, by our reader and by libspng's own decoder, chunk by chunk and row filter by
// row filter.
#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bitmap.h"
#include "bmp_bytes.h"
#include "errors.h"
#include "png_bytes.h"
#include "pngcodec.h"
#include "streams.h"

namespace {

// Samples that differ from pixel to pixel and row to row at every depth.
std::uint32_t Pattern(std::uint32_t x, std::uint32_t y, int s) { return x * 7 + y * 3 + std::uint32_t(s) * 5; }
std::uint32_t Wide(std::uint32_t x, std::uint32_t y, int s) { return x * 1031 + y * 509 + std::uint32_t(s) * 20011; }
// Every third pixel transparent, the one after it half so.
std::uint32_t AlphaOf(std::uint32_t x, std::uint32_t y, int depth) {
    const std::uint32_t max = (1u << depth) - 1;
    return (x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? max / 2 : max;
}

TBytes Palette(int entries) {
    TBytes plte;
    for (int i = 0; i < entries; ++i) plte.insert(plte.end(), {std::uint8_t(i * 3), std::uint8_t(255 - i), 77});
    return plte;
}

std::vector<TRGBQuad> TableOf(const TBytes& plte) {
    std::vector<TRGBQuad> table;
    for (std::size_t i = 0; i + 2 < plte.size(); i += 3) table.push_back({plte[i + 2], plte[i + 1], plte[i], 0});
    return table;
}

std::vector<TRGBQuad> Greys(int entries) {
    std::vector<TRGBQuad> table;
    for (int i = 0; i < entries; ++i) {
        const auto g = std::uint8_t(i * 255 / (entries - 1));
        table.push_back({g, g, g, 0});
    }
    return table;
}

TBitmapImage Read(const TBytes& file, std::uint64_t* nonOpaque = nullptr) {
    TMemoryStream stream(file);
    return ReadPng(stream, nonOpaque);
}

struct TRule {
    const char* Name;
    TPngFields Png;
    int BitCount;
    std::vector<TRGBQuad> Colors;
    // The stored value our pixel must have.
    std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)> Value;
    std::uint64_t NonOpaque = 0;
};

TPngFields Fields(std::uint8_t type, std::uint8_t depth, bool interlaced = false, std::uint32_t w = 37,
                  std::uint32_t h = 21) {
    TPngFields png = PngOf(w, h, type, depth, depth == 16 ? Wide : Pattern);
    png.Interlaced = interlaced;
    return png;
}

std::uint32_t CountWhere(const TPngFields& png, const std::function<bool(std::uint32_t, std::uint32_t)>& hidden) {
    std::uint32_t n = 0;
    for (std::uint32_t y = 0; y < png.Height; ++y)
        for (std::uint32_t x = 0; x < png.Width; ++x) n += hidden(x, y);
    return n;
}

// Our 24-bit value of an RGB pixel: blue in the low byte, as the BMP stores it.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r & 255) << 16 | (g & 255) << 8 | (b & 255);
}

std::uint32_t Rgb8(std::uint32_t x, std::uint32_t y) {
    return Rgb(Pattern(x, y, 0), Pattern(x, y, 1), Pattern(x, y, 2));
}

std::vector<TRule> Rules() {
    std::vector<TRule> rules;
    auto index = [](int depth, int entries) {
        return [=](std::uint32_t x, std::uint32_t y) { return Pattern(x, y, 0) % std::uint32_t(1 << depth) % entries; };
    };
    for (const int depth : {1, 2, 4, 8}) {
        const int entries = depth == 8 ? 200 : 1 << depth;
        for (const bool interlaced : {false, true}) {
            TPngFields png = Fields(3, std::uint8_t(depth), interlaced);
            png.Plte = Palette(entries);
            png.Sample = [=](std::uint32_t x, std::uint32_t y, int) { return index(depth, entries)(x, y); };
            rules.push_back({interlaced ? "palette, interlaced" : "palette", png, depth == 2 ? 4 : depth,
                             TableOf(png.Plte), index(depth, entries)});
        }
    }
    for (const int depth : {1, 2, 4, 8, 16})
        for (const bool interlaced : {false, true}) {
            const TPngFields png = Fields(0, std::uint8_t(depth), interlaced);
            const auto value = [=](std::uint32_t x, std::uint32_t y) {
                return depth == 16 ? (Wide(x, y, 0) & 0xFFFF) >> 8 : Pattern(x, y, 0) & ((1u << depth) - 1);
            };
            rules.push_back({interlaced ? "grey, interlaced" : "grey", png,
                             depth == 2    ? 4
                             : depth == 16 ? 8
                                           : depth,
                             Greys(1 << std::min(depth, 8)), value});
        }
    for (const int depth : {8, 16})
        for (const bool interlaced : {false, true}) {
            const TPngFields png = Fields(2, std::uint8_t(depth), interlaced);
            const int shift = depth - 8;
            const auto value = [=](std::uint32_t x, std::uint32_t y) {
                const auto& f = depth == 16 ? Wide : Pattern;
                const std::uint32_t mask = (1u << depth) - 1;
                return Rgb((f(x, y, 0) & mask) >> shift, (f(x, y, 1) & mask) >> shift, (f(x, y, 2) & mask) >> shift);
            };
            rules.push_back({interlaced ? "RGB, interlaced" : "RGB", png, 24, {}, value});
        }
    // Alpha channels: dropped, the colours as stored, the pixels that were not opaque counted.
    for (const int depth : {8, 16}) {
        TPngFields grey = Fields(4, std::uint8_t(depth));
        grey.Sample = [=](std::uint32_t x, std::uint32_t y, int s) {
            return s == 1 ? AlphaOf(x, y, depth) : (depth == 16 ? Wide : Pattern)(x, y, 0);
        };
        const auto hidden = CountWhere(grey, [=](std::uint32_t x, std::uint32_t y) { return (x + y) % 3 != 2; });
        rules.push_back({"grey and alpha", grey, 8, Greys(256),
                         [=](std::uint32_t x, std::uint32_t y) {
                             return depth == 16 ? (Wide(x, y, 0) & 0xFFFF) >> 8 : Pattern(x, y, 0) & 255;
                         },
                         hidden});
        TPngFields rgba = Fields(6, std::uint8_t(depth), depth == 16);
        rgba.Sample = [=](std::uint32_t x, std::uint32_t y, int s) {
            return s == 3 ? AlphaOf(x, y, depth) : (depth == 16 ? Wide : Pattern)(x, y, s);
        };
        const int shift = depth - 8;
        rules.push_back({"RGBA",
                         rgba,
                         24,
                         {},
                         [=](std::uint32_t x, std::uint32_t y) {
                             const auto& f = depth == 16 ? Wide : Pattern;
                             const std::uint32_t mask = (1u << depth) - 1;
                             return Rgb((f(x, y, 0) & mask) >> shift, (f(x, y, 1) & mask) >> shift,
                                        (f(x, y, 2) & mask) >> shift);
                         },
                         hidden});
    }
    // tRNS: palette entries with alpha, a grey key, a colour key (16-bit keys compare all 16 bits).
    {
        TPngFields png = Fields(3, 4);
        png.Plte = Palette(16);
        png.Trns = {0, 128};  // entry 0 transparent, entry 1 half, the rest opaque
        rules.push_back({"palette with tRNS", png, 4, TableOf(png.Plte), index(4, 16),
                         CountWhere(png, [](std::uint32_t x, std::uint32_t y) { return Pattern(x, y, 0) % 16 < 2; })});
        TPngFields grey = Fields(0, 16);
        grey.Sample = [](std::uint32_t x, std::uint32_t y, int) {
            return x % 4 == 0 ? 0x1234u : x % 4 == 1 ? 0x1299u : y;
        };
        grey.Trns = {0x12, 0x34};
        rules.push_back({"grey with a 16-bit key", grey, 8, Greys(256),
                         [](std::uint32_t x, std::uint32_t y) {
                             return x % 4 == 0 ? 0x12u : x % 4 == 1 ? 0x12u : (y >> 8) & 255;
                         },
                         CountWhere(grey, [](std::uint32_t x, std::uint32_t) { return x % 4 == 0; })});
        TPngFields rgb = Fields(2, 8);
        rgb.Sample = [](std::uint32_t x, std::uint32_t, int s) { return x % 2 ? 10u + std::uint32_t(s) : 200u; };
        rgb.Trns = {0, 10, 0, 11, 0, 12};
        rules.push_back({"RGB with a colour key",
                         rgb,
                         24,
                         {},
                         [](std::uint32_t x, std::uint32_t) { return x % 2 ? Rgb(10, 11, 12) : Rgb(200, 200, 200); },
                         CountWhere(rgb, [](std::uint32_t x, std::uint32_t) { return x % 2 == 1; })});
    }
    // Ancillary chunks change nothing: gamma, a colour profile's sRGB, text; an animation gives its first image.
    {
        TPngFields png = Fields(2, 8);
        png.Before = PngChunk("gAMA", Be32(100000));
        const TBytes srgb = PngChunk("sRGB", {0}), text = PngChunk("tEXt", {'A', 0, 'b'});
        png.Before.insert(png.Before.end(), srgb.begin(), srgb.end());
        png.Before.insert(png.Before.end(), text.begin(), text.end());
        png.After = PngChunk("tEXt", {'C', 0, 'd'});
        rules.push_back({"gamma, sRGB and text", png, 24, {}, Rgb8});

        TPngFields apng = png;
        TBytes actl = Be32(2);
        const TBytes plays = Be32(0);
        actl.insert(actl.end(), plays.begin(), plays.end());
        apng.Before = PngChunk("acTL", actl);
        TBytes fctl = Be32(0);
        for (std::uint32_t v : {apng.Width, apng.Height, 0u, 0u}) {
            const TBytes b = Be32(v);
            fctl.insert(fctl.end(), b.begin(), b.end());
        }
        fctl.insert(fctl.end(), {0, 1, 0, 1, 0, 0});
        const TBytes first = PngChunk("fcTL", fctl);
        apng.Before.insert(apng.Before.end(), first.begin(), first.end());
        // The second frame's control and data: other pixels, which must not show.
        TBytes second = fctl;
        second[3] = 1;
        apng.After = PngChunk("fcTL", second);
        const TBytes fdat = PngChunk("fdAT", {0, 0, 0, 2, 0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        apng.After.insert(apng.After.end(), fdat.begin(), fdat.end());
        rules.push_back({"animated: the first image", apng, 24, {}, Rgb8});
    }
    return rules;
}

TEST(PngRead, EachColourTypeAndDepthBecomesItsBmpForm) {
    for (const TRule& rule : Rules()) {
        SCOPED_TRACE(std::string(rule.Name) + ", " + std::to_string(rule.Png.Depth) + " bits");
        std::uint64_t nonOpaque = 99;
        const TBitmapImage image = Read(BuildPng(rule.Png), &nonOpaque);
        ASSERT_EQ(image.Width, int(rule.Png.Width));
        ASSERT_EQ(image.Height, int(rule.Png.Height));
        ASSERT_EQ(image.BitCount, rule.BitCount);
        EXPECT_EQ(image.Colors, rule.Colors);
        EXPECT_EQ(nonOpaque, rule.NonOpaque);
        int wrong = 0;
        for (std::uint32_t y = 0; y < rule.Png.Height; ++y)
            for (std::uint32_t x = 0; x < rule.Png.Width; ++x)
                if (image.PixelValue(int(x), int(y)) != rule.Value(x, y) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << image.PixelValue(int(x), int(y))
                                  << " instead of " << rule.Value(x, y);
        // Bits past the last pixel and the padding are 0, as a BMP we write has them.
        TBitmapImage zeroed;
        zeroed.Reset(image.Width, image.Height, image.BitCount);
        for (int y = 0; y < image.Height; ++y)
            for (int x = 0; x < image.Width; ++x) zeroed.SetPixelValue(x, y, image.PixelValue(x, y));
        EXPECT_TRUE(zeroed.SameRows(image)) << "stray bits after the pixels";
    }
}

// The same images with their rows under each of the five filters (every depth, so each distance a filter
// looks back, and the first row of each pass) and their data over many IDAT chunks, one of them empty.
TEST(PngRead, FilteredRowsAndSplitImageDataGiveTheSamePixels) {
    for (const TRule& rule : Rules()) {
        SCOPED_TRACE(std::string(rule.Name) + ", " + std::to_string(rule.Png.Depth) + " bits");
        TPngFields filtered = rule.Png;
        filtered.Filters = 5;
        filtered.IdatSize = 7;
        std::uint64_t nonOpaque = 99;
        const TBitmapImage image = Read(BuildPng(filtered), &nonOpaque);
        const TBitmapImage plain = Read(BuildPng(rule.Png));
        ASSERT_EQ(image.BitCount, plain.BitCount);
        EXPECT_TRUE(image.SameRows(plain));
        EXPECT_EQ(nonOpaque, rule.NonOpaque);
    }
}

TEST(PngRead, PhysInMetresBecomesTheResolution) {
    TPngFields png = Fields(2, 8);
    TBytes phys = Be32(3780);
    const TBytes y = Be32(2835);
    phys.insert(phys.end(), y.begin(), y.end());
    phys.push_back(1);
    png.Before = PngChunk("pHYs", phys);
    const TBitmapImage image = Read(BuildPng(png));
    EXPECT_EQ(image.XPelsPerMeter, 3780);
    EXPECT_EQ(image.YPelsPerMeter, 2835);
    // An aspect ratio alone (unit 0) is no resolution.
    phys.back() = 0;
    png.Before = PngChunk("pHYs", phys);
    EXPECT_EQ(Read(BuildPng(png)).XPelsPerMeter, 0);
}

// Damaged files, each with what libspng or our limit says is wrong.
struct TDamaged {
    const char* Name;
    TBytes File;
    std::string Reason;  // a part of what the reader says is wrong
};
std::vector<TDamaged> DamagedPngs() {
    const TPngFields good = Fields(2, 8);
    const TBytes file = BuildPng(good);
    TBytes badCrc = file;
    badCrc[badCrc.size() - 12 - 1] ^= 0x40;  // the last byte of IDAT's CRC, before the 12 bytes of IEND
    TPngFields endless = good;
    endless.EndlessDeflate = true;
    TPngFields badAdler = good;
    badAdler.BadChecksum = true;
    TPngFields overflowing = good;
    overflowing.Overflow = 50u << 20;
    // 40,000 x 40,000 RGB pixels: 4.8 GB, past the limit; only the header needs to be there.
    TBytes hugeHeader(BuildPng(Fields(2, 8, false, 1, 1)));
    const TBytes ihdrWidth = Be32(40000);
    std::copy(ihdrWidth.begin(), ihdrWidth.end(), hugeHeader.begin() + 16);
    std::copy(ihdrWidth.begin(), ihdrWidth.end(), hugeHeader.begin() + 20);
    const TBytes fixedCrc = PngChunk("IHDR", TBytes(hugeHeader.begin() + 16, hugeHeader.begin() + 29));
    std::copy(fixedCrc.begin(), fixedCrc.end(), hugeHeader.begin() + 8);
    TPngFields noPlte = Fields(3, 8);
    TPngFields badFilter = good;
    badFilter.Filters = 6;  // row 5 gets filter type 5
    TPngFields criticalAfter = good;
    criticalAfter.After = PngChunk("ABCD", {1});
    TPngFields idatApart = good;
    idatApart.After = PngChunk("tEXt", {'A', 0, 'b'});
    const TBytes more = PngChunk("IDAT", {0x03, 0x00});
    idatApart.After.insert(idatApart.After.end(), more.begin(), more.end());
    TPngFields split = good;
    split.IdatSize = 50;
    TBytes badSplitCrc = BuildPng(split);
    badSplitCrc[8 + 25 + 12 + 8 + 50 + 3] ^= 1;  // the second IDAT chunk with data: the last byte of its CRC
    TBytes badIendCrc = file;
    badIendCrc.back() ^= 1;
    // An ancillary chunk whose checksum is wrong, before the image data and after it.
    TBytes badText = PngChunk("tEXt", {'A', 0, 'b'});
    badText.back() ^= 1;
    TPngFields badAncillaryBefore = good, badAncillaryAfter = good;
    badAncillaryBefore.Before = badText;
    badAncillaryAfter.After = badText;
    return {
        {"bad CRC", badCrc, "checksum"},
        {"cut inside IDAT", TBytes(file.begin(), file.begin() + 60), "ends before its image"},
        {"cut before IEND", TBytes(file.begin(), file.end() - 12), "ends before its image"},
        {"signature only", TBytes(file.begin(), file.begin() + 8), "ends before its image"},
        {"decompression that does not end", BuildPng(endless), "does not end"},
        {"decompression that runs on past the image", BuildPng(overflowing), "goes on past the image"},
        {"image data with a bad zlib checksum", BuildPng(badAdler), "IDAT stream"},
        {"dimensions past the limit", hugeHeader, "40000 x 40000 pixels are more than a sheet may hold"},
        {"palette image without PLTE", BuildPng(noPlte), "PLTE"},
        {"a row filter PNG does not define", BuildPng(badFilter), "row filter"},
        {"a critical chunk after the image data", BuildPng(criticalAfter), "ABCD chunk after the image data"},
        {"IDAT chunks apart", BuildPng(idatApart), "IDAT chunk after the image data"},
        {"bad CRC in a later IDAT chunk", badSplitCrc, "checksum"},
        {"bad CRC of IEND", badIendCrc, "checksum"},
        {"bad CRC of an ancillary chunk before the image data", BuildPng(badAncillaryBefore), "checksum"},
        {"bad CRC of an ancillary chunk after the image data", BuildPng(badAncillaryAfter), "tEXt chunk's checksum"},
    };
}

TEST(PngRead, DamagedFilesAreRefusedAsAnInvalidBitmapWithAReason) {
    for (const TDamaged& d : DamagedPngs()) {
        SCOPED_TRACE(d.Name);
        try {
            Read(d.File);
            ADD_FAILURE() << "read";
        } catch (const TInvalidImage& e) {
            EXPECT_EQ(e.Message(), SInvalidBitmap);
            EXPECT_NE(e.Reason().find(d.Reason), std::string::npos) << e.Reason();
        }
    }
}

TEST(PngRead, TheFileNameDoesNotMatterOnlyTheSignature) {
    const std::string dir = testing::TempDir();
    const std::string png = dir + "/sheet_really_png.bmp", bmp = dir + "/sheet_really_bmp.png";
    TPngFields f = Fields(3, 8);
    f.Plte = Palette(256);
    WriteFileBytes(png, BuildPng(f));
    TBitmap picture(5, 3, 24);
    picture.SaveToFile(bmp);
    TBitmap a, b;
    TReadFacts facts;
    a.LoadFromFile(png, &facts);
    EXPECT_TRUE(facts.Png);
    EXPECT_EQ(a.Width(), 37);
    b.LoadFromFile(bmp, &facts);
    EXPECT_FALSE(facts.Png);
    EXPECT_EQ(b.Width(), 5);
    std::remove(png.c_str());
    std::remove(bmp.c_str());
}

TEST(PngRead, AnArchivesSheetStaysBmpOnly) {
    TPngFields f = Fields(2, 8);
    TMemoryStream stream(BuildPng(f));
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(stream);
        ADD_FAILURE() << "a PNG loaded as an embedded sheet";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), SInvalidBitmap);
    }
}

// ---- writing ----

TBitmapImage ThroughPng(const TBitmapImage& image) {
    TMemoryStream out;
    WritePng(image, out);
    return Read(out.Data());
}

TEST(PngWrite, PaletteSheetsKeepTableAndIndexesOthersBecomeRgb) {
    struct Case {
        int BitCount;
        int Width;
    };
    for (const Case c : {Case{1, 35}, Case{4, 33}, Case{8, 31}, Case{24, 29}}) {
        SCOPED_TRACE(c.BitCount);
        TBitmapImage image;
        image.Reset(c.Width, 9, c.BitCount);
        for (auto& entry : image.Colors) entry = {std::uint8_t(entry.Blue ^ 0x5A), entry.Green, 17, 0};
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < c.Width; ++x) image.SetPixelValue(x, y, std::uint32_t(x * 31 + y * 97) * 0x010203u);
        image.XPelsPerMeter = 2835;
        image.YPelsPerMeter = 3780;
        const TBitmapImage back = ThroughPng(image);
        EXPECT_EQ(back.BitCount, c.BitCount);
        EXPECT_EQ(back.Colors, image.Colors);
        EXPECT_TRUE(back.SameRows(image));
        EXPECT_EQ(back.XPelsPerMeter, 2835);
        EXPECT_EQ(back.YPelsPerMeter, 3780);
    }
    // 16- and 32-bit sheets go out as 8-bit RGB: the same colours, 24 bits deep.
    for (const int bits : {16, 32}) {
        SCOPED_TRACE(bits);
        TBitmapImage image;
        image.Reset(13, 5, bits);
        image.BottomUp = true;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x) image.SetPixelValue(x, y, std::uint32_t(x * 2654435761u + y * 40503u));
        const TBitmapImage back = ThroughPng(image);
        EXPECT_EQ(back.BitCount, 24);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x) EXPECT_EQ(back.Pixel(x, y), image.Pixel(x, y)) << x << ", " << y;
    }
}

TEST(PngWrite, AShortTableIsFilledWithBlackUpToTheHighestIndexUsed) {
    TBitmapImage image;
    image.Reset(4, 1, 8);
    image.Colors.resize(3);
    for (int x = 0; x < 4; ++x) image.SetPixelValue(x, 0, std::uint32_t(x * 2));  // 0, 2, 4, 6
    const TBitmapImage back = ThroughPng(image);
    ASSERT_EQ(back.Colors.size(), 7u);
    EXPECT_EQ(back.Colors[6], (TRGBQuad{0, 0, 0, 0}));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(back.Pixel(x, 0), image.Pixel(x, 0));
}

// ---- the files we write, taken apart ----

struct TChunk {
    std::string Type;
    TBytes Data;
};

std::uint32_t Be32At(const TBytes& data, std::size_t at) {
    return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8 |
           data[at + 3];
}

// The chunks of a file we wrote, in order, each checksum checked with zlib's crc32.
std::vector<TChunk> ChunksOf(const TBytes& file) {
    static const TBytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<TChunk> chunks;
    if (file.size() < 8 || !std::equal(signature.begin(), signature.end(), file.begin())) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    for (std::size_t at = 8; at < file.size();) {
        if (file.size() - at < 12) {
            ADD_FAILURE() << "a chunk cut off at " << at;
            break;
        }
        const std::uint32_t length = Be32At(file, at);
        if (file.size() - at - 12 < length) {
            ADD_FAILURE() << "a chunk longer than the file at " << at;
            break;
        }
        TChunk chunk{std::string(file.begin() + at + 4, file.begin() + at + 8),
                     TBytes(file.begin() + at + 8, file.begin() + at + 8 + length)};
        const uLong crc = crc32(0, file.data() + at + 4, 4 + length);
        EXPECT_EQ(Be32At(file, at + 8 + length), crc) << chunk.Type << " at " << at;
        at += 12 + length;
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// The IDAT chunks' data inflated by zlib: every row with its filter type first.
TBytes ImageDataOf(const std::vector<TChunk>& chunks, std::size_t size) {
    TBytes deflated;
    for (const TChunk& c : chunks)
        if (c.Type == "IDAT") deflated.insert(deflated.end(), c.Data.begin(), c.Data.end());
    TBytes rows(size + 1);  // room for one byte too many, to see that there is none
    uLongf got = uLongf(rows.size());
    EXPECT_EQ(uncompress(rows.data(), &got, deflated.data(), uLong(deflated.size())), Z_OK);
    EXPECT_EQ(got, size);
    rows.resize(size);
    return rows;
}

// The file decoded by libspng alone (its inflate, its row filters, its chunk checks through IEND) as RGB,
// compared with the colours the image shows.
void ExpectSpngReadsTheImage(const TBytes& file, const TBitmapImage& image) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    ASSERT_EQ(spng_set_png_buffer(ctx.get(), file.data(), file.size()), 0);
    std::size_t size = 0;
    ASSERT_EQ(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &size), 0);
    ASSERT_EQ(size, std::size_t(image.Width) * std::size_t(image.Height) * 3);
    TBytes rgb(size);
    ASSERT_EQ(spng_decode_image(ctx.get(), rgb.data(), size, SPNG_FMT_RGB8, 0), 0);
    EXPECT_EQ(spng_decode_chunks(ctx.get()), 0);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const std::uint8_t* p = rgb.data() + (std::size_t(y) * std::size_t(image.Width) + std::size_t(x)) * 3;
            const TColor c = image.Pixel(x, y);
            ASSERT_EQ(RGB(p[0], p[1], p[2]), c) << x << ", " << y;
        }
}

TBytes Written(const TBitmapImage& image) {
    TMemoryStream out;
    WritePng(image, out);
    return out.Data();
}

void SetRgb(TBitmapImage& image, int x, int y, const std::uint8_t* rgb) {
    std::uint8_t* p = image.ScanLine(y) + 3 * std::size_t(x);
    p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
}

TEST(PngWrite, ChunksInOrderWithTheirFieldsAndChecksums) {
    struct Case {
        const char* Name;
        int BitCount;
        std::int32_t XPels, YPels;
        bool Phys;
    };
    const Case cases[] = {
        {"palette with a resolution", 4, 2835, 3780, true}, {"RGB without one", 24, 0, 0, false},
        {"one direction only", 8, 2835, 0, true},           {"a negative one is left out", 24, -1, 3780, false},
        {"the other way round", 1, 3780, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmapImage image;
        image.Reset(21, 6, c.BitCount);
        image.XPelsPerMeter = c.XPels;
        image.YPelsPerMeter = c.YPels;
        const bool palette = c.BitCount <= 8;
        std::vector<std::string> expected = {"IHDR"};
        if (palette) expected.push_back("PLTE");
        if (c.Phys) expected.push_back("pHYs");
        expected.insert(expected.end(), {"IDAT", "IEND"});
        const TBytes file = Written(image);
        const std::vector<TChunk> chunks = ChunksOf(file);
        std::vector<std::string> types;
        for (const TChunk& chunk : chunks) types.push_back(chunk.Type);
        ASSERT_EQ(types, expected);

        const TBytes ihdr = {
            0, 0, 0, 21, 0, 0, 0, 6, std::uint8_t(palette ? c.BitCount : 8), std::uint8_t(palette ? 3 : 2), 0, 0, 0};
        EXPECT_EQ(chunks[0].Data, ihdr);
        if (palette) {
            EXPECT_EQ(chunks[1].Data.size(), 3u << c.BitCount);
        }
        if (c.Phys) {
            TBytes phys = Be32(std::uint32_t(c.XPels));
            const TBytes y = Be32(std::uint32_t(c.YPels));
            phys.insert(phys.end(), y.begin(), y.end());
            phys.push_back(1);  // per metre
            EXPECT_EQ(chunks[palette ? 2 : 1].Data, phys);
        }
        EXPECT_TRUE(chunks.back().Data.empty());
        ExpectSpngReadsTheImage(file, image);
    }
}

// Rows made for each filter type to win by the least sum of magnitudes, each after a row of noise: pixels
// of 0 and 255 alternating (no filter: half the bytes are -1, where sub makes all of them +-1), a ramp
// (sub: steps of 10), the row above again (up and Paeth both leave zeros: the lower type wins), a row built
// to be exactly what average predicts, and one that repeats the row above on its left half and its own
// left pixel on its right half, over a row of one colour there (Paeth: only the pixel where they meet).
TEST(PngWrite, EachRowGetsTheFilterThatLeavesLeastAndDecodesBack) {
    constexpr int Width = 16, Height = 10;
    constexpr std::size_t N = 3 * Width;
    std::vector<TBytes> rows(Height, TBytes(N));
    for (int y = 0; y < Height; y += 2)
        for (std::size_t i = 0; i < N; ++i)
            rows[y][i] = std::uint8_t(std::uint32_t(i * 7919 + std::size_t(y) * 104729) * 2654435761u >> 24);
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t x = i / 3;
        rows[1][i] = x % 2 ? 255 : 0;
        rows[3][i] = std::uint8_t(10 * x);
        rows[5][i] = rows[4][i];
        const int a = i >= 3 ? rows[7][i - 3] : 0;
        rows[7][i] = std::uint8_t((a + rows[6][i]) >> 1);
        if (x >= Width / 2) rows[8][i] = 40;
        rows[9][i] = x < Width / 2 ? rows[8][i] : 200;
    }
    TBitmapImage image;
    image.Reset(Width, Height, 24);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) SetRgb(image, x, y, rows[y].data() + 3 * x);

    const TBytes file = Written(image);
    const TBytes data = ImageDataOf(ChunksOf(file), (N + 1) * Height);
    for (int type = 0; type <= 4; ++type)
        EXPECT_EQ(data[(N + 1) * std::size_t(2 * type + 1)], type) << "row " << 2 * type + 1;
    ExpectSpngReadsTheImage(file, image);
    TMemoryStream stream(file);
    EXPECT_TRUE(ReadPng(stream).SameRows(image));

    // Palette rows go out as they are, whatever a filter would save.
    TBitmapImage indexed;
    indexed.Reset(Width, Height, 8);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) indexed.SetPixelValue(x, y, std::uint32_t(10 * x + y));
    const TBytes indexes = ImageDataOf(ChunksOf(Written(indexed)), (Width + 1) * Height);
    for (int y = 0; y < Height; ++y) EXPECT_EQ(indexes[std::size_t(y) * (Width + 1)], 0) << "row " << y;
}

// Noise does not compress: the image data is more than one IDAT chunk of at most 256 KiB holds.
TEST(PngWrite, ImageDataPastAChunkGoesOverSeveralIdatChunks) {
    TBitmapImage image;
    image.Reset(320, 400, 24);
    std::uint32_t seed = 1;
    for (std::uint8_t& byte : image.Bits) byte = std::uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    const TBytes file = Written(image);
    const std::vector<TChunk> chunks = ChunksOf(file);
    std::size_t idats = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].Type != "IDAT") continue;
        ++idats;
        EXPECT_LE(chunks[i].Data.size(), 256u * 1024) << i;
        EXPECT_TRUE(i + 1 == chunks.size() || chunks[i + 1].Type == "IDAT" || chunks[i + 1].Type == "IEND");
    }
    EXPECT_GE(idats, 2u);
    ExpectSpngReadsTheImage(file, image);
    TMemoryStream stream(file);
    EXPECT_TRUE(ReadPng(stream).SameRows(image));
}

// The smallest images: one pixel, one column (a row no wider than the distance the filters look back), and
// an empty one, which writes nothing.
TEST(PngWrite, OnePixelOneColumnAndEmptyImages) {
    struct Case {
        int Width, Height, BitCount;
    };
    for (const Case c : {Case{1, 1, 1}, Case{1, 1, 4}, Case{1, 1, 8}, Case{1, 1, 16}, Case{1, 1, 24}, Case{1, 1, 32},
                         Case{1, 9, 24}, Case{2, 9, 24}, Case{1, 9, 8}}) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height) + ", " + std::to_string(c.BitCount));
        TBitmapImage image;
        image.Reset(c.Width, c.Height, c.BitCount);
        const std::uint32_t span = c.BitCount >= 24 ? 0xFFFFFF : c.BitCount == 16 ? 0x7FFF : (1u << c.BitCount) - 1;
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x)
                image.SetPixelValue(x, y, std::uint32_t(y * 0x3F2B17 + x * 0x1D0905 + 1) & span);
        const TBytes file = Written(image);
        ExpectSpngReadsTheImage(file, image);
        TMemoryStream stream(file);
        const TBitmapImage back = ReadPng(stream);
        EXPECT_EQ(back.Width, c.Width);
        EXPECT_EQ(back.Height, c.Height);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) EXPECT_EQ(back.Pixel(x, y), image.Pixel(x, y)) << x << ", " << y;
    }
    for (const Case c : {Case{0, 0, 24}, Case{5, 0, 8}, Case{0, 5, 24}}) {
        TBitmapImage image;
        image.Reset(c.Width, c.Height, c.BitCount);
        EXPECT_TRUE(Written(image).empty()) << c.Width << " x " << c.Height;
    }
}

}  // namespace
