// User controls with their property bag and events, and a COM control hosted on a form, called
// by DISPID and raising its events into the form.
#include <gtest/gtest.h>

#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/forms/hosted_control.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/timer.h"
#include "platform/forms/user_control.h"
#include "platform/vb/trap.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"

namespace forms_test {
namespace {

namespace f = vl::forms;
using vl::com::Variant;

// A user control like the hover reader: a timer of its own whose interval is kept in the
// control's properties, and an event of its own raised at each tick.
class ctlTicker : public f::UserControl {
public:
    explicit ctlTicker(const f::ControlSite& site)
        : UserControl(site, u"ctlTicker"), timer_(Constituent<f::TimerControl>(u"tmrPass", {})) {
        // The constituent timer exists before the body runs, so its handler can be set here. The
        // count goes up first, so the first Ticked carries 1.
        timer_.Timer = [this] { RaiseEvent(Ticked, ++passes); };
    }
    std::function<void(int)> Ticked;
    std::vector<std::u16string>* calls = nullptr;  // the form's record: it outlives the control
    int interval = 0;
    std::u16string caption;
    int passes = 0;

    // A change at run time goes to the field that is saved, to the timer and, by PropertyChanged,
    // into the list of changed names that SaveProperties empties.
    void Interval(int ms) {
        interval = ms;
        timer_.Interval(ms);
        PropertyChanged(u"Interval");
    }

protected:
    // The UserControl_ events that write through calls do not check it, so the form must set it
    // before the first of them. Design does so straight after Add, and Initialize comes later.
    void UserControl_Initialize() override { calls->push_back(u"Initialize"); }
    // Runs instead of ReadProperties when the form has no saved properties. The values must equal
    // the defaults in WriteProperties, or an untouched control would not save an empty bag.
    void UserControl_InitProperties() override {
        calls->push_back(u"InitProperties");
        interval = 250;
        caption = u"Ticker";
    }
    // A name absent from the bag yields the default passed with it: with only Interval 40 stored,
    // interval becomes 40 and caption "Ticker".
    void UserControl_ReadProperties(const f::PropertyBag& bag) override {
        calls->push_back(u"ReadProperties");
        interval = bag.ReadProperty(u"Interval", Variant(LONG(250))).ToLong();
        caption = bag.ReadProperty(u"Caption", Variant(u"Ticker")).ToString();
        timer_.Interval(interval);
    }
    // The last argument is the default, and a value equal to it is not stored: an interval of 100
    // is written, 250 is left out.
    void UserControl_WriteProperties(f::PropertyBag& bag) override {
        bag.WriteProperty(u"Interval", Variant(LONG(interval)), Variant(LONG(250)));
        bag.WriteProperty(u"Caption", Variant(std::u16string_view(caption)), Variant(u"Ticker"));
    }
    void UserControl_Resize() override { calls->push_back(u"Resize"); }
    void UserControl_Terminate() override { calls->push_back(u"Terminate"); }

private:
    f::TimerControl& timer_;
};

// A form whose Design depends on fields the tests set first. Making the form does not load it; the
// first use of ticker or knob does, so saved, withKnob and the user mode must be set before that.
class frmHost : public f::Form {
public:
    frmHost() : Form(u"frmHost") {}
    f::Ref<ctlTicker> ticker{*this, u"ticker"};
    f::Ref<f::HostedControl> knob{*this, u"knob"};
    f::PropertyBag saved;
    std::vector<std::u16string> tickerCalls;
    bool withKnob = false;
    std::vector<int> ticks;
    std::vector<LONG> turns;
    bool refuse = false;

protected:
    void Design() override {
        auto& t = Add<ctlTicker>(u"ticker", {120, 120, 1200, 600});
        t.SetSavedProperties(saved);
        t.calls = &tickerCalls;
        t.Ticked = [this](int pass) { ticks.push_back(pass); };
        // The knob's class must be registered, which the HostedControls fixture does and
        // UserControls does not, so the user control tests stop here.
        if (!withKnob) return;
        auto& k = Add<f::HostedControl>(u"knob", {120, 900, 600, 600}, u"VlFormsTest.Knob");
        // The same class by its CLSID.
        Add<f::HostedControl>(u"knobByClsid", {}, u"{5B0F2C71-8E43-4D6A-B1C9-2A7E44D90C31}");
        // Event 1 brings the new value and a by-reference flag. The turn is recorded before the
        // refusal, so a refused turn is in turns as well.
        k.OnEvent(1, [this](f::EventArguments& args) {
            turns.push_back(args.Value(0).ToLong());
            if (refuse) args.Set(1, Variant(true));
        });
    }
};

using Calls = std::vector<std::u16string>;

class UserControls : public FormsTest {};

TEST_F(UserControls, NewControlInitialisesItsPropertiesAndSavesOnlyWhatDiffers) {
    auto form = f::New<frmHost>();
    ctlTicker& t = *form->ticker;
    EXPECT_EQ(form->tickerCalls, (Calls{u"Initialize", u"InitProperties", u"Resize"}));
    EXPECT_EQ(t.TypeName(), u"ctlTicker");
    EXPECT_EQ(vl::win::GetClassName(t.hWnd()), u"VlUserControl");
    f::PropertyBag atDefaults = t.SaveProperties();
    EXPECT_TRUE(atDefaults.empty());  // defaults are not stored

    t.Interval(100);
    EXPECT_EQ(t.ChangedProperties(), Calls{u"Interval"});
    const f::PropertyBag bag = t.SaveProperties();
    EXPECT_EQ(bag.Names(), Calls{u"Interval"});
    // Stored as "Interval" and found as "interval": the bag ignores case in names.
    EXPECT_EQ(bag.ReadProperty(u"interval").ToLong(), 100);
    EXPECT_TRUE(t.ChangedProperties().empty());
}

TEST_F(UserControls, SavedPropertiesAreReadBackAtLoadAndTheControlTicksInUserMode) {
    // The clock is replaced before the form loads, so the control's timer counts in virtual time
    // from its start.
    vl::win::ScopedVirtualClock clock;
    auto form = f::New<frmHost>();
    form->saved.WriteProperty(u"Interval", Variant(LONG(40)), Variant(LONG(250)));
    ctlTicker& t = *form->ticker;
    EXPECT_EQ(form->tickerCalls, (Calls{u"Initialize", u"ReadProperties", u"Resize"}));
    EXPECT_EQ(t.interval, 40);
    EXPECT_EQ(t.caption, u"Ticker");  // absent from the bag: its default

    clock->Advance(vl::win::Millis(40));
    vl::win::DoEvents();
    clock->Advance(vl::win::Millis(40));
    vl::win::DoEvents();
    EXPECT_EQ(form->ticks, (std::vector<int>{1, 2}));

    t.Move(0, 0, 2400, 900);
    EXPECT_EQ(form->tickerCalls.back(), u"Resize");
    EXPECT_TRUE(form->Unload());
    EXPECT_EQ(form->tickerCalls.back(), u"Terminate");
}

TEST_F(UserControls, DesignModeRaisesNoEventsAndRunsNoTimers) {
    vl::win::ScopedVirtualClock clock;
    auto form = f::New<frmHost>();
    form->SetUserMode(false);
    form->saved.WriteProperty(u"Interval", Variant(LONG(40)));
    ctlTicker& t = *form->ticker;
    EXPECT_FALSE(t.Ambient().UserMode);
    // Five intervals of 40 ms pass. The timer's own handler counts passes, so 0 shows that the
    // timer did not run, not merely that the event was held back.
    clock->Advance(vl::win::Millis(200));
    vl::win::DoEvents();
    EXPECT_EQ(t.passes, 0);
    EXPECT_TRUE(form->ticks.empty());
}

class HostedControls : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        ASSERT_EQ(vl::com::RegisterServer(VL_FORMS_KNOB_MODULE), S_OK);
    }
    // Made before SetUp registers the server and destroyed after TearDown ends the forms, so the
    // hosted objects live and die inside the apartment.
    vl::com::ScopedApartment apartment{vl::com::ApartmentKind::SingleThreaded};
};

