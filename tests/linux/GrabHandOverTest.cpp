#include "platform/linux/GrabHandOver.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace keywright::platform::lnx {
namespace {

// When a frame of the keyboard comes, relative to the hand-over's steps.
enum class Moment {
    BeforeMarkA, // witness open, mark A not yet written
    BeforeGrab,  // mark A written
    BeforeMarkB, // grabbed, barrier not yet written (where EVIOCGKEY used to be read)
    BeforeReads, // barrier written, nothing read yet
    BeforeRelease,
    BeforeMarkC, // released, mark C not yet written
    After,       // the hand-over is over: read by the filter as Drain reads
};

using Frame = std::vector<EvdevEvent>;

Frame Key(std::uint16_t code, bool down) {
    const std::int32_t scan = 0x70000 | (code == KEY_A ? 0x04 : 0x05);
    return {{EV_MSC, MSC_SCAN, scan}, {EV_KEY, code, down ? 1 : 0}, {EV_SYN, SYN_REPORT, 0}};
}

// A reader that follows a device's keys as a desktop does (libinput): a down
// of a key already down and an up of a key not down are nothing.
struct DesktopView {
    std::set<std::uint16_t> down;
    std::map<std::uint16_t, int> presses;

    void Take(const EvdevEvent& event) {
        if (event.type != EV_KEY)
            return;
        if (event.value == 1 && down.insert(event.code).second)
            ++presses[event.code];
        else if (event.value == 0)
            down.erase(event.code);
    }
};

// The kernel's side of one keyboard node, as evdev hands frames out: to
// every reader while nobody grabs, to the grabbing reader alone after. Writes
// into the node pass the kernel's key state like the device's own events (a
// key event that changes nothing is dropped).
class ModelNode final : public GrabHandOverIo {
  public:
    explicit ModelNode(std::map<Moment, std::vector<Frame>> frames) : frames_(std::move(frames)) {}

    bool OpenWitness() override {
        witnessOpen_ = true;
        Arrive(Moment::BeforeMarkA);
        return true;
    }
    void CloseWitness() override {
        witnessOpen_ = false;
        witness_.clear();
    }
    bool WriteMark(std::int32_t mark) override {
        Deliver({{EV_SYN, SYN_CONFIG, mark}, {EV_SYN, SYN_REPORT, 0}});
        if (mark == kMarkBeforeGrab)
            Arrive(Moment::BeforeGrab);
        else if (mark == kMarkGrabbed)
            Arrive(Moment::BeforeReads);
        return true;
    }
    bool Write(const std::vector<EvdevEvent>& events) override {
        Deliver(events);
        return true;
    }
    bool Grab(bool grab) override {
        if (!grab)
            Arrive(Moment::BeforeRelease);
        grabbed_ = grab;
        Arrive(grab ? Moment::BeforeMarkB : Moment::BeforeMarkC);
        return true;
    }
    std::optional<std::vector<EvdevEvent>> ReadOwnUntil(std::int32_t mark) override {
        return Take(own_, mark);
    }
    std::optional<std::vector<EvdevEvent>> ReadWitness(std::optional<std::int32_t> mark) override {
        if (!mark) {
            std::vector<EvdevEvent> all;
            all.swap(witness_);
            return all;
        }
        return Take(witness_, *mark);
    }

    // The frames of a moment come (once).
    void Arrive(Moment moment) {
        for (const Frame& frame : frames_[moment])
            Deliver(frame);
        frames_.erase(moment);
    }
    bool Grabbed() const { return grabbed_; }
    std::vector<EvdevEvent> TakeOwn() {
        std::vector<EvdevEvent> all;
        all.swap(own_);
        return all;
    }
    const DesktopView& Desktop() const { return desktop_; }

  private:
    void Deliver(const std::vector<EvdevEvent>& events) {
        std::vector<EvdevEvent> passed;
        for (const EvdevEvent& event : events) {
            if (event.type == EV_KEY && event.value != 2) {
                if ((event.value != 0) == keys_.contains(event.code))
                    continue;
                if (event.value != 0)
                    keys_.insert(event.code);
                else
                    keys_.erase(event.code);
            }
            passed.push_back(event);
        }
        own_.insert(own_.end(), passed.begin(), passed.end());
        if (grabbed_)
            return;
        for (const EvdevEvent& event : passed)
            desktop_.Take(event);
        if (witnessOpen_)
            witness_.insert(witness_.end(), passed.begin(), passed.end());
    }
    static std::optional<std::vector<EvdevEvent>> Take(std::vector<EvdevEvent>& queue,
                                                       std::int32_t mark) {
        const auto it = std::find(queue.begin(), queue.end(), EvdevEvent{EV_SYN, SYN_CONFIG, mark});
        if (it == queue.end())
            return std::nullopt;
        std::vector<EvdevEvent> taken(queue.begin(), it + 1);
        queue.erase(queue.begin(), it + 1);
        return taken;
    }

