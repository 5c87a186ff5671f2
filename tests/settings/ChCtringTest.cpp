/*
 * Checks that copies are independent, that ordering goes by code unit, and that lower-casing,
 * trimming, path splitting and formatting give exact results.
 */
#include <gtest/gtest.h>

#include "settings/ChCtring.h"

TEST(ChCtring, CopiesDeeplyAndComparesByCodeUnits) {
    ChCtring a(L"Config");
    ChCtring b = a;
    b += L"!";
    EXPECT_EQ(a, ChCtring(L"Config"));
    EXPECT_EQ(b, ChCtring(L"Config!"));
    EXPECT_TRUE(ChCtring(L"Config") < ChCtring(L"Control"));
    EXPECT_TRUE(ChCtring(L"RemoveAction") < ChCtring(L"Render"));
    EXPECT_TRUE(ChCtring(L"Z") < ChCtring(L"a"));  // upper case before lower case
    EXPECT_TRUE(ChCtring(L"Debug") < ChCtring(L"Debug2"));
    ChCtring moved = std::move(b);
    // The text moved out of b is "Config!", six letters and the mark.
    EXPECT_EQ(moved.length(), 7u);
}

TEST(ChCtring, LowerCasesTrimsAndSplitsPaths) {
    EXPECT_EQ(ChCtring(L"MANILA.Exe").toLower(), ChCtring(L"manila.exe"));
    // Lower-casing reaches beyond ASCII: 00C9 becomes 00E9.
    EXPECT_EQ(ChCtring(L"\x00C9T\x00C9").toLower(), ChCtring(L"\x00E9t\x00E9"));
    ChCtring padded(L" a b \t\r\n ");
    padded.trimRight();
    // Only the end is trimmed.
    EXPECT_EQ(padded, ChCtring(L" a b"));
    EXPECT_EQ(ChCtring(L"\\opt\\bin\\Taskreel.exe").fileName(), ChCtring(L"Taskreel.exe"));
    EXPECT_EQ(ChCtring(L"plain").fileName(), ChCtring(L"plain"));
    EXPECT_EQ(ChCtring::format(L"%s\\%d", L"dir", 5), ChCtring(L"dir\\5"));
}
