#include "platform/desktop/office_documents.h"

namespace vl::desktop {

HRESULT OfficeDocument::Check(Kind wanted) const {
    if (FAILED(failure_)) return failure_;
    return kind_ == wanted ? S_OK : E_NOINTERFACE;
}

HRESULT OfficeDocument::WordSelection(std::optional<std::u16string>& text) const {
    std::lock_guard lock(mutex_);
    const HRESULT hr = Check(Kind::WordDocument);
    if (SUCCEEDED(hr)) text = wordSelection_;
    return hr;
}

HRESULT OfficeDocument::WordPath(std::u16string& path) const {
    std::lock_guard lock(mutex_);
    const HRESULT hr = Check(Kind::WordDocument);
    if (SUCCEEDED(hr)) path = location_;
    return hr;
}

HRESULT OfficeDocument::ExcelSelection(std::optional<std::vector<std::u16string>>& cells) const {
    std::lock_guard lock(mutex_);
    const HRESULT hr = Check(Kind::ExcelWorkbook);
    if (SUCCEEDED(hr)) cells = cells_;
    return hr;
}

HRESULT OfficeDocument::ExcelFullName(std::u16string& fullName) const {
    std::lock_guard lock(mutex_);
    const HRESULT hr = Check(Kind::ExcelWorkbook);
    if (SUCCEEDED(hr)) fullName = location_;
    return hr;
}

void OfficeDocument::SetWordSelection(std::optional<std::u16string> text) {
    std::lock_guard lock(mutex_);
    wordSelection_ = std::move(text);
}

void OfficeDocument::SetSelectedCells(std::optional<std::vector<std::u16string>> cells) {
    std::lock_guard lock(mutex_);
    cells_ = std::move(cells);
}

void OfficeDocument::SetLocation(std::u16string location) {
    std::lock_guard lock(mutex_);
    location_ = std::move(location);
}

void OfficeDocument::SetFailure(HRESULT failure) {
    std::lock_guard lock(mutex_);
    failure_ = failure;
}

}  // namespace vl::desktop