    std::map<Moment, std::vector<Frame>> frames_;
    std::set<std::uint16_t> keys_; // the kernel's key state
    bool grabbed_ = false;
    bool witnessOpen_ = false;
    std::vector<EvdevEvent> own_;
    std::vector<EvdevEvent> witness_;
    DesktopView desktop_;
};

// Keys pressed around the grab, each pressed once: the system sees each
// press once (on the keyboard's node before the grab, on the pass-through
// device after it), the program hears of exactly the keys that went down
// while the grab held, and when every key is up nothing is down anywhere.
TEST(GrabHandOver, EveryKeyGoesOnceToTheSystemOrToTheFilter) {
    using enum Moment;
    struct Case {
        const char* name;
        std::map<Moment, std::vector<Frame>> frames;
        bool grabbed;
        std::set<std::uint16_t> reported;                   // keys the program hears go down
        std::map<std::uint16_t, int> onNode, onPassThrough; // presses the system sees
    };
    const Frame aDown = Key(KEY_A, true), aUp = Key(KEY_A, false);
    const Frame bDown = Key(KEY_B, true), bUp = Key(KEY_B, false);
    const Case cases[] = {
        {"pressed and released before mark A",
         {{BeforeMarkA, {aDown, aUp}}},
         true,
         {},
         {{KEY_A, 1}},
         {}},
        // Formerly seen by the system and passed through again.
        {"pressed and released just before the grab",
         {{BeforeGrab, {aDown, aUp}}},
         true,
         {},
         {{KEY_A, 1}},
         {}},
        // Formerly seen by nobody (the key state read ungrabbed the node).
        {"pressed between the grab and the old state read, released after",
         {{BeforeMarkB, {aDown}}, {After, {aUp}}},
         true,
         {KEY_A},
         {},
         {{KEY_A, 1}}},
        // Formerly discarded by the key state read.
        {"pressed and released between the grab and the old state read",
         {{BeforeMarkB, {aDown, aUp}}},
         true,
         {KEY_A},
         {},
         {{KEY_A, 1}}},
        {"pressed while the hand-over reads",
         {{BeforeReads, {aDown, aUp}}},
         true,
         {KEY_A},
         {},
         {{KEY_A, 1}}},
        {"pressed after the hand-over", {{After, {aDown, aUp}}}, true, {KEY_A}, {}, {{KEY_A, 1}}},
        {"down before the grab, up after the node is given back",
         {{BeforeGrab, {aDown}}, {After, {aUp}}},
         false,
         {},
         {{KEY_A, 1}},
         {}},
        {"down before the grab, up while released",
         {{BeforeGrab, {aDown}}, {BeforeMarkC, {aUp}}},
         false,
         {},
         {{KEY_A, 1}},
         {}},
        // Formerly left down for the system for good.
        {"down before the grab, up while grabbed",
         {{BeforeGrab, {aDown}}, {BeforeMarkB, {aUp}}},
         false,
         {},
         {{KEY_A, 1}},
         {}},
        {"down before the grab, another key pressed while grabbed and released after",
         {{BeforeGrab, {aDown}}, {BeforeMarkB, {bDown}}, {After, {bUp, aUp}}},
         false,
         {},
         {{KEY_A, 1}},
         {{KEY_B, 1}}},
        {"down before the grab, another key pressed and released while grabbed",
         {{BeforeGrab, {aDown}}, {BeforeReads, {bDown, bUp}}, {After, {aUp}}},
         false,
         {},
         {{KEY_A, 1}},
         {{KEY_B, 1}}},
        {"down before the grab, another key pressed while grabbed, released before mark C",
         {{BeforeGrab, {aDown}}, {BeforeRelease, {bDown}}, {BeforeMarkC, {bUp, aUp}}},
         false,
         {},
         {{KEY_A, 1}},
         {{KEY_B, 1}}},
        {"down before the grab, another key pressed after the release",
         {{BeforeGrab, {aDown}}, {BeforeMarkC, {bDown}}, {After, {bUp, aUp}}},
         false,
         {},
         {{KEY_A, 1}, {KEY_B, 1}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelNode node(c.frames);
        KeyboardNodeFilter filter({});
        const FilterKeyTable table;
        std::set<std::uint16_t> reported;
        DesktopView passThrough;
        const auto deliver = [&](const NodeFilterOutput& out) {
            for (const KeyReport& report : out.reports)
                if (report.down)
                    reported.insert(report.usage.usage == 0x04 ? KEY_A : KEY_B);
            for (const EvdevEvent& event : out.passThrough)
                passThrough.Take(event);
        };
        ASSERT_TRUE(filter.ShouldGrab());
        const HandOverResult result = HandOverGrab(node, filter, table, deliver);
        EXPECT_EQ(result, c.grabbed ? HandOverResult::Grabbed : HandOverResult::NotGrabbed);
        EXPECT_EQ(node.Grabbed(), c.grabbed);
        EXPECT_EQ(filter.Grabbed(), c.grabbed);
        node.Arrive(After);
        for (const EvdevEvent& event : node.TakeOwn())
            deliver(filter.Handle(event, table));

        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(node.Desktop().presses, c.onNode);
        EXPECT_EQ(passThrough.presses, c.onPassThrough);
        EXPECT_TRUE(node.Desktop().down.empty()) << "left down on the node";
        EXPECT_TRUE(passThrough.down.empty()) << "left down on the pass-through device";
        EXPECT_TRUE(filter.ShouldGrab() || filter.Grabbed());
    }
}

} // namespace
} // namespace keywright::platform::lnx
