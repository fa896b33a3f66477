/*
 * Exercises named pipes from both ends: whole messages, names, who owns a name, who may use the
 * folder, deadlines and broken connections. Most tests either take a Connected pair within this
 * process or fork a ChildProcess where a second process matters, with a PipeSignal to keep the two
 * in step. Failures are read from the error argument, or through ReadText, which turns them into
 * text such as "<error 109>". A listener must exist before a client connects, and Accept then
 * hands out the server's end.
 */
#include "platform/win/pipe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/child_process.h"
#include "platform/win/last_error.h"
#include "platform/win/machine.h"

namespace {

using namespace vl::win;
using namespace std::chrono_literals;
using vl::testing::ChildProcess;
using vl::testing::PipeSignal;

constexpr std::u16string_view kPath = u"\\\\.\\pipe\\VLTest";

std::vector<std::byte> Bytes(std::string_view text) {
    const auto* p = reinterpret_cast<const std::byte*>(text.data());
    return {p, p + text.size()};
}

std::string Text(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Gives the message, or the error's number as text, so one comparison covers both outcomes. A
// small bufferSize plays a reader with too little room.
std::string ReadText(const PipeConnection& pipe, std::size_t bufferSize = 4096) {
    std::vector<std::byte> buffer(bufferSize);
    LSTATUS error = ERROR_SUCCESS;
    const auto got = pipe.Read(buffer, &error);
    return got ? Text({buffer.data(), *got}) : "<error " + std::to_string(error) + ">";
}

// A listener and one connection to it, both ends in this process.
struct Connected {
    // Members are initialized in the order they are declared, and that order is needed: the client
    // connects to a listener that exists, and Accept, which has no deadline, finds the client
    // already waiting. value() throws if a step failed.
    PipeListener listener = PipeListener::Create(kPath).value();
    PipeConnection client = PipeConnection::Connect(kPath, Now()).value();
    PipeConnection server = listener.Accept(std::nullopt).value();
};

TEST(Pipes, EveryMessageArrivesAloneAndWhole) {
    Connected pipe;
    ASSERT_TRUE(pipe.client.Write(Bytes("1234")));
    ASSERT_TRUE(pipe.client.Write(Bytes(std::string(44, 'p'))));
    ASSERT_TRUE(pipe.client.Write(Bytes("too large for the reader")));
    ASSERT_TRUE(pipe.client.Write(Bytes("after")));
    EXPECT_EQ(ReadText(pipe.server), "1234");
    EXPECT_EQ(ReadText(pipe.server), std::string(44, 'p'));
    // The message has 24 bytes and the buffer 8. The rest is not kept for the next read, which
    // starts at "after".
    EXPECT_EQ(ReadText(pipe.server, 8), "<error 234>");  // ERROR_MORE_DATA: dropped
    EXPECT_EQ(ReadText(pipe.server), "after");
    ASSERT_TRUE(pipe.server.Write(Bytes("answer")));
    EXPECT_EQ(ReadText(pipe.client), "answer");
}

TEST(Pipes, PathsAreCheckedAndNamesIgnoreTheCaseOfLetters) {
    struct Row {
        std::u16string path;
        LSTATUS error;
    };
    // The name of 76 characters is one too long, since 75 are accepted at the end of this test.
    // The lone surrogate 0xD800 is half a character and makes the name invalid.
    const Row rows[] = {
        {u"\\\\.\\pipe\\", ERROR_INVALID_NAME},
        {u"VLTest", ERROR_INVALID_NAME},
        {u"\\\\server\\pipe\\VLTest", ERROR_INVALID_NAME},
        {u"\\\\.\\pipe\\a\xD800", ERROR_INVALID_NAME},
        {u"\\\\.\\pipe\\" + std::u16string(76, u'n'), ERROR_FILENAME_EXCED_RANGE},
        {u"\\\\.\\pipe\\nobody", ERROR_FILE_NOT_FOUND},
    };
    for (const Row& row : rows) {
        LSTATUS error = ERROR_SUCCESS;
        EXPECT_FALSE(PipeConnection::Connect(row.path, Now(), &error));
        EXPECT_EQ(error, row.error) << std::string(row.path.begin(), row.path.end());
        // The error is told twice, through the argument and as the thread's last error, and both
        // must agree.
        EXPECT_EQ(GetLastError(), row.error);
    }
    const auto listener = PipeListener::Create(u"\\\\.\\PIPE\\VlTest");
    ASSERT_TRUE(listener);
    EXPECT_TRUE(PipeConnection::Connect(u"\\\\.\\pipe\\vltEST", Now()));
    EXPECT_TRUE(PipeListener::Create(u"\\\\.\\pipe\\" + std::u16string(75, u'n')));
}

TEST(Pipes, ANameHasOneListenerAtATimeInAnyProcess) {
    std::optional<PipeListener> first = PipeListener::Create(kPath);
    ASSERT_TRUE(first);
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_FALSE(PipeListener::Create(kPath, &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    // The exit code carries the answer back: 0 when the other process was refused the name, 1 when
    // it got it.
    ChildProcess other([] { return PipeListener::Create(kPath) ? 1 : 0; });
    EXPECT_EQ(other.Wait(), 0);
    // Destroying the listener frees the name at once, for this same process too.
    first.reset();
    EXPECT_TRUE(PipeListener::Create(kPath));
}

TEST(Pipes, WhatADeadListenerLeftIsTakenOver) {
    PipeSignal listening;
    ChildProcess doomed([&] {
        const auto listener = PipeListener::Create(kPath);
        // The parent waits for this before it kills the child, so the name is surely taken by
        // then; 2 tells that the listener could not be made.
        listening.Notify(listener ? 1 : 2);
        ::pause();
        return 0;
    });
    ASSERT_EQ(listening.WaitFor(), 1);
    // A killed process runs no destructors, which is why the socket's file stays in the folder.
    doomed.Kill();
    doomed.Wait();
    const auto file = PipeFileOf(kPath).value();
    EXPECT_TRUE(std::filesystem::exists(file.folder + "/" + file.name));  // left behind
    LSTATUS error = ERROR_SUCCESS;
    // A file with nobody listening behind it counts as no pipe at all.
    EXPECT_FALSE(PipeConnection::Connect(kPath, Now(), &error));
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    const auto listener = PipeListener::Create(kPath);
    ASSERT_TRUE(listener);
    EXPECT_TRUE(PipeConnection::Connect(kPath, Now()));
}

TEST(Pipes, TheFilesAreTheUsersAlone) {
    const auto listener = PipeListener::Create(kPath);
    ASSERT_TRUE(listener);
    const auto file = PipeFileOf(kPath).value();
    struct stat folder {
    }, socket{};
    ASSERT_EQ(::stat(file.folder.c_str(), &folder), 0);
    ASSERT_EQ(::stat((file.folder + "/" + file.name).c_str(), &socket), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.st_uid, ::geteuid());
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 0777, 0600u);

    // A folder that others may enter is not used: someone else could have put a socket there.
    ::chmod(file.folder.c_str(), 0755);
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_FALSE(PipeConnection::Connect(kPath, Now(), &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    // All pipes share the folder, so a name never used before is refused as well.
    EXPECT_FALSE(PipeListener::Create(u"\\\\.\\pipe\\other", &error));
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
}

TEST(Pipes, EachEndKnowsWhoIsAtTheOther) {
    const auto listener = PipeListener::Create(kPath);
    ASSERT_TRUE(listener);
    PipeSignal done;
    ChildProcess client([&] {
        const auto pipe = PipeConnection::Connect(kPath, Now());
        const bool sawServer = pipe && pipe->peer().pid == ::getppid();
        // The client keeps its end open until the server has looked at it; leaving earlier would
        // close the connection under the checks.
        done.WaitFor();
        return sawServer ? 0 : 1;
    });
    // The limit keeps the test from hanging if the child never connects.
    const auto server = listener->Accept(DeadlineAfter(10s));
    ASSERT_TRUE(server);
    EXPECT_EQ(server->peer().pid, client.pid());
    EXPECT_EQ(server->peer().uid, ::geteuid());
    EXPECT_EQ(server->peer().gid, ::getegid());
    done.Notify();
    EXPECT_EQ(client.Wait(), 0);
}

TEST(Pipes, DisconnectingEndsBothEndsAtOnce) {
    Connected pipe;
    auto blockedRead = std::async(std::launch::async, [&] { return ReadText(pipe.server); });
    ASSERT_TRUE(pipe.client.Write(Bytes("waiting")));
    EXPECT_EQ(blockedRead.get(), "waiting");

    blockedRead = std::async(std::launch::async, [&] { return ReadText(pipe.server); });
    // This only makes it likely that the read has begun. The result is the same if Disconnect
    // comes first.
    std::this_thread::yield();
    pipe.server.Disconnect();
    EXPECT_EQ(blockedRead.get(), "<error 109>");  // ERROR_BROKEN_PIPE
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_FALSE(pipe.client.Write(Bytes("x"), &error));
    EXPECT_EQ(error, ERROR_BROKEN_PIPE);
    EXPECT_EQ(ReadText(pipe.client), "<error 109>");
}

TEST(Pipes, PeekTellsWhatWaitsAndWhetherTheOtherEndIsGone) {
    Connected pipe;
    EXPECT_EQ(pipe.client.Peek(), std::optional<std::size_t>(0));
    ASSERT_TRUE(pipe.server.Write(Bytes("1234")));
    // Peek gives the size of the waiting message and leaves it there, so ReadText below still gets
    // it.
    EXPECT_EQ(pipe.client.Peek(), std::optional<std::size_t>(4));
    { const PipeConnection closing = std::move(pipe.server); }
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_EQ(pipe.client.Peek(&error), std::optional<std::size_t>(4));  // still there to read
    EXPECT_EQ(ReadText(pipe.client), "1234");
    // Only when the last message has been read does the closed end show as a broken pipe.
    EXPECT_FALSE(pipe.client.Peek(&error));
    EXPECT_EQ(error, ERROR_BROKEN_PIPE);
}

TEST(Pipes, AcceptEndsAtItsDeadlineOrWhenCancelled) {
    const auto listener = PipeListener::Create(kPath);
    ASSERT_TRUE(listener);
    LSTATUS error = ERROR_SUCCESS;
    // A deadline of now makes Accept look once and return.
    EXPECT_FALSE(listener->Accept(Now(), &error));
    EXPECT_EQ(error, ERROR_TIMEOUT);
    auto blocked = std::async(std::launch::async, [&] {
        LSTATUS e = ERROR_SUCCESS;
        return listener->Accept(std::nullopt, &e) ? ERROR_SUCCESS : e;
    });
    // The other thread may not have reached Accept yet; since a cancel lasts, it ends with the
    // same error either way.
    listener->Cancel();
    EXPECT_EQ(blocked.get(), ERROR_OPERATION_ABORTED);
    const auto waiting = PipeConnection::Connect(kPath, Now());
    EXPECT_FALSE(listener->Accept(std::nullopt, &error));  // cancelled for good
    EXPECT_EQ(error, ERROR_OPERATION_ABORTED);
}

TEST(Pipes, AReadWithADeadlineEndsThereOnTheLayersClock) {
    Connected pipe;
    std::array<std::byte, 16> buffer{};
    LSTATUS error = ERROR_SUCCESS;
    ASSERT_TRUE(pipe.server.Write(Bytes("now")));
    EXPECT_EQ(pipe.client.Read(buffer, DeadlineAfter(5s), &error), std::optional<std::size_t>(3));
    {
        ScopedVirtualClock clock(VirtualTime::AutoAdvance);
        const auto start = Now();
        EXPECT_FALSE(pipe.client.Read(buffer, DeadlineAfter(5s), &error));
        EXPECT_EQ(error, ERROR_TIMEOUT);
        // With AutoAdvance the wait moves the clock itself, so exactly 5 seconds pass on it.
        EXPECT_EQ(Now() - start, 5s);
    }
    {
        // Time that the test moves ends a wait that nothing else ends.
        ScopedVirtualClock clock;
        // Worked out before the thread starts. Taken inside it after the first Advance, the
        // deadline would be 4 + 5 = 9 seconds, and the clock, which stops at 5, would never reach
        // it.
        const Deadline deadline = DeadlineAfter(5s);
        auto waiting = std::async(std::launch::async, [&] {
            LSTATUS e = ERROR_SUCCESS;
            return pipe.client.Read(buffer, deadline, &e) ? ERROR_SUCCESS : e;
        });
        clock->Advance(4s);
        // At 4 of 5 seconds the read must still be waiting; the next second brings it to its
        // deadline.
        EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout);
        clock->Advance(1s);
        EXPECT_EQ(waiting.get(), ERROR_TIMEOUT);
    }
    // A broken pipe ends the wait at once.
    pipe.server.Disconnect();
    // Without a deadline, only the break can end this read.
    EXPECT_FALSE(pipe.client.Read(buffer, std::nullopt, &error));
    EXPECT_EQ(error, ERROR_BROKEN_PIPE);
}

TEST(Pipes, ConnectWaitsForRoomUntilItsDeadline) {
    // With a backlog of 0 one connection can still wait to be accepted, so the first Connect
    // succeeds and the second finds the pipe busy.
    const auto listener = PipeListener::Create(kPath, nullptr, /*backlog=*/0);
    ASSERT_TRUE(listener);
    const auto first = PipeConnection::Connect(kPath, Now());
    ASSERT_TRUE(first);
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_FALSE(PipeConnection::Connect(kPath, Now(), &error));
    EXPECT_EQ(error, ERROR_PIPE_BUSY);
    // The second one waits until room is made.
    auto second = std::async(std::launch::async, [&] {
        return PipeConnection::Connect(kPath, DeadlineAfter(10s)).has_value();
    });
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    // Accepting the first connection makes the room that the second one waits for.
    EXPECT_TRUE(listener->Accept(std::nullopt));
    EXPECT_TRUE(second.get());
}

TEST(Pipes, WorkInAMachineRootWithALongPath) {
    const auto longRoot = Machine::Root() / std::string(60, 'r') / std::string(60, 's');
    Machine::SetRoot(longRoot);
    // The two added folders alone give 122 characters with their separators, so the path is longer
    // than the 108 bytes a Unix socket address holds on Linux, wherever the root lies.
    ASSERT_GT((Machine::RuntimeFolder() / "pipes/pipe-vltest").string().size(), 108u);
    Connected pipe;
    ASSERT_TRUE(pipe.client.Write(Bytes("far")));
    EXPECT_EQ(ReadText(pipe.server), "far");
}

}  // namespace
