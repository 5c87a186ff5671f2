// The window picker ("Select window") and the process picker ("Select process"): the device's
// top-level windows, listed once at start-up as rows with their program's icon and the window's
// title (full-screen visible windows only) or the program's file name. Names are listed once
// each, in code-unit order; the first window with a name wins.
#pragma once

#include <memory>
#include <vector>

#include "config_app/PickerScreen.h"
#include "config_app/Widget.h"

enum ChPickerKind { kPickWindows = 0, kPickProcesses = 1 };

class ChNamePicker : public ChPickerScreen {
public:
    static constexpr int kWindowCancelId = 401;
    static constexpr int kProcessCancelId = 402;

    explicit ChNamePicker(ChPickerKind eKind);
    ~ChNamePicker() override;

    // The base part, then the list of the device's windows or programs as it is now.
    bool create() override;
    int entryCount() const override { return static_cast<int>(m_asNames.size()); }
    int entryAt(int x, int y) const override;
    int listHeight() const override;

    const std::vector<std::wstring>& names() const { return m_asNames; }
    // The picked name; empty when nothing is selected.
    std::wstring selectedName() const;

protected:
    void paintFull(HDC hdc) override;
    void highlight(int nEntry, bool bOn) override;

private:
    struct Row {
        HDC hDC = nullptr;
        HBITMAP hBitmap = nullptr;
        HGDIOBJ hOld = nullptr;
        HICON hIcon = nullptr;
    };
    void collect();
    void paintRow(size_t i, bool bHighlighted);
    int rowLeft() const;

    ChPickerKind m_eKind;
    std::vector<std::wstring> m_asNames;
    std::vector<Row> m_aRows;
};
