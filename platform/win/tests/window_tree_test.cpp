// The window tree: z-order walks, enumeration, finding, the window under a point, coordinates,
// handles and destruction.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/win/tests/window_fixture.h"
#include "platform/win/window.h"
#include "platform/win/window_attachment.h"
#include "platform/win/window_walk.h"

namespace {

using namespace vl::win;
using vl::win::testing::Make;
using vl::win::testing::NewWindow;
using vl::win::testing::WindowTest;

// Keeps the order of the handles, so a list of titles shows a z-order or a visiting order, and a
// failed comparison prints names instead of handle numbers.
std::vector<std::string> Titles(const std::vector<HWND>& handles) {
    std::vector<std::string> titles;
    for (const HWND h : handles)
        titles.push_back(vl::text::ToUtf8(GetWindowText(h)));
    return titles;
}

// Follows GW_HWNDNEXT until it answers 0. Siblings above the starting window are not seen, so
// callers start from GW_CHILD or GW_HWNDFIRST to get the whole list.
std::vector<HWND> Walk(HWND first) {
    std::vector<HWND> order;
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT))
        order.push_back(h);
    return order;
}

// The callback returns true each time, so the enumeration runs to its end; returning false would
// stop it.
std::vector<HWND> Enumerated(HWND parent) {
    std::vector<HWND> order;
    EnumChildWindows(parent, [&](HWND h) {
        order.push_back(h);
        return true;
    });
    return order;
}

using WindowTree = WindowTest;

