// The receiver in one process: callbacks, cookies, delivery into the creating thread, fan-out
// rules, the connection points and what releasing it ends.
#include "ipc/qlCommunicationControl/qlCommunicationReceiver.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "ipc/qlCommunicationControl/qlCommunicationController.h"
#include "ipc/qlCommunicationControl/tests/recording_callback.h"
#include "platform/com/apartment.h"
#include "platform/com/dispatch_table.h"
#include "platform/win/file_mapping.h"
#include "platform/win/message_queue.h"

namespace {

using namespace vl::ipc;
using namespace std::chrono_literals;
using bus_test::CallLog;
using bus_test::FirstOnlyCallback;
using bus_test::FullCallback;
using vl::com::ComPtr;
using vl::com::Make;

// Pumps the test thread's messages until `done` or a generous time-out.
bool PumpUntil(const std::function<bool()>& done) {
    // Answers false at the deadline, so callers assert on the result. Tests have to wait this way,
    // not by sleeping, because callbacks reach this thread only while it pumps.
    return vl::win::PumpUntil(done, vl::win::DeadlineAfterMs(10000));
}

// Each test gets a receiver created on the test thread and a separately opened set of cells that
// plays the writer. Callbacks made by the tests write to the one shared log, which is then
// compared with the broadcasts made.
class Receiver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vl::com::CreateObject(receiver_), S_OK);
        ASSERT_TRUE(writer_.OpenCells());
    }
    // Uses EXPECT because ASSERT macros work only in functions that return void. A failed add
    // shows as a test failure here.
    LONG Add(IqlCommunicationReceiverCallback* callback) {
        LONG cookie = 0;
        EXPECT_EQ(receiver_->AddCallback(callback, &cookie), S_OK);
        return cookie;
    }
    // Broadcasts "stop speech" and pumps until callback `name` has it. It is the highest event,
    // so a watcher that finds it with others delivers it last: once it is in, every broadcast
    // made before it is in too.
    void MarkAndWait(const std::string& name = "a") {
        // Compares with the count so far, so a test can call this several times. The callback must
        // be a full one: a first-only callback does not get this event.
        const int before = log_.Count(name + ":OnStopSpeech");
        writer_.SendCommand(kStopSpeechEvent);
        ASSERT_TRUE(PumpUntil([&] { return log_.Count(name + ":OnStopSpeech") > before; }));
    }

    // Declared first so that it outlives the receiver, which is released before the apartment
    // closes.
    vl::com::ScopedApartment apartment_;
    ComPtr<qlCommunicationReceiver> receiver_;
    qlCommunicationCells writer_;
    CallLog log_;
};

TEST_F(Receiver, AnswersExactlyItsInterfaces) {
    IUnknown* object = receiver_->Identity();
    for (const IID& iid : kqlCommunicationReceiverInterfaces) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(object->QueryInterface(iid, answer.put_void()), S_OK);
    }
    // These belong to the other side: the receiver calls the callback and event interfaces but
    // does not implement them, and the controller is a separate object.
    for (const IID& iid : {IID_IqlCommunicationController, IID_IqlCommunicationReceiverCallback,
                           IID__IqlCommunicationReceiverEvents}) {
        ComPtr<IUnknown> answer;
        EXPECT_EQ(object->QueryInterface(iid, answer.put_void()), E_NOINTERFACE);
    }
    ComPtr<IConnectionPointContainer> container =
        ComPtr<IUnknown>(object).As<IConnectionPointContainer>();
    // Both kinds of sink have a point of their own, one called through IDispatch and one through a
    // vtable.
    for (const IID& iid :
         {IID__IqlCommunicationReceiverEvents, IID_IqlVTBLCommunicationReceiverEvents}) {
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(iid, point.put()), S_OK);
    }
}

