#include "app/firefox/SocketManagerObject.h"

#include "app/firefox/FFInterface.h"
#include "platform/base/bool16.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/vb/com_member.h"

namespace vl::app::firefox {
namespace {

class SocketManagerObject final
    : public com::Object<com::Dispinterface<_SocketManager, SocketManagerObject>> {
public:
    explicit SocketManagerObject(std::shared_ptr<SocketManager> bridge)
        : bridge_(std::move(bridge)) {}

    static const com::DispatchTable& DispatchTable() {
        using M = com::DispatchMembers<SocketManagerObject>;
        static const com::DispatchTable table{
            M::Get(u"ReadyToSpeakFlag", 1, &SocketManagerObject::get_ReadyToSpeakFlag),
            M::Put(u"ReadyToSpeakFlag", 1, &SocketManagerObject::put_ReadyToSpeakFlag),
            M::Get(u"StopSpeechOnly", 2, &SocketManagerObject::get_StopSpeechOnly),
            M::Put(u"StopSpeechOnly", 2, &SocketManagerObject::put_StopSpeechOnly),
            M::Function(u"StopSpeechOnlyCalled", 3, &SocketManagerObject::StopSpeechOnlyCalled),
            M::Get(u"Connected", 4, &SocketManagerObject::get_Connected),
            M::Get(u"SpeechTextsReceived", 5, &SocketManagerObject::get_SpeechTextsReceived)};
        return table;
    }

    HRESULT get_ReadyToSpeakFlag(VARIANT_BOOL* value) {
        return vb::OutBool(value, bridge_->ReadyToSpeakFlag);
    }
    HRESULT put_ReadyToSpeakFlag(VARIANT_BOOL value) {
        bridge_->ReadyToSpeakFlag = FromVariantBool(value);
        return S_OK;
    }
    HRESULT get_StopSpeechOnly(VARIANT_BOOL* value) {
        return vb::OutBool(value, bridge_->StopSpeechOnly);
    }
    HRESULT put_StopSpeechOnly(VARIANT_BOOL value) {
        bridge_->StopSpeechOnly = FromVariantBool(value);
        return S_OK;
    }
    HRESULT StopSpeechOnlyCalled(VARIANT_BOOL* result) {
        return vb::OutBool(result, bridge_->StopSpeechOnlyCalled());
    }
    HRESULT get_Connected(VARIANT_BOOL* value) { return vb::OutBool(value, bridge_->Connected()); }
    HRESULT get_SpeechTextsReceived(LONG* value) {
        return vb::Out(value, static_cast<LONG>(bridge_->SpeechTextsReceived));
    }

private:
    std::shared_ptr<SocketManager> bridge_;
};

}  // namespace

com::ComPtr<IDispatch> MakeSocketManagerObject(std::shared_ptr<SocketManager> bridge) {
    com::ComPtr<SocketManagerObject> object = com::Make<SocketManagerObject>(std::move(bridge));
    return com::ComPtr<IDispatch>(object.get());
}

}  // namespace vl::app::firefox
