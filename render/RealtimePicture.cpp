// ChRealtimePicture: what the box shows, read once when the task is made, and the box itself.
#include "render/RealtimePicture.h"

#include "render/DisplayParameters.h"
#include "render/TaskLabel.h"

// The label does not change while the task lives, so it is put together here and not per frame.
bool ChRealtimePicture::createRealtime(const TaskIdentity& task) {
    ChCtring sMemoryKB;
    if (task.hWnd) {
        sMemoryKB = ChCtring::format(L"%u", windowProcessMemoryKB(task.hWnd));
        m_hIcon = shellIcon(task.sExePath.c_str());
        iconSize(m_hIcon, &m_nIconWidth, &m_nIconHeight);
    }
    m_sLabel = ChCtring::format(L"%s\n%s\n%s KB", task.sWindowName.c_str(), task.sExeName.c_str(), sMemoryKB.c_str());
    return true;
}

ChRealtimePicture::~ChRealtimePicture() {
    if (m_hIcon) DestroyIcon(m_hIcon);
}

// A labelled box for every task; the alpha is not used.
void ChRealtimePicture::renderRealtime(int nX, int nY, float fScale, float) {
    float fHalfWidth = static_cast<float>(s_nScreenWidth) * fScale * 0.5f;
    float fHalfHeight = static_cast<float>(s_nScreenHeight) * fScale * 0.5f;
    int nLeft = static_cast<int>(static_cast<float>(nX) - fHalfWidth);
    int nTop = static_cast<int>(static_cast<float>(nY) - fHalfHeight);
    int nRight = static_cast<int>(static_cast<float>(nX) + fHalfWidth);
    int nBottom = static_cast<int>(static_cast<float>(nY) + fHalfHeight);
    HDC hDC = m_backEnd.targetDC();
    fillRect(hDC, RECT{nLeft, nTop, nRight, nBottom}, kPlaceholderGrey);
    drawLabel(hDC, m_sLabel, labelArea(nLeft, nTop, nRight));
    if (m_hIcon)
        DrawIconEx(hDC, nLeft + (nRight - m_nIconWidth - nLeft) / 2, nTop + (nBottom - m_nIconHeight - nTop) / 2, m_hIcon, 0, 0, 0, nullptr,
                   DI_NORMAL);
}