TEST_F(Receiver, CookiesCountFromOneAndAreNeverReused) {
    auto callback = Make<FullCallback>("a", log_);
    EXPECT_EQ(Add(callback.get()), 1);
    // Adding the same object again is a second registration with its own cookie, and it is counted
    // again for the writers.
    EXPECT_EQ(Add(callback.get()), 2);
    EXPECT_EQ(writer_.ClientCount(), 2);
    EXPECT_EQ(receiver_->RemoveCallback(1), S_OK);
    EXPECT_EQ(writer_.ClientCount(), 1);
    // The new cookie is 3 although 1 is free again, so a stale cookie can never remove somebody
    // else's callback.
    EXPECT_EQ(Add(callback.get()), 3);

    EXPECT_EQ(receiver_->RemoveCallback(1), E_FAIL);  // already removed
    EXPECT_EQ(receiver_->RemoveCallback(99), E_FAIL);
    EXPECT_EQ(writer_.ClientCount(), 2);
    // Without a place for the cookie the callback could never be removed, so the call is refused
    // and the count of clients stays at 2.
    EXPECT_EQ(receiver_->AddCallback(callback.get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(writer_.ClientCount(), 2);
}

TEST_F(Receiver, CallbacksCanBeAddedByLateBinding) {
    auto callback = Make<FullCallback>("a", log_);
    ComPtr<IDispatch> dispatch = ComPtr<IqlCommunicationReceiver>(receiver_.get()).As<IDispatch>();
    // The cast goes through the callback interface to choose that interface's IDispatch, which is
    // how a late-bound caller would pass the object.
    vl::com::Variant argument(
        static_cast<IDispatch*>(static_cast<IqlCommunicationReceiverCallback*>(callback.get())));
    // A method call has only positional arguments: one value, no named ones. The cookie comes back
    // as the call's result.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    vl::com::Variant cookie;
    ASSERT_EQ(dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &cookie,
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(cookie.ToLong(), 1);
    // Shows that the callback was really registered, not just given a cookie.
    writer_.WriteLong(kSpeedEvent, 4);
    ASSERT_TRUE(PumpUntil([&] { return log_.Count("a:OnSpeedChanged 4") == 1; }));
}

TEST_F(Receiver, CallbacksRunOnTheCreatingThreadOnlyWhileItPumps) {
    auto callback = Make<FullCallback>("a", log_);
    Add(callback.get());
    // The controller lives on the other thread, so the 50 ms pump inside put_Speed handles that
    // thread's messages and not the test's.
    std::thread writer([] {
        ComPtr<qlCommunicationController> controller;
        vl::com::CreateObject(controller);
        controller->put_Speed(12);
    });
    // Blocks without pumping. After it the broadcast has certainly been made, so an empty log
    // means that delivery is waiting for this thread.
    writer.join();
    EXPECT_TRUE(log_.calls.empty()) << "delivered while the thread was not pumping";
    ASSERT_TRUE(PumpUntil([&] { return !log_.calls.empty(); }));
    EXPECT_EQ(log_.calls.front(), "a:OnSpeedChanged 12");
    EXPECT_EQ(log_.threads.front(), vl::win::CurrentThreadId());
}

TEST_F(Receiver, ABroadcastFromTheSameThreadComesBackDuringTheControllersPump) {
    vl::win::ScopedVirtualClock clock;
    auto callback = Make<FullCallback>("a", log_);
    Add(callback.get());
    const auto owner = vl::win::CurrentThreadId();
    bool inMember = false, arrivedInMember = false;
    // Runs on this thread during delivery and notes whether put_SpeechEnabled was still on the
    // stack.
    callback->onCall = [&](const std::string&) { arrivedInMember = inMember; };
    ComPtr<qlCommunicationController> controller;
    ASSERT_EQ(vl::com::CreateObject(controller), S_OK);
    // The pump ends only when virtual time passes 50 ms, which happens once the callback ran.
    std::thread timekeeper([&] {
        for (;;) {
            bool arrived = false;
            // The log is read on its owner's thread, because it has no lock. The closure runs only
            // while that thread pumps, which here means inside the controller's member.
            vl::win::InvokeOnThread(owner, [&] { arrived = !log_.calls.empty(); });
            if (arrived) break;
            std::this_thread::yield();
        }
        clock->Advance(50ms);
    });
    // Only the owner thread touches this flag, since the callback runs there too, so it needs no
    // lock.
    inMember = true;
    EXPECT_EQ(controller->put_SpeechEnabled(VARIANT_TRUE), S_OK);
    inMember = false;
    timekeeper.join();
    EXPECT_TRUE(arrivedInMember);
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"a:OnSpeechEnabledChanged -1"}));
}

TEST_F(Receiver, EachCallbackGetsEachBroadcastOnceInCookieOrderWithTheValueAtDelivery) {
    auto a = Make<FullCallback>("a", log_);
    auto b = Make<FirstOnlyCallback>("b", log_);
    Add(a.get());
    Add(b.get());
    // Written out of event order on purpose: the reading mode goes before the background colour
    // and the colouring switch, while the log below has them in event order.
    writer_.WriteVoice(u"Ann");
    writer_.WriteLong(kTextReaderModeEvent, trmWord);
    writer_.WriteColour(kBGColourEvent, RGB(1, 2, 3));
    writer_.WriteBoolean(kColouringEnabledEvent, VARIANT_TRUE);
    MarkAndWait();
    // Within one event, a comes before b because its cookie is lower. RGB(1, 2, 3) is 1 + 2 * 256
    // + 3 * 65536 = 197121. The marker appears for a alone, as b lacks the second interface.
    EXPECT_EQ(
        log_.calls,
        (std::vector<std::string>{
            "a:OnVoiceChanged Ann", "b:OnVoiceChanged Ann", "a:OnColouringEnabled -1",
            "b:OnColouringEnabled -1", "a:OnBGColorChanged 197121", "b:OnBGColorChanged 197121",
            "a:OnTextReaderModeChanged 2", "b:OnTextReaderModeChanged 2", "a:OnStopSpeech"}));
}

