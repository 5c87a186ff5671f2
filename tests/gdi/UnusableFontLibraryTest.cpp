// Text when a font library cannot be loaded (this executable builds the raster engine naming a
// fontconfig that is not installed): a font selects as usual, but measuring and drawing fail as
// for a font that does not resolve, nothing is drawn, nothing crashes, and standard error says
// once which library could not be loaded.
#include <string>

#include "RasterFixture.h"
#include "support/CapturedStderr.h"
#include "support/TextCount.h"

using namespace raster_test;
using taskreel::test::CapturedStderr;
using taskreel::test::countOf;

namespace {

constexpr uint32_t kBackground = 0x00336699;

TEST(UnusableFontLibrary, TextDrawsNothingAndTheLibraryIsNamedOnce) {
    TestBitmap bitmap(Format::X8R8G8B8, 120, 40);
    ASSERT_TRUE(bitmap.valid());
    bitmap.fill(kBackground);
    LOGFONTW logFont{};
    logFont.lfHeight = 20;
    HFONT font = CreateFontIndirectW(&logFont);
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(bitmap.dc(), font);
    SetTextColor(bitmap.dc(), RGB(255, 255, 255));
    SetBkColor(bitmap.dc(), RGB(0, 0, 0));
    SetBkMode(bitmap.dc(), OPAQUE);

    CapturedStderr captured;
    for (int round = 0; round < 2; ++round) {
        RECT box{0, 0, 120, 40};
        SIZE size{};
        TEXTMETRICW metrics{};
        EXPECT_EQ(DrawTextW(bitmap.dc(), L"Taskreel", -1, &box, DT_SINGLELINE), 0);
        EXPECT_FALSE(ExtTextOutW(bitmap.dc(), 0, 0, 0, nullptr, L"Taskreel", 8, nullptr));
        EXPECT_FALSE(GetTextExtentPoint32W(bitmap.dc(), L"Taskreel", 8, &size));
        EXPECT_FALSE(GetTextMetricsW(bitmap.dc(), &metrics));
    }
    const std::string text = captured.text();
    SelectObject(bitmap.dc(), old);
    DeleteObject(font);

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) ASSERT_EQ(bitmap.get(x, y) & 0xFFFFFF, kBackground) << "x=" << x << " y=" << y;
    EXPECT_EQ(countOf(text, "cannot load " TASKREEL_ABSENT_FONTCONFIG ": "), 1u) << text;
    EXPECT_EQ(countOf(text, "\n"), 1u) << text;
}

}  // namespace
