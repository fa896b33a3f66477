/*
 * Presents the clsMiscSet core to COM callers, mostly as get and put pairs. A pair passes a
 * pointer to the matching core member to the Get or Let of Properties, so the values live in the
 * one core object and this layer keeps no copy. The members with work of their own, such as
 * GetMisc and WriteToSettings, call the core by name inside vb::ComMember.
 */
#include "settings/Config/clsMiscSet.h"

#include "platform/base/try.h"
#include "platform/com/object.h"
#include "settings/Config/objects/objects.h"

namespace vl::config {
namespace {

// Has to equal the ProgID that the module registers, which is "Config." followed by the name in
// the class table.
constexpr std::u16string_view kMiscSetProgId = u"Config.clsMiscSet";

// The object also answers to three earlier interface identifiers with this same implementation.
// Callers that ask for one of those rely on the method slots of _clsMiscSet, so its existing
// methods must keep their order and signatures. The order of the overrides in this class does not
// affect the slots.
class clsMiscSetObject final
    : public com::Object<com::AlsoAnswers<com::Dual<_clsMiscSet>, IID__clsMiscSet_Earlier1,
                                          IID__clsMiscSet_Earlier2, IID__clsMiscSet_Earlier3>>,
      Properties<clsMiscSet> {
public:
    // By COM convention the caller frees the BSTR that a getter hands out, while a BSTR given to a
    // put still belongs to the caller and must not be freed or kept here.
    HRESULT get_VoiceID(BSTR* value) override { return Get(&clsMiscSet::VoiceID, value); }
    HRESULT put_VoiceID(BSTR value) override { return Let(&clsMiscSet::VoiceID, value); }
    HRESULT get_Speed(LONG* value) override { return Get(&clsMiscSet::Speed, value); }
    HRESULT put_Speed(LONG value) override { return Let(&clsMiscSet::Speed, value); }
    // COM callers understand an HRESULT, not a C++ exception, so the core's work runs inside
    // vb::ComMember instead of being called directly.
    HRESULT WriteToSettings() override {
        return vb::ComMember(kMiscSetProgId, [&] { core_.WriteToSettings(); });
    }
    // A VARIANT_BOOL holds -1 for true and 0 for false. Handing out 1 would mislead a Basic
    // caller, for whom Not 1 is -2, which still counts as true.
    HRESULT get_Auto(VARIANT_BOOL* value) override { return Get(&clsMiscSet::Auto, value); }
    HRESULT put_Auto(VARIANT_BOOL value) override { return Let(&clsMiscSet::Auto, value); }
    HRESULT get_UseVoice(VARIANT_BOOL* value) override { return Get(&clsMiscSet::UseVoice, value); }
    HRESULT put_UseVoice(VARIANT_BOOL value) override { return Let(&clsMiscSet::UseVoice, value); }
    HRESULT get_Highlight(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::Highlight, value);
    }
    HRESULT put_Highlight(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::Highlight, value);
    }
    HRESULT get_Continue(VARIANT_BOOL* value) override { return Get(&clsMiscSet::Continue, value); }
    HRESULT put_Continue(VARIANT_BOOL value) override { return Let(&clsMiscSet::Continue, value); }
    HRESULT get_AlwaysStart(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::AlwaysStart, value);
    }
    HRESULT put_AlwaysStart(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::AlwaysStart, value);
    }
    HRESULT get_ShowIcons(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::ShowIcons, value);
    }
    HRESULT put_ShowIcons(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::ShowIcons, value);
    }
    // Update reads like a command but is a property with a get and a put, handled like its
    // neighbours.
    HRESULT get_Update(VARIANT_BOOL* value) override { return Get(&clsMiscSet::Update, value); }
    HRESULT put_Update(VARIANT_BOOL value) override { return Let(&clsMiscSet::Update, value); }
    HRESULT get_HighFore(LONG* value) override { return Get(&clsMiscSet::HighFore, value); }
    HRESULT put_HighFore(LONG value) override { return Let(&clsMiscSet::HighFore, value); }
    HRESULT get_HighBack(LONG* value) override { return Get(&clsMiscSet::HighBack, value); }
    HRESULT put_HighBack(LONG value) override { return Let(&clsMiscSet::HighBack, value); }
    HRESULT get_UseCTRL(VARIANT_BOOL* value) override { return Get(&clsMiscSet::UseCTRL, value); }
    HRESULT put_UseCTRL(VARIANT_BOOL value) override { return Let(&clsMiscSet::UseCTRL, value); }
    HRESULT get_AltKey(BSTR* value) override { return Get(&clsMiscSet::AltKey, value); }
    HRESULT put_AltKey(BSTR value) override { return Let(&clsMiscSet::AltKey, value); }
    HRESULT get_TextReader(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::TextReader, value);
    }
    HRESULT put_TextReader(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::TextReader, value);
    }
    // The VARIANT carries no data: it is set to Empty and stays so on success too. Callers fetch
    // the loaded values through the property getters afterwards. When the result cannot be
    // prepared, the method returns before the core loads anything.
    HRESULT GetMisc(VARIANT* result) override {
        VL_RETURN_IF_FAILED(vb::OutEmpty(result));
        return vb::ComMember(kMiscSetProgId, [&] { core_.GetMisc(); });
    }
    // There is a put and no getter, so a caller cannot ask the object which folder it uses.
    HRESULT put_DataFolder(BSTR folder) override { return Let(&clsMiscSet::DataFolder, folder); }
    HRESULT get_Selection(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::Selection, value);
    }
    HRESULT put_Selection(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::Selection, value);
    }
    HRESULT get_Identify(VARIANT_BOOL* value) override { return Get(&clsMiscSet::Identify, value); }
    HRESULT put_Identify(VARIANT_BOOL value) override { return Let(&clsMiscSet::Identify, value); }
    HRESULT get_Advanced(VARIANT_BOOL* value) override { return Get(&clsMiscSet::Advanced, value); }
    HRESULT put_Advanced(VARIANT_BOOL value) override { return Let(&clsMiscSet::Advanced, value); }
    // A further property needs its declaration in the interface, a core member and both overrides
    // here. The override keyword makes the compiler reject a signature that differs from the
    // interface.
    HRESULT get_ReadBrowse(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::ReadBrowse, value);
    }
    HRESULT put_ReadBrowse(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::ReadBrowse, value);
    }
    HRESULT get_HyperText(BSTR* value) override { return Get(&clsMiscSet::HyperText, value); }
    HRESULT put_HyperText(BSTR value) override { return Let(&clsMiscSet::HyperText, value); }
    HRESULT get_UseHotKey(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::UseHotKey, value);
    }
    HRESULT put_UseHotKey(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::UseHotKey, value);
    }
    // SHORT has 16 bits, an Integer to Basic callers, so the property can carry -32768 to 32767. A
    // wider core value would not fit through this interface.
    HRESULT get_HotKeyCode(SHORT* value) override { return Get(&clsMiscSet::HotKeyCode, value); }
    HRESULT put_HotKeyCode(SHORT value) override { return Let(&clsMiscSet::HotKeyCode, value); }
    HRESULT get_Defaults(VARIANT_BOOL* value) override { return Get(&clsMiscSet::Defaults, value); }
    HRESULT put_Defaults(VARIANT_BOOL value) override { return Let(&clsMiscSet::Defaults, value); }
    HRESULT get_DialogSmall(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::DialogSmall, value);
    }
    HRESULT put_DialogSmall(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::DialogSmall, value);
    }
    HRESULT get_MaskUnderline(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::MaskUnderline, value);
    }
    HRESULT put_MaskUnderline(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::MaskUnderline, value);
    }
    // No range is applied at this level: whatever fits a SHORT goes on to Let, so a limit on the
    // opacity would belong in the core.
    HRESULT get_MaskOpacity(SHORT* value) override { return Get(&clsMiscSet::MaskOpacity, value); }
    HRESULT put_MaskOpacity(SHORT value) override { return Let(&clsMiscSet::MaskOpacity, value); }
    HRESULT get_MaskUnderlineThickness(SHORT* value) override {
        return Get(&clsMiscSet::MaskUnderlineThickness, value);
    }
    HRESULT put_MaskUnderlineThickness(SHORT value) override {
        return Let(&clsMiscSet::MaskUnderlineThickness, value);
    }
    HRESULT get_MaskColor(LONG* value) override { return Get(&clsMiscSet::MaskColor, value); }
    HRESULT put_MaskColor(LONG value) override { return Let(&clsMiscSet::MaskColor, value); }
    HRESULT get_DictionaryOn(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::DictionaryOn, value);
    }
    HRESULT put_DictionaryOn(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::DictionaryOn, value);
    }
    HRESULT get_TranslatorOn(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::TranslatorOn, value);
    }
    HRESULT put_TranslatorOn(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::TranslatorOn, value);
    }
    HRESULT get_TranslateTo(BSTR* value) override { return Get(&clsMiscSet::TranslateTo, value); }
    HRESULT put_TranslateTo(BSTR value) override { return Let(&clsMiscSet::TranslateTo, value); }
    // TranslateTo and TranslateFrom have the same type, so the compiler does not notice when a
    // getter and its put name different members. Check both halves when copying a pair; the same
    // holds for the two voice lists below.
    HRESULT get_TranslateFrom(BSTR* value) override {
        return Get(&clsMiscSet::TranslateFrom, value);
    }
    HRESULT put_TranslateFrom(BSTR value) override {
        return Let(&clsMiscSet::TranslateFrom, value);
    }
    HRESULT get_TranslateURL(BSTR* value) override { return Get(&clsMiscSet::TranslateURL, value); }
    HRESULT put_TranslateURL(BSTR value) override { return Let(&clsMiscSet::TranslateURL, value); }
    HRESULT get_DictionaryURL(BSTR* value) override {
        return Get(&clsMiscSet::DictionaryURL, value);
    }
    HRESULT put_DictionaryURL(BSTR value) override {
        return Let(&clsMiscSet::DictionaryURL, value);
    }
    // The list crosses as one text. This layer neither splits nor joins it, so its format is a
    // matter between the core and the callers.
    HRESULT get_TranslateToVoiceList(BSTR* value) override {
        return Get(&clsMiscSet::TranslateToVoiceList, value);
    }
    HRESULT put_TranslateToVoiceList(BSTR value) override {
        return Let(&clsMiscSet::TranslateToVoiceList, value);
    }
    HRESULT get_TranslateFromVoiceList(BSTR* value) override {
        return Get(&clsMiscSet::TranslateFromVoiceList, value);
    }
    HRESULT put_TranslateFromVoiceList(BSTR value) override {
        return Let(&clsMiscSet::TranslateFromVoiceList, value);
    }
    HRESULT get_WholePageMP3(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::WholePageMP3, value);
    }
    HRESULT put_WholePageMP3(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::WholePageMP3, value);
    }
    // The core is asked before vb::Out sees the pointer, so the locale is fetched even when the
    // caller passed null.
    HRESULT GetLocale(BSTR* locale) override { return vb::Out(locale, core_.GetLocale()); }
    HRESULT get_ToolbarY(LONG* value) override { return Get(&clsMiscSet::ToolbarY, value); }
    HRESULT put_ToolbarY(LONG value) override { return Let(&clsMiscSet::ToolbarY, value); }
    HRESULT get_ToolbarX(LONG* value) override { return Get(&clsMiscSet::ToolbarX, value); }
    HRESULT put_ToolbarX(LONG value) override { return Let(&clsMiscSet::ToolbarX, value); }
    // ShowBar travels as text through the core's ShowBarText functions, so this pair calls them by
    // name instead of passing a member pointer to Get and Let.
    HRESULT get_ShowBar(BSTR* value) override { return vb::Out(value, core_.ShowBarText()); }
    HRESULT put_ShowBar(BSTR value) override {
        // vb::In runs inside the lambda, so an error while converting the text is handled in the
        // same way as one raised by the core.
        return vb::ComMember(kMiscSetProgId, [&] { core_.ShowBarText(vb::In(value)); });
    }
    HRESULT get_OnlinePDF(VARIANT_BOOL* value) override {
        return Get(&clsMiscSet::OnlinePDF, value);
    }
    HRESULT put_OnlinePDF(VARIANT_BOOL value) override {
        return Let(&clsMiscSet::OnlinePDF, value);
    }
    HRESULT get_PDFViewerURL(BSTR* value) override { return Get(&clsMiscSet::PDFViewerURL, value); }
    HRESULT put_PDFViewerURL(BSTR value) override { return Let(&clsMiscSet::PDFViewerURL, value); }
    HRESULT get_PDFProxyURL(BSTR* value) override { return Get(&clsMiscSet::PDFProxyURL, value); }
    HRESULT put_PDFProxyURL(BSTR value) override { return Let(&clsMiscSet::PDFProxyURL, value); }
};

}  // namespace

// The class table points to this function, and the object's class is local to this file, so other
// code gets an instance through here. The iid may be the current interface or one of the earlier
// ones that the object answers to.
HRESULT CreateClsMiscSet(REFIID iid, void** object) {
    return com::CreateInstance<clsMiscSetObject>(iid, object);
}

}  // namespace vl::config
