// The settings bus across real processes: one writer (this test, through the registered
// controller, or by hand from docs/named-objects.md alone) and several bus_receiver processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/testing/child_process.h"
#include "platform/testing/process_memory.h"
#include "platform/win/file_mapping.h"
#include "platform/win/named_event.h"
#include "platform/win/registry.h"
#include "tests/bus/receiver_process.h"

namespace {

using bus_test::ReceiverProcess;
using vl::com::ComPtr;
using vl::win::EventReset;
using vl::win::FileMapping;
using vl::win::InitialState;
using vl::win::NamedEvent;

std::atomic_ref<std::int32_t> Int32At(const FileMapping& mapping) {
    return std::atomic_ref(*reinterpret_cast<std::int32_t*>(mapping.Data()));
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(apartment_.result(), S_OK);
        ASSERT_EQ(vl::com::RegisterServer(BUS_COMPONENT), S_OK);
    }

    ComPtr<IqlCommunicationController> Controller() {
        ComPtr<IqlCommunicationController> controller;
        EXPECT_EQ(vl::com::CoCreate(kqlCommunicationControllerVersionIndependentProgId, controller),
                  S_OK);
        return controller;
    }

    // Broadcasts "stop speech" and waits until every callback of every process has it. It is the
    // highest event, which a watcher that finds it with others delivers last: by then everything
    // sent before it has been delivered, and whatever was delivered twice is there too.
    void SendMarkerAndWait(const std::vector<ReceiverProcess*>& processes,
                           const std::vector<int>& callbacks) {
        ASSERT_EQ(Controller().As<IqlCommunicationController2>()->StopSpeech(), S_OK);
        for (std::size_t p = 0; p < processes.size(); ++p)
            for (int c = 1; c <= callbacks[p]; ++c)
                ASSERT_TRUE(processes[p]->WaitForLine(std::to_string(c) + " OnStopSpeech"))
                    << "process " << p << " callback " << c;
    }

    vl::com::ScopedApartment apartment_;
};

TEST_F(Bus, BothClassesAreRegisteredWithTheirProgIdsThreadingModelAndTypeLibrary) {
    namespace reg = vl::win::registry;
    struct Class {
        CLSID clsid;
        std::u16string_view progId, versionIndependent, description;
    };
    const Class classes[] = {
        {CLSID_qlCommunicationController, kqlCommunicationControllerProgId,
         kqlCommunicationControllerVersionIndependentProgId, u"qlCommunicationController Class"},
        {CLSID_qlCommunicationReceiver, kqlCommunicationReceiverProgId,
         kqlCommunicationReceiverVersionIndependentProgId, u"qlCommunicationReceiver Class"},
    };
    const auto root = reg::HKEY_CLASSES_ROOT;
    for (const Class& c : classes) {
        const std::u16string key = u"CLSID\\" + vl::guid::FormatWide(c.clsid);
        EXPECT_EQ(reg::ReadString(root, key, u""), c.description);
        EXPECT_EQ(reg::ReadString(root, key + u"\\InprocServer32", u"ThreadingModel"), u"Both");
        EXPECT_EQ(reg::ReadString(root, key + u"\\ProgID", u""), c.progId);
        EXPECT_EQ(reg::ReadString(root, key + u"\\TypeLib", u""),
                  vl::guid::FormatWide(LIBID_QLCOMMUNICATIONCONTROLLib));
        EXPECT_TRUE(reg::Key::Open(root, key + u"\\Programmable"));
        EXPECT_EQ(reg::ReadString(root, std::u16string(c.versionIndependent) + u"\\CurVer", u""),
                  c.progId);
        EXPECT_EQ(reg::ReadString(root, std::u16string(c.progId), u""), c.description);
    }
    EXPECT_EQ(
        reg::ReadString(
            root, u"TypeLib\\" + vl::guid::FormatWide(LIBID_QLCOMMUNICATIONCONTROLLib) + u"\\1.0",
            u""),
        u"qlCommunicationControl 1.0 Type Library");
}

