// The image picker ("Select image"): thumbnails of the image files beside the program, found once
// at start-up in the extension order jpg, jpeg, gif, tiff, tif, png, bmp, in a two-column grid
// that scrolls like the other pickers. Files that do not decode are left out.
#pragma once

#include <string>
#include <vector>

#include "config_app/PickerScreen.h"

class ChImagePicker : public ChPickerScreen {
public:
    static constexpr int kCancelId = 501;

    ChImagePicker();
    ~ChImagePicker() override;

    // The base part, then the thumbnails of the folder's images. The folder defaults to the
    // program's own.
    bool create() override;
    void setFolder(const std::wstring& sFolder) { m_sFolder = sFolder; }
    int entryCount() const override { return static_cast<int>(m_aEntries.size()); }
    // The entry of the cell under the point: row × 2, plus 1 in the right column; -1 outside the
    // columns, below the last row, or on the empty right cell after an odd number of images.
    int entryAt(int x, int y) const override;
    int listHeight() const override;

    std::vector<std::wstring> fileNames() const;
    // The picked file name, without folder; empty when nothing is selected.
    std::wstring selectedName() const;
    // The folder of a program path ("\a\b\P.exe" gives "\a\b\"), as the picker searches it.
    static std::wstring folderOf(const std::wstring& sProgramPath);

protected:
    void paintFull(HDC hdc) override;
    void highlight(int nEntry, bool bOn) override;

private:
    struct Entry {
        std::wstring sName;
        HDC hDC = nullptr;
        HBITMAP hBitmap = nullptr;
        HGDIOBJ hOld = nullptr;
        int nWidth = 0;
        int nHeight = 0;
    };
    bool addThumbnail(const std::wstring& sName);
    RECT cellRect(int nEntry) const;

    std::wstring m_sFolder;
    bool m_bFolderSet = false;
    std::vector<Entry> m_aEntries;
};
