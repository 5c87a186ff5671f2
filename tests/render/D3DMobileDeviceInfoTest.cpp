// The device information of the Direct3D Mobile back end, read from the device layer's adapter on
// a display of its own and written to the report log: every line in its order, the answers the
// adapter gives (capabilities, accepted formats) and the display parameters it sets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "diagnostics/Log.h"
#include "render/D3DMobileDeviceInfo.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"
#include "support/DeviceSession.h"

namespace taskreel::test {
namespace {

namespace fs = std::filesystem;

// The report logs beside the test, each line without its thread prefix; the logs are removed.
std::vector<std::string> reportLines() {
    // readlink adds no terminating zero, so the path is built from the returned length; a failure,
    // -1, counts as length 0 instead of turning into a huge size_t.
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    fs::path folder = fs::path(std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0)).parent_path();
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (entry.path().filename().string().rfind("Taskreel.Report.", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            size_t colon = line.find(": ");
            // Only the text up to the first ": " goes, and only on lines that start with 0x:
            // "0x1a2b: Surface caps: ---" becomes "Surface caps: ---", its second colon kept.
            // Lines without the prefix stay whole, blank ones included.
            lines.push_back(line.rfind("0x", 0) == 0 && colon != std::string::npos ? line.substr(colon + 2) : line);
        }
        // Deleting each log once read means the next call sees only newer lines; SetUp relies on
        // this to drop leftovers.
        fs::remove(entry.path());
    }
    return lines;
}

// Each wide character is cut to one char, which is right only for ASCII text such as the format
// names.
std::string narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

struct Capability {
    const char* name;
    DWORD bit;
};

// What the adapter answers, in the log's words.
std::vector<std::string> expectedInformation(IDirect3DMobile* d3d, int width, int height) {
    // The capabilities are asked of the same adapter, so yes, no and the size limits follow the
    // device at hand; the wording, the order and the R5G6B5 display format are what is fixed here.
    D3DMCAPS caps = {};
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DMDEVTYPE_DEFAULT, &caps), D3DM_OK);
    // The order of the entries is the order of the expected log lines, not that of the bit values.
    const Capability surface[] = {{"SYSIMAGESURFACE", D3DMSURFCAPS_SYSIMAGESURFACE}, {"SYSINDEXBUFFER", D3DMSURFCAPS_SYSINDEXBUFFER},
                                  {"SYSTEXTURE", D3DMSURFCAPS_SYSTEXTURE},           {"SYSVERTEXBUFFER", D3DMSURFCAPS_SYSVERTEXBUFFER},
                                  {"VIDIMAGESURFACE", D3DMSURFCAPS_VIDIMAGESURFACE}, {"VIDINDEXBUFFER", D3DMSURFCAPS_VIDINDEXBUFFER},
                                  {"VIDTEXTURE", D3DMSURFCAPS_VIDTEXTURE},           {"VIDVERTEXBUFFER", D3DMSURFCAPS_VIDVERTEXBUFFER}};
    const Capability texture[] = {{"PERSPECTIVE", D3DMPTEXTURECAPS_PERSPECTIVE}, {"POW2", D3DMPTEXTURECAPS_POW2},
                                  {"ALPHA", D3DMPTEXTURECAPS_ALPHA},             {"SQUAREONLY", D3DMPTEXTURECAPS_SQUAREONLY},
                                  {"ALPHAPALETTE", D3DMPTEXTURECAPS_ALPHAPALETTE}, {"PROJECTEDSUPPORT", D3DMPTEXTURECAPS_PROJECTEDSUPPORT},
                                  {"PROJECTED", D3DMPTEXTURECAPS_PROJECTED},     {"MIPMAP", D3DMPTEXTURECAPS_MIPMAP}};
    // Appends one line for each format accepted for this usage and type, in rising order of value
    // from 0 to 32; a refused format leaves no line at all.
    auto formats = [&](ULONG usage, D3DMRESOURCETYPE type, std::vector<std::string>& out) {
        for (int format = 0; format <= 32; ++format)
            if (SUCCEEDED(d3d->CheckDeviceFormat(0, D3DMDEVTYPE_DEFAULT, D3DMFMT_R5G6B5, usage, type, static_cast<D3DMFORMAT>(format))))
                out.push_back(narrow(d3dmFormatName(format)));
    };
    // The leading blank line belongs to the expected block, and the test's search for the start of
    // the block allows for it.
    std::vector<std::string> lines = {"", "## Device information begin",
                                      "Current display mode: " + std::to_string(width) + "x" + std::to_string(height) + ", format: D3DMFMT_R5G6B5",
                                      "", "Surface caps: ---"};
    for (const Capability& c : surface) lines.push_back(std::string("D3DMSURFCAPS_") + c.name + " - " + ((caps.SurfaceCaps & c.bit) ? "yes" : "no"));
    lines.insert(lines.end(), {"", "Surface formats: ---"});
    formats(0, D3DMRTYPE_SURFACE, lines);
    lines.insert(lines.end(), {"", "Texture caps: ---"});
    for (const Capability& c : texture) lines.push_back(std::string("D3DMPTEXTURECAPS_") + c.name + " - " + ((caps.TextureCaps & c.bit) ? "yes" : "no"));
    lines.insert(lines.end(), {"", "Maximum texture size: " + std::to_string(caps.MaxTextureWidth) + "x" + std::to_string(caps.MaxTextureHeight), "",
                               "Texture formats: ---"});
    // Textures are asked for as lockable, unlike the surfaces above, so the two format lists can
    // differ.
    formats(D3DMUSAGE_LOCKABLE, D3DMRTYPE_TEXTURE, lines);
    lines.insert(lines.end(), {"", "## Device information end", ""});
    return lines;
}

