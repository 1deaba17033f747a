/*
 * Builds USB HID gadgets through configfs for device tests, binds each to a free device controller
 * so the host side enumerates it, and passes reports through the gadget's /dev/hidg nodes. The
 * constructor runs Build, then Bind, then waits until the host-side USB device, found by its
 * serial number, has hidraw and event nodes for every function. Any failure records a message in
 * problem_ and stops there. Every directory and symlink created goes into made_, so TearDown can
 * close endpoints, unbind, and remove them in reverse order. HidNodesOf also reads a uhid device's
 * node names from sysfs.
 */
#include "UsbGadget.h"

#include "DeviceTestSupport.h"
#include "support/HexFixture.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace keywright::platform::lnx::device_test {
namespace {

namespace fs = std::filesystem;

// Where gadgets are created, one directory per gadget.
const fs::path kGadgets = "/sys/kernel/config/usb_gadget";
// Lists the USB device controllers a gadget can be bound to.
const fs::path kControllers = "/sys/class/udc";

// Writes `data` to a configfs or sysfs attribute in one write, as the
// kernel expects; the error, or empty.
std::string WriteAttribute(const fs::path& file, std::string_view data) {
    // No O_CREAT: a missing attribute is reported as an error, not created.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return file.string() + ": " + std::strerror(errno);
    const ssize_t written = ::write(fd, data.data(), data.size());
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    // A short write sets no errno, so it gets its own message.
    if (written != static_cast<ssize_t>(data.size()))
        return file.string() + ": " + (written < 0 ? std::strerror(error) : "short write");
    return {};
}

// Formats as four lowercase hex digits, such as 0x1A2C to "0x1a2c"; the eight bytes hold six
// characters and the terminator.
std::string Hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

} // namespace

// Returns nullopt until the hidraw node and every event node exist in /dev, so callers polling
// through LookUntilFound keep waiting for udev to make them.
std::optional<HidNodes> HidNodesOf(const fs::path& hidDevice) {
    HidNodes nodes;
    std::error_code error;
    // A missing folder sets error and yields no entries, leaving hidraw empty; with several
    // entries the last one wins.
    for (const auto& entry : fs::directory_iterator(hidDevice / "hidraw", error))
        nodes.hidraw = entry.path().filename().string();
    if (nodes.hidraw.empty() || !fs::exists("/dev/" + nodes.hidraw))
        return std::nullopt;
    // Event nodes sit two levels down, under each input device of the HID device.
    for (const auto& input : fs::directory_iterator(hidDevice / "input", error))
        for (const auto& child : fs::directory_iterator(input.path(), error)) {
            const std::string name = child.path().filename().string();
            if (!name.starts_with("event"))
                continue;
            if (!fs::exists("/dev/input/" + name))
                return std::nullopt;
            nodes.events.push_back(name);
        }
    // Sorted by name, so "event10" comes before "event2".
    std::sort(nodes.events.begin(), nodes.events.end());
    return nodes;
}

// Checks in order: root, the gadget folder in configfs, at least one controller, the HID function
// module; returns the first reason found, or empty.
std::string UsbGadget::WhyUnavailable() {
    if (::geteuid() != 0)
        return "making a USB gadget needs root";
    if (!fs::is_directory(kGadgets))
        return kGadgets.string() + " is missing (configfs mounted, libcomposite loaded)";
    std::error_code error;
    // A failure to read the controller folder counts as having no controller.
    if (fs::is_empty(kControllers, error) || error)
        return "no USB device controller in " + kControllers.string() + " (load dummy_hcd)";
    if (!fs::exists("/sys/module/usb_f_hid"))
        return "the HID gadget function (usb_f_hid) is not loaded";
    return {};
}