TEST_F(Bus, OneBroadcastReachesEveryCallbackInEveryProcessOnce) {
    ReceiverProcess one, two, three, twoCallbacks(2);
    const std::vector<ReceiverProcess*> all{&one, &two, &three, &twoCallbacks};
    for (auto* p : all)
        ASSERT_TRUE(p->ready());
    const auto counter = FileMapping::Open(u"qlcomevtnumofclients").value();
    EXPECT_EQ(Int32At(counter).load(), 5);

    auto controller = Controller();
    ASSERT_EQ(controller->put_Speed(7), S_OK);
    ASSERT_EQ(controller->put_Voice(vl::com::Bstr(u"Zo\u00eb").get()), S_OK);
    ComPtr<IqlCommunicationController2> second = controller.As<IqlCommunicationController2>();
    ASSERT_EQ(second->SpeakSelection(0x1234), S_OK);
    SendMarkerAndWait(all, {1, 1, 1, 2});

    for (auto* p : all) {
        const int callbacks = p == &twoCallbacks ? 2 : 1;
        for (int c = 1; c <= callbacks; ++c) {
            const std::string n = std::to_string(c);
            EXPECT_EQ(p->Count(n + " OnSpeedChanged 7"), 1);
            EXPECT_EQ(p->Count(n + " OnVoiceChanged Zo\u00eb"), 1);
            EXPECT_EQ(p->Count(n + " OnSpeakSelection 4660"), 1);
            EXPECT_EQ(p->Count(n + " OnStopSpeech"), 1);
        }
        EXPECT_EQ(p->lines().size(), std::size_t(4 * callbacks));
    }

    // Processes that remove their callbacks take them off the counter.
    for (auto* p : all)
        EXPECT_EQ(p->Quit(), 0);
    EXPECT_EQ(Int32At(counter).load(), 0);
}

TEST_F(Bus, AValueWrittenBeforeAReceiverExistedIsReadWhenItsEventNextArrives) {
    auto controller = Controller();
    ASSERT_EQ(controller->put_Speed(5), S_OK);  // nobody listens: stored, nothing signalled
    EXPECT_EQ(NamedEvent::Open(u"qlComEvt2").value().SetCount(), 0u);

    ReceiverProcess late;
    ASSERT_TRUE(late.ready());
    // The event alone, as a writer outside would send it (one set per counted callback).
    const auto event = NamedEvent::Open(u"qlComEvt2").value();
    event.Set();
    SendMarkerAndWait({&late}, {1});
    EXPECT_EQ(late.lines(), (std::vector<std::string>{"1 OnSpeedChanged 5", "1 OnStopSpeech"}));
}

TEST_F(Bus, AProcessThatDiesWithoutRemovingItsCallbackHurtsNoOne) {
    ReceiverProcess doomed, survivor;
    ASSERT_TRUE(doomed.ready());
    ASSERT_TRUE(survivor.ready());
    doomed.Kill();
    const auto counter = FileMapping::Open(u"qlcomevtnumofclients").value();
    EXPECT_EQ(Int32At(counter).load(), 2);  // the dead callback stays counted

    ComPtr<IqlCommunicationController2> controller = Controller().As<IqlCommunicationController2>();
    ASSERT_EQ(controller->put_Speaking(VARIANT_TRUE), S_OK);
    SendMarkerAndWait({&survivor}, {1});
    EXPECT_EQ(survivor.Count("1 OnSpeakingChanged -1"), 1);
}

TEST_F(Bus, WritersThatKnowOnlyTheEventsAreHeardOncePerBroadcast) {
    ReceiverProcess one, twoCallbacks(2);
    ASSERT_TRUE(one.ready());
    ASSERT_TRUE(twoCallbacks.ready());
    // By the document's names alone: store the value, then set the event once per counted
    // callback, as a writer that knows nothing of the broadcast record does.
    const auto counter = FileMapping::Open(u"qlcomevtnumofclients").value();
    const auto speed = FileMapping::Open(u"qlcomevtspeed").value();
    const auto event =
        NamedEvent::Create(u"qlComEvt2", EventReset::Auto, InitialState::NotSet).value();
    // The receivers stand still while the sets are made, so the sets reach them back to back, as
    // a writer makes them: a loaded machine may otherwise hold this loop up between two sets for
    // longer than a receiver waits for the rest of a burst.
    ASSERT_TRUE(one.Pause());
    ASSERT_TRUE(twoCallbacks.Pause());
    Int32At(speed).store(11);
    for (int i = 0; i < Int32At(counter).load(); ++i)
        event.Set();
    one.Resume();
    twoCallbacks.Resume();

    SendMarkerAndWait({&one, &twoCallbacks}, {1, 2});
    EXPECT_EQ(one.Count("1 OnSpeedChanged 11"), 1);
    EXPECT_EQ(twoCallbacks.Count("1 OnSpeedChanged 11"), 1);
    EXPECT_EQ(twoCallbacks.Count("2 OnSpeedChanged 11"), 1);
}

