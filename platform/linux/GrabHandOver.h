#pragma once

#include "platform/linux/EvdevEvent.h"
#include "platform/linux/FilterKeyTable.h"
#include "platform/linux/KeyboardNodeFilter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace keywright::platform::lnx {

// A keyboard event node as the grab's hand-over uses it. The reader's is the
// real node (KeyboardFilterReader); tests give a model of the kernel's.
class GrabHandOverIo {
  public:
    virtual ~GrabHandOverIo() = default;

    // A second reader of the node, one that never grabs: until the grab it
    // is given exactly what every other reader (the desktop) is given.
    virtual bool OpenWitness() = 0;
    virtual void CloseWitness() = 0;
    // Writes an EV_SYN SYN_CONFIG event with value `mark`, then SYN_REPORT,
    // into the node through our own descriptor.
    virtual bool WriteMark(std::int32_t mark) = 0;
    // Writes `events` into the node through our own descriptor.
    virtual bool Write(const std::vector<EvdevEvent>& events) = 0;
    virtual bool Grab(bool grab) = 0;
    // Our own descriptor's events up to and including the mark; nothing when
    // the mark is not among them (events were lost, or the node went).
    virtual std::optional<std::vector<EvdevEvent>> ReadOwnUntil(std::int32_t mark) = 0;
    // The witness's events until it has no more; with `mark`, up to and
    // including it (nothing when it does not come).
    virtual std::optional<std::vector<EvdevEvent>>
    ReadWitness(std::optional<std::int32_t> mark) = 0;
};

enum class HandOverResult {
    Grabbed,     // the node is grabbed, every event ours from the grab on
    NotGrabbed,  // a key was held: the grab is released, the node the system's
    Unavailable, // nothing was changed: the caller grabs the approximate way
};

// The marks in the node's events. EV_SYN SYN_CONFIG comes from no device and
// readers take it for nothing (at most the end of a frame, which it is).
inline constexpr std::int32_t kMarkBeforeGrab = 0x4B570001;
inline constexpr std::int32_t kMarkGrabbed = 0x4B570002;
inline constexpr std::int32_t kMarkReleased = 0x4B570003;

bool IsMark(const EvdevEvent& event);

// Grabs the node so that every event the kernel gives goes exactly once
// either to the system (before the grab) or to `filter` (after it), feeding
// `filter` the events read on the way; `deliver` carries out what the filter
// returns. See GrabHandOver.cpp for the reasoning.
HandOverResult HandOverGrab(GrabHandOverIo& io, KeyboardNodeFilter& filter,
                            const FilterKeyTable& table,
                            const std::function<void(const NodeFilterOutput&)>& deliver);

} // namespace keywright::platform::lnx
