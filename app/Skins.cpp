// The skins: background images the screen captures are blended over. Each is drawn once per pass
// into a memory DC of the skin size.
#include "app/MainFrame.h"
#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "render/MemoryDC.h"
#include "settings/Config.h"

namespace {

bool logOn() { return s_pSettings->m_bLog; }

void log(const wchar_t* szText) {
    if (logOn()) trace(szText);
}

// The texts and members of one skin, so that both go through the same steps.
struct SkinSlot {
    bool& bLoaded;
    const ChCtring& sFile;
    ChMemoryDC& memory;
    const wchar_t* szName;          // "BackSkin" or "ScreenSkin"
    const wchar_t* szFileFailure;   // "Can't create back skin from file %s, hResult: 0x%08X\n"
    const wchar_t* szSizeFailure;   // "Can't get back skin size, hResult: 0x%08X\n"
    const wchar_t* szDrawFailure;   // "Can't draw back skin image on the DC, hResult: 0x%08X\n"
};

void loadSkin(SkinSlot skin, IImagingFactory* pFactory, const ChCtring& sFolder) {
    int nWidth = s_pSettings->m_bTextureHalf ? s_nScreenWidth / 2 : s_nScreenWidth;
    int nHeight = s_pSettings->m_bTextureHalf ? s_nScreenHeight / 2 : s_nScreenHeight;
    skin.bLoaded = false;
    if (!skin.memory.createDC()) {
        if (logOn()) trace(ChCtring::format(L"%s DC create failed, GetLastError: %%d\n", skin.szName).c_str(), GetLastError());
        return;
    }
    if (logOn()) trace(L"%s DC created\n", skin.szName);
    if (!skin.memory.createBitmap(nWidth, nHeight, GetDeviceCaps(nullptr, BITSPIXEL))) {
        if (logOn()) trace(ChCtring::format(L"%s BMP create failed, GetLastError: %%d\n", skin.szName).c_str(), GetLastError());
        skin.memory.reset();
        return;
    }
    if (logOn()) trace(L"%s BMP created\n", skin.szName);
    skin.memory.select();

    ChCtring sPath = ChCtring::format(L"%s\\%s", sFolder.c_str(), skin.sFile.c_str());
    IImage* pImage = nullptr;
    HRESULT hr = pFactory->CreateImageFromFile(sPath.c_str(), &pImage);
    if (FAILED(hr)) {
        if (logOn()) trace(skin.szFileFailure, skin.sFile.c_str(), static_cast<unsigned>(hr));
        skin.memory.reset();
        return;
    }
    if (logOn()) trace(L"%s image loaded\n", skin.szName);
    SIZE size = {};
    hr = pImage->GetPhysicalDimension(&size);
    if (FAILED(hr)) {
        if (logOn()) trace(skin.szSizeFailure, static_cast<unsigned>(hr));
    } else {
        if (logOn()) trace(L"%s image dimensions got\n", skin.szName);
        // The whole image is stretched over the whole skin.
        RECT destination = {0, 0, nWidth, nHeight};
        RECT source = {0, 0, size.cx, size.cy};
        hr = pImage->Draw(skin.memory.dc(), &destination, &source);
        if (SUCCEEDED(hr)) {
            skin.bLoaded = true;
            if (logOn()) trace(L"%s image is drawn to DC\n", skin.szName);
        } else if (logOn()) {
            trace(skin.szDrawFailure, static_cast<unsigned>(hr));
        }
    }
    pImage->Release();
    // A skin that could not be measured or drawn is of no use: its DC goes now, not never.
    if (!skin.bLoaded) skin.memory.reset();
}

}  // namespace

void ChMainFrame::createSkins() {
    ChCtring sFolder = programFolder();
    Settings& settings = *s_pSettings;
    if (settings.m_bBackSkin)
        loadSkin({settings.m_bBackSkin, settings.m_sBackSkin, m_backSkin, L"BackSkin",
                  L"Can't create back skin from file %s, hResult: 0x%08X\n", L"Can't get back skin size, hResult: 0x%08X\n",
                  L"Can't draw back skin image on the DC, hResult: 0x%08X\n"},
                 m_pImagingFactory, sFolder);
    if (settings.m_bScreenSkin)
        loadSkin({settings.m_bScreenSkin, settings.m_sScreenSkin, m_screenSkin, L"ScreenSkin", L"Can't create screen skin from file %s, hResult: 0x%08X\n",
                  L"Can't get screen skin size, hResult: 0x%08X\n", L"Can't draw screen skin image on the DC, hResult: 0x%08X\n"},
                 m_pImagingFactory, sFolder);
    // New tasks' placeholders are drawn on the screen skin (render/TaskLabel.cpp).
    if (m_pRenderer) m_pRenderer->setScreenSkin(settings.m_bScreenSkin ? m_screenSkin.dc() : nullptr);
}

void ChMainFrame::destroySkins() {
    if (m_pRenderer) m_pRenderer->setScreenSkin(nullptr);
    if (s_pSettings->m_bBackSkin) {
        m_backSkin.reset();
        log(L"BackSkin destroyed\n");
    }
    if (s_pSettings->m_bScreenSkin) {
        m_screenSkin.reset();
        log(L"ScreenSkin destroyed\n");
    }
}
