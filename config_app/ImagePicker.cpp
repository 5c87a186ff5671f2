// The image picker.
#include "config_app/ImagePicker.h"

#include <algorithm>

#include "config_app/Geometry.h"
#include "config_app/Image.h"
#include "config_app/ItemPaint.h"
#include "device/kernel.h"

namespace {

// Decodes the folder's image files into small bitmaps once, in create(), and afterwards paints
// only from those bitmaps. An image's index in m_aEntries fixes its cell: even indices go left,
// odd ones right, two to a row. listHeight, cellRect and entryAt each work out this grid from the
// same metrics, so a change to the layout must be made in all three or taps will miss the painted
// cells. Scrolling moves the cells by adding m_nScroll to their top.
constexpr COLORREF kSelectionColor = 0x70D0A8;
const wchar_t* const kExtensions[] = {L"jpg", L"jpeg", L"gif", L"tiff", L"tif", L"png", L"bmp"};

}  // namespace

ChImagePicker::ChImagePicker() : ChPickerScreen(L"Select image", kCancelId) {}

ChImagePicker::~ChImagePicker() {
    for (Entry& entry : m_aEntries) {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(entry.hDC, entry.hOld);
        DeleteDC(entry.hDC);
        DeleteObject(entry.hBitmap);
    }
}

std::wstring ChImagePicker::folderOf(const std::wstring& sProgramPath) {
    const size_t nSlash = sProgramPath.rfind(L'\\');
    return nSlash == std::wstring::npos ? L"\\" : sProgramPath.substr(0, nSlash + 1);
}

// Fits the image into a square of nSide pixels, keeping its proportions, and stores the result as
// a bitmap that m_aEntries owns. With nSide 100, a 400 x 200 image has ratio 2 and becomes 100 x
// 50; a 200 x 400 one has ratio 0.5 and becomes 50 x 100.
bool ChImagePicker::addThumbnail(const std::wstring& sName) {
    ChImage image;
    if (!loadImageFile(image, (m_sFolder + sName).c_str())) return false;
    const ChMetrics& m = s_geometry.m_metrics;
    const int nSide = m.m_nImagePickerCell - 2 * m.m_nImagePickerThumbMargin;
    Entry entry;
    entry.sName = sName;
    if (image.m_nWidth > 0 && image.m_nHeight > 0) {
        const double dRatio = static_cast<double>(image.m_nWidth) / image.m_nHeight;
        entry.nWidth = dRatio < 1.0 ? static_cast<int>(nSide * dRatio) : nSide;
        entry.nHeight = dRatio < 1.0 ? nSide : static_cast<int>(nSide / dRatio);
    }
    // A very long, thin image truncates to 0 on its short side, and one without a size is still 0
    // x 0; the bitmap needs at least one pixel each way.
    entry.nWidth = std::max(entry.nWidth, 1);
    entry.nHeight = std::max(entry.nHeight, 1);
    entry.hDC = CreateCompatibleDC(nullptr);
    entry.hBitmap = createScreenBitmap(entry.hDC, entry.nWidth, entry.nHeight);
    entry.hOld = SelectObject(entry.hDC, entry.hBitmap);
    fillWhite(entry.hDC, RECT{0, 0, entry.nWidth, entry.nHeight});
    SetStretchBltMode(entry.hDC, BILINEAR);
    drawImageStretched(image, entry.hDC, 0, 0, entry.nWidth, entry.nHeight);
    // The file's decoder is not cached and belongs to this method; the drawn bitmap replaces it.
    image.m_pImage->Release();
    m_aEntries.push_back(entry);
    return true;
}

bool ChImagePicker::create() {
    if (!ChPickerScreen::create()) return false;
    // A folder given through setFolder before this call is kept. File names are appended to it
    // directly, so it must end in a backslash.
    if (m_sFolder.empty()) {
        wchar_t szPath[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, szPath, MAX_PATH);
        m_sFolder = folderOf(szPath);
    }
    for (const wchar_t* szExtension : kExtensions) {
        WIN32_FIND_DATAW data{};
        HANDLE hFind = FindFirstFileW((m_sFolder + L"*." + szExtension).c_str(), &data);
        // No file with this extension; the others are still searched.
        if (hFind == INVALID_HANDLE_VALUE) continue;
        do {
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) addThumbnail(data.cFileName);
        } while (FindNextFileW(hFind, &data));
        FindClose(hFind);
    }
    return true;
}