TEST_F(WindowTree, TopLevelZOrderPutsTheTopmostBandFirstAndNewWindowsOnTop) {
    const HWND a = Make({u"a"});
    Make({u"b"});
    // Made before c, yet it must stay above it: a new ordinary window goes on top of its own band
    // only.
    const HWND t = Make({.title = u"t", .exStyle = WS_EX_TOPMOST});
    Make({u"c"});
    EXPECT_EQ(Titles(Walk(GetWindow(GetDesktopWindow(), GW_CHILD))),
              (std::vector<std::string>{"t", "c", "b", "a"}));

    // The rows build on each other: each move starts from the order the row before it left, the
    // first from t, c, b, a. Reordering the rows changes what they expect.
    struct Move {
        HWND insertAfter;
        std::vector<std::string> expected;
        const char* why;
    } moves[] = {
        {HWND_TOP, {"t", "a", "c", "b"}, "HWND_TOP: the top of its own band, below the topmost"},
        {HWND_BOTTOM, {"t", "c", "b", "a"}, "HWND_BOTTOM: below every other window"},
        {HWND_TOPMOST, {"a", "t", "c", "b"}, "HWND_TOPMOST: joins the topmost band at its top"},
        {HWND_NOTOPMOST, {"t", "a", "c", "b"}, "HWND_NOTOPMOST: leaves it for the top of the rest"},
    };
    for (const auto& move : moves) {
        // SWP_NOMOVE and SWP_NOSIZE make the four zeros meaningless, so only the place in the
        // z-order changes.
        SetWindowPos(a, move.insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Starts from GW_HWNDFIRST because t is not the top in each row: after HWND_TOPMOST, a
        // stands above it.
        EXPECT_EQ(Titles(Walk(GetWindow(t, GW_HWNDFIRST))), move.expected) << move.why;
    }
    // The last row, HWND_NOTOPMOST, must also have cleared the style bit that HWND_TOPMOST gave to
    // a.
    EXPECT_EQ(GetWindowExStyle(a) & WS_EX_TOPMOST, 0u);
    EXPECT_EQ(GetWindow(t, GW_HWNDPREV), 0u);
    EXPECT_EQ(Titles({GetWindow(t, GW_HWNDLAST)}), std::vector<std::string>{"b"});
}

// Children are listed oldest first, the reverse of top-level windows, where the newest comes
// first. That is why "other" precedes "p" below while "c1" precedes "c2".
TEST_F(WindowTree, ChildrenWalkInCreationOrderAndEnumerationGoesDepthFirst) {
    const HWND p = Make({u"p"});
    const HWND c1 = Make({.title = u"c1", .parent = p});
    Make({.title = u"g1", .parent = c1});
    Make({.title = u"g2", .parent = c1});
    const HWND c2 = Make({.title = u"c2", .parent = p, .style = 0});  // hidden ones count too
    Make({.title = u"g3", .parent = c2, .style = WS_DISABLED});
    const HWND other = Make({u"other"});

    EXPECT_EQ(Titles(Walk(GetWindow(p, GW_CHILD))), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(Titles(Enumerated(p)), (std::vector<std::string>{"c1", "g1", "g2", "c2", "g3"}));
    // The desktop as parent descends into the whole tree, whereas parent 0 in the next check lists
    // top-level windows only.
    EXPECT_EQ(Titles(Enumerated(GetDesktopWindow())),
              (std::vector<std::string>{"other", "p", "c1", "g1", "g2", "c2", "g3"}));
    EXPECT_EQ(Titles(Enumerated(0)), (std::vector<std::string>{"other", "p"}));

    // Placing a child behind a sibling reorders the walk.
    SetWindowPos(c1, c2, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(Titles(Walk(GetWindow(p, GW_CHILD))), (std::vector<std::string>{"c2", "c1"}));
    EXPECT_EQ(GetWindow(other, GW_CHILD), 0u);
}

TEST_F(WindowTree, EnumerationWorksOnTheListItTookAndStopsWhenAsked) {
    const HWND p = Make({u"p"});
    Make({.title = u"c1", .parent = p});
    const HWND c2 = Make({.title = u"c2", .parent = p});
    Make({.title = u"c3", .parent = p});
    std::vector<HWND> seen;
    // The first visit, to c1, changes the tree under the running enumeration. The list was c1, c2,
    // c3 at the start; c2 dies before its turn and "late" comes after the list was taken, which
    // leaves c1 and c3.
    EnumChildWindows(p, [&](HWND h) {
        seen.push_back(h);
        if (seen.size() == 1) {
            DestroyWindow(c2);                      // before its turn: skipped
            Make({.title = u"late", .parent = p});  // not in the list: not visited
        }
        return true;
    });
    EXPECT_EQ(Titles(seen), (std::vector<std::string>{"c1", "c3"}));

    int visits = 0;
    // The first visit returns 1 < 2, true, and the second 2 < 2, false. Three children are alive
    // by now (c1, c3 and late), so a count of 2 shows that the stop was obeyed.
    EnumChildWindows(p, [&](HWND) { return ++visits < 2; });
    EXPECT_EQ(visits, 2);
}

// The top-level order from the top is parent, front, hidden. Both pages share a title, so an
// answer of front or hidden tells which filter decided and that the search runs from the top.
TEST_F(WindowTree, FindWindowMatchesClassWithoutCaseAndTitleExactly) {
    RegisterClass({u"OtherClass", nullptr});
    const HWND hidden = Make({.title = u"Page", .style = 0});
    const HWND front = Make({.title = u"Page", .className = u"OtherClass"});
    const HWND parent = Make({u"parent"});
    const HWND child1 = Make({.title = u"x", .parent = parent});
    const HWND child2 = Make({.title = u"x", .parent = parent});
    Make({.title = u"deep", .parent = child1});

    // An empty optional means that the class or title is not compared at all.
    struct Case {
        std::optional<std::u16string_view> className, title;
        HWND expected;
        const char* why;
    } cases[] = {
        {u"testwindow", u"Page", hidden, "class without regard to case; hidden windows count"},
        {std::nullopt, u"Page", front, "any class: the first from the top"},
        {u"TestWindow", u"page", 0, "titles compare exactly"},
        {u"OTHERCLASS", std::nullopt, front, "any title"},
        {u"NoSuchClass", std::nullopt, 0, "no window"},
        {std::nullopt, u"x", 0, "children are not top-level windows"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWindow(c.className, c.title), c.expected) << c.why;

    // The second argument is the child to search behind: 0 starts at the first child, child1 leads
    // on to child2, and after child2 nothing is left.
    EXPECT_EQ(FindWindowEx(parent, 0, std::nullopt, u"x"), child1);
    EXPECT_EQ(FindWindowEx(parent, child1, std::nullopt, u"x"), child2);
    EXPECT_EQ(FindWindowEx(parent, child2, std::nullopt, u"x"), 0u);
    EXPECT_EQ(FindWindowEx(parent, 0, std::nullopt, u"deep"), 0u) << "direct children only";
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(front);
    UnregisterClass(u"OtherClass");
}

// Cuts a window's shape to its left half, as a window region would.
class LeftHalf : public WindowAttachment {
public:
    explicit LeftHalf(int width) : width_(width) {}
    // The point is relative to the window, not the screen. For a window 200 wide at x = 900,
    // screen x 950 arrives as 50, which is below 100 and inside; 1050 arrives as 150 and falls
    // outside.
    bool ContainsPoint(POINT p) const override { return p.x < width_ / 2; }

private:
    int width_;
};

TEST_F(WindowTree, WindowFromPointFindsTheDeepestWindowOnTop) {
    // Borderless windows, so that client and window rectangles coincide.
    const HWND low = Make({u"low", {100, 100, 500, 400}});
    // Child rectangles count from the parent's client corner: low starts at (100, 100), so outer
    // covers 110 to 310 on screen both ways, and inner, 10 further in, covers 120 to 170.
    const HWND outer = Make({.title = u"outer", .rect = {10, 10, 210, 210}, .parent = low});
    const HWND inner = Make({.title = u"inner", .rect = {10, 10, 60, 60}, .parent = outer});
    // On screen this covers 350 to 450 across and 110 to 210 down, and the disabled sibling below
    // 250 to 350 down; the points (360, 150) and (360, 260) aim at them.
    Make({.title = u"hidden", .rect = {250, 10, 350, 110}, .parent = low, .style = 0});
    Make({.title = u"disabled",
          .rect = {250, 150, 350, 250},
          .parent = low,
          .style = WS_VISIBLE | WS_DISABLED});
    // Overlaps low between 400 and 500 across and 300 and 400 down, and is higher because it was
    // made later.
    const HWND high = Make({u"high", {400, 300, 700, 600}});
    Make({.title = u"glass", .rect = {600, 100, 800, 200}, .exStyle = WS_EX_TRANSPARENT});
    const HWND under = Make({u"under", {600, 100, 800, 200}});
    // As the newer window it would lie above glass and take the point by itself. Sent to the
    // bottom, it can be found only if glass lets the point through.
    SetWindowPos(under, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const HWND halved = Make({u"halved", {900, 100, 1100, 200}});
    AttachToWindow(halved, "test.shape", std::make_shared<LeftHalf>(200));
    // Disabled like the child above, but with no parent window other than the desktop to take the
    // point in its place.
    const HWND lame =
        Make({.title = u"lame", .rect = {900, 300, 1000, 400}, .style = WS_VISIBLE | WS_DISABLED});

    // Points are in screen coordinates. An expected value of 0 differs from the desktop: the
    // desktop answers for bare screen, 0 for points off it.
    struct Case {
        POINT point;
        HWND expected;
        const char* why;
    } cases[] = {
        {{125, 125}, inner, "the deepest child holding the point"},
        {{180, 180}, outer, "inside the child but outside the grandchild"},
        {{110, 110}, outer, "the child's top-left corner belongs to it"},
        {{310, 200}, low, "right and bottom edges lie outside the child"},
        {{360, 150}, low, "a hidden child is passed over"},
        {{360, 260}, low, "a disabled child does not take the point: its parent does"},
        {{450, 350}, high, "the higher of two overlapping windows"},
        {{499, 399}, high, "still overlapping"},
        {{650, 150}, under, "a transparent window lets the point through to the one beneath"},
        {{950, 150}, halved, "inside the attachment's shape"},
        {{1050, 150}, GetDesktopWindow(), "cut away by the attachment: the desktop shows"},
        {{950, 350}, lame, "a disabled top-level window still takes the point"},
        {{1500, 900}, GetDesktopWindow(), "no window: the desktop"},
        {{-1, 5}, 0, "off the screen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Titles({WindowFromPoint(c.point)}), Titles({c.expected})) << c.why;
    // Only low is hidden; outer and inner are left as they were, yet they must no longer be found
    // at a point that inner took before.
    ShowWindow(low, SW_HIDE);
    EXPECT_EQ(WindowFromPoint({125, 125}), GetDesktopWindow()) << "children of a hidden window";
}

TEST_F(WindowTree, CoordinatesFollowFramesAndParents) {
    const HWND framed = Make({.title = u"framed",
                              .rect = {100, 50, 400, 350},
                              .style = WS_VISIBLE | WS_CAPTION,
                              .exStyle = WS_EX_CLIENTEDGE});
    // WS_DLGFRAME 3 + client edge 2 a side, the caption 19 on top.
    EXPECT_EQ(GetClientRect(framed), (RECT{0, 0, 300 - 10, 300 - 29}));
    // The client corner lies 5 right of and 24 below the window's corner: (100 + 5, 50 + 24).
    EXPECT_EQ(ClientToScreen(framed, {0, 0}), (POINT{105, 74}));
    // The same sums backwards: a client area of 290 by 271 grows by 5 left, right and below and by
    // 24 above, which gives a 300 by 300 window again.
    EXPECT_EQ(AdjustWindowRect({0, 0, 290, 271}, WS_CAPTION, WS_EX_CLIENTEDGE),
              (RECT{-5, -24, 295, 276}));
    const HWND child = Make({.title = u"child", .rect = {10, 20, 60, 70}, .parent = framed});
    // Counted from the parent's client corner (105, 74), not its window corner: 105 + 10 = 115 and
    // 74 + 20 = 94, with the size of 50 by 50 kept.
    EXPECT_EQ(GetWindowRect(child), (RECT{115, 94, 165, 144}));
    EXPECT_EQ(ScreenToClient(child, {120, 100}), (POINT{5, 6}));
    MoveWindow(framed, 0, 0, 300, 300);
    // The parent's client corner is now (5, 24), so the child starts at (15, 44) without having
    // been moved itself.
    EXPECT_EQ(GetWindowRect(child), (RECT{15, 44, 65, 94})) << "children move with the parent";
    EXPECT_EQ(GetWindowRect(0), RECT{});
}

// Two relations are mixed here: main owns popup and popup owns tool, while child lies inside
// popup. The checks tell apart the calls that follow owners from those that follow parents.
TEST_F(WindowTree, ParentsOwnersAndAncestors) {
    const HWND main = Make({u"main"});
    const HWND popup = Make({.title = u"popup", .style = WS_POPUP, .owner = main});
    const HWND tool = Make({.title = u"tool", .owner = popup});
    const HWND child = Make({.title = u"child", .parent = popup});

    EXPECT_EQ(GetParent(child), popup);
    EXPECT_EQ(GetParent(popup), main) << "a popup's parent is its owner";
    EXPECT_EQ(GetParent(tool), 0u) << "an overlapped window has no parent";
    EXPECT_EQ(GetWindow(tool, GW_OWNER), popup);
    EXPECT_EQ(GetAncestor(child, GA_PARENT), popup);
    // GA_PARENT ignores owners, so a popup owned by main still answers the desktop.
    EXPECT_EQ(GetAncestor(popup, GA_PARENT), GetDesktopWindow());
    // GA_ROOT climbs parents and stops at the top-level window, popup; GA_ROOTOWNER goes on from
    // there through its owner to main.
    EXPECT_EQ(GetAncestor(child, GA_ROOT), popup);
    EXPECT_EQ(GetAncestor(child, GA_ROOTOWNER), main);
    EXPECT_TRUE(IsChild(popup, child));
    EXPECT_FALSE(IsChild(main, popup));

    // Made a child of another window, and top-level again.
    EXPECT_EQ(SetParent(tool, main), GetDesktopWindow());
    EXPECT_EQ(GetParent(tool), main);
    EXPECT_EQ(GetWindow(main, GW_CHILD), tool);
    // tool is under main at this point, so the move would close a loop. The refusal must leave the
    // tree as it was, which the next call shows by answering main.
    EXPECT_EQ(SetParent(main, tool), 0u) << "a window cannot go under its own descendant";
    EXPECT_EQ(SetParent(tool, 0), main);
    EXPECT_EQ(GetAncestor(tool, GA_PARENT), GetDesktopWindow());
}

TEST_F(WindowTree, ClassesTitlesAndStyles) {
    EXPECT_FALSE(RegisterClass({u"testWINDOW", nullptr})) << "one class per name, any case";
    EXPECT_FALSE(RegisterClass({u"", nullptr}));
    EXPECT_EQ(CreateWindow({.className = u"Unknown"}), 0u);
    EXPECT_EQ(CreateWindow({.className = u"TestWindow", .style = WS_CHILD}), 0u)
        << "a child needs a parent";

    // Eight UTF-16 units, spaces included. The e with an acute accent and the euro sign exist in
    // Windows-1252 as bytes E9 and 80; the last character does not.
    const HWND w = Make({.title = u"Caf\u00e9 \u20ac \u4e2d", .style = WS_VISIBLE | WS_BORDER});
    EXPECT_EQ(GetClassName(w), u"TestWindow");
    EXPECT_EQ(GetWindowTextA(w), "Caf\xe9 \x80 ?") << "Windows-1252, '?' for what it lacks";
    EXPECT_EQ(GetWindowTextLength(w), 8);
    // Bytes 93 and 94 are the curly double quotes in Windows-1252, so the text must come back as
    // U+201C and U+201D.
    EXPECT_TRUE(SetWindowTextA(w, "\x93quoted\x94"));
    EXPECT_EQ(GetWindowText(w), u"\u201cquoted\u201d");
    EXPECT_FALSE(UnregisterClass(u"TestWindow")) << "windows of it still exist";

    // The answer is the former style. WS_CHILD is passed on purpose and must be dropped, as the
    // next check shows.
    EXPECT_EQ(SetWindowStyle(w, WS_POPUP | WS_VISIBLE | WS_CHILD), WS_VISIBLE | WS_BORDER);
    EXPECT_EQ(GetWindowStyle(w), WS_POPUP | WS_VISIBLE) << "WS_CHILD is SetParent's business";
    // The whole style is replaced: leaving out WS_VISIBLE hides the window, and WS_DISABLED
    // disables it.
    SetWindowStyle(w, WS_POPUP | WS_DISABLED);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_EQ(SetWindowUserData(w, 42), 0);
    EXPECT_EQ(GetWindowUserData(w), 42);
    EXPECT_EQ(GetWindowThreadProcessId(w).thread, CurrentThreadId());
    EXPECT_EQ(GetWindowThreadProcessId(w).process, ProcessId(getpid()));
}

TEST_F(WindowTree, HandlesAre32BitEvenAndNotGivenAgainSoon) {
    std::set<HWND> seen;
    // Each window is destroyed before the next is made, so a scheme that hands out the handle
    // freed last would fail on the second round.
    for (int i = 0; i < 200; ++i) {
        const HWND h = Make({u"h"});
        EXPECT_TRUE(seen.insert(h).second) << "handle given twice";
        // With the top bit clear, a handle keeps its value when it is widened from 32 bits, signed
        // or unsigned.
        EXPECT_LT(h, 0x80000000u);
        EXPECT_EQ(h % 2, 0u);
        DestroyWindow(h);
        EXPECT_FALSE(IsWindow(h));
    }
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
    EXPECT_EQ(GetClassName(GetDesktopWindow()), u"#32769");
}

// Records when it is told that its window is gone.
class Witness : public WindowAttachment {
public:
    explicit Witness(vl::win::testing::MessageLog& log) : log_(log) {}
    // Window 0 has no title and 0xFFFF no message name in the log, so the entry reads ":65535" and
    // cannot be mistaken for a window's message.
    void WindowDestroyed(HWND) override { log_.Add(0, 0xFFFF); }

private:
    vl::win::testing::MessageLog& log_;
};

class WindowDestruction : public WindowTest {
protected:
    // The log is limited to these two messages, so the expected lists below hold nothing else that
    // creating or destroying a window sends.
    WindowDestruction() : WindowTest({WM_DESTROY, WM_NCDESTROY}) {}
};

TEST_F(WindowDestruction, OwnedWindowsFirstThenTheWindowThenItsChildrenThenItsEnd) {
    const HWND p = Make({u"p"});
    const HWND c1 = Make({.title = u"c1", .parent = p});
    Make({.title = u"g1", .parent = c1});
    Make({.title = u"c2", .parent = p});
    Make({.title = u"owned", .owner = p});
    AttachToWindow(p, "test.witness", std::make_shared<Witness>(log));
    EXPECT_TRUE(DestroyWindow(p));
    // WM_DESTROY goes down the tree before the children, WM_NCDESTROY comes back up after them,
    // and c1 is finished with its subtree before c2 starts. The owned window is gone before p
    // hears anything, and the attachment is told after p's last message.
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"owned:destroy", "owned:ncdestroy", "p:destroy",
                                        "c1:destroy", "g1:destroy", "g1:ncdestroy", "c1:ncdestroy",
                                        "c2:destroy", "c2:ncdestroy", "p:ncdestroy", ":65535"}));
    EXPECT_FALSE(IsWindow(p));
    EXPECT_FALSE(IsWindow(c1));
    EXPECT_FALSE(DestroyWindow(p));
}

TEST_F(WindowDestruction, OnlyTheOwnThreadDestroysAndAnEndingThreadTakesItsWindowsQuietly) {
    const HWND mine = Make({u"mine"});
    HWND theirs = 0;
    // theirs belongs to this thread because it is made here, and nothing destroys it: the thread's
    // end has to do so.
    std::thread other([&] {
        theirs = Make({u"theirs"});
        AttachToWindow(theirs, "test.witness", std::make_shared<Witness>(log));
        EXPECT_FALSE(DestroyWindow(mine)) << "another thread's window";
    });
    // The checks after this count on the ended thread's windows being gone once join returns; it
    // also orders the thread's writes to theirs and the log before the reads.
    other.join();
    EXPECT_TRUE(IsWindow(mine));
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_EQ(log.Take(), std::vector<std::string>{":65535"}) << "no messages, attachment told";
}

}  // namespace
