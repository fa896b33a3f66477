// The packet exports: building packets from VARIANTs or from received bytes, and the ANSI text
// helper for callers that hold 8-bit text.
#include <span>

#include "ipc/XpBridge/DataPacket.h"
#include "ipc/XpBridge/XpBridge.h"
#include "platform/base/text.h"

_dataPacket* XPCreateDataPacket(USHORT argc, ULONG id, USHORT kind, VARIANT* args) {
    auto packet = vl::xp::BuildPacket(argc, id, kind, args);
    return packet ? packet->release() : nullptr;
}

LONG XPCreateDataPacket(ULONG length, unsigned char* bytes, _dataPacket** packet) {
    if (length == 0 || !bytes || !packet) return E_INVALIDARG;
    vl::xp::PacketPtr copy;
    const HRESULT hr =
        vl::xp::CopyPacket(std::as_bytes(std::span<const unsigned char>(bytes, length)), copy);
    *packet = copy.release();
    return hr;
}

BSTR XPAllocBString(const char* text) {
    if (!text) return nullptr;
    const std::u16string wide = vl::text::FromAnsi(text);
    return SysAllocStringLen(wide.data(), UINT(wide.size()));
}
