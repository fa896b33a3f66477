// Elements: names, attributes, the tree, kinds, styles and FONT colours.
#include <gtest/gtest.h>

#include "platform/html/style.h"
#include "platform/html/tests/page.h"

namespace vl::html::testing {
namespace {

TEST(Elements, TagNamesAreUpperCaseAndAttributesIgnoreCase) {
    // The markup mixes cases in tag and attribute names, and one id has no quotes. The lookups
    // below spell several names in yet another case, so they match only if case is ignored.
    Page page(
        "<Div ID=d Title='Tip' data-X=' 5 ' width=7 height='50%' tabindex=-2><my-widget "
        "id=w></my-widget></Div>");
    auto d = page.byId("d");
    EXPECT_EQ(U8(d->tagName()), "DIV");
    EXPECT_EQ(U8(page.byId("w")->tagName()), "MY-WIDGET");
    EXPECT_EQ(U8(d->title()), "Tip");
    EXPECT_EQ(U8(page.byId("w")->title()), "");
    const struct {
        const char16_t* name;
        AttributeValue value;
    } cases[] = {
        {u"TITLE", u"Tip"},  {u"data-x", u" 5 "},  // text, as written
        {u"WIDTH", 7L},                            // read as a number
        {u"height", u"50%"},                       // not an integer: text
        {u"tabIndex", -2L},  {u"missing", std::monostate{}},
    };
    // The comparison covers the type held as well as the value: a width read as the text "7" would
    // fail against 7L, and a missing attribute must give the empty alternative, not empty text.
    for (const auto& c : cases)
        EXPECT_EQ(d->getAttribute(c.name), c.value) << text::ToUtf8(c.name);
}

TEST(Elements, TheTreeIsWalkedInDocumentOrder) {
    Page page(
        "<body><div id=a><p id=b>x<b id=c>y</b></p><p id=d></p></div><span id=e></span></body>");
    auto all = page.doc->all();
    std::vector<std::string> tags;
    for (long i = 0; i < *all->length(); ++i) {
        tags.push_back(U8(all->item(i)->tagName()));
        // An element's source index is its position in the document's whole list, so the two must
        // agree for each element.
        EXPECT_EQ(all->item(i)->sourceIndex(), i);
    }
    // The markup names neither HTML nor HEAD. The parser supplies both, which puts BODY at index 2
    // and the DIV at 3.
    EXPECT_EQ(tags,
              (std::vector<std::string>{"HTML", "HEAD", "BODY", "DIV", "P", "B", "P", "SPAN"}));

    auto a = page.byId("a");
    EXPECT_EQ(a->children()->length(), 2);  // elements only, not text
    EXPECT_EQ(a->all()->length(), 3);
    // Under the DIV the order is P, B, P, so item 1 is the B nested in the first P and not the
    // DIV's second child.
    EXPECT_TRUE(a->all()->item(1)->sameAs(*page.byId("c")));
    EXPECT_EQ(a->all()->tags(u"p")->length(), 2);
    EXPECT_FALSE(a->children()->item(2));
    EXPECT_FALSE(a->children()->item(-1));

    auto up = page.byId("c");
    std::vector<std::string> chain;
    // The walk ends because the HTML element has no parent and answers with an empty pointer.
    for (auto e = up; e; e = e->parentElement())
        chain.push_back(U8(e->tagName()));
    EXPECT_EQ(chain, (std::vector<std::string>{"B", "P", "DIV", "BODY", "HTML"}));
    EXPECT_TRUE(up->document()->sameAs(*page.doc));
    EXPECT_EQ(U8(up->document()->url()), "http://example.test/page");
}

TEST(Elements, KindsAnswerOnlyForTheirElements) {
    Page page(
        "<body id=body><input id=text><input id=pw type=PASSWORD><input id=btn type=submit>"
        "<input id=img type=image alt=Go><input id=box type=checkbox><textarea id=ta>\nt  "
        "a</textarea>"
        "<select id=sel><option id=o1>One</option><option id=o2 selected value=v2> Two </option>"
        "</select><img id=pic alt='A cat' src=cat.png><map id=m name=mm><area id=ar alt=' ' href=h>"
        "</map><font id=f color=red>f</font><iframe id=fr src=inner.html name=n></iframe></body>");
    using Kinds = std::vector<std::string>;
    // Collects each kind an element answers to, in the fixed order of these checks. An expected
    // list must follow that order, "input" before "button", and one kind too many fails as surely
    // as one missing.
    const auto kindsOf = [&](const char* id) {
        auto e = page.byId(id);
        Kinds k;
        if (e->asBody()) k.push_back("body");
        if (e->asInput()) k.push_back("input");
        if (e->asInputButton()) k.push_back("button");
        if (e->asInputText()) k.push_back("text");
        if (e->asInputImage()) k.push_back("image");
        if (e->asTextArea()) k.push_back("textarea");
        if (e->asSelect()) k.push_back("select");
        if (e->asOption()) k.push_back("option");
        if (e->asImage()) k.push_back("img");
        if (e->asArea()) k.push_back("area");
        if (e->asMap()) k.push_back("map");
        if (e->asFont()) k.push_back("font");
        if (e->asFrame()) k.push_back("frame");
        return k;
    };
    // An INPUT answers to the general kind plus at most one special kind chosen by its type. A
    // password field counts as text, a submit button as a button, and a checkbox has the general
    // kind alone.
    const std::pair<const char*, Kinds> cases[] = {
        {"body", {"body"}},
        {"text", {"input", "text"}},
        {"pw", {"input", "text"}},
        {"btn", {"input", "button"}},
        {"img", {"input", "image"}},
        {"box", {"input"}},
        {"ta", {"textarea"}},
        {"sel", {"select"}},
        {"o1", {"option"}},
        {"pic", {"img"}},
        {"m", {"map"}},
        {"ar", {"area"}},
        {"f", {"font"}},
        {"fr", {"frame"}},
    };
    for (const auto& [id, kinds] : cases)
        EXPECT_EQ(kindsOf(id), kinds) << id;

    // The type comes back in lower case although the markup says PASSWORD, and an INPUT without a
    // type reads as "text".
    EXPECT_EQ(U8(page.byId("pw")->asInput()->type()), "password");
    EXPECT_EQ(U8(page.byId("text")->asInput()->type()), "text");
    EXPECT_EQ(U8(page.byId("img")->asInputImage()->alt()), "Go");
    // The line break straight after the TEXTAREA's start tag is dropped, while the two blanks
    // inside the text are kept.
    EXPECT_EQ(U8(page.byId("ta")->asTextArea()->value()), "t  a");
    auto select = page.byId("sel")->asSelect();
    EXPECT_EQ(select->length(), 2);
    EXPECT_EQ(select->selectedIndex(), 1);
    // The index counts from 0, so 1 leads to the second option, the one marked selected. Its text
    // loses the blanks around "Two", and its value is that of the attribute and not the text.
    auto option = select->item(*select->selectedIndex())->asOption();
    EXPECT_EQ(U8(option->text()), "Two");
    EXPECT_EQ(U8(option->value()), "v2");
    EXPECT_EQ(option->selected(), true);
    EXPECT_EQ(page.byId("o1")->asOption()->selected(), false);
    EXPECT_FALSE(select->item(2));
    EXPECT_EQ(U8(page.byId("pic")->asImage()->alt()), "A cat");
    EXPECT_EQ(U8(page.byId("ar")->asArea()->alt()), " ");
    EXPECT_EQ(page.byId("m")->asMap()->areas()->length(), 1);
    EXPECT_EQ(U8(page.byId("m")->asMap()->name()), "mm");
    EXPECT_EQ(U8(page.byId("fr")->asFrame()->src()), "inner.html");
}

TEST(Elements, ASelectWithoutASelectedOption) {
    // With no option marked, a drop-down list falls back to its first option, index 0. A list
    // showing 3 rows, one allowing several choices, and one with no options have nothing selected:
    // -1.
    const struct {
        const char* html;
        long index;
    } cases[] = {{"<select id=s><option>a<option>b</select>", 0},
                 {"<select id=s size=3><option>a<option>b</select>", -1},
                 {"<select id=s multiple><option>a</select>", -1},
                 {"<select id=s></select>", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Page(c.html).byId("s")->asSelect()->selectedIndex(), c.index) << c.html;
}

TEST(Elements, InlineStylesAreReadAndWritten) {
    Page page("<p id=p style='color: Blue; FONT-SIZE:12pt;background-color:#fff;color:red'>x</p>");
    // This one object is used through the whole test. Its writes must reach the element's
    // attribute, which is why the results are read back through outerHTML and through a second
    // style object.
    auto style = page.byId("p")->style();
    EXPECT_EQ(U8(style->color()), "red");  // the last declaration wins
    EXPECT_EQ(U8(style->fontSize()), "12pt");
    EXPECT_EQ(U8(style->backgroundColor()), "#fff");
    EXPECT_TRUE(style->setBackgroundColor(u"ffff00"));
    // Empty text removes the property. Both color declarations have to go: if only the winning red
    // went, the earlier Blue would show again.
    EXPECT_TRUE(style->setColor(u""));
    // Writing lays the attribute out anew: names in lower case, a blank after each colon and
    // semicolon, none at the end. The value ffff00 stays as given, without a '#'.
    EXPECT_EQ(U8(page.byId("p")->outerHTML()),
              "<P id=\"p\" style=\"font-size: 12pt; background-color: ffff00\">x</P>");
    EXPECT_EQ(U8(page.byId("p")->style()->color()), "");
    EXPECT_TRUE(style->setFontSize(u""));
    // A blank value removes the property as an empty one does. With the last declaration gone, the
    // style attribute itself disappears.
    EXPECT_TRUE(style->setBackgroundColor(u" "));
    EXPECT_EQ(U8(page.byId("p")->outerHTML()), "<P id=\"p\">x</P>");
}

// The style object reads its attribute as CSS reads it: a ';' in a string or a block ends no
// declaration, a name's escapes are decoded, a declaration without a colon is dropped.
TEST(Elements, InlineStylesAreReadAsCssReadsThem) {
    // In the first two rows, cutting at every ';' would make the later blue win. In the third, the
    // C++ literal holds c\olor, and since o is no hex digit the CSS escape stands for the letter
    // itself.
    const struct {
        const char* style;
        const char* color;
    } kRows[] = {
        {"color: red; content: \"a;color:blue\"", "red"},
        {"color: red; x: [ ; color: blue ]", "red"},
        {"c\\olor : /* first */ green", "green"},
        {"color red; font-size: 1px", ""},
        {"color: rgb(1, 2, 3) !important", "rgb(1, 2, 3) !important"},
    };
    for (const auto& r : kRows) {
        // The attribute is put in single quotes, so a row may hold double quotes but no single
        // one.
        Page page(std::string("<p id=p style='") + r.style + "'>x</p>");
        EXPECT_EQ(U8(page.byId("p")->style()->color()), r.color) << r.style;
    }
}

TEST(Elements, FontColoursCanBeChangedAndRemoved) {
    Page page("<font id=f color=red>x</font>");
    auto font = page.byId("f")->asFont();
    EXPECT_EQ(U8(font->color()), "red");
    EXPECT_TRUE(font->setColor(u"#00ff00"));
    // Fetching the element again shows that the colour went into the document and not just into
    // the object that set it.
    EXPECT_EQ(U8(page.byId("f")->asFont()->color()), "#00ff00");
    EXPECT_TRUE(font->setColor(u""));
    EXPECT_EQ(U8(page.byId("f")->outerHTML()), "<FONT id=\"f\">x</FONT>");
}

TEST(Elements, ACommentBeforeTheBodyThatReadsLikeItsTagIsNotTheBody) {
    Page page("<html><!--BODY--><head></head><body id=b>x</body></html>");
    // The next check dereferences the body, so a missing one has to end the test here.
    ASSERT_TRUE(page.doc->body());
    EXPECT_TRUE(page.doc->body()->sameAs(*page.byId("b")));
    EXPECT_EQ(U8(page.doc->documentElement()->outerHTML()),
              "<HTML><!--BODY--><HEAD></HEAD><BODY id=\"b\">x</BODY></HTML>");
}

TEST(Elements, AFramesetPageHasNoBodyToMakeRangesFrom) {
    Page page("<frameset><frame id=a src=a.html><frame src=b.html></frameset>");
    auto body = page.doc->body();
    ASSERT_TRUE(body);
    // On a frameset page the outermost FRAMESET stands in for the body. It doesn't answer as a
    // body kind, so code that goes through asBody to make a range must handle an empty result.
    EXPECT_EQ(U8(body->tagName()), "FRAMESET");
    EXPECT_FALSE(body->asBody());
    EXPECT_EQ(body->all()->tags(u"FRAME")->length(), 2);
}

}  // namespace
}  // namespace vl::html::testing
