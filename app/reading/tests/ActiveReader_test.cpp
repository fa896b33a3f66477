// The active reader over the hosted HTML highlight control: each member reaches the control by
// its dispatch identifier with its arguments in order, and the answers come back typed.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/reading/ActiveReader.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/vb/error.h"

namespace vl::app::testing {
namespace {

// A control that records every call and answers from a table by dispatch identifier.
class ScriptedControl : public com::Object<IDispatch> {
public:
    struct Call {
        DISPID member;
        WORD flags;
        std::vector<com::Variant> args;  // first argument first
    };
    std::vector<Call> calls;
    std::map<DISPID, com::Variant> answers;

    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // No name resolves here, so a reader that looked its members up by name would get nowhere:
    // calls have to come with their numeric identifiers.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override {
        // The failing member returns before the recording, so such a call leaves no trace in the
        // list of calls.
        if (member == kFailing) return E_FAIL;
        Call call{member, flags, {}};
        // Automation passes arguments last first. For hover(12, -3) the array holds -3, 12, and
        // counting down from cArgs puts 12, -3 into the record.
        for (UINT i = params->cArgs; i-- > 0;)
            call.args.emplace_back(params->rgvarg[i]);
        calls.push_back(std::move(call));
        // A member without an entry in the table still succeeds and leaves the result as the
        // caller set it up, which is how the tests get an empty answer.
        if (result)
            if (const auto answer = answers.find(member); answer != answers.end())
                return answer->second.CopyTo(result);
        return S_OK;
    }
    // This identifier is given up to the failure case: an answer scripted for getText would never
    // be returned.
    static constexpr DISPID kFailing = HtmlctrlIE::getText;
};

TEST(ActiveReader, TheHostedControlIsCalledByDispatchIdentifierWithItsArguments) {
    auto control = com::Make<ScriptedControl>();
    // The answers differ in variant type (Boolean, 16-bit integer, string, 32-bit integer), so
    // each typed conversion in the reader is exercised. hover and getSelection get no entry, to
    // show that empty turns into False and an empty string.
    control->answers[HtmlctrlIE::readyToSpeak] = com::Variant(true);
    control->answers[HtmlctrlIE::getTextType] = com::Variant::I2(100);
    control->answers[HtmlctrlIE::getSpeechTextArrayEntry] = com::Variant(u"word");
    control->answers[HtmlctrlIE::getWordCount] = com::Variant(LONG{7});
    HtmlctrlReader reader(control);

    EXPECT_TRUE(reader.readyToSpeak());
    EXPECT_FALSE(reader.hover(12, -3)) << "an empty answer is False";
    EXPECT_EQ(reader.getTextType(), 100);
    EXPECT_EQ(reader.getSpeechTextArrayEntry(4), u"word");
    EXPECT_EQ(reader.getWordCount(), 7);
    reader.contRead(true);
    reader.highlightWord(-1);
    EXPECT_EQ(reader.getSelection(0x1234), u"");

    struct Expected {
        DISPID member;
        WORD flags;
        std::vector<LONG> args;
    };
    // The order is that of the calls above. The -1 of contRead is the automation value of True
    // read as a Long, while the -1 of highlightWord is the plain number passed in.
    const std::vector<Expected> expected{
        {HtmlctrlIE::readyToSpeak, DISPATCH_PROPERTYGET, {}},
        {HtmlctrlIE::hover, DISPATCH_METHOD, {12, -3}},
        {HtmlctrlIE::getTextType, DISPATCH_METHOD, {}},
        {HtmlctrlIE::getSpeechTextArrayEntry, DISPATCH_METHOD, {4}},
        {HtmlctrlIE::getWordCount, DISPATCH_METHOD, {}},
        {HtmlctrlIE::contRead, DISPATCH_PROPERTYPUT, {-1}},
        {HtmlctrlIE::highlightWord, DISPATCH_METHOD, {-1}},
        {HtmlctrlIE::getSelection, DISPATCH_METHOD, {0x1234}},
    };
    // A different count stops the test here, before the loop could index past the end of the
    // shorter list.
    ASSERT_EQ(control->calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(control->calls[i].member, expected[i].member);
        EXPECT_EQ(control->calls[i].flags, expected[i].flags);
        ASSERT_EQ(control->calls[i].args.size(), expected[i].args.size());
        for (std::size_t a = 0; a < expected[i].args.size(); ++a)
            EXPECT_EQ(control->calls[i].args[a].ToLong(), expected[i].args[a]);
    }
}

// getText is the member the control refuses with E_FAIL; the reader has to turn that result into
// an exception and not into an empty text.
TEST(ActiveReader, AFailedCallIsARunTimeErrorForTheCallersTrap) {
    auto control = com::Make<ScriptedControl>();
    HtmlctrlReader reader(control);
    EXPECT_THROW(reader.getText(), vb::RuntimeError);
}

}  // namespace
}  // namespace vl::app::testing
