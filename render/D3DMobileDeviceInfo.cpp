/*
 * Asks the adapter for its display mode, its capabilities and its accepted formats, in that order,
 * and turns the answers into globals that the picture code reads when it creates textures and
 * quads. The mode has to come first, because each format check passes s_eDisplayFormat back to the
 * adapter. If the mode or the capabilities cannot be read, the dump stops there and whatever it
 * would have set afterwards keeps its earlier value. The log setting gates only the trace output;
 * the queries and assignments run either way.
 */
#include "render/D3DMobileDeviceInfo.h"

#include <iterator>

#include "diagnostics/Log.h"
#include "render/DisplayParameters.h"
#include "settings/Config.h"

D3DMFORMAT s_eDisplayFormat = D3DMFMT_UNKNOWN;
D3DMFORMAT s_eTextureFormat = D3DMFMT_R5G6B5;
// Remains false until the capabilities have been read, which makes createTexture use the system
// memory pool.
bool s_bVideoMemTextures = false;

namespace {

// Every D3DMFORMAT value from 0 to 32, in the order of their numbers.
const wchar_t* const kFormatNames[] = {
    L"D3DMFMT_UNKNOWN",     L"D3DMFMT_R8G8B8",      L"D3DMFMT_A8R8G8B8",        L"D3DMFMT_X8R8G8B8",
    L"D3DMFMT_R5G6B5",      L"D3DMFMT_X1R5G5B5",    L"D3DMFMT_A1R5G5B5",        L"D3DMFMT_A4R4G4B4",
    L"D3DMFMT_R3G3B2",      L"D3DMFMT_A8R3G3B2",    L"D3DMFMT_X4R4G4B4",        L"D3DMFMT_A8P8",
    L"D3DMFMT_P8",          L"D3DMFMT_A8",          L"D3DMFMT_UYVY",            L"D3DMFMT_YUY2",
    L"D3DMFMT_DXT1",        L"D3DMFMT_DXT2",        L"D3DMFMT_DXT3",            L"D3DMFMT_DXT4",
    L"D3DMFMT_DXT5",        L"D3DMFMT_D32",         L"D3DMFMT_D15S1",           L"D3DMFMT_D24S8",
    L"D3DMFMT_D16",         L"D3DMFMT_D24X8",       L"D3DMFMT_D24X4S4",         L"D3DMFMT_INDEX16",
    L"D3DMFMT_INDEX32",     L"D3DMFMT_VERTEXDATA",  L"D3DMFMT_D3DMVALUE_FLOAT", L"D3DMFMT_D3DMVALUE_FIXED",
    L"D3DMFMT_NUMFORMAT",
};
constexpr int kFormatCount = static_cast<int>(std::size(kFormatNames));
// The format number is used directly as the index into the table, so a name inserted or dropped
// would shift those after it. The assertion catches a changed count, not a changed order.
static_assert(kFormatCount == 33, "the formats 0 to 32");

// szText is a complete trace format with one %s, which receives "yes" or "no" depending on whether
// dwBit is set.
struct CapabilityLine {
    const wchar_t* szText;
    DWORD dwBit;
};

const CapabilityLine kSurfaceCaps[] = {
    {L"D3DMSURFCAPS_SYSIMAGESURFACE - %s\n", D3DMSURFCAPS_SYSIMAGESURFACE},
    {L"D3DMSURFCAPS_SYSINDEXBUFFER - %s\n", D3DMSURFCAPS_SYSINDEXBUFFER},
    {L"D3DMSURFCAPS_SYSTEXTURE - %s\n", D3DMSURFCAPS_SYSTEXTURE},
    {L"D3DMSURFCAPS_SYSVERTEXBUFFER - %s\n", D3DMSURFCAPS_SYSVERTEXBUFFER},
    {L"D3DMSURFCAPS_VIDIMAGESURFACE - %s\n", D3DMSURFCAPS_VIDIMAGESURFACE},
    {L"D3DMSURFCAPS_VIDINDEXBUFFER - %s\n", D3DMSURFCAPS_VIDINDEXBUFFER},
    {L"D3DMSURFCAPS_VIDTEXTURE - %s\n", D3DMSURFCAPS_VIDTEXTURE},
    {L"D3DMSURFCAPS_VIDVERTEXBUFFER - %s\n", D3DMSURFCAPS_VIDVERTEXBUFFER},
};

const CapabilityLine kTextureCaps[] = {
    {L"D3DMPTEXTURECAPS_PERSPECTIVE - %s\n", D3DMPTEXTURECAPS_PERSPECTIVE},
    {L"D3DMPTEXTURECAPS_POW2 - %s\n", D3DMPTEXTURECAPS_POW2},
    {L"D3DMPTEXTURECAPS_ALPHA - %s\n", D3DMPTEXTURECAPS_ALPHA},
    {L"D3DMPTEXTURECAPS_SQUAREONLY - %s\n", D3DMPTEXTURECAPS_SQUAREONLY},
    {L"D3DMPTEXTURECAPS_ALPHAPALETTE - %s\n", D3DMPTEXTURECAPS_ALPHAPALETTE},
    {L"D3DMPTEXTURECAPS_PROJECTEDSUPPORT - %s\n", D3DMPTEXTURECAPS_PROJECTEDSUPPORT},
    {L"D3DMPTEXTURECAPS_PROJECTED - %s\n", D3DMPTEXTURECAPS_PROJECTED},
    {L"D3DMPTEXTURECAPS_MIPMAP - %s\n", D3DMPTEXTURECAPS_MIPMAP},
};

// Reads the setting on each call, so s_pSettings must point to the settings before anything here
// runs.
bool logOn() { return s_pSettings->m_bLog; }

// The text is handed to trace as its format string, so it must not contain percent signs.
void log(const wchar_t* szText) {
    if (logOn()) trace(szText);
}

// N is deduced from the table, so a capability can be added to either array without adjusting a
// count.
template <size_t N>
void logCapabilities(const CapabilityLine (&aLines)[N], DWORD dwCaps) {
    for (const CapabilityLine& line : aLines)
        if (logOn()) trace(line.szText, (dwCaps & line.dwBit) ? L"yes" : L"no");
}

// Every format of the table that the adapter accepts for that use and resource type.
void logFormats(IDirect3DMobile* pD3D, ULONG nUsage, D3DMRESOURCETYPE eType) {
    for (int nFormat = 0; nFormat < kFormatCount; ++nFormat) {
        HRESULT hResult = pD3D->CheckDeviceFormat(D3DMADAPTER_DEFAULT, D3DMDEVTYPE_DEFAULT, s_eDisplayFormat, nUsage, eType,
                                                  static_cast<D3DMFORMAT>(nFormat));
        if (SUCCEEDED(hResult) && logOn()) trace(L"%s\n", kFormatNames[nFormat]);
    }
}

}  // namespace

