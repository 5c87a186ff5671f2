// The settings page with a list of 10 and of 10,000 names ([Exclude windows]) at 480x800: the
// time to open the page (create and first full drawing), the process's resident set with the page
// open (the counter "resident_MB"; run one size per process, --benchmark_filter=.../10000, since
// freed memory stays with the process), and one frame of a drag over the list (the page moved by
// a few pixels and drawn again, as each stylus move does).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "config_app/ToolkitFixtures.h"
#include "config_app/SettingsPage.h"
#include "settings/Config.h"

using namespace taskreel::test;

namespace {

constexpr size_t kExcludeWindows = 39;  // the [Exclude windows] list's place on the page

double residentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The toolkit's screen, fonts and images, once for the whole run.
bool setUpScreen() {
    static const bool bReady = ChImageCache::createFactory() && setScreen(480, 800, 0) && s_fonts.create(s_geometry.m_metrics);
    return bReady;
}

struct Page {
    Settings settings{SettingsOwner::TaskreelConfig};
    ChSettingsPage page;
    explicit Page(int nNames) {
        settings.loadDefaults();
        for (int i = 0; i < nNames; ++i) {
            wchar_t szName[32];
            std::swprintf(szName, 32, L"window %05d", i);
            settings.m_setExcludeWindows.insert(szName);
        }
        page.setContents(&settings, nullptr, nullptr);
    }
    ~Page() { page.deactivate(); }
};

void BM_OpenPageWithList(benchmark::State& state) {
    if (!setUpScreen()) return state.SkipWithError("no fonts or images");
    Canvas canvas(480, 800);
    double dResident = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pPage = std::make_unique<Page>(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        pPage->page.create();
        pPage->page.setOffset(-pPage->page.items()[kExcludeWindows]->m_nTop);
        RECT rcDirty{};
        pPage->page.render(canvas.dc(), rcDirty);
        state.PauseTiming();
        dResident = std::max(dResident, residentMegabytes());
        pPage.reset();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = dResident;
}
BENCHMARK(BM_OpenPageWithList)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DragFrameOverList(benchmark::State& state) {
    if (!setUpScreen()) return state.SkipWithError("no fonts or images");
    Canvas canvas(480, 800);
    Page page(static_cast<int>(state.range(0)));
    page.page.create();
    ChWidget* pList = page.page.items()[kExcludeWindows];
    // The middle of the list at the screen's top, then a drag of 7 pixels per move, back and
    // forth over two screens.
    const int nStart = -(pList->m_nTop + pList->m_nHeight / 2);
    int nStep = 0;
    for (auto _ : state) {
        const int nPhase = nStep++ % 460;
        page.page.setOffset(nStart - 7 * (nPhase < 230 ? nPhase : 460 - nPhase));
        RECT rcDirty{};
        page.page.render(canvas.dc(), rcDirty);
    }
}
BENCHMARK(BM_DragFrameOverList)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
