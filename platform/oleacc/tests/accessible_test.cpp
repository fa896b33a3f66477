/*
 * Checks how accessible objects are looked up by screen point, window and event, and what they
 * then answer. A lookup gives an object together with a child id, and later calls pass that id
 * back to reach the object itself or one of its simple elements. The fixture registers one tree
 * for a dialog, and its tests rely on the rectangles and the order of children set there. Separate
 * tests cover the role and state texts and the way from a focus event to a document's value.
 */
#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/desktop/program_windows.h"
#include "platform/oleacc/lookup.h"
#include "platform/oleacc/model.h"
#include "platform/oleacc/role_text.h"
#include "platform/win/message_queue.h"
#include "platform/win/win_events.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"

namespace {

namespace acc = vl::oleacc;
namespace accmodel = vl::oleacc::model;
namespace win = vl::win;
using vl::com::Bstr;
using vl::com::ComPtr;
using vl::com::Variant;

// A dialog of another program with three objects: a push button, an editable text and a list
// whose rows are simple elements.
class AccessibleTest : public ::testing::Test {
protected:
    // Child ids count from 1 in the order the children are pushed: the button is 1, the text 2,
    // the list 3. The tests use these numbers, so a new child belongs at the end.
    void SetUp() override {
        accmodel::ResetAccessibles();
        dialog_ = program_.CreateWindow({.className = u"#32770",
                                         .title = u"Options",
                                         .style = win::WS_POPUP | win::WS_VISIBLE,
                                         .rect = {100, 100, 500, 400}});
        accmodel::AccessibleSpec root{.rect = {100, 100, 500, 400},
                                      .role = LONG(acc::ROLE_SYSTEM_DIALOG),
                                      .name = u"Options"};
        root.children.push_back({.rect = {120, 120, 220, 150},
                                 .role = LONG(acc::ROLE_SYSTEM_PUSHBUTTON),
                                 .state = acc::STATE_SYSTEM_FOCUSABLE,
                                 .name = u"OK"});
        root.children.push_back({.rect = {120, 200, 400, 230},
                                 .role = LONG(acc::ROLE_SYSTEM_TEXT),
                                 .state = acc::STATE_SYSTEM_READONLY | acc::STATE_SYSTEM_FOCUSABLE,
                                 .name = u"Address",
                                 .value = u"http://example.org/"});
        // Having children makes the list an object of its own, while its rows stay simple elements
        // that the list answers for.
        accmodel::AccessibleSpec list{
            .rect = {120, 250, 400, 390}, .role = LONG(acc::ROLE_SYSTEM_LIST), .name = u"Voices"};
        list.children.push_back({.rect = {120, 250, 400, 270},
                                 .role = LONG(acc::ROLE_SYSTEM_LISTITEM),
                                 .name = u"Kate"});
        list.children.push_back({.rect = {120, 270, 400, 290},
                                 .role = u"menuitem",  // a role given as text
                                 .name = u"Paul",
                                 .failures = {{accmodel::AccProperty::Value, E_FAIL}}});
        root.children.push_back(std::move(list));
        ASSERT_NE(accmodel::RegisterAccessible(dialog_, std::move(root)), 0u);
    }
    void TearDown() override { accmodel::ResetAccessibles(); }

    // Uses EXPECT because ASSERT cannot leave a function that returns a value; a failed call is
    // reported and the test goes on.
    static std::u16string Name(IAccessible* object, const VARIANT& child) {
        Bstr name;
        EXPECT_EQ(object->get_accName(child, name.put()), S_OK);
        return std::u16string(name.view());
    }

