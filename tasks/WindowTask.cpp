// ChWindowTask: the task's names, its picture in the back end's form, placement and drawing.
#include "tasks/WindowTask.h"

#include "device/kernel.h"
#include "device/user.h"
#include "diagnostics/Log.h"
#include "diagnostics/Profiler.h"
#include "render/DisplayParameters.h"
#include "tasks/WheelGeometry.h"

namespace {

// Ties one window to the picture that the back end draws for it. create() reads the names and
// makes the picture, moveWindow() records the place and scale, and draw() passes them on if the
// task is visible. Code outside changes m_nX directly, so a moveWindow() call must follow for back
// ends that keep vertices.
constexpr int kPathLength = 1000;

bool logOn() { return s_pSettings->m_bLog; }

}  // namespace

ChWindowTask::ChWindowTask(ChRenderBackEnd& renderer)
    : m_hWnd(nullptr), m_nX(s_nScreenWidth / 2), m_nY(0), m_fScale(0.8f), m_bReturning(false), m_szExePath(new wchar_t[kPathLength]()),
      m_eOnRemove(OnRemoveType::Close), m_bRegistered(false), m_renderer(renderer) {}

// False means the task is unusable and the caller must delete it: the title did not arrive within
// about 1000 ms, or the picture could not be made. The title is fetched before the picture, so a
// hung window costs no picture.
bool ChWindowTask::create(HWND hWnd, const ChCtring& sPath) {
    if (logOn()) trace(L"WindowTask create: 0x%08X, create begin\n", HandleToULong(hWnd));
    m_hWnd = hWnd;
    if (hWnd) {
        m_sExeName = sPath.fileName();
        m_eOnRemove = s_pSettings->onRemoveAction(m_sExeName);
        _snwprintf(m_szExePath, kPathLength, L"%s", sPath.toLower().c_str());
        wchar_t szName[kPathLength] = L"";
        DWORD_PTR nResult = 0;
        if (!SendMessageTimeoutW(hWnd, WM_GETTEXT, kPathLength, reinterpret_cast<LPARAM>(szName), SMTO_NORMAL, 1000, &nResult)) {
            if (logOn()) trace(L"Window 0x%08X WM_GETTEXT send timeout, exiting\n", HandleToULong(hWnd));
            return false;
        }
        m_sWindowName = szName;
    }
    m_pPicture = m_renderer.createPicture();
    bool bResult = m_pPicture && m_pPicture->create(TaskIdentity{this, hWnd, m_sWindowName, m_sExeName, m_szExePath, m_renderer.screenSkin()});
    if (bResult && logOn()) trace(L"WindowTask create: 0x%08X, create success\n", HandleToULong(hWnd));
    return bResult;
}

// The picture goes first: it may still need the back end's context.
ChWindowTask::~ChWindowTask() {
    m_pPicture.reset();
    delete[] m_szExePath;
    m_szExePath = nullptr;
}

// The position is stored even when the task is out of sight, but the picture is not placed then.
// draw() applies the same visibility test, so the outdated vertices are not drawn.
void ChWindowTask::moveWindow(int nY, float fScale) {
    profileBegin(L"ChWindowTask::moveWindow");
    m_nY = nY;
    m_fScale = fScale;
    // The GDI back ends work out their rectangle when they draw; the 3D back ends keep vertices.
    if (m_pPicture && m_pPicture->placesOnMove() && visible()) m_pPicture->place(m_nX, m_nY, m_fScale, alpha());
    profileEnd(L"ChWindowTask::moveWindow");
}

bool ChWindowTask::visible() const {
    profileBegin(L"ChWindowTask::visible");
    bool bVisible = wheel::isVisible(m_nX, m_nY, m_fScale, s_nScreenWidth, s_nScreenHeight);
    profileEnd(L"ChWindowTask::visible");
    return bVisible;
}

bool ChWindowTask::isPastRemoveLine() const { return wheel::isPastRemoveLine(m_nX, s_nScreenWidth); }

bool ChWindowTask::isOffScreen() const { return wheel::isOffScreen(m_nX, m_fScale, s_nScreenWidth); }

float ChWindowTask::alpha() const { return wheel::taskAlpha(s_pSettings->m_nOpacity, m_fScale); }

void ChWindowTask::draw() {
    // Each draw moves a returning task one step towards the centre; at the centre the steps end
    // although the flag stays set. The move must precede the visibility test, or a task out of
    // sight would be judged by its old place.
    if (m_bReturning && m_nX != s_nScreenWidth / 2) {
        m_nX = wheel::springBackStep(m_nX, s_nScreenWidth);
        moveWindow(m_nY, m_fScale);
    }
    if (!visible() || !m_pPicture) return;
    m_pPicture->draw(m_nX, m_nY, m_fScale, alpha());
}

void ChWindowTask::updateFromCapture() {
    if (m_pPicture) m_pPicture->updateFromCapture();
}

void ChWindowTask::updateTexture(HWND hWnd) {
    if (m_pPicture) m_pPicture->updateTexture(hWnd);
}
