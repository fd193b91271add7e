/*
 * Runs tia's command code in-process or a shell command in a child process, capturing status and
 * output, and builds sheets and archives as bytes in memory for tests to write out.
 */
#include "tia_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "tia.h"

TRun Tia(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"tia"};
    // These pointers borrow from args, so args must stay unchanged until RunTia returns.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out, err;
    const int status = RunTia(int(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

Bytes Rle8Sheet(int rows) {
    TBmpFields bmp;
    bmp.Width = 320;
    bmp.Height = rows * 32;
    bmp.BitCount = 8;
    bmp.Compression = BiRle8;
    for (int i = 0; i < 256; ++i) bmp.Table.insert(bmp.Table.end(), {std::uint8_t(i), std::uint8_t(255 - i), 0, 0});
    // Each row is two runs, 255 + 65 = 320 pixels, since a run's count is one byte; 0, 0 ends the
    // row. Row 3 is 255 pixels of 3, then 65 of 4; indexes wrap past 255.
    for (int y = 0; y < bmp.Height; ++y)
        bmp.Pixels.insert(bmp.Pixels.end(), {255, std::uint8_t(y), 65, std::uint8_t(y + 1), 0, 0});
    bmp.Pixels.insert(bmp.Pixels.end(), {0, 1});
    return BuildBmp(bmp);
}

Bytes V5Sheet(int rows) {
    TBmpFields bmp;
    bmp.HeaderSize = 124;
    bmp.Width = 320;
    bmp.Height = rows * 32;
    // A row is 320 * 3 = 960 bytes, already a multiple of four, so it needs no padding.
    for (int i = 0; i < 320 * 3 * bmp.Height; ++i) bmp.Pixels.push_back(std::uint8_t(i * 7));
    return BuildBmp(bmp);
}

Bytes CoreSheet(int rows) {
    auto sheet = PatternBitmap(320, rows * 32, 4);
    sheet->MutableImage().CoreHeader = true;
    return BmpBytes(*sheet);
}

Bytes BitFieldSheet(int rows) {
    auto sheet = PatternBitmap(320, rows * 32, 16);
    TBitmapImage& image = sheet->MutableImage();
    image.BitFields = true;
    image.Masks[0] = 0xF800;
    image.Masks[1] = 0x07E0;
    image.Masks[2] = 0x001F;
    return BmpBytes(*sheet);
}

Bytes Archive(const std::string& kind, std::int32_t count, const Bytes& sheet, std::uint8_t seed) {
    return ArchiveBytes(kind, count, AttrPattern(std::size_t(count), seed), sheet);
}

std::pair<int, std::string> Shell(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string out;
    char buffer[4096];
    // Reading to the end before pclose keeps the command from blocking on a full pipe.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
