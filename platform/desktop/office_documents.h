// Office documents that a browser window of the model desktop hosts: a Word document or an Excel
// workbook shown inside the browser, as the shell's collection of browser windows hands them out
// (ShellWindow::Document, shell_windows.h). What the system reads of them, as Word's and Excel's
// automation gives it: Word's selection text and the active document's folder, Excel's selected
// cells (or a chart in their place) and the workbook's full name.
//
// Each read answers an HRESULT, as a call into another process does: S_OK, or the failure a test
// switches on (E_FAIL for an application that is busy, RPC_E_DISCONNECTED for one that has gone
// away), which every read then answers until it is switched off. Tests change the document at any
// time from any thread; each read sees it as it is at the call.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/hresult.h"

namespace vl::desktop {

class OfficeDocument {
public:
    enum class Kind { WordDocument, ExcelWorkbook };
    explicit OfficeDocument(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }

    // --- Word: Application.Selection.Text (nullopt: the application has no selection) and
    // Application.ActiveDocument.Path.
    HRESULT WordSelection(std::optional<std::u16string>& text) const;
    HRESULT WordPath(std::u16string& path) const;
    // --- Excel: the values of the selected cells in the range's order (nullopt: the selection
    // is not a range of cells, a chart for one) and the workbook's FullName.
    HRESULT ExcelSelection(std::optional<std::vector<std::u16string>>& cells) const;
    HRESULT ExcelFullName(std::u16string& fullName) const;
    // A read of the other kind's members answers E_NOINTERFACE.

    // --- What tests set.
    void SetWordSelection(std::optional<std::u16string> text);
    void SetSelectedCells(std::optional<std::vector<std::u16string>> cells);
    // The Word document's folder, or the workbook's full name.
    void SetLocation(std::u16string location);
    // Every read answers `failure` from now on (S_OK: the reads work again).
    void SetFailure(HRESULT failure);

private:
    HRESULT Check(Kind wanted) const;

    const Kind kind_;
    mutable std::mutex mutex_;
    std::optional<std::u16string> wordSelection_;
    std::optional<std::vector<std::u16string>> cells_ = std::vector<std::u16string>{};
    std::u16string location_;
    HRESULT failure_ = S_OK;
};

}  // namespace vl::desktop
