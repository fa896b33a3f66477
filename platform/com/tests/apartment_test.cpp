/*
 * Checks how a thread enters and leaves a COM apartment, which threads end up sharing one, and how
 * Run carries work to the thread that owns it. Apartments are entered by paired CoInitializeEx and
 * CoUninitialize calls or by a ScopedApartment, and a reference from CurrentApartment is kept past
 * the end so that the ended apartment can still be asked about. The first test expects its thread
 * to start outside every apartment, so a test must balance its own initialisation.
 */
#include "platform/com/apartment.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace vl::com;

TEST(Apartment, InitialisationCountsAndRefusesAModeChange) {
    EXPECT_EQ(CurrentApartmentKind(), ApartmentKind::None);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // S_FALSE still counts as an initialisation, while the refused mode change after it does not:
    // the count goes 1, 2, 2, and two CoUninitialize calls bring it back to 0.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CurrentApartmentKind(), ApartmentKind::SingleThreaded);
    const auto sta = CurrentApartment();
    EXPECT_EQ(sta->thread(), vl::win::CurrentThreadId());
    EXPECT_TRUE(vl::win::HasMessageQueue(vl::win::CurrentThreadId()));  // others can post to it
    CoUninitialize();
    EXPECT_EQ(CurrentApartmentKind(), ApartmentKind::SingleThreaded);  // one call still open
    CoUninitialize();
    EXPECT_EQ(CurrentApartmentKind(), ApartmentKind::None);
    EXPECT_FALSE(sta->alive());
    CoUninitialize();                                                // one too many does nothing
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);  // a new mode after leaving
    CoUninitialize();
}

TEST(Apartment, ThreadsOfTheMtaShareOneApartmentStaThreadsHaveTheirOwn) {
    ScopedApartment mta(ApartmentKind::MultiThreaded);
    ASSERT_EQ(mta.result(), S_OK);
    ApartmentRef otherMta, otherSta;
    std::thread([&] {
        ScopedApartment a(ApartmentKind::MultiThreaded);
        otherMta = CurrentApartment();
    }).join();
    std::thread([&] {
        ScopedApartment a(ApartmentKind::SingleThreaded);
        otherSta = CurrentApartment();
    }).join();
    EXPECT_EQ(otherMta, CurrentApartment());
    EXPECT_TRUE(otherMta->alive());  // this thread is still in it
    EXPECT_NE(otherSta, CurrentApartment());
    EXPECT_FALSE(otherSta->alive());  // its thread left
}

TEST(Apartment, RunPostsToTheOwnerAndWaitsWhileItPumps) {
    ScopedApartment sta;
    const auto apartment = CurrentApartment();
    const auto owner = vl::win::CurrentThreadId();
    bool pumping = false;
    vl::win::ThreadId ranOn = 0;
    bool ranWhilePumping = false;
    HRESULT answer = E_FAIL;
    std::atomic<bool> done{false};
    std::thread caller([&] {
        answer = apartment->Run([&] {
            ranOn = vl::win::CurrentThreadId();
            ranWhilePumping = pumping;
            return S_FALSE;
        });
        // Set before the post: the pump has no deadline, so a wake-up that still found `done`
        // false could leave it waiting for good.
        done = true;
        vl::win::PostThreadMessage(owner, vl::win::WM_NULL, 0, 0);  // wakes the pump
    });
    pumping = true;
    vl::win::PumpUntil([&] { return done.load(); }, std::nullopt);
    pumping = false;
    caller.join();
    EXPECT_EQ(answer, S_FALSE);
    EXPECT_EQ(ranOn, owner);
    EXPECT_TRUE(ranWhilePumping);
}

TEST(Apartment, CallsIntoAnEndedApartmentAreDisconnected) {
    ApartmentRef ended;
    std::thread([&] {
        ScopedApartment a;
        ended = CurrentApartment();
    }).join();
    bool ran = false;
    // The reference outlives the apartment's thread, so Run can still be called; it must answer
    // with the error and leave the work uncalled.
    EXPECT_EQ(ended->Run([&] {
        ran = true;
        return S_OK;
    }),
              RPC_E_DISCONNECTED);
    EXPECT_FALSE(ran);
}

}  // namespace