UsbGadget::UsbGadget(std::uint16_t vendor, std::uint16_t product, std::vector<Function> functions,
                     std::chrono::milliseconds limit)
    : functions_(std::move(functions)) {
    // Stops at the first failing step with problem_ set; the destructor's TearDown still undoes
    // whatever was made or bound.
    if (!Build(vendor, product) || !Bind())
        return;
    const auto found = LookUntilFound(
        [&]() -> std::optional<std::vector<HidNodes>> {
            std::error_code error;
            // The host device is looked up once by its serial number and then kept across polls;
            // canonical resolves the sysfs link to the real device folder.
            if (hostDevice_.empty())
                for (const auto& device : fs::directory_iterator("/sys/bus/usb/devices", error))
                    if (ReadLine(device.path() / "serial") == serial_)
                        hostDevice_ = fs::canonical(device.path(), error);
            if (hostDevice_.empty())
                return std::nullopt;
            std::vector<HidNodes> interfaces;
            for (std::size_t number = 0; number < functions_.size(); ++number) {
                // "1-1:1.0": the device, configuration 1, the interface.
                const fs::path interface = hostDevice_ / (hostDevice_.filename().string() + ":1." +
                                                          std::to_string(number));
                std::optional<HidNodes> nodes;
                // Only entries named with the prefix "0003:" are taken as the interface's HID
                // device.
                for (const auto& child : fs::directory_iterator(interface, error))
                    if (child.path().filename().string().starts_with("0003:"))
                        nodes = HidNodesOf(child.path());
                // Any interface without its nodes yet means waiting longer.
                if (!nodes)
                    return std::nullopt;
                interfaces.push_back(std::move(*nodes));
            }
            return interfaces;
        },
        limit, "hidraw");
    // The time limit passed without every interface getting its nodes.
    if (!found) {
        problem_ = "the host side of gadget " + serial_ + " got no hidraw node for each interface";
        return;
    }
    interfaces_ = *found;
}

UsbGadget::~UsbGadget() {
    TearDown();
}

bool UsbGadget::Build(std::uint16_t vendor, std::uint16_t product) {
    // The process ID plus an atomic counter keeps serials, and so gadget folders, distinct across
    // processes and within one.
    static std::atomic<int> made{0};
    serial_ = "keywright-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
    root_ = kGadgets / serial_;
    // Records each directory made, so TearDown removes exactly those.
    const auto makeDir = [&](const fs::path& dir) {
        std::error_code error;
        if (!fs::create_directory(dir, error)) {
            problem_ = dir.string() + ": " + error.message();
            return false;
        }
        made_.push_back(dir);
        return true;
    };
    // Sets problem_ on every write, clearing it on success.
    const auto write = [&](const fs::path& file, std::string_view data) {
        problem_ = WriteAttribute(file, data);
        return problem_.empty();
    };
    const fs::path strings = root_ / "strings/0x409";
    const fs::path config = root_ / "configs/c.1";
    // Each folder is made before the attributes written inside it.
    if (!makeDir(root_) || !write(root_ / "idVendor", Hex4(vendor)) ||
        !write(root_ / "idProduct", Hex4(product)) || !write(root_ / "bcdDevice", "0x0102") ||
        !write(root_ / "bcdUSB", "0x0200") || !makeDir(strings) ||
        !write(strings / "serialnumber", serial_) ||
        !write(strings / "manufacturer", "Keywright") ||
        !write(strings / "product", "Test Keyboard") || !makeDir(config))
        return false;
    // Function N is named hid.ifN, and the constructor expects it as host interface N.
    for (std::size_t number = 0; number < functions_.size(); ++number) {
        const Function& function = functions_[number];
        const std::string name = "hid.if" + std::to_string(number);
        const fs::path dir = root_ / "functions" / name;
        // Each attribute is written in one write; the report descriptor goes as raw bytes.
        if (!makeDir(dir) || !write(dir / "subclass", std::to_string(function.subclass)) ||
            !write(dir / "protocol", std::to_string(function.protocol)) ||
            !write(dir / "report_length", std::to_string(function.reportLength)) ||
            !write(dir / "no_out_endpoint", "1") ||
            !write(dir / "report_desc",
                   std::string_view(reinterpret_cast<const char*>(function.reportDescriptor.data()),
                                    function.reportDescriptor.size())))
            return false;
        std::error_code error;
        // Linking the function into the configuration adds it to the gadget; the link is recorded
        // after the function folder, so it is removed first.
        fs::create_directory_symlink(dir, config / name, error);
        if (error) {
            problem_ = (config / name).string() + ": " + error.message();
            return false;
        }
        made_.push_back(config / name);
    }
    return true;
}