// The texture sizes are the smallest powers of two that hold the capture: 480x800 needs 512x1024,
// while 240x320 at half size is 120x160 and needs 128x256.
struct InfoCase {
    int width, height;
    bool half;
    int textureWidth, textureHeight;
};

// One device per process: the device layer keeps a thread's X connection to the first display.
class D3DMobileDeviceInfoTest : public ::testing::TestWithParam<InfoCase> {
protected:
    void SetUp() override {
        m_settings.loadDefaults();
        m_settings.m_bLog = true;
        s_pSettings = &m_settings;
        reportLines();  // no report of an earlier run
    }
    void TearDown() override { s_pSettings = nullptr; }
    Settings m_settings{SettingsOwner::Taskreel};
};

TEST_P(D3DMobileDeviceInfoTest, EveryLineInOrderAndTheDisplayParametersOfTheAdapter) {
    const InfoCase& c = GetParam();
    DeviceSession device(DeviceOptions{c.width, c.height, false, false, ""});
    ASSERT_TRUE(device.started()) << device.output();
    m_settings.m_bTextureHalf = c.half;
    // Zeroed so that the sizes checked at the end can only come from dumpDeviceInfo; the half-size
    // setting has to be in place before that call too, as the expected texture size depends on it.
    s_nScreenWidth = s_nScreenHeight = s_nTextureWidth = s_nTextureHeight = 0;
    IDirect3DMobile* d3d = Direct3DMobileCreate(D3DM_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    int maxTextureSize = 0;
    startLog(true);
    dumpDeviceInfo(d3d, &maxTextureSize);
    endLog();
    // The expectation questions the adapter as well, so it must be built before d3d is released.
    std::vector<std::string> expected = expectedInformation(d3d, c.width, c.height);
    D3DMCAPS caps = {};
    d3d->GetDeviceCaps(0, D3DMDEVTYPE_DEFAULT, &caps);
    d3d->Release();

    std::vector<std::string> lines = reportLines();
    // Stops at the line before the heading, since the expected block opens with a blank line. If
    // the heading is missing, begin ends on the last line, and the length check below fails before
    // a slice could run past the end.
    size_t begin = 0;
    while (begin + 1 < lines.size() && lines[begin + 1] != "## Device information begin") ++begin;
    ASSERT_LE(begin + expected.size(), lines.size()) << "no device information in the log";
    std::vector<std::string> logged(lines.begin() + static_cast<long>(begin), lines.begin() + static_cast<long>(begin + expected.size()));
    EXPECT_EQ(logged, expected);
    // If the adapter accepted no format, both lists would lack it and still be equal, so the
    // display format is looked for separately.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "D3DMFMT_R5G6B5"), logged.end()) << "the display format is accepted";

    EXPECT_EQ(s_nScreenWidth, c.width);
    EXPECT_EQ(s_nScreenHeight, c.height);
    EXPECT_EQ(s_eDisplayFormat, D3DMFMT_R5G6B5);
    EXPECT_EQ(s_eTextureFormat, D3DMFMT_R5G6B5);
    EXPECT_EQ(s_bVideoMemTextures, (caps.SurfaceCaps & D3DMSURFCAPS_VIDTEXTURE) != 0);
    EXPECT_EQ(maxTextureSize, static_cast<int>(caps.MaxTextureWidth));
    EXPECT_EQ(s_nTextureWidth, c.textureWidth);
    EXPECT_EQ(s_nTextureHeight, c.textureHeight);
}

INSTANTIATE_TEST_SUITE_P(Devices, D3DMobileDeviceInfoTest,
                         ::testing::Values(InfoCase{480, 800, false, 512, 1024}, InfoCase{240, 320, true, 128, 256}),
                         [](const ::testing::TestParamInfo<InfoCase>& param) {
                             // Gives the names 480x800 and 240x320Half, by which a single case can
                             // be picked to run in a process of its own.
                             return std::to_string(param.param.width) + "x" + std::to_string(param.param.height) + (param.param.half ? "Half" : "");
                         });

}  // namespace
}  // namespace taskreel::test