TEST_F(Receiver, TheSecondInterfaceReachesOnlyCallbacksThatHaveItAndStopsAtAFailure) {
    auto a = Make<FullCallback>("a", log_);
    auto firstOnly = Make<FirstOnlyCallback>("b", log_);
    auto c = Make<FullCallback>("c", log_);
    auto d = Make<FullCallback>("d", log_);
    // The two callback types differ, so the list names their common interface. Cookies follow this
    // order: a is 1, b is 2, c is 3 and d is 4.
    for (auto* callback : std::initializer_list<IqlCommunicationReceiverCallback*>{
             a.get(), firstOnly.get(), c.get(), d.get()})
        Add(callback);
    writer_.WriteLong(kSpeakSelectionEvent, 77);
    MarkAndWait();
    EXPECT_EQ(log_.Count("a:OnSpeakSelection 77"), 1);
    EXPECT_EQ(log_.Count("c:OnSpeakSelection 77"), 1);
    EXPECT_EQ(log_.Count("d:OnSpeakSelection 77"), 1);
    EXPECT_EQ(log_.Count("d:OnStopSpeech"), 1);
    // A callback without the second interface is passed over and does not end the fan-out: c and d
    // come after b and were still reached.
    for (const auto& call : log_.calls)
        EXPECT_NE(call.substr(0, 2), "b:") << call;

    c->answer = E_FAIL;  // ends each fan-out: d, with a higher cookie, is not called
    writer_.SendCommand(kTranslateEvent);
    // The marker still gets through, because a has a lower cookie than the failing c.
    MarkAndWait();
    EXPECT_EQ(log_.Count("a:OnTranslate"), 1);
    EXPECT_EQ(log_.Count("c:OnTranslate"), 1);
    EXPECT_EQ(log_.Count("d:OnTranslate"), 0);
    // Still 1, from the first round: the second stop broadcast also ended at c.
    EXPECT_EQ(log_.Count("d:OnStopSpeech"), 1);
}

// Sinks of the connection points.
class DispatchSink final : public vl::com::Object<_IqlCommunicationReceiverEvents> {
public:
    // The log is kept by reference, so it has to outlive every call made into the sink.
    explicit DispatchSink(CallLog& log) : log_(log) {}
    // Reports that there is no type information; the comma expression stores 0 and then answers
    // S_OK.
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Logs the raw call instead of decoding it, so that the test sees the identifier, the flags
    // and the type of each argument just as the connection point sent them.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        std::string call = "dispatch:" + std::to_string(id) + " flags " + std::to_string(flags);
        for (UINT i = 0; i < params->cArgs; ++i)
            call += " vt " + std::to_string(params->rgvarg[i].vt) + " " +
                    std::to_string(params->rgvarg[i].boolVal);
        log_.calls.push_back(call);
        return S_OK;
    }

private:
    CallLog& log_;
};

// The counterpart called directly through its vtable: the value arrives as a plain VARIANT_BOOL,
// with no identifier or variant around it.
class VtableSink final : public vl::com::Object<IqlVTBLCommunicationReceiverEvents> {
public:
    explicit VtableSink(CallLog& log) : log_(log) {}
    HRESULT OnSpeakingStateChanged(VARIANT_BOOL v) override {
        log_.calls.push_back("vtable:OnSpeakingStateChanged " + std::to_string(v));
        return S_OK;
    }

private:
    CallLog& log_;
};

