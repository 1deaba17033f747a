/*
 * Tests FilterControl through its request entry point: a test opens a handle and sends a code with
 * input and output buffers and an optional cancel signal to Control, which answers Completed,
 * Failed or Cancelled. Key reports go in through Push, wait in one bounded queue the control
 * shares across handles, and leave one per key-wait request as four bytes. StartWait runs a key
 * wait on its own thread so the test can push, cancel or close while it blocks. WaitForKeyWaits
 * holds the test until that many waits are blocked, so each push or cancel lands on a wait already
 * waiting.
 */
#include "platform/linux/FilterControl.h"

#include <array>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <span>
#include <vector>

namespace keywright::platform::lnx {
namespace {

using namespace std::chrono_literals;
using Bytes = std::array<std::uint8_t, 4>;

// Generous: a wait that should end ends at once; this only bounds a hang.
constexpr auto kEnds = 10s;

// Result and reply bytes of one key wait. The result starts as Failed and the bytes as zeros, so a
// wait that never fills them reads as a failure.
struct Wait {
    ControlResult result = ControlResult::Failed;
    Bytes bytes{};
};

// The lambda holds the control by reference; the future std::async returns blocks on destruction
// until the thread ends, so a future declared after its control ends before the control does.
std::future<Wait> StartWait(FilterControl& control, FilterHandle handle, CancelSignal* cancel) {
    return std::async(std::launch::async, [&control, handle, cancel] {
        Wait wait;
        wait.result = control.Control(handle, IOCTL_VHIDFLT_WAIT_KEY, nullptr, 0, wait.bytes.data(),
                                      wait.bytes.size(), cancel);
        return wait;
    });
}

// For a wait that must not block, such as one with an event queued or a cancel already set. kEnds
// only bounds a hang.
Wait WaitNow(FilterControl& control, FilterHandle handle, CancelSignal* cancel) {
    auto wait = StartWait(control, handle, cancel);
    EXPECT_EQ(wait.wait_for(kEnds), std::future_status::ready);
    return wait.get();
}

TEST(FilterControl, AnswersEachRequest) {
    struct Case {
        const char* name;
        std::uint32_t code;
        std::vector<std::uint8_t> input;
        std::size_t outputLength;
        ControlResult result;
    };
    // Each case runs on a fresh control and handle, so no queued event or table carries over. The
    // 1024-byte and 256-byte table forms succeed, while 1022 and 1028 bytes fail. A wait with room
    // for 3 bytes fails because a key reply takes 4.
    const Case cases[] = {
        {"key table", IOCTL_VHIDFLT_SET_KEY_TABLE, std::vector<std::uint8_t>(1024), 0,
         ControlResult::Completed},
        {"key table clear form", IOCTL_VHIDFLT_SET_KEY_TABLE, std::vector<std::uint8_t>(256), 0,
         ControlResult::Completed},
        {"key table of a ragged length", IOCTL_VHIDFLT_SET_KEY_TABLE,
         std::vector<std::uint8_t>(1022), 0, ControlResult::Failed},
        {"key table too long", IOCTL_VHIDFLT_SET_KEY_TABLE, std::vector<std::uint8_t>(1028), 0,
         ControlResult::Failed},
        {"first of the start pair", IOCTL_VHIDFLT_PRESTART_1, {}, 0, ControlResult::Completed},
        {"second of the start pair", IOCTL_VHIDFLT_PRESTART_2, {}, 0, ControlResult::Completed},
        {"set value", IOCTL_VHIDFLT_SET_VALUE, {0, 0, 0, 0}, 0, ControlResult::Completed},
        {"key wait with room for 3 bytes", IOCTL_VHIDFLT_WAIT_KEY, {}, 3, ControlResult::Failed},
        {"an unknown code", 0x00226048, {}, 4, ControlResult::Failed},
        {"the key table's code with read access", 0x00226000, std::vector<std::uint8_t>(1024), 0,
         ControlResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterControl control;
        const FilterHandle handle = control.OpenHandle();
        std::vector<std::uint8_t> output(c.outputLength);
        EXPECT_EQ(control.Control(handle, c.code, c.input.data(), c.input.size(), output.data(),
                                  output.size(), nullptr),
                  c.result);
        // No request is answered once the handle is closed, or on a handle
        // that never was.
        control.CloseHandle(handle);
        // The closed handle, both sentinels and a handle value never returned by OpenHandle must
        // all fail for every code.
        for (const FilterHandle closed : {handle, kNoFilter, kInvalidFilter, FilterHandle{77}})
            EXPECT_EQ(control.Control(closed, c.code, c.input.data(), c.input.size(), output.data(),
                                      output.size(), nullptr),
                      ControlResult::Failed);
    }
}

// A nonzero length with a null buffer fails, whether it is the input or the output side.
TEST(FilterControl, RefusesInputLengthWithoutInput) {
    FilterControl control;
    const FilterHandle handle = control.OpenHandle();
    EXPECT_EQ(
        control.Control(handle, IOCTL_VHIDFLT_SET_KEY_TABLE, nullptr, 1024, nullptr, 0, nullptr),
        ControlResult::Failed);
    EXPECT_EQ(control.Control(handle, IOCTL_VHIDFLT_WAIT_KEY, nullptr, 0, nullptr, 4, nullptr),
              ControlResult::Failed);
}

// A fresh control starts with an empty table, and the table belongs to the control, not to the
// handle that set it.
TEST(FilterControl, KeyTableHoldsUntilReplacedAndOutlivesHandles) {
    FilterControl control;
    EXPECT_TRUE(control.Table()->Empty());
    FilterHandle handle = control.OpenHandle();
    std::vector<std::uint8_t> table(1024, 0);
    // The first entry follows the wait reply's layout for page and usage, so HoldsBack then
    // answers for page 0x07, usage 0xE1.
    table[0] = 0xE1;
    table[2] = 0x07;
    table[3] = 0x02;
    ASSERT_EQ(control.Control(handle, IOCTL_VHIDFLT_SET_KEY_TABLE, table.data(), table.size(),
                              nullptr, 0, nullptr),
              ControlResult::Completed);
    EXPECT_TRUE(control.Table()->HoldsBack({0x07, 0xE1}));

    // A refused table leaves the one in force.
    EXPECT_EQ(control.Control(handle, IOCTL_VHIDFLT_SET_KEY_TABLE, table.data(), 1001, nullptr, 0,
                              nullptr),
              ControlResult::Failed);
    EXPECT_TRUE(control.Table()->HoldsBack({0x07, 0xE1}));

    // CloseHandle returns how many waits it failed; none are pending here, so it returns 0.
    EXPECT_EQ(control.CloseHandle(handle), 0u);
    handle = control.OpenHandle();
    EXPECT_TRUE(control.Table()->HoldsBack({0x07, 0xE1}));

    // The 256-byte all-zero form empties the table instead of setting entries.
    const std::vector<std::uint8_t> clear(256, 0);
    ASSERT_EQ(control.Control(handle, IOCTL_VHIDFLT_SET_KEY_TABLE, clear.data(), clear.size(),
                              nullptr, 0, nullptr),
              ControlResult::Completed);
    EXPECT_TRUE(control.Table()->Empty());
}

TEST(FilterControl, KeyWaitTakesQueuedEventsInOrder) {
    FilterControl control;
    const FilterHandle handle = control.OpenHandle();
    control.Push({{0x07, 0x0004}, true});
    control.Push({{0x0C, 0x0192}, false});
    control.Push({{0x01, 0x0081}, true});
    // The reply is the usage's low byte, its high byte, the page, then 1 for down or 0 for up. For
    // example, page 0x0C, usage 0x0192, up gives 92 01 0C 00.
    const Bytes expected[] = {
        {0x04, 0x00, 0x07, 0x01}, {0x92, 0x01, 0x0C, 0x00}, {0x81, 0x00, 0x01, 0x01}};
    for (const Bytes& bytes : expected) {
        const Wait wait = WaitNow(control, handle, nullptr);
        EXPECT_EQ(wait.result, ControlResult::Completed);
        EXPECT_EQ(wait.bytes, bytes);
    }
}

// A frame's reports are pushed together: queued in order; where they do
// not all fit, the oldest queued ones make room and the push says so.
TEST(FilterControl, AFramesReportsAreQueuedTogether) {
    FilterControl control;
    const FilterHandle handle = control.OpenHandle();
    const KeyReport frame[] = {{{0x07, 0x0004}, true}, {{0x07, 0x0005}, false}};
    EXPECT_TRUE(control.Push(frame));
    EXPECT_EQ(WaitNow(control, handle, nullptr).bytes, (Bytes{0x04, 0x00, 0x07, 0x01}));
    EXPECT_EQ(WaitNow(control, handle, nullptr).bytes, (Bytes{0x05, 0x00, 0x07, 0x00}));

    // A frame of exactly kQueueCapacity reports, each with a usage that shows where it came from.
    std::vector<KeyReport> full;
    for (std::size_t i = 0; i < FilterControl::kQueueCapacity; ++i)
        full.push_back({{0x07, static_cast<std::uint16_t>(0x100 + i)}, true});
    // With one report queued, the full frame cannot fit beside it, so the push must drop that
    // report.
    EXPECT_TRUE(control.Push(std::span<const KeyReport>(frame).first(1)));
    EXPECT_FALSE(control.Push(full)) << "the report queued before was dropped without a word";
    // The first reply is the frame's first report (usage 0x0100), which shows the earlier report
    // is gone and no report of the frame was lost.
    EXPECT_EQ(WaitNow(control, handle, nullptr).bytes, (Bytes{0x00, 0x01, 0x07, 0x01}));
    EXPECT_TRUE(control.Push(std::span<const KeyReport>{})) << "nothing pushed, nothing dropped";
}

TEST(FilterControl, KeyWaitCompletesWhenAnEventArrives) {
    FilterControl control;
    const FilterHandle handle = control.OpenHandle();
    auto wait = StartWait(control, handle, nullptr);
    // Nothing is queued, so the wait stays blocked until the push below.
    EXPECT_TRUE(control.WaitForKeyWaits(1, kEnds)) << "nothing to take: the wait waits";
    control.Push({{0x07, 0x00E1}, true});
    ASSERT_EQ(wait.wait_for(kEnds), std::future_status::ready);
    const Wait done = wait.get();
    EXPECT_EQ(done.result, ControlResult::Completed);
    EXPECT_EQ(done.bytes, (Bytes{0xE1, 0x00, 0x07, 0x01}));
}

TEST(FilterControl, CancelEndsTheWait) {
    FilterControl control;
    const FilterHandle handle = control.OpenHandle();
    // The signal comes from this control; one made by another control is refused, as a later test
    // shows.
    const auto cancel = control.CreateCancelSignal();
    auto wait = StartWait(control, handle, cancel.get());
    EXPECT_TRUE(control.WaitForKeyWaits(1, kEnds));
    cancel->Set();
    ASSERT_EQ(wait.wait_for(kEnds), std::future_status::ready);
    EXPECT_EQ(wait.get().result, ControlResult::Cancelled);

    // The signal was used up (auto-reset): the next wait waits again.
    auto next = StartWait(control, handle, cancel.get());
    // The wait is blocked again even though the same signal was Set once before.
    EXPECT_TRUE(control.WaitForKeyWaits(1, kEnds));
    control.Push({{0x07, 0x0004}, false});
    ASSERT_EQ(next.wait_for(kEnds), std::future_status::ready);
    EXPECT_EQ(next.get().result, ControlResult::Completed);
}

TEST(FilterControl, CancelSetBeforeTheWaitIsKept) {
    FilterControl control;
    const FilterHandle handle = control.OpenHandle();
    const auto cancel = control.CreateCancelSignal();

    // The signal is set before any wait starts, and the next wait still sees it.
    cancel->Set();
    EXPECT_EQ(WaitNow(control, handle, cancel.get()).result, ControlResult::Cancelled);

    // Reset takes a Set back.
    cancel->Set();
    // After Reset the wait blocks, so the Set before it was withdrawn.
    cancel->Reset();
    auto wait = StartWait(control, handle, cancel.get());
    EXPECT_TRUE(control.WaitForKeyWaits(1, kEnds)) << "the Set was taken back";
    cancel->Set();
    ASSERT_EQ(wait.wait_for(kEnds), std::future_status::ready);
    EXPECT_EQ(wait.get().result, ControlResult::Cancelled);

    // A queued event wins; the Set stays for the wait after.
    control.Push({{0x07, 0x0004}, true});
    // With an event queued and the signal set, the event is taken first; the Set stays and ends
    // the following wait.
    cancel->Set();
    EXPECT_EQ(WaitNow(control, handle, cancel.get()).result, ControlResult::Completed);
    EXPECT_EQ(WaitNow(control, handle, cancel.get()).result, ControlResult::Cancelled);
}

TEST(FilterControl, CloseFailsTheWaitsOfItsHandleOnly) {
    FilterControl control;
    const FilterHandle first = control.OpenHandle();
    const FilterHandle second = control.OpenHandle();
    // Each OpenHandle gives a distinct handle on the same control, and the queue is shared between
    // them.
    EXPECT_NE(first, second);
    auto firstWait = StartWait(control, first, nullptr);
    auto secondWait = StartWait(control, second, nullptr);
    EXPECT_TRUE(control.WaitForKeyWaits(2, kEnds));

    // Closing the first handle fails exactly its one pending wait and reports the count 1.
    EXPECT_EQ(control.CloseHandle(first), 1u);
    ASSERT_EQ(firstWait.wait_for(kEnds), std::future_status::ready);
    EXPECT_EQ(firstWait.get().result, ControlResult::Failed);
    // The wait on the other handle goes on: the next event is its.
    control.Push({{0x07, 0x0004}, true});
    ASSERT_EQ(secondWait.wait_for(kEnds), std::future_status::ready);
    EXPECT_EQ(secondWait.get().result, ControlResult::Completed);

    auto lastWait = StartWait(control, second, nullptr);
    EXPECT_TRUE(control.WaitForKeyWaits(1, kEnds));
    // The handle's last wait was already answered by the push, so this close fails the new wait
    // but still returns 0 for it.
    EXPECT_EQ(control.CloseHandle(second), 0u);
    ASSERT_EQ(lastWait.wait_for(kEnds), std::future_status::ready);
    EXPECT_EQ(lastWait.get().result, ControlResult::Failed);
    // A second close of the same handle is unknown to the control and gives nullopt.
    EXPECT_EQ(control.CloseHandle(second), std::nullopt);
}

TEST(FilterControl, ACancelSignalOfAnotherFilterIsRefused) {
    FilterControl control;
    FilterControl other;
    const FilterHandle handle = control.OpenHandle();
    const auto foreign = other.CreateCancelSignal();
    control.Push({{0x07, 0x0004}, true});
    // The foreign signal makes the request fail before it takes the queued event.
    EXPECT_EQ(WaitNow(control, handle, foreign.get()).result, ControlResult::Failed);
    // The event is still there for a proper request.
    EXPECT_EQ(WaitNow(control, handle, nullptr).result, ControlResult::Completed);
}

// The program sends the start pair right before it starts a key reader; what
// was typed while no reader ran must not reach the new one.
TEST(FilterControl, StartPairDropsEventsQueuedBeforeIt) {
    // Either code of the start pair, sent on its own, empties the queue.
    for (const std::uint32_t code : {IOCTL_VHIDFLT_PRESTART_1, IOCTL_VHIDFLT_PRESTART_2}) {
        SCOPED_TRACE(code);
        FilterControl control;
        const FilterHandle handle = control.OpenHandle();
        const auto cancel = control.CreateCancelSignal();
        control.Push({{0x07, 0x0004}, true});
        control.Push({{0x07, 0x0004}, false});
        ASSERT_EQ(control.Control(handle, code, nullptr, 0, nullptr, 0, nullptr),
                  ControlResult::Completed);
        // A set cancel ends a wait only when nothing is queued, so a Cancelled result proves the
        // start code emptied the queue.
        cancel->Set();
        EXPECT_EQ(WaitNow(control, handle, cancel.get()).result, ControlResult::Cancelled);
        control.Push({{0x07, 0x0005}, true});
        const Wait wait = WaitNow(control, handle, nullptr);
        // Events pushed after the start code are delivered as usual.
        EXPECT_EQ(wait.bytes, (Bytes{0x05, 0x00, 0x07, 0x01}));
    }
}

TEST(FilterControl, SetValueLeavesTheQueue) {
    FilterControl control;
    const FilterHandle handle = control.OpenHandle();
    control.Push({{0x07, 0x0004}, true});
    // SET_VALUE takes four bytes of input and must not touch queued events.
    const std::uint8_t zero[4] = {};
    EXPECT_EQ(
        control.Control(handle, IOCTL_VHIDFLT_SET_VALUE, zero, sizeof zero, nullptr, 0, nullptr),
        ControlResult::Completed);
    EXPECT_EQ(WaitNow(control, handle, nullptr).result, ControlResult::Completed);
}

TEST(FilterControl, QueueKeepsTheNewestEvents) {
    FilterControl control;
    const FilterHandle handle = control.OpenHandle();
    // Ten more pushes than the queue holds. Each push past capacity drops the oldest event and
    // returns false.
    const std::size_t pushed = FilterControl::kQueueCapacity + 10;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < pushed; ++i)
        refused += !control.Push({{0x07, static_cast<std::uint16_t>(i)}, true});
    EXPECT_EQ(refused, 10u);
    // Events 0 to 9 were dropped, so the oldest one left is event 10, which gives 0A 00 07 01.
    EXPECT_EQ(WaitNow(control, handle, nullptr).bytes, (Bytes{10, 0x00, 0x07, 0x01}));

    // ClearEvents empties the queue, so the cancel set next ends the wait instead of any of the
    // queued events.
    control.ClearEvents();
    const auto cancel = control.CreateCancelSignal();
    cancel->Set();
    EXPECT_EQ(WaitNow(control, handle, cancel.get()).result, ControlResult::Cancelled);
}

} // namespace
} // namespace keywright::platform::lnx
