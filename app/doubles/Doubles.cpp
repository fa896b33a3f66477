/*
 * Describes, as constant data, the COM classes that the doubles answer for: ProgID, CLSID, member
 * names with their DISPIDs and, where given, the dispatch and event interfaces. Member ids are
 * either counted from 1, counted from kFirstMember, or copied from an interface's dispatch table,
 * so in the counted lists the position of a name is its id. The definitions are namespace-scope
 * objects whose member lists are built during static initialisation, so a static initialiser in
 * another source file cannot count on finding them filled. AllDoubles gathers their addresses into
 * one list.
 */
#include "app/doubles/Doubles.h"

#include "interfaces/FirstRun.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/LINKSCOUTLib.h"
#include "interfaces/PdfWatch.h"
#include "interfaces/ReaderWin.h"
#include "interfaces/VL4TRAYLib.h"
#include "interfaces/VLMenu.h"
#include "interfaces/VLPopups.h"
#include "interfaces/prjToolbar.h"

namespace vl::doubles {
namespace {

// A dual interface of the forms language's classes numbers its members from this base in the
// order of its table.
constexpr DISPID kFirstMember = 0x60030000;

// The id is taken from the list's size before the name is appended, so the first name gets
// 0x60030000 and the second 0x60030001. Inserting or removing a name shifts the id of every name
// after it.
std::vector<Member> InTableOrder(std::initializer_list<std::u16string_view> names) {
    std::vector<Member> members;
    for (const std::u16string_view name : names)
        members.push_back({name, kFirstMember + static_cast<DISPID>(members.size())});
    return members;
}

// Members numbered from 1 in the order given.
std::vector<Member> NumberedFromOne(std::initializer_list<std::u16string_view> names) {
    std::vector<Member> members;
    // The size is read before the append, hence the + 1: an empty list gives the first name id 1.
    for (const std::u16string_view name : names)
        members.push_back({name, static_cast<DISPID>(members.size() + 1)});
    return members;
}

// A class's members as its dispatch table names them.
template <class I>
std::vector<Member> FromTable() {
    std::vector<Member> members;
    for (const auto& member : com::DispatchTableOf<I>().members()) {
        // A table may hold several entries with one id; only the first is kept, under its own
        // name, so an id occurs once in the result. The order of the table is otherwise preserved.
        bool known = false;
        for (const Member& m : members)
            known = known || m.id == member.id;
        if (!known) members.push_back({member.name, member.id});
    }
    return members;
}

// The ids follow the order of kMemberNames, so reordering that table renumbers the members here.
std::vector<Member> HtmlctrlMembers() {
    std::vector<Member> members;
    for (const std::u16string_view name : HtmlctrlIE::kMemberNames)
        members.push_back({name, static_cast<DISPID>(members.size() + 1)});
    return members;
}

}  // namespace

const DoubleDefinition kHtmlctrl{
    .progId = kHtmlctrlProgId,
    .clsid = CLSID_Htmlctrl,
    .dispatchIid = IID__DHtmlctrl,
    .events = IID__DHtmlctrlEvents,
    .members = HtmlctrlMembers(),
    .unitStarts = {u"startFromPoint", u"startFromHwnd", u"fastForward", u"rewind"}};

// Carries the same ProgID and CLSID as the class table in aids/vl4tray/module.cpp. The order fixes
// the DISPIDs: icon is 1, show 3, restoreFocus 7.
const DoubleDefinition kVl4tray{
    .progId = u"VL4TRAY.Vl4trayCtrl.1",
    .clsid = CLSID_Vl4tray,
    .dispatchIid = IID__DVl4tray,
    .events = IID__DVl4trayEvents,
    .members = NumberedFromOne(
        {u"icon", u"hide", u"show", u"update", u"setText", u"balloon", u"restoreFocus"})};

// Counted from 1: getUrl is 3, getNumUrls 5 and getUrlN 6.
const DoubleDefinition kLinkscout{
    .progId = u"LINKSCOUT.LinkscoutCtrl.1",
    .clsid = CLSID_Linkscout,
    .dispatchIid = IID__DLinkscout,
    .events = IID__DLinkscoutEvents,
    .members = NumberedFromOne(
        {u"error", u"adthreshold", u"getUrl", u"getNSurl", u"getNumUrls", u"getUrlN"})};

const DoubleDefinition kToolbar{.progId = u"Toolbar.clsToolbar",
                                .clsid = CLSID_clsToolbar,
                                .dispatchIid = IID__clsToolbar,
                                .events = IID___clsToolbar,
                                .members = FromTable<_clsToolbar>()};

// No event interface is named, so .events keeps its default.
const DoubleDefinition kShowForm{.progId = u"ReaderWin.clsShowForm",
                                 .clsid = CLSID_clsShowForm,
                                 .dispatchIid = IID__clsShowForm,
                                 .members = FromTable<_clsShowForm>()};

const DoubleDefinition kPopupManager{.progId = u"VLPopup.clsPUMS",
                                     .clsid = CLSID_clsPUMS,
                                     .dispatchIid = IID__clsPUMS,
                                     .events = IID___clsPUMS,
                                     .members = FromTable<_clsPUMS>()};

const DoubleDefinition kPopupMessage{.progId = u"VLPopup.clsPUM",
                                     .clsid = CLSID_clsPUM,
                                     .dispatchIid = IID__clsPUM,
                                     .members = FromTable<_clsPUM>()};

const DoubleDefinition kPdfWatch{.progId = u"PdfWatch.clsPdfWatch",
                                 .clsid = CLSID_clsPdfWatch,
                                 .dispatchIid = IID__clsPdfWatch,
                                 .events = IID___clsPdfWatch,
                                 .members = FromTable<_clsPdfWatch>()};

// Ids start at kFirstMember: doLookup is 0x60030001, GetWindowHwnd 0x60030006. Its doLookup
// differs in case from the DoLookup of kDictionaryClass.
const DoubleDefinition kTranslator{
    .progId = u"Translator.TranslatorClass",
    .clsid = CLSID_TranslatorClass,
    .dispatchIid = MakeGuid("E89CFF5E-4370-41A8-90C8-8963DA4C1928"),
    .events = MakeGuid("E912A8BA-3C03-4A0C-8F00-1E9A1C958B2A"),
    .members = InTableOrder({u"SetDialogLanguages", u"doLookup", u"getText", u"GetNumber",
                             u"getDayOfYear", u"Encode", u"GetWindowHwnd", u"IsTransShowing"})};

// The names stay in table order even where no behaviour is attached, since IsVisible is 0x60030005
// only because five names precede it.
const DoubleDefinition kDict{
    .progId = u"VLDictionary.clsDict",
    .clsid = CLSID_clsDict,
    .dispatchIid = MakeGuid("582F3E08-2F1D-439A-9D37-50EFE96C3F15"),
    .events = MakeGuid("955A8F78-7742-4BB9-BF1B-A08492453A8C"),
    .members = InTableOrder({u"DefWord", u"EnableForm", u"OKClicked", u"FrmShown", u"DataPath",
                             u"IsVisible", u"isUrlBlank"})};

const DoubleDefinition kDictionaryClass{
    .progId = u"Dictionary.clsDictionaryClass",
    .clsid = CLSID_clsDictionaryClass,
    .dispatchIid = MakeGuid("F45935FF-4DEA-4FB3-85C6-4D28EFE717FD"),
    .members = InTableOrder({u"DoLookup"})};

// Unlike the other lists written out for classes of this kind, this one counts from 1, not from
// kFirstMember: AddItem is 6, ShowTray 9 and ShowAt 10.
const DoubleDefinition kMenu{
    .progId = kMenuProgId,
    .clsid = CLSID_clsMenu,
    .dispatchIid = IID__clsMenu,
    .events = IID___clsMenu,
    .members = NumberedFromOne({u"AppFolder", u"OptionB", u"OptionA", u"OwnerWindow", u"ImageList",
                                u"AddItem", u"ItemCaption", u"Clear", u"ShowTray", u"ShowAt"})};

// Neither a dispatch nor an event interface is given here or in kInjectPlugins; both fields keep
// their defaults.
const DoubleDefinition kWizardClass{
    .progId = u"FirstRun.WizardClass",
    .clsid = CLSID_WizardClass,
    .members = InTableOrder({u"ShowWizard", u"WizardRan", u"CheckForPreviousVL", u"GetPDFVersion",
                             u"CheckForPagePlay", u"GetPDFPath"})};

// Eleven names, so the ids run from 0x60030000 to 0x6003000A for FileExists.
const DoubleDefinition kInjectPlugins{
    .progId = u"ExtInstall.clsInjectPlugins",
    .clsid = CLSID_clsInjectPlugins,
    .members = InTableOrder({u"IsPDFPlugInInstalled", u"InjectPDFPlugin", u"InjectFireFoxPlugin",
                             u"GetString", u"RegQueryStringValue", u"InstallFirefox4Plugin",
                             u"fnGetCharacters", u"DownloadFireFoxFile", u"DownloadFireFoxPlugins",
                             u"DirExists", u"FileExists"})};

// Built on the first call and shared afterwards. The pointers refer to the constants above and own
// nothing, so callers must not delete them. A new definition has to be entered here as well, or
// callers that walk this list will not meet it.
const std::vector<const DoubleDefinition*>& AllDoubles() {
    static const std::vector<const DoubleDefinition*> all{
        &kHtmlctrl,        &kVl4tray,      &kLinkscout,   &kToolbar,      &kShowForm,
        &kPopupManager,    &kPopupMessage, &kPdfWatch,    &kTranslator,   &kDict,
        &kDictionaryClass, &kMenu,         &kWizardClass, &kInjectPlugins};
    return all;
}

}  // namespace vl::doubles
