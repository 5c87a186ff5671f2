// The window manager under the OpenGL ES back end: the back-colour quad that dims the captured
// screen behind the wheel, and the blending switch around the back window, which must cover the
// previous frame completely whatever Render/Alpha says.
#include "diagnostics/Log.h"
#include "render/GlesMath.h"
#include "render/OpenGLBinding.h"
#include "tasks/WindowManager.h"

namespace {

void checkGL(const wchar_t* szText) {
    GLenum nError = s_gles.glGetError();
    if (nError != GL_NO_ERROR && s_pSettings->m_bLog) trace(szText, static_cast<int>(nError));
}

}  // namespace

// The quad is built once; a back colour without alpha means there is no quad at all.
bool ChWindowManager::createBackGL() {
    if (!gles::hasBackQuad(s_pSettings->m_dwBackColor)) return true;
    gles::backQuad(m_afBackVertices, m_afBackTexCoords);
    gles::backColour(s_pSettings->m_dwBackColor, m_afBackColor);
    return true;
}

// Drawn untextured in the back colour; texturing is switched on again for the tasks.
void ChWindowManager::renderBackGL() {
    if (!gles::hasBackQuad(s_pSettings->m_dwBackColor)) return;
    s_gles.glDisable(GL_TEXTURE_2D);
    checkGL(L"ChWindowManager::renderBack.glDisable(GL_TEXTURE_2D) failed, glGetError: %d\n");
    s_gles.glColor4f(m_afBackColor[0], m_afBackColor[1], m_afBackColor[2], m_afBackColor[3]);
    checkGL(L"ChWindowManager::renderBack.glColor4f failed, glGetError: %d\n");
    s_gles.glEnableClientState(GL_VERTEX_ARRAY);
    checkGL(L"ChWindowManager::renderBack.glEnableClientState(GL_VERTEX_ARRAY) failed, glGetError: %d\n");
    s_gles.glVertexPointer(4, GL_FLOAT, 0, m_afBackVertices);
    checkGL(L"ChWindowManager::renderBack.glVertexPointer failed, glGetError: %d\n");
    s_gles.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, gles::kQuadIndices);
    checkGL(L"ChWindowManager::renderBack.glDrawElements failed, glGetError: %d\n");
    s_gles.glEnable(GL_TEXTURE_2D);
    checkGL(L"ChWindowManager::renderBack.glEnable(GL_TEXTURE_2D) failed, glGetError: %d\n");
}

// The back window is drawn opaque; afterwards blending is on for everything drawn over it.
void ChWindowManager::setBlendingGL(bool bOn) {
    if (bOn) {
        s_gles.glEnable(GL_BLEND);
        checkGL(L"glEnable(GL_BLEND), error: %d\n");
    } else {
        s_gles.glDisable(GL_BLEND);
        checkGL(L"glDisable(GL_BLEND), error: %d\n");
    }
}