TEST_F(HostedControls, CalledByDispIdWithByReferenceArgumentsAndRaisingEventsIntoTheForm) {
    auto form = f::New<frmHost>();
    form->withKnob = true;
    f::HostedControl& knob = *form->knob;
    EXPECT_EQ(knob.TypeName(), u"Knob");
    EXPECT_EQ(vl::win::GetClassName(knob.hWnd()), u"VlControlHost");

    knob.PutProperty(1, Variant(LONG(10)));
    LONG value = 5;
    // The first argument is added to the second: 5 + 3 = 8. The sum also becomes the value, and
    // the 10 put before plays no part in it.
    knob.Call(2, {Variant(LONG(3)), Variant::ByRef(VT_I4, &value)});
    EXPECT_EQ(value, 8);  // changed through the reference
    EXPECT_EQ(form->turns, std::vector<LONG>{8});
    EXPECT_EQ(knob.GetProperty(1).ToLong(), 8);

    form->refuse = true;  // the handler sets the event's by-reference argument
    // 8 + 1 = 9 reaches the handler, which refuses it, so property 1 keeps 8.
    knob.Call(2, {Variant(LONG(1)), Variant::ByRef(VT_I4, &value)});
    EXPECT_EQ(form->turns, (std::vector<LONG>{8, 9}));
    EXPECT_EQ(knob.GetProperty(1).ToLong(), 8);

    // By name: the object's members, the extender's first.
    EXPECT_EQ(knob.Get(u"value").ToLong(), 8);
    knob.Let(u"Value", Variant(LONG(2)));
    EXPECT_EQ(knob.GetProperty(1).ToLong(), 2);
    EXPECT_EQ(knob.Get(u"Left").ToLong(), 120);
    EXPECT_EQ(knob.DispIdOf(u"Turn"), 2);
    auto* byClsid = dynamic_cast<f::HostedControl*>(form->FindControl(u"knobByClsid"));
    ASSERT_NE(byClsid, nullptr);
    EXPECT_EQ(byClsid->GetProperty(1).ToLong(), 0);  // an object of its own
    EXPECT_EQ(byClsid->TypeName(), u"Object");

    // After the unload the form hears no more of it.
    form->Unload();
    EXPECT_EQ(form->turns.size(), 2u);
}

