/*
 * Names a thread and reads the name back from the system, once within the length limit and once
 * beyond it.
 */
#include "platform/base/thread_name.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The name the system shows for the calling thread.
std::string ShownName() {
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(ThreadName, TheSystemShowsItCutToFifteenBytes) {
    const struct {
        const char* given;
        const char* shown;
    } rows[] = {
        {"model-script", "model-script"},
        {"model-browser-window-thread", "model-browser-w"},  // the system keeps 15 bytes
    };
    for (const auto& row : rows) {
        std::string shown;
        // A thread of its own for each name leaves the test runner's name alone, and join()
        // finishes the write to shown before it is read.
        std::thread([&] {
            vl::NameThisThread(row.given);
            shown = ShownName();
        }).join();
        EXPECT_EQ(shown, row.shown) << row.given;
    }
}

}  // namespace