    vl::desktop::model::Program program_{u"settings.exe"};
    win::HWND dialog_ = 0;
};

TEST_F(AccessibleTest, ObjectFromPointAnswersTheDeepestObjectAndTheSimpleElement) {
    struct Case {
        const char* why;
        win::POINT point;
        std::u16string objectName;
        LONG child;
    };
    // (130, 275) lies in the list, 250 to 390 down, and in its second row, 270 to 290, so the
    // answer is the list with child 2. At (130, 380) the rows have ended at 290 and the list is
    // left. At (450, 120) x is right of all three children.
    const Case cases[] = {
        {"a push button is a simple element of the dialog", {130, 130}, u"Options", 1},
        {"the dialog itself between its children", {450, 120}, u"Options", acc::CHILDID_SELF},
        {"a row: a simple element of the list, which is an object", {130, 275}, u"Voices", 2},
        {"the list between its rows", {130, 380}, u"Voices", acc::CHILDID_SELF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ComPtr<IAccessible> object;
        Variant child;
        ASSERT_EQ(acc::AccessibleObjectFromPoint(c.point, object.put(), &child), S_OK);
        // Asked with CHILDID_SELF, not the returned child, since the question is which object was
        // found: for the row this gives Voices, not Paul.
        EXPECT_EQ(Name(object.get(), Variant(LONG(acc::CHILDID_SELF))), c.objectName);
        ASSERT_EQ(child.vt, VT_I4);
        EXPECT_EQ(child.lVal, c.child);
    }
}

TEST_F(AccessibleTest, PropertiesOfChildrenAndTheirFailures) {
    ComPtr<IAccessible> dialog;
    Variant child;
    ASSERT_EQ(acc::AccessibleObjectFromPoint({130, 210}, dialog.put(), &child), S_OK);
    ASSERT_EQ(child.lVal, 2);

    Variant role, state;
    ASSERT_EQ(dialog->get_accRole(child, &role), S_OK);
    EXPECT_EQ(role.lVal, acc::ROLE_SYSTEM_TEXT);
    ASSERT_EQ(dialog->get_accState(child, &state), S_OK);
    EXPECT_EQ(acc::GetStateText(ULONG(state.lVal)), u"read only, focusable");
    Bstr value;
    ASSERT_EQ(dialog->get_accValue(child, value.put()), S_OK);
    EXPECT_EQ(value.view(), u"http://example.org/");
    LONG left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(dialog->accLocation(&left, &top, &width, &height, child), S_OK);
    // accLocation gives width and height, not right and bottom: 400 - 120 = 280 and 230 - 200 =
    // 30.
    EXPECT_EQ((std::array{left, top, width, height}), (std::array<LONG, 4>{120, 200, 280, 30}));
    EXPECT_EQ(dialog->get_accName(Variant(LONG(9)), value.put()), E_INVALIDARG);

    // The list is a full object; its second row answers its role as text and fails its value.
    ComPtr<IDispatch> listDispatch;
    ASSERT_EQ(dialog->get_accChild(Variant(LONG(3)), listDispatch.put()), S_OK);
    ComPtr<IAccessible> list;
    ASSERT_EQ(vl::com::QueryInterfaceFor(listDispatch.get(), list.put()), S_OK);
    LONG count = 0;
    ASSERT_EQ(list->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(list->get_accRole(Variant(LONG(2)), &role), S_OK);
    ASSERT_EQ(role.vt, VT_BSTR);
    EXPECT_EQ(vl::com::View(role.bstrVal), u"menuitem");
    EXPECT_EQ(list->get_accValue(Variant(LONG(2)), value.put()), E_FAIL);
    // value was filled earlier with the address; after the failure no old text may be left in it.
    EXPECT_EQ(value.get(), nullptr);
    ComPtr<IDispatch> row;
    EXPECT_EQ(list->get_accChild(Variant(LONG(1)), row.put()), S_FALSE) << "a simple element";

    Variant hit;
    // (300, 280) is also inside the list's second row, but the dialog's hit test goes down one
    // level and answers the list; AccessibleObjectFromPoint is what goes on to the deepest
    // element.
    ASSERT_EQ(dialog->accHitTest(300, 280, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_DISPATCH) << "the list, an object of its own";
    hit.Clear();  // an [out] VARIANT is the caller's to free before it is used again
    ASSERT_EQ(dialog->accHitTest(130, 130, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, 1);
    // Outside the dialog, whose rectangle begins at (100, 100), the call gives S_FALSE and an
    // empty VARIANT. No Clear is needed before it, as a VT_I4 owns nothing.
    EXPECT_EQ(dialog->accHitTest(10, 10, &hit), S_FALSE);
    EXPECT_EQ(hit.vt, VT_EMPTY);
}

TEST_F(AccessibleTest, LateBindingReachesTheSameMembers) {
    ComPtr<IAccessible> dialog;
    ASSERT_EQ(acc::AccessibleObjectFromWindow(dialog_, acc::OBJID_CLIENT, IID_IAccessible,
                                              reinterpret_cast<void**>(dialog.put())),
              S_OK);
    // The child id goes as the single positional argument; the counts in params are one argument
    // and no named ones.
    Variant args[1] = {Variant(LONG(1))};
    DISPPARAMS params{args, nullptr, 1, 0};
    Variant result;
    ASSERT_EQ(dialog->Invoke(-5003, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, &result, nullptr,
                             nullptr),
              S_OK);
    EXPECT_EQ(vl::com::View(result.bstrVal), u"OK");
}

// A window with nothing registered still gets an object: its title is the name and its role is
// client.
TEST_F(AccessibleTest, WindowsWithoutObjectsAnswerForThemselvesAndEventsFindChildren) {
    const win::HWND plain = program_.CreateWindow({.className = u"Static",
                                                   .title = u"Plain",
                                                   .style = win::WS_POPUP | win::WS_VISIBLE,
                                                   .rect = {600, 600, 700, 700}});
    ComPtr<IAccessible> object;
    Variant child;
    ASSERT_EQ(acc::AccessibleObjectFromPoint({650, 650}, object.put(), &child), S_OK);
    EXPECT_EQ(Name(object.get(), child), u"Plain");
    Variant role;
    ASSERT_EQ(object->get_accRole(child, &role), S_OK);
    EXPECT_EQ(role.lVal, acc::ROLE_SYSTEM_CLIENT);

    EXPECT_EQ(acc::AccessibleObjectFromWindow(plain, acc::OBJID_MENU, IID_IAccessible,
                                              reinterpret_cast<void**>(object.put())),
              E_FAIL);
    EXPECT_EQ(acc::AccessibleObjectFromPoint({-5, 10}, object.put(), &child), E_INVALIDARG);

    ASSERT_EQ(acc::AccessibleObjectFromEvent(dialog_, acc::OBJID_CLIENT, 1, object.put(), &child),
              S_OK);
    EXPECT_EQ(Name(object.get(), child), u"OK");
    // The returned pair, not the event's id, has to be used afterwards: the event says 3 for the
    // list, but the answer is the list itself with CHILDID_SELF.
    ASSERT_EQ(acc::AccessibleObjectFromEvent(dialog_, acc::OBJID_CLIENT, 3, object.put(), &child),
              S_OK);
    EXPECT_EQ(child.lVal, acc::CHILDID_SELF) << "the list is answered as an object";
    EXPECT_EQ(Name(object.get(), child), u"Voices");
    EXPECT_EQ(acc::AccessibleObjectFromEvent(dialog_, acc::OBJID_CLIENT, 7, object.put(), &child),
              E_INVALIDARG);
}

TEST(AccessibleTexts, RolesAndStatesFromTheEnglishTable) {
    struct RoleCase {
        std::uint32_t role;
        std::u16string text;
    };
    // The names and texts cross over: STATICTEXT reads "text" and TEXT reads "editable text". 0
    // and 65 lie just outside the roles at either end.
    const RoleCase roles[] = {
        {acc::ROLE_SYSTEM_TITLEBAR, u"title bar"},
        {acc::ROLE_SYSTEM_PANE, u"pane"},
        {acc::ROLE_SYSTEM_STATICTEXT, u"text"},
        {acc::ROLE_SYSTEM_TEXT, u"editable text"},
        {acc::ROLE_SYSTEM_PUSHBUTTON, u"push button"},
        {acc::ROLE_SYSTEM_OUTLINEBUTTON, u"outline button"},
        {0, u"unknown object"},
        {65, u"unknown object"},
    };
    for (const auto& c : roles)
        EXPECT_EQ(acc::GetRoleText(c.role), c.text) << c.role;
    struct StateCase {
        std::uint32_t state;
        std::u16string text;
    };
    // The combined case names the higher bit first, yet "linked" leads in the text, since the
    // order follows the bits. No bits at all reads "normal", while an unknown bit alone gives an
    // empty text.
    const StateCase states[] = {
        {acc::STATE_SYSTEM_NORMAL, u"normal"},
        {acc::STATE_SYSTEM_UNAVAILABLE, u"unavailable"},
        {acc::STATE_SYSTEM_READONLY, u"read only"},
        {acc::STATE_SYSTEM_HASPOPUP, u"has popup"},
        {acc::STATE_SYSTEM_TRAVERSED | acc::STATE_SYSTEM_LINKED, u"linked, traversed"},
        {0x80000000u, u""},  // no such state: nothing to say
    };
    for (const auto& c : states)
        EXPECT_EQ(acc::GetStateText(c.state), c.text) << c.state;
}

}  // namespace

namespace {

namespace fe = vl::win;

// The focus hook's path: a focus event of a Firefox document, its object, role and value.
TEST(AccessibleEvents, AFocusedDocumentOfAnotherProgramGivesItsAddress) {
    // There is no fixture here, so the test clears the registered objects itself, before and
    // after.
    accmodel::ResetAccessibles();
    vl::desktop::model::Program firefox(u"firefox.exe");
    const auto ff = vl::desktop::model::BuildFirefox(firefox, u"Page", {0, 0, 800, 600});
    // Registered for the content window, not the frame, because the focus event followed below
    // carries the content's handle.
    accmodel::RegisterAccessible(ff.content, {.rect = {0, 0, 800, 600},
                                              .role = LONG(acc::ROLE_SYSTEM_DOCUMENT),
                                              .name = u"Page",
                                              .value = u"http://example.org/page"});
    std::vector<std::tuple<fe::HWND, std::int32_t, std::int32_t>> events;
    // The same event as lower and upper bound lets in focus events only; the two zeros leave
    // process and thread open, as the focus moves in another program.
    const auto hook = fe::SetWinEventHook(
        fe::EVENT_OBJECT_FOCUS, fe::EVENT_OBJECT_FOCUS,
        [&](fe::HWINEVENTHOOK, std::uint32_t, fe::HWND h, std::int32_t o, std::int32_t c,
            fe::ThreadId, std::uint32_t) { events.emplace_back(h, o, c); },
        0, 0, fe::WINEVENT_OUTOFCONTEXT);
    // The content gets the focus last, so that its event is the last one recorded.
    firefox.Run([&] {
        fe::SetFocus(ff.frame);
        fe::SetFocus(ff.content);
    });
    // Out-of-context events wait until this thread handles its messages; without this call events
    // would still be empty.
    fe::DoEvents();
    ASSERT_FALSE(events.empty());
    const auto [hwnd, object, child] = events.back();
    ASSERT_EQ(hwnd, ff.content);
    ComPtr<IAccessible> document;
    Variant childId;
    ASSERT_EQ(acc::AccessibleObjectFromEvent(hwnd, object, child, document.put(), &childId), S_OK);
    Variant role;
    ASSERT_EQ(document->get_accRole(childId, &role), S_OK);
    EXPECT_EQ(acc::GetRoleText(ULONG(role.lVal)), u"document");
    Bstr value;
    ASSERT_EQ(document->get_accValue(childId, value.put()), S_OK);
    EXPECT_EQ(value.view(), u"http://example.org/page");
    fe::UnhookWinEvent(hook);
    accmodel::ResetAccessibles();
}

}  // namespace
