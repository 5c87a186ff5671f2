// The back colour setting: eight hexadecimal digits typed into a field (0xAARRGGBB), and a
// swatch button showing the colour over a checkerboard, which opens the colour chooser.
#pragma once

#include <string>

#include "config_app/ImageButton.h"
#include "config_app/ItemPaint.h"
#include "config_app/TextField.h"

// The colour of the eight hexadecimal digits, most significant first; a character that is not
// a hexadecimal digit counts as 0, and an empty text gives 0.
unsigned int parseHexColor(const std::wstring& sText);
std::wstring formatHexColor(unsigned int dwColor);

// A push button with a colour preview inside its frame.
class ChColorSwatch : public ChImageButton {
public:
    ChColorSwatch(int nId, ChListener* pListener, unsigned int& dwColor);
    ~ChColorSwatch() override;
    ChColorSwatch(const ChColorSwatch&) = delete;
    ChColorSwatch& operator=(const ChColorSwatch&) = delete;

    bool isDirty() override { return m_bDirty || m_dwColor != m_dwDrawnColor; }
    // Draws the frame and the preview when dirty.
    void draw(HDC hdc, int x, int y) override;

    // The preview's pixel at (x, y) as 0x00RRGGBB: the colour blended over a 3 x 3 checkerboard
    // of white and grey cells by its alpha.
    static unsigned int previewPixel(unsigned int dwColor, int nSize, int x, int y);

    unsigned int& m_dwColor;
    unsigned int m_dwDrawnColor;

private:
    void renderPreview();

    int m_nSize;
    HDC m_hPreviewDC = nullptr;
    HBITMAP m_hPreviewBitmap = nullptr;
    HGDIOBJ m_hOldPreviewBitmap = nullptr;
    unsigned char* m_pPreviewBits = nullptr;
};

class ChColorItem : public ChWidget, public ChTextChangedListener {
public:
    ChColorItem(const std::wstring& sTitle, const std::wstring& sDescription, int nButtonId, ChListener* pWindow,
                unsigned int& dwSetting);
    void paint() override;
    void reload() override;
    bool isDirty() override { return m_field.isDirty() || m_swatch.isDirty() || m_dwSetting != m_dwCached; }
    void update(HDC hdc, int x, int y, RECT& rcDirty) override;
    // Only remember the setting, so the update does not retype what the user is typing.
    void onChar(wchar_t /*ch*/, int /*nRepeat*/) override { m_dwCached = m_dwSetting; }
    void onKeyDown(int /*nKey*/) override { m_dwCached = m_dwSetting; }
    int onStylus(int nKind, int x, int y) override;
    void onTextChanged(ChTextField* pField) override;

    const std::wstring m_sTitle;
    const std::wstring m_sDescription;
    unsigned int& m_dwSetting;
    unsigned int m_dwCached;
    ChTextField m_field;
    ChColorSwatch m_swatch;
    int m_nFieldX = 0;
    int m_nFieldY = 0;
    int m_nSwatchX = 0;
    int m_nSwatchY = 0;

private:
    ChTextColumn m_column;
};