bool UsbGadget::Bind() {
    // The first controller free: a busy one refuses with EBUSY.
    std::vector<std::string> controllers;
    std::error_code error;
    for (const auto& controller : fs::directory_iterator(kControllers, error))
        controllers.push_back(controller.path().filename().string());
    std::sort(controllers.begin(), controllers.end());
    // Tried in sorted order; the first controller that accepts the write is kept.
    for (const std::string& controller : controllers)
        if (WriteAttribute(root_ / "UDC", controller).empty()) {
            bound_ = true;
            break;
        }
    if (!bound_) {
        problem_ = "no free USB device controller for gadget " + serial_ + " (all " +
                   std::to_string(controllers.size()) + " taken; dummy_hcd's num= makes more)";
        return false;
    }
    // The /dev/hidg nodes come with the binding; a function's "dev" (such
    // as "245:1") names its node by the minor number.
    for (std::size_t number = 0; number < functions_.size(); ++number) {
        const std::string dev =
            ReadLine(root_ / "functions" / ("hid.if" + std::to_string(number)) / "dev");
        const std::size_t colon = dev.find(':');
        // A value with no colon yields -1, which fails the check below.
        endpoints_.push_back(colon == std::string::npos
                                 ? -1
                                 : ::open(("/dev/hidg" + dev.substr(colon + 1)).c_str(),
                                          O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (endpoints_[number] < 0) {
            problem_ = "cannot open the /dev/hidg node of interface " + std::to_string(number) +
                       " (" + dev + "): " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// Closes endpoints first, then unbinds, then removes what Build made; each step is guarded, so a
// partly built gadget is also undone.
void UsbGadget::TearDown() {
    for (const int fd : endpoints_)
        if (fd >= 0)
            ::close(fd);
    endpoints_.clear();
    if (bound_) {
        // Unbound, the controller disconnects and the host removes the
        // device in its own time; wait for that, on the USB uevents.
        InputUevents uevents("usb");
        // Writing a newline to UDC unbinds the gadget; its result is ignored.
        [[maybe_unused]] const std::string unbound = WriteAttribute(root_ / "UDC", "\n");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code error;
        // Stops once the host device is gone, or once Next returns false, such as at the
        // ten-second deadline.
        while (!hostDevice_.empty() && fs::exists(hostDevice_, error) && uevents.Next(deadline)) {
        }
        bound_ = false;
    }
    // In reverse order of making, so links and inner folders go before the folders that hold them.
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
        std::error_code error;
        fs::remove(*made, error);
    }
    made_.clear();
}

// Waits up to limit for the endpoint to accept a report, then writes it whole; a timeout, error or
// partial write returns false.
bool UsbGadget::Send(std::size_t number, std::span<const std::uint8_t> report,
                     std::chrono::milliseconds limit) {
    if (number >= endpoints_.size() || endpoints_[number] < 0)
        return false;
    // f_hid takes a report once the host has taken the one before.
    pollfd fd{endpoints_[number], POLLOUT, 0};
    if (::poll(&fd, 1, PollTimeout(std::chrono::steady_clock::now() + limit)) <= 0)
        return false;
    return ::write(endpoints_[number], report.data(), report.size()) ==
           static_cast<ssize_t>(report.size());
}

// Waits up to limit for one report from the host and returns its bytes, at most 4096; a timeout,
// error or empty read gives nullopt.
std::optional<std::vector<std::uint8_t>> UsbGadget::Received(std::size_t number,
                                                             std::chrono::milliseconds limit) {
    if (number >= endpoints_.size() || endpoints_[number] < 0)
        return std::nullopt;
    pollfd fd{endpoints_[number], POLLIN, 0};
    if (::poll(&fd, 1, PollTimeout(std::chrono::steady_clock::now() + limit)) <= 0)
        return std::nullopt;
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(endpoints_[number], buffer, sizeof buffer);
    if (n <= 0)
        return std::nullopt;
    return std::vector<std::uint8_t>(buffer, buffer + n);
}

// One function per fixture descriptor, interface 0 first, with report lengths of 9 and 64 bytes.
std::vector<UsbGadget::Function> KeyboardFunctions() {
    return {
        {test::ReadHexFixture("linux/gaming-keyboard-interface0.hex"), 1, 1, 9},
        // The longest input report is the vendor report 5: its ID and 63 bytes.
        {test::ReadHexFixture("linux/gaming-keyboard-interface1.hex"), 0, 0, 64},
    };
}

} // namespace keywright::platform::lnx::device_test
