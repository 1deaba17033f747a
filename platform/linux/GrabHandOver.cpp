#include "platform/linux/GrabHandOver.h"

#include <algorithm>
#include <linux/input-event-codes.h>
#include <span>

namespace keywright::platform::lnx {

// Why the grab needs more than EVIOCGRAB and EVIOCGKEY.
//
// The kernel hands each frame of the node (the events up to a SYN_REPORT) to
// its readers in one go: to every reader while nobody grabs, to the grabbing
// reader alone once the grab is seen. So the frames before the grab are the
// system's and ours alike, the frames after it ours alone, and what the
// system believes is down is what the frames before the grab left down. But
// our descriptor shows no seam between the two: a key going down and up just
// before the grab (the system typed it) looks like one going down and up just
// after (nobody typed it yet). Reading EVIOCGKEY after the grab does not find
// the seam either: it gives the state now, not at the grab, and it discards
// the key events still queued on the descriptor, so a key that went down and
// up in between would be seen by nobody.
//
// The seam is found with a witness, a second reader that never grabs: it is
// handed what every other reader is handed, so it stops receiving exactly at
// the grab. The steps:
//   1. open the witness;
//   2. write mark A into the node: a frame every reader gets, before the
//      grab, at the same place in each reader's events;
//   3. grab;
//   4. write mark B: ours alone now. Writing takes the lock the kernel hands
//      frames out under, so once it returns no frame that started before the
//      grab is still on its way to the witness;
//   5. the witness's events after A are the frames that came between A and
//      the grab: counted, the same number after A on our descriptor are the
//      system's, everything after them up to B ours.
// The system's events go to the filter as it follows an ungrabbed node; then
// TakeGrab decides on exactly the system's view: no key down there, the grab
// holds and the rest are ours. A key down there (it went down in the moment
// between our last read and the grab): the system must see its up on the
// node, so the grab is released at once, and found the same way (mark C after
// the release: the frames the witness has before C are the system's again).
// The frames between the grab and its release, ours alone, are handed back:
// a key the system never saw goes to the pass-through device, whole; a key the
// system held and that went up unseen (it went down just before the grab and
// up before the release: rare with a USB keyboard, whose reports come a
// millisecond or more apart) is pressed and released on the node once more,
// so the system's copy goes up (a desktop takes the second down of a key it
// holds for nothing).
//
// Nothing here is timed: every read stops at a mark already written.

bool IsMark(const EvdevEvent& event) {
    return event.type == EV_SYN && event.code == SYN_CONFIG &&
           (event.value == kMarkBeforeGrab || event.value == kMarkGrabbed ||
            event.value == kMarkReleased);
}

namespace {

std::optional<std::size_t> FindMark(std::span<const EvdevEvent> events, std::int32_t mark) {
    const auto it = std::find(events.begin(), events.end(), EvdevEvent{EV_SYN, SYN_CONFIG, mark});
    if (it == events.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - events.begin());
}

class WitnessGuard {
  public:
    explicit WitnessGuard(GrabHandOverIo& io) : io_(io) {}
    ~WitnessGuard() { io_.CloseWitness(); }
    WitnessGuard(const WitnessGuard&) = delete;
    WitnessGuard& operator=(const WitnessGuard&) = delete;

  private:
    GrabHandOverIo& io_;
};

} // namespace

HandOverResult HandOverGrab(GrabHandOverIo& io, KeyboardNodeFilter& filter,
                            const FilterKeyTable& table,
                            const std::function<void(const NodeFilterOutput&)>& deliver) {
    const auto seen = [&](std::span<const EvdevEvent> events) {
        for (const EvdevEvent& event : events)
            if (!IsMark(event))
                deliver(filter.Handle(event, table));
    };
    const auto unseen = [&](std::span<const EvdevEvent> events) {
        for (const EvdevEvent& event : events)
            if (!IsMark(event))
                deliver(filter.HandleUnseen(event));
    };

    if (!io.OpenWitness())
        return HandOverResult::Unavailable;
    const WitnessGuard closeWitness(io);
    if (!io.WriteMark(kMarkBeforeGrab) || !io.Grab(true))
        return HandOverResult::Unavailable; // mark A alone is read as nothing

    const bool fenced = io.WriteMark(kMarkGrabbed);
    const auto witnessed = io.ReadWitness(std::nullopt);
    const auto own = io.ReadOwnUntil(kMarkGrabbed);
    std::optional<std::size_t> grabAt;
    if (fenced && witnessed && own) {
        const auto witnessA = FindMark(*witnessed, kMarkBeforeGrab);
        const auto ownA = FindMark(*own, kMarkBeforeGrab);
        if (witnessA && ownA) {
            const std::size_t at = *ownA + witnessed->size() - *witnessA;
            if (at < own->size())
                grabAt = at;
        }
    }
    if (!grabAt) {
        // Events were lost on the way (or the node went): the seam cannot be
        // found. Let go; what was read counts as the system's.
        io.Grab(false);
        if (own)
            seen(*own);
        return HandOverResult::NotGrabbed;
    }
    const std::span<const EvdevEvent> ownEvents(*own);
    seen(ownEvents.first(*grabAt));
    if (filter.TakeGrab()) {
        seen(ownEvents.subspan(*grabAt));
        return HandOverResult::Grabbed;
    }

    // A key is down for the system: give the node back.
    io.Grab(false);
    const auto afterRelease =
        io.WriteMark(kMarkReleased) ? io.ReadOwnUntil(kMarkReleased) : std::nullopt;
    const auto witnessedAfter = afterRelease ? io.ReadWitness(kMarkReleased) : std::nullopt;
    unseen(ownEvents.subspan(*grabAt));
    std::span<const EvdevEvent> shared;
    if (afterRelease && witnessedAfter && witnessedAfter->size() <= afterRelease->size()) {
        const std::span<const EvdevEvent> rest(*afterRelease);
        unseen(rest.first(rest.size() - witnessedAfter->size()));
        shared = rest.subspan(rest.size() - witnessedAfter->size());
    } else if (afterRelease) {
        unseen(*afterRelease); // the seam is lost: some may reach the system twice
    }
    std::vector<std::uint16_t> stranded = filter.StrandedKeys();
    seen(shared);
    // Pressed again where the system sees it: its up comes there too.
    for (const EvdevEvent& event : shared)
        if (event.type == EV_KEY && event.value == 1)
            std::erase(stranded, event.code);
    for (const std::uint16_t code : stranded)
        io.Write({{EV_KEY, code, 1},
                  {EV_SYN, SYN_REPORT, 0},
                  {EV_KEY, code, 0},
                  {EV_SYN, SYN_REPORT, 0}});
    return HandOverResult::NotGrabbed;
}

} // namespace keywright::platform::lnx
