// The installed program itself: exit statuses through a real process, and no Qt in it.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "tia_support.h"

namespace {

const std::string Program = TIA_PROGRAM;

TEST(Program, ExitStatusesAndStreams) {
    TempDir dir;
    WriteBmp(dir.Path("s.bmp"), 320, 64, 8);
    WriteFileBytes(dir.Path("bad.tia"), Text("Varnsel_St"));
    const std::string cd = "cd '" + dir.Dir().string() + "' && ";
    struct Case {
        std::string Args;
        int Status;
        std::string Out;  // standard error is sent to standard output after it
    };
    const Case cases[] = {
        {"pack --kind items s.bmp -o a.tia", 0, ""},
        {"check a.tia", 0, "a.tia: ok, items, 20 tiles\n"},
        {"check a.tia bad.tia 2>&1 >/dev/null", 1, "bad.tia: File signature not match.\n"},
        {"check a.tia bad.tia 2>/dev/null", 1, "a.tia: ok, items, 20 tiles\n"},
        {"flags a.tia --set 1:pass 2>&1", 2, "a.tia: flag \"pass\" is not one of items (push, box)\n"},
        {"frobnicate 2>/dev/null", 2, ""},
        {"--version", 0, std::string("tia ") + TIA_VERSION + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const auto [status, out] = Shell(cd + "'" + Program + "' " + c.Args);
        EXPECT_EQ(status, c.Status);
        EXPECT_EQ(out, c.Out);
    }
}

// The tool runs where there is no display and no Qt: nothing of Qt may be linked into it.
TEST(Program, LinksNoQt) {
    const auto [status, needed] = Shell("readelf -d '" + Program + "'");
    ASSERT_EQ(status, 0);
    EXPECT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;  // the listing really is there
    EXPECT_EQ(needed.find("Qt"), std::string::npos) << needed;
    const auto [symbolStatus, symbols] = Shell("nm -C '" + Program + "' | grep -c 'Q[A-Z][a-zA-Z]*::' || true");
    ASSERT_EQ(symbolStatus, 0);
    EXPECT_EQ(symbols, "0\n");
}

}  // namespace