TEST_F(Receiver, SpeakingStateReachesTheCallbacksAndThenTheSinks) {
    auto callback = Make<FullCallback>("a", log_);
    Add(callback.get());
    ComPtr<IConnectionPointContainer> container =
        ComPtr<IqlCommunicationReceiver>(receiver_.get()).As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> dispatchPoint, vtablePoint;
    ASSERT_EQ(
        container->FindConnectionPoint(IID__IqlCommunicationReceiverEvents, dispatchPoint.put()),
        S_OK);
    ASSERT_EQ(
        container->FindConnectionPoint(IID_IqlVTBLCommunicationReceiverEvents, vtablePoint.put()),
        S_OK);
    DWORD c1 = 0, c2 = 0;
    // The sink's only other reference is a temporary that ends with this statement, so from here
    // on the connection point's own reference keeps it alive.
    ASSERT_EQ(dispatchPoint->Advise(Make<DispatchSink>(log_)->Identity(), &c1), S_OK);
    ASSERT_EQ(vtablePoint->Advise(Make<VtableSink>(log_)->Identity(), &c2), S_OK);

    writer_.WriteBoolean(kSpeakingStateEvent, VARIANT_TRUE);
    // Waits for three lines instead of using the stop marker, which would add a line of its own to
    // the exact comparison below.
    ASSERT_TRUE(PumpUntil([&] { return log_.calls.size() == 3; }));
    // Callbacks come first, then the dispatch sink, then the vtable sink. Flags 1 is
    // DISPATCH_METHOD and vt 11 is VT_BOOL, with VARIANT_TRUE as -1.
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"a:OnSpeakingStateChanged -1",
                                                    "dispatch:1 flags 1 vt 11 -1",
                                                    "vtable:OnSpeakingStateChanged -1"}));
}

TEST_F(Receiver, ACallbackMayRemoveAnotherWithoutDisturbingTheBroadcastInProgress) {
    auto a = Make<FullCallback>("a", log_);
    auto b = Make<FullCallback>("b", log_);
    Add(a.get());
    const LONG cookieB = Add(b.get());
    // Gets the member's name without its value, and runs while the fan-out that called it is still
    // under way.
    a->onCall = [&](const std::string& member) {
        if (member == "OnSpeedChanged") receiver_->RemoveCallback(cookieB);
    };
    writer_.WriteLong(kSpeedEvent, 1);
    MarkAndWait();
    EXPECT_EQ(log_.Count("b:OnSpeedChanged 1"), 1);  // it was there when the broadcast began
    // The removal counts from the next broadcast on, so b never sees the marker.
    EXPECT_EQ(log_.Count("b:OnStopSpeech"), 0);
}

TEST_F(Receiver, AValueWrittenBeforeTheReceiverIsReadWhenItsEventNextArrives) {
    // Drops the fixture's receiver, so that the write below happens with none in place. The writer
    // keeps the cells open meanwhile, and the 5 survives until the new receiver comes.
    receiver_.reset();
    writer_.WriteLong(kSpeedEvent, 5);  // nobody listens
    ASSERT_EQ(vl::com::CreateObject(receiver_), S_OK);
    auto a = Make<FullCallback>("a", log_);
    Add(a.get());
    MarkAndWait();
    EXPECT_EQ(log_.Count("a:OnSpeedChanged 5"), 0) << "a broadcast made before it existed";
    // Announces the speed event without writing its cell. The receiver reads the cell on delivery
    // and so finds the 5 stored earlier.
    writer_.SendCommand(kSpeedEvent);  // the event alone
    MarkAndWait();
    EXPECT_EQ(log_.Count("a:OnSpeedChanged 5"), 1);
}

TEST_F(Receiver, ReleasingItEndsDeliveryAndReleasesItsCallbacks) {
    auto a = Make<FullCallback>("a", log_);
    Add(a.get());
    ComPtr<qlCommunicationReceiver> other;
    ASSERT_EQ(vl::com::CreateObject(other), S_OK);
    auto b = Make<FullCallback>("b", log_);
    LONG cookie = 0;
    other->AddCallback(b.get(), &cookie);

    receiver_.reset();
    // AddRef answers the new count: one for this test's pointer and one just added. A 3 would mean
    // that the receiver had kept its reference.
    EXPECT_EQ(a->AddRef(), 2u) << "the released receiver still holds its callback";
    a->Release();

    // The other receiver of this process still works; the released one delivers nothing.
    writer_.WriteLong(kSpeedEvent, 3);
    // The marker has to be awaited on b, since a no longer hears anything.
    MarkAndWait("b");
    EXPECT_EQ(log_.Count("b:OnSpeedChanged 3"), 1);
    EXPECT_EQ(log_.Count("a:OnSpeedChanged 3"), 0);
    // Its callbacks stay counted, as those of a process that ended without removing them.
    EXPECT_EQ(writer_.ClientCount(), 2);
}