TEST_F(Bus, ACountWrittenFarAheadIsOneDeliveryAndLeavesTheReceiversMemoryFlat) {
    ReceiverProcess receiver;
    ASSERT_TRUE(receiver.ready());
    const auto before = vl::testing::ReadProcessMemory(receiver.pid());
    ASSERT_TRUE(before);
    // By the document's names alone: the speed cell, the words of the broadcast record
    // (broadcasts[n] at 8 + 4n, sets[n] at 100 + 4n) and the namespace's generation, touched so
    // that watchers look.
    const auto speed = FileMapping::Open(u"qlcomevtspeed").value();
    const auto record = FileMapping::Open(u"qlComBusBroadcasts").value();
    const auto word = [&](std::size_t offset) {
        return std::atomic_ref(*reinterpret_cast<std::uint32_t*>(record.Data() + offset));
    };
    const auto generation = NamedEvent::Open(u"qlComEvtExit").value();
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t step;  // added, wrapping
    };
    const Case cases[] = {
        {"broadcasts a million ahead", 8 + 4 * 2, 1'000'000},
        {"broadcasts 2^31 - 1 ahead", 8 + 4 * 2, 0x7FFFFFFFu},
        {"the writers' own sets stepped back: 2^31 - 1 sets from outside", 100 + 4 * 2,
         std::uint32_t(-0x7FFFFFFF)},
    };
    auto controller = Controller().As<IqlCommunicationController2>();
    int markers = 0;
    for (const Case& c : cases) {
        const std::int32_t value = 40 + markers;
        Int32At(speed).store(value);
        word(c.offset).fetch_add(c.step);
        generation.TouchGeneration();
        // The marker is delivered after whatever the watcher found before it.
        ASSERT_EQ(controller->StopSpeech(), S_OK);
        ++markers;
        ASSERT_TRUE(receiver.ReadUntil([&](const std::vector<std::string>& lines) {
            return std::count(lines.begin(), lines.end(), "1 OnStopSpeech") == markers;
        })) << c.what;
        EXPECT_EQ(receiver.Count("1 OnSpeedChanged " + std::to_string(value)), 1) << c.what;
    }
    EXPECT_EQ(receiver.lines().size(), std::size_t(2 * markers));
    const auto after = vl::testing::ReadProcessMemory(receiver.pid());
    ASSERT_TRUE(after);
    EXPECT_LT(after->peakResident, before->resident + 32 * 1024 * 1024);
    EXPECT_EQ(receiver.Quit(), 0);
}

// Forked before this process has any thread of its own (the apartment and the component come
// after it): a child forked after threads exist may find a lock held that nobody releases.
TEST(BusReceivers, ThoseThatWaitOnTheEventsAreStillWoken) {
    vl::testing::PipeSignal ready, woken;
    vl::testing::ChildProcess waiter([&] {
        // A receiver written from the document's events alone: it counts its one callback and
        // waits on all 23 events.
        std::vector<NamedEvent> events;
        events.push_back(
            NamedEvent::Create(u"qlComEvtExit", EventReset::Auto, InitialState::NotSet).value());
        for (int i = 1; i <= 22; ++i)
            events.push_back(NamedEvent::Create(u"qlComEvt" + vl::text::U16(std::to_string(i)),
                                                EventReset::Auto, InitialState::NotSet)
                                 .value());
        const auto counter = FileMapping::Create(u"qlcomevtnumofclients", 4).value();
        Int32At(counter).fetch_add(1);
        ready.Notify();
        const auto result = vl::win::WaitForEvents(events, vl::win::DeadlineAfterMs(10000));
        woken.Notify(result.status == vl::win::WaitStatus::Signalled ? char(result.index) : -2);
        Int32At(counter).fetch_sub(1);
        return 0;
    });
    ASSERT_EQ(ready.WaitFor(), 1);
    vl::com::ScopedApartment apartment;
    ASSERT_EQ(apartment.result(), S_OK);
    ASSERT_EQ(vl::com::RegisterServer(BUS_COMPONENT), S_OK);
    ComPtr<IqlCommunicationController> controller;
    ASSERT_EQ(vl::com::CoCreate(kqlCommunicationControllerVersionIndependentProgId, controller),
              S_OK);
    ASSERT_EQ(controller->put_Speed(3), S_OK);
    EXPECT_EQ(woken.WaitFor(), 2);
    EXPECT_EQ(waiter.Wait(), 0);
}

}  // namespace
