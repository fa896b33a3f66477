/*
 * Keeps one named mapping and gives atomic access to the value at its start. Loads, stores and
 * additions go through View and At, so they need a cell that Open has accepted.
 */
#include "ipc/qlCommunicationControl/qlSharedCell.h"

#include <atomic>

namespace vl::ipc {
namespace {

// Names are kept as the platform keeps a path-length name.
constexpr std::size_t kMaxNameLength = 259;

template <typename T>
std::atomic_ref<T> At(std::span<std::byte> view) {
    return std::atomic_ref<T>(*reinterpret_cast<T*>(view.data()));
}

}  // namespace

bool qlSharedCell::Open(std::u16string_view name, std::size_t size) {
    // Closing first means that a failed Open leaves the cell closed, even if it was open before.
    Close();
    auto mapping = win::FileMapping::Create(name, size);
    // A larger mapping is accepted, and View still shows only the first `size` bytes.
    if (!mapping || mapping->Size() < size) return false;
    mapping_ = std::move(mapping);
    name_ = std::u16string(name.substr(0, kMaxNameLength));
    size_ = size;
    return true;
}

void qlSharedCell::Close() {
    mapping_.reset();
    size_ = 0;
}

std::span<std::byte> qlSharedCell::View() const {
    if (!mapping_) return {};
    return mapping_->View().first(size_);
}

std::int32_t qlSharedCell::LoadInt32() const {
    return At<std::int32_t>(View()).load();
}
void qlSharedCell::StoreInt32(std::int32_t value) const {
    At<std::int32_t>(View()).store(value);
}
std::int16_t qlSharedCell::LoadInt16() const {
    return At<std::int16_t>(View()).load();
}
void qlSharedCell::StoreInt16(std::int16_t value) const {
    At<std::int16_t>(View()).store(value);
}
void qlSharedCell::AddInt32(std::int32_t delta) const {
    // A single atomic step: two processes adding 1 together always leave +2.
    At<std::int32_t>(View()).fetch_add(delta);
}

}  // namespace vl::ipc