TEST_F(Receiver, ACallbackMayReleaseTheLastReferenceToItsReceiver) {
    auto a = Make<FullCallback>("a", log_);
    auto b = Make<FullCallback>("b", log_);
    Add(a.get());
    Add(b.get());
    // Drops the test's only pointer in the middle of the fan-out. The delivery must keep the
    // receiver alive until b, next in cookie order, has been called.
    a->onCall = [&](const std::string&) { receiver_.reset(); };
    writer_.WriteLong(kSpeedEvent, 6);
    // Counts log lines because the stop marker cannot be used here: after the reset no receiver is
    // left to deliver it.
    ASSERT_TRUE(PumpUntil([&] { return log_.calls.size() == 2; }));
    EXPECT_EQ(log_.calls, (std::vector<std::string>{"a:OnSpeedChanged 6", "b:OnSpeedChanged 6"}));
    EXPECT_FALSE(receiver_);
    // Once the delivery is over, the receiver is gone and holds nothing.
    ASSERT_TRUE(PumpUntil([&] {
        // The answer is 2 when only this test's pointer and the reference just added remain. It is
        // polled while pumping, as the receiver may let go of b some time after b's call was
        // logged.
        const ULONG refs = b->AddRef();
        b->Release();
        return refs == 2;
    }));
}

TEST_F(Receiver, WritersThatOnlySetEventsAreHeardOncePerBroadcast) {
    auto a = Make<FullCallback>("a", log_);
    auto b = Make<FullCallback>("b", log_);
    Add(a.get());
    Add(b.get());
    // A writer outside: it stores the value and sets the event once per counted callback.
    const auto speed = vl::win::FileMapping::Open(u"qlcomevtspeed").value();
    // Stores straight into the mapping, past qlCommunicationCells, so no broadcast is announced
    // and the watcher has only the event's sets to go by.
    std::atomic_ref(*reinterpret_cast<std::int32_t*>(speed.Data())).store(21);
    // With two callbacks counted this makes two sets. Together they are one broadcast, so each
    // callback must be called once and not twice.
    for (int i = 0; i < writer_.ClientCount(); ++i)
        writer_.signals().Event(kSpeedEvent).Set();
    MarkAndWait();
    EXPECT_EQ(log_.Count("a:OnSpeedChanged 21"), 1);
    EXPECT_EQ(log_.Count("b:OnSpeedChanged 21"), 1);
}

TEST(ReceiverInTheMultiThreadedApartment, DeliversOnItsWatcherAndMayBeReleasedThere) {
    // Does without the fixture, which sets up an apartment and a receiver of its own. In this kind
    // of apartment callbacks arrive without any pumping by the creating thread.
    vl::com::ScopedApartment mta(vl::com::ApartmentKind::MultiThreaded);
    ComPtr<qlCommunicationReceiver> receiver;
    ASSERT_EQ(vl::com::CreateObject(receiver), S_OK);
    CallLog log;
    auto callback = Make<FullCallback>("a", log);
    std::promise<vl::win::ThreadId> delivered;
    callback->onCall = [&](const std::string&) {
        receiver.reset();  // the last reference, on the watcher's thread
        // Set after the reset, so once the future is ready, releasing the receiver on its own
        // watcher has already returned. A promise takes one value only, which fits the single
        // broadcast below.
        delivered.set_value(vl::win::CurrentThreadId());
    };
    LONG cookie = 0;
    ASSERT_EQ(receiver->AddCallback(callback.get(), &cookie), S_OK);
    qlCommunicationCells writer;
    ASSERT_TRUE(writer.OpenCells());
    writer.WriteLong(kSpeedEvent, 1);
    auto arrival = delivered.get_future();
    // A plain wait is enough, since delivery does not depend on this thread. The limit turns a
    // receiver that hangs into a failure.
    ASSERT_EQ(arrival.wait_for(10s), std::future_status::ready);
    EXPECT_NE(arrival.get(), vl::win::CurrentThreadId());
}

TEST(ReceiverConstruction, FailsWhenTheBusCannotBeOpened) {
    vl::com::ScopedApartment apartment;
    // Takes the speed cell's name first with 2 bytes, too few for its 32-bit value. The variable
    // must stay in scope, because its handle keeps the name taken. The fixture cannot be used, as
    // its SetUp expects the cells to open.
    const auto tooSmall = vl::win::FileMapping::Create(u"qlcomevtspeed", 2).value();
    ComPtr<qlCommunicationReceiver> receiver;
    EXPECT_EQ(vl::com::CreateObject(receiver), E_FAIL);
    ComPtr<qlCommunicationController> controller;
    // The controller opens the same cells, so its creation must fail in the same way instead of
    // giving an object that cannot write.
    EXPECT_EQ(vl::com::CreateObject(controller), E_FAIL);
}

}  // namespace