std::vector<std::wstring> ChImagePicker::fileNames() const {
    std::vector<std::wstring> asNames;
    for (const Entry& entry : m_aEntries) asNames.push_back(entry.sName);
    return asNames;
}

std::wstring ChImagePicker::selectedName() const {
    return m_nSelected >= 0 && m_nSelected < entryCount() ? m_aEntries[static_cast<size_t>(m_nSelected)].sName : std::wstring();
}

int ChImagePicker::listHeight() const {
    const ChMetrics& m = s_geometry.m_metrics;
    // Rounds up, so 5 images take 3 rows. With a cell of 100 and a gap of 10 the height is 100 +
    // 110 * 2 = 320: no gap follows the last row.
    const int nRows = (entryCount() + 1) / 2;
    return nRows == 0 ? 0 : m.m_nImagePickerCell + (m.m_nImagePickerCell + m.m_nImagePickerRowGap) * (nRows - 1);
}

RECT ChImagePicker::cellRect(int nEntry) const {
    const ChMetrics& m = s_geometry.m_metrics;
    const int nCell = m.m_nImagePickerCell;
    const int x = nEntry % 2 == 0 ? m.m_nImagePickerColumnInset : s_geometry.m_nScreenWidth - m.m_nImagePickerColumnInset - nCell;
    const int y = contentTop() + m_nScroll + (nEntry / 2) * (nCell + m.m_nImagePickerRowGap);
    return rectAt(x, y, nCell, nCell);
}

int ChImagePicker::entryAt(int x, int y) const {
    const ChMetrics& m = s_geometry.m_metrics;
    const int nCell = m.m_nImagePickerCell;
    const int nPitch = nCell + m.m_nImagePickerRowGap;
    const int nOffset = y - contentTop() - m_nScroll;
    // Checked before the division, which truncates towards zero and would put a point just above
    // the list in row 0.
    if (nOffset < 0) return -1;
    const int nRight = s_geometry.m_nScreenWidth - m.m_nImagePickerColumnInset - nCell;
    int nColumn = -1;
    if (x >= m.m_nImagePickerColumnInset && x < m.m_nImagePickerColumnInset + nCell) nColumn = 0;
    if (x >= nRight && x < nRight + nCell) nColumn = 1;
    if (nColumn < 0) return -1;
    // The pitch includes the gap, so with a cell of 100 and a gap of 10 an offset of 105 still
    // belongs to row 0, and 110 starts row 1.
    const int nEntry = (nOffset / nPitch) * 2 + nColumn;
    // Past the last image (below the last row, or the right cell of an odd last row) there is
    // nothing to pick.
    return nEntry < entryCount() ? nEntry : -1;
}

// No single cell is repainted: the full redraw picks each cell's background from m_nSelected.
void ChImagePicker::highlight(int /*nEntry*/, bool /*bOn*/) { m_bFullRedraw = true; }

void ChImagePicker::paintFull(HDC hdc) {
    ChPickerScreen::paintFull(hdc);
    const int nTop = contentTop();
    // Keeps cells that are partly scrolled out from painting over what the base class drew above
    // and below the list.
    IntersectClipRect(hdc, 0, nTop, s_geometry.m_nScreenWidth, nTop + contentHeight());
    HBRUSH hSelection = CreateSolidBrush(kSelectionColor);
    for (int i = 0; i < entryCount(); ++i) {
        const RECT rc = cellRect(i);
        if (rc.bottom <= nTop || rc.top >= nTop + contentHeight()) continue;
        if (i == m_nSelected)
            FillRect(hdc, &rc, hSelection);
        else
            fillWhite(hdc, rc);
        const Entry& entry = m_aEntries[static_cast<size_t>(i)];
        // Centres the thumbnail, leaving the selection colour visible around it.
        BitBlt(hdc, rc.left + (rc.right - rc.left - entry.nWidth) / 2, rc.top + (rc.bottom - rc.top - entry.nHeight) / 2,
               entry.nWidth, entry.nHeight, entry.hDC, 0, 0, SRCCOPY);
    }
    DeleteObject(hSelection);
    SelectClipRgn(hdc, nullptr);
}