TEST_F(HostedControls, FailuresRaiseTheLanguagesErrors) {
    auto form = f::New<frmHost>();
    form->withKnob = true;
    f::HostedControl& knob = *form->knob;
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { knob.Call(9); }), vl::vb::kObjectDoesNotSupportMember);
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { knob.Get(u"Colour"); }),
              vl::vb::kObjectDoesNotSupportMember);
    // Member 2 takes two arguments: one alone gives 450, the error for a wrong number of
    // arguments.
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { knob.Call(2, {Variant(LONG(1))}); }), 450);
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] {
                  knob.Call(2, {Variant(u"x"), Variant(LONG(1))});
              }),
              vl::vb::kTypeMismatch);
    try {
        // This error is the object's own: its number, text and source must all reach the caller.
        knob.Call(3, {Variant(u"stuck")});
        ADD_FAILURE() << "no error";
    } catch (const vl::vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 1001);
        EXPECT_EQ(e.description(), u"stuck");
        EXPECT_EQ(e.source(), u"VlFormsTest.Knob");
    }
}

TEST_F(HostedControls, AnUnregisteredClassRaises429) {
    class frmMissing : public f::Form {
    public:
        frmMissing() : Form(u"frmMissing") {}

    protected:
        void Design() override { Add<f::HostedControl>(u"ctl", {}, u"VlFormsTest.Nothing"); }
    };
    auto form = f::New<frmMissing>();
    // New succeeds, since the class is looked up only when Load runs Design. 429 is the language's
    // error for an object that cannot be created, and the failed load leaves the form out of
    // Forms.
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { form->Load(); }), 429);
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_TRUE(f::Forms().empty());
}

}  // namespace
}  // namespace forms_test
