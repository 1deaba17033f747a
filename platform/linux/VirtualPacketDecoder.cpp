/*
 * Turns fixed-length packets for the virtual device into evdev events, keeping the last keyboard
 * bitmap, mouse buttons, consumer usage and system usage as state. Decode checks length and
 * marker, updates the state for one report, and Difference compares the held-key set before and
 * after to emit releases, then modifier presses, then other presses, then relative motion, closed
 * by SYN_REPORT. ReleaseAll clears the state and emits releases for whatever was held.
 */
#include "platform/linux/VirtualPacketDecoder.h"

#include "platform/linux/EvdevUsageTable.h"

#include <linux/input-event-codes.h>

namespace keywright::platform::lnx {
namespace {

// Where each report's fields sit in the packet.
constexpr std::size_t kData = kVirtualReportDataOffset;
constexpr std::size_t kKeyboardMap = kData + kVirtualKeyboardMapOffset;

static_assert(KEY_CNT == 0x300, "VirtualPacketDecoder::KeySet is sized for KEY_CNT keys");

// Little-endian: bytes 0x34 0x12 give 0x1234.
std::uint16_t Le16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A byte read as a signed delta: 0xFF gives -1, 0x7F gives 127.
std::int32_t Signed(std::uint8_t byte) {
    return static_cast<std::int8_t>(byte);
}

// The keys of the keyboard page's modifier usages 0xE0-0xE7.
bool IsModifierKey(std::size_t code) {
    switch (code) {
    case KEY_LEFTCTRL:
    case KEY_LEFTSHIFT:
    case KEY_LEFTALT:
    case KEY_LEFTMETA:
    case KEY_RIGHTCTRL:
    case KEY_RIGHTSHIFT:
    case KEY_RIGHTALT:
    case KEY_RIGHTMETA:
        return true;
    default:
        return false;
    }
}

} // namespace

// Usage u is bit u&7 of byte u>>3, e.g. usage 0x04 is bit 4 of byte 0; usages without an evdev
// key, or with a code beyond the set, are skipped.
VirtualPacketDecoder::KeySet VirtualPacketDecoder::HeldKeys() const {
    KeySet held;
    const auto hold = [&](std::optional<std::uint16_t> key) {
        if (key && *key < held.size())
            held.set(*key);
    };
    for (unsigned usage = 0; usage < 256; ++usage)
        if (keyboard_[usage >> 3] & (1u << (usage & 7)))
            hold(KeyForUsage({kKeyboardPage, static_cast<std::uint16_t>(usage)}));
    for (unsigned bit = 0; bit < kMouseButtonBits; ++bit)
        if (buttons_ & (1u << bit))
            hold(MouseButtonKey(bit));
    // Consumer and system reports hold one usage each, 0 meaning none.
    if (consumer_ != 0)
        hold(KeyForUsage({kConsumerPage, consumer_}));
    if (system_ != 0)
        hold(KeyForUsage({kGenericDesktopPage, system_}));
    return held;
}

std::vector<EvdevEvent> VirtualPacketDecoder::Difference(const KeySet& before,
                                                         std::span<const EvdevEvent> motion) const {
    static const KeySet modifiers = [] {
        KeySet keys;
        for (std::size_t code = 0; code < keys.size(); ++code)
            keys[code] = IsModifierKey(code);
        return keys;
    }();
    // Whole-set operations first: a packet mostly changes a key or two, so
    // the walk bit by bit runs only over sets that hold one, and stops at
    // their last key.
    const KeySet after = HeldKeys();
    const KeySet downs = after & ~before;
    std::vector<EvdevEvent> events;
    const auto add = [&](const KeySet& keys, std::int32_t value) {
        for (std::size_t code = 0, left = keys.count(); left != 0; ++code)
            if (keys[code]) {
                events.push_back({EV_KEY, static_cast<std::uint16_t>(code), value});
                --left;
            }
    };
    // Releases go first, and modifier presses before other presses, so a modifier is already down
    // when the key pressed with it arrives.
    add(before & ~after, 0);
    add(downs & modifiers, 1);
    add(downs & ~modifiers, 1);
    events.insert(events.end(), motion.begin(), motion.end());
    // An unchanged state with no motion gives no events at all, not a bare SYN_REPORT.
    if (!events.empty())
        events.push_back({EV_SYN, SYN_REPORT, 0});
    return events;
}

// Short packets, bad markers and unknown report ids return before any state changes.
DecodedPacket VirtualPacketDecoder::Decode(std::span<const std::uint8_t> packet) {
    if (packet.size() < kVirtualPacketLength)
        return {PacketVerdict::TooShort, {}};
    if (packet[0] != kVirtualPacketMarker)
        return {PacketVerdict::BadMarker, {}};

    const KeySet before = HeldKeys();
    std::vector<EvdevEvent> motion;
    switch (packet[kVirtualReportIdOffset]) {
    case kVirtualKeyboardReport:
        for (std::size_t i = 0; i < keyboard_.size(); ++i)
            keyboard_[i] = packet[kKeyboardMap + i];
        break;
    case kVirtualMouseReport:
        // Motion is emitted only for nonzero bytes, after the key changes; button changes come out
        // through the held-key difference.
        buttons_ = packet[kData];
        for (const auto& [code, byte] :
             {std::pair{REL_X, packet[kData + 1]}, std::pair{REL_Y, packet[kData + 2]},
              std::pair{REL_WHEEL, packet[kData + 3]}})
            if (byte != 0)
                motion.push_back({EV_REL, static_cast<std::uint16_t>(code), Signed(byte)});
        break;
    case kVirtualConsumerReport:
        consumer_ = Le16(&packet[kData]);
        break;
    case kVirtualSystemReport:
        system_ = Le16(&packet[kData]);
        break;
    default:
        return {PacketVerdict::UnknownReport, {}};
    }
    return {PacketVerdict::Decoded, Difference(before, motion)};
}

// Emits key releases only, with no motion; the result is empty when nothing was held.
std::vector<EvdevEvent> VirtualPacketDecoder::ReleaseAll() {
    const KeySet before = HeldKeys();
    keyboard_.fill(0);
    buttons_ = 0;
    consumer_ = 0;
    system_ = 0;
    return Difference(before, {});
}

} // namespace keywright::platform::lnx
