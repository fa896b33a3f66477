// Tag rules: markup of ranges tested against html.ini lists.
#include <gtest/gtest.h>

#include "htmlctrl/qlTagRulesClass.h"
#include "htmlctrl/tests/kit.h"

namespace vl::htmlctrl::testing {
namespace {

// Checks the rules that match html markup, given as text or read from a range, against the lists
// in the sections of an ini store. The shared rules object gets the fixture's prefs once in SetUp,
// and a test then loads its own ini text before it asks anything. One table feeds the three
// questions on plain text. The later tests ask through ranges of a page, also with a markup read
// made to fail, and of an object that was never given a store.
class TagRules : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        rules.setPrefs(&prefs);
    }
    qlTagRulesClass rules;
};

TEST_F(TagRules, MarkupAgainstListsTable) {
    enum Test { HasTags, Contains, StartsWith };
    const struct {
        const char* rule;
        const char* ini;
        Test test;
        const char* section;
        const char* html;
        bool expected;
    } cases[] = {
        {"an entry written in capitals matches the lower-cased tag", "[chunk]\r\nSPAN\r\n", HasTags,
         "chunk", "a <span class=c>b</span>", true},
        {"the markup's upper-case tags match a lower-case entry", "[inputs]\r\ninput\r\n", HasTags,
         "inputs", "<P>x <INPUT type=\"text\"></P>", true},
        {"an entry that starts a longer tag name matches it", "[inputs]\r\ninput\r\n", HasTags,
         "inputs", "<inputfield>", true},
        {"the entry must follow a \"<\"", "[inputs]\r\ninput\r\n", HasTags, "inputs",
         "type input here", false},
        {"any entry of the section may match", "[inputs]\r\ninput\r\nselect\r\n", HasTags, "inputs",
         "<SELECT>", true},
        {"a missing section matches nothing", "[other]\r\ninput\r\n", HasTags, "inputs", "<INPUT>",
         false},
        {"contains: anywhere, without case", "[notinputs]\r\nTYPE=\"hidden\"\r\n", Contains,
         "notinputs", "<INPUT type=\"hidden\">", true},
        {"starts with: only at the very start", "[notinputs]\r\n<img\r\n", StartsWith, "notinputs",
         "<IMG src=\"a\"> text", true},
        {"starts with: not further in", "[notinputs]\r\n<img\r\n", StartsWith, "notinputs",
         "text <IMG src=\"a\">", false},
    };
    // The missing-section case depends on LoadIni replacing the lists before it: the case just
    // above loads an [inputs] entry that would match "<INPUT>" if it were still there.
    for (const auto& c : cases) {
        LoadIni(c.ini);
        const auto html = U16(c.html);
        const auto section = U16(c.section);
        // The last branch takes whatever is neither HasTags nor Contains, so a new enumerator
        // needs a branch of its own here or it is tested as StartsWith.
        const bool answer = c.test == HasTags    ? rules.htmlHasTags(html, section)
                            : c.test == Contains ? rules.htmlContains(html, section)
                                                 : rules.htmlStartsWith(html, section);
        EXPECT_EQ(answer, c.expected) << c.rule;
    }
}

TEST_F(TagRules, FormInputsCountOnlyWhenContinuousReadingOfFormsIsOn) {
    Page page("<p>Name <input type=text> and <select><option>x</select></p>");
    const auto range = page.all();
    // An absent value, "no" and an unknown word all count as off. The [inputs] entry that would
    // match is loaded each time, so the false answer can come only from the switch.
    for (const char* forms : {"", "forms=no\r\n", "forms=maybe\r\n"}) {
        LoadIni(std::string("[inputs]\r\ninput\r\n[contread]\r\n") + forms);
        EXPECT_FALSE(rules.rangeHasFormInputs(range)) << forms;
    }
    LoadIni("[inputs]\r\ninput\r\n[contread]\r\nforms=True\r\n");
    EXPECT_TRUE(rules.rangeHasFormInputs(range));
    // "Name" stands in the same paragraph, but its own markup holds no input tag, so the switch
    // alone is not enough.
    EXPECT_FALSE(rules.rangeHasFormInputs(page.find("Name")));
}

TEST_F(TagRules, RangeFormsReadTheRangesMarkupAndFailWhenItCannotBeRead) {
    // The [chunk] entry has no "<" because the tag question expects one in front of the entry; the
    // [notinputs] entry spells it out because the other two questions compare it as written.
    LoadIni("[chunk]\r\nspan class=\"chunk\"\r\n[notinputs]\r\n<span\r\n");
    Page page("<p>one <span class=\"chunk\">two three</span> four</p>");
    const auto range = page.find("one two");
    EXPECT_TRUE(rules.rangeHasChunkTags(range));
    EXPECT_TRUE(rules.rangeContains(range, u"notinputs"));
    // This range opens with "one", so the span tag is further in; the range on the next line opens
    // at the span itself.
    EXPECT_FALSE(rules.rangeStartsWith(range, u"notinputs"));
    EXPECT_TRUE(rules.rangeStartsWith(page.find("two three "), u"notinputs"));
    for (auto mode : {html::FaultMode::Fail, html::FaultMode::Throw}) {
        // The same range matched above, so a false answer here comes from the markup read that
        // fails or throws.
        html::ScopedFault fault(html::Op::RangeHtmlText, 1, mode);
        EXPECT_FALSE(rules.rangeHasChunkTags(range));
    }
    EXPECT_FALSE(rules.rangeHasTags(nullptr, u"chunk"));
}

TEST_F(TagRules, WithoutAStoreNothingMatches) {
    qlTagRulesClass fresh;
    Page page("<p>x <input></p>");
    EXPECT_FALSE(fresh.rangeHasTags(page.all(), u"inputs"));
    EXPECT_FALSE(fresh.htmlContains(u"<input>", u"inputs"));
}

}  // namespace
}  // namespace vl::htmlctrl::testing
