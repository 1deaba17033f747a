#pragma once

// A real USB HID device for the device tests: a configfs HID gadget on
// dummy_hcd, which the same kernel then enumerates as a host would (usbcore,
// usbhid, hid-generic). Unlike a uhid device, its HID devices have a USB
// parent: an interface with bInterfaceNumber inside a device with idVendor,
// idProduct and bcdDevice, as the real keyboard has. Needs root, configfs
// mounted at /sys/kernel/config with libcomposite and usb_f_hid loaded, and
// a free dummy_hcd controller: the VM of tests/kernel has them.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace keywright::platform::lnx::device_test {

// The nodes of one HID device, by their kernel names ("hidraw3", "event5"):
// /dev/<hidraw> and /sys/class/hidraw/<hidraw>, /dev/input/<event> and
// /sys/class/input/<event>.
struct HidNodes {
    std::string hidraw;
    std::vector<std::string> events;
};

// The nodes of the HID device at `hidDevice` (a sysfs folder such as
// /sys/bus/hid/devices/0003:1A2C:9FF6.0004) once its hidraw node and the
// /dev entries of all its nodes exist. hid-core registers a device's input
// devices before its hidraw node, so once that exists, all its event nodes
// do.
std::optional<HidNodes> HidNodesOf(const std::filesystem::path& hidDevice);

class UsbGadget {
  public:
    // One HID function: an interface of the device, in the order given.
    struct Function {
        std::vector<std::uint8_t> reportDescriptor;
        std::uint8_t subclass = 0; // 1: supports the boot protocol
        std::uint8_t protocol = 0; // with subclass 1: 1 keyboard, 2 mouse
        // The longest input report, its ID included: the size of the
        // interrupt IN endpoint's packets.
        std::uint16_t reportLength = 64;
    };

    // Why no gadget can be made here, or empty.
    static std::string WhyUnavailable();

    // Plugs in a device vendor:product with `functions` and waits, up to
    // `limit`, until the host side has a hidraw node for each interface.
    UsbGadget(std::uint16_t vendor, std::uint16_t product, std::vector<Function> functions,
              std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Unplugs it and waits (bounded) until the host side has let it go, so a
    // later test never meets its nodes.
    ~UsbGadget();
    UsbGadget(const UsbGadget&) = delete;
    UsbGadget& operator=(const UsbGadget&) = delete;

    // What went wrong making it, or empty when it is plugged in and every
    // interface's nodes are there.
    const std::string& Problem() const { return problem_; }

    // The host side's nodes, by interface number.
    const std::vector<HidNodes>& Interfaces() const { return interfaces_; }

    // Sends an input report (its ID first) on interface `number`'s interrupt
    // IN endpoint. The host takes it only while something has the HID device
    // open (an event or hidraw reader); false when it is not taken within
    // `limit`.
    bool Send(std::size_t number, std::span<const std::uint8_t> report,
              std::chrono::milliseconds limit = std::chrono::seconds(2));

    // The report the host last sent to interface `number`, once one comes
    // within `limit`. The functions have no interrupt OUT endpoint, so usbhid
    // sends output reports, like feature reports, as SET_REPORT on the
    // control pipe; the 6.1 f_hid hands on only the data stage: the report's
    // bytes, its ID first, without saying whether it was an output or a
    // feature report. It keeps only the latest such report until it is read.
    // (f_hid answers every GET_REPORT with zeros, so nothing a host reads
    // from the gadget means anything.)
    std::optional<std::vector<std::uint8_t>>
    Received(std::size_t number, std::chrono::milliseconds limit = std::chrono::seconds(2));

  private:
    bool Build(std::uint16_t vendor, std::uint16_t product);
    bool Bind();
    void TearDown();

    std::filesystem::path root_; // the gadget's configfs folder
    std::string serial_;         // finds the device on the host side
    std::vector<Function> functions_;
    std::vector<std::string> made_;    // configfs entries made, in order
    std::vector<int> endpoints_;       // /dev/hidgN, by interface number
    std::filesystem::path hostDevice_; // the USB device's sysfs folder
    std::vector<HidNodes> interfaces_;
    bool bound_ = false;
    std::string problem_;
};

// The keyboard's two interfaces as the keyboard has them, with the report
// descriptors the uhid tests use (tests/data/linux): interface 0 a boot
// keyboard with LEDs and a consumer collection, interface 1 the seven
// collections with the vendor command collection last.
std::vector<UsbGadget::Function> KeyboardFunctions();

} // namespace keywright::platform::lnx::device_test
