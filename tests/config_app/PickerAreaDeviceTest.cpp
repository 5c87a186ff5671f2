// Only taps inside a picker's list area pick: an entry scrolled under the title bar or lying under
// the bottom edge is not there for the user, and a tap there picks nothing. The settings program's
// image picker, with more images than its list area shows, on a device at both sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "config_app/ImagePicker.h"
// The fixture includes Xlib, whose macros would clash with the names above: it comes last.
#include "ProgramFixture.h"

using namespace taskreel::test;

namespace {

class PickerArea : public ConfigProgram, public testing::WithParamInterface<PageSize> {
protected:
    // Twelve images beside the program: six rows of the grid, more than the list area shows.
    void installImages(const SwitcherInstall& install) {
        for (int i = 10; i < 22; ++i)
            std::system(("cp '" TASKREEL_SAMPLE_IMAGE "' '" + install.folder() + "/sky" + std::to_string(i) + ".png'").c_str());
    }
    // The picker's list area on this screen, as the program lays it out.
    void measure() {
        ChImagePicker probe;
        ASSERT_TRUE(probe.create());
        Canvas background(s_geometry.m_nScreenWidth, s_geometry.m_nScreenHeight);
        probe.open(background.dc());
        m_nContentTop = probe.contentTop();
        m_nContentBottom = probe.contentTop() + probe.contentHeight();
        probe.destroy();
    }
    // The screen's pixels in a rectangle, row by row.
    static std::vector<uint32_t> pixels(const RECT& rc) {
        auto screen = grabScreen();
        std::vector<uint32_t> values;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) values.push_back(screen->at(x, y));
        return values;
    }
    int m_nContentTop = 0;
    int m_nContentBottom = 0;
};

TEST_P(PickerArea, TapsOnTheTitleBarAndTheBottomEdgePickNothing) {
    const int W = GetParam().nWidth, S = GetParam().nHeight;
    startDevice(W, S, true, false);
    if (HasFatalFailure()) return;
    SwitcherInstall install("[Debug]\nLog = Off\n");
    installImages(install);
    auto config = startConfig(install);
    ASSERT_NE(configWindow(), nullptr);
    Layout layout;
    measure();
    Finger finger;
    const ChMetrics& m = s_geometry.m_metrics;
    const int nCell = m.m_nImagePickerCell, nPitch = nCell + m.m_nImagePickerRowGap;
    const int nLeftColumn = m.m_nImagePickerColumnInset + nCell / 2;
    auto* pBackSkin = dynamic_cast<ChImageFileItem*>(layout.page().items()[2]);
    ASSERT_NE(pBackSkin, nullptr);
    const POINT browse{pBackSkin->m_nButtonX + pBackSkin->m_button.width() / 2,
                       pBackSkin->m_nTop + pBackSkin->m_nButtonY + pBackSkin->m_button.height() / 2};
    ASSERT_TRUE(waitUntil([&] { return layout.screenShows(0, 3); }, std::chrono::seconds(10)));
    const uint32_t pageTop = grabScreen()->at(W / 2, 2);
    tap(finger, browse);
    ASSERT_TRUE(waitUntil([&] { return grabScreen()->at(W / 2, 2) != pageTop; })) << "the picker opened";
    // The first cell as the picker opens; the grid's rows all show the same picture.
    const RECT rcFirst{m.m_nImagePickerColumnInset, m_nContentTop, m.m_nImagePickerColumnInset + nCell, m_nContentTop + nCell};
    ASSERT_TRUE(waitUntil([&] { return grabScreen()->at(nLeftColumn, m_nContentTop + nCell / 2) != 0xFFFFFFu; })) << "the grid is drawn";
    const std::vector<uint32_t> firstCell = pixels(rcFirst);

    // The rows below the list area lie under the bottom edge: a tap there picks nothing.
    tap(finger, POINT{nLeftColumn, S - 2});

    // Dragged up past its end, the list springs back so that its last row ends at the bottom of the
    // list area; its first rows are then under the title bar.
    finger.move(nLeftColumn, m_nContentBottom - 5);
    finger.button(true);
    for (int i = 1; i <= 8; ++i) finger.move(nLeftColumn, m_nContentBottom - 5 - (m_nContentBottom - m_nContentTop - 10) * i / 8);
    finger.button(false);
    const RECT rcLast{rcFirst.left, m_nContentBottom - nCell, rcFirst.right, m_nContentBottom};
    ASSERT_TRUE(waitUntil([&] { return pixels(rcLast) == firstCell; }, std::chrono::seconds(10))) << "the list came to rest at its end";
    // Of the cells under the title bar, the one that shows most of itself there (away from the
    // cancel button, which is on the right): a tap in the middle of what lies under the bar.
    const int nScroll = m_nContentBottom - m_nContentTop - (nCell + 5 * nPitch);
    int nTop = 0, nBottom = 0;
    for (int k = 0; k < 6; ++k) {
        const int y = m_nContentTop + nScroll + k * nPitch;
        const int nFrom = std::max(0, y), nTo = std::min(y + nCell, m_nContentTop);
        if (nTo - nFrom > nBottom - nTop) nTop = nFrom, nBottom = nTo;
    }
    ASSERT_GT(nBottom - nTop, 2) << "a row lies under the title bar";
    tap(finger, POINT{nLeftColumn, (nTop + nBottom) / 2});

    // Cancel: back on the page, and Apply writes no skin.
    tap(finger, POINT{W - m.m_nDialogButtonRightMargin - 10, m.m_nDialogButtonTop + 10});
    ASSERT_TRUE(waitUntil([&] { return grabScreen()->at(W / 2, 2) == pageTop; })) << "back on the page";
    install.writeSettings("[Debug]\nLog = Off\n");
    tap(finger, layout.barButton(kBarApply));
    EXPECT_TRUE(waitUntil([&] { return install.settingsText().find("BackSkin = Off\n") != std::string::npos; }))
        << install.settingsText();
    EXPECT_EQ(install.settingsText().find("BackSkin = sky"), std::string::npos) << install.settingsText();
    tap(finger, layout.barButton(kBarClose));
    EXPECT_EQ(config->waitForExit(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, PickerArea, testing::Values(PageSize{240, 320}, PageSize{480, 800}));

}  // namespace