const wchar_t* d3dmFormatName(int nFormat) {
    // The range test comes before the lookup: 4 gives D3DMFMT_R5G6B5, while -1 and 33 both give
    // the entry at index 0.
    return nFormat >= 0 && nFormat < kFormatCount ? kFormatNames[nFormat] : kFormatNames[D3DMFMT_UNKNOWN];
}

void dumpDeviceInfo(IDirect3DMobile* pD3D, int* pnMaxTextureSize) {
    log(L"\n");
    log(L"## Device information begin\n");
    D3DMDISPLAYMODE mode = {};
    HRESULT hResult = pD3D->GetAdapterDisplayMode(D3DMADAPTER_DEFAULT, &mode);
    if (FAILED(hResult)) {
        if (logOn()) trace(L"GetAdapterDisplayMode failed, hResult: 0x%08X\n\n", static_cast<unsigned>(hResult));
        return;
    }
    if (logOn())
        trace(L"Current display mode: %dx%d, format: %s\n", static_cast<int>(mode.Width), static_cast<int>(mode.Height),
              d3dmFormatName(mode.Format));
    s_nScreenWidth = static_cast<int>(mode.Width);
    s_nScreenHeight = static_cast<int>(mode.Height);
    // Must be set before logFormats runs, which names this as the display format in its checks.
    s_eDisplayFormat = mode.Format;
    // Fixed whatever the display format is. The texture and the image surfaces that are copied
    // into it are both created with this value.
    s_eTextureFormat = D3DMFMT_R5G6B5;

    D3DMCAPS caps = {};
    hResult = pD3D->GetDeviceCaps(D3DMADAPTER_DEFAULT, D3DMDEVTYPE_DEFAULT, &caps);
    // By now the screen size and display format are already those of the new mode; only the video
    // memory flag and the texture sizes stay as they were.
    if (FAILED(hResult)) {
        if (logOn()) trace(L"GetDeviceCaps failed, hResult: 0x%08X\n\n", static_cast<unsigned>(hResult));
        return;
    }
    log(L"\n");
    log(L"Surface caps: ---\n");
    logCapabilities(kSurfaceCaps, caps.SurfaceCaps);
    // Decides the pool in createTexture: video memory if the bit is set, system memory otherwise.
    s_bVideoMemTextures = (caps.SurfaceCaps & D3DMSURFCAPS_VIDTEXTURE) != 0;

    log(L"\n");
    log(L"Surface formats: ---\n");
    logFormats(pD3D, 0, D3DMRTYPE_SURFACE);

    log(L"\n");
    log(L"Texture caps: ---\n");
    logCapabilities(kTextureCaps, caps.TextureCaps);

    log(L"\n");
    if (logOn())
        trace(L"Maximum texture size: %dx%d\n", static_cast<int>(caps.MaxTextureWidth), static_cast<int>(caps.MaxTextureHeight));
    *pnMaxTextureSize = static_cast<int>(caps.MaxTextureWidth);  // the height limit is not used
    // The trial texture of the device's creation has the final size.
    setWindowTextureSize(s_pSettings->m_bTextureHalf, *pnMaxTextureSize);

    log(L"\n");
    log(L"Texture formats: ---\n");
    // Asks with the lockable usage, which createTexture requests as well, so the list differs in
    // meaning from the surface list above, where the usage is 0.
    logFormats(pD3D, D3DMUSAGE_LOCKABLE, D3DMRTYPE_TEXTURE);

    log(L"\n");
    log(L"## Device information end\n");
    log(L"\n");
}
