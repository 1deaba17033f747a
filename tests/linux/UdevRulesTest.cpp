// packaging/linux/70-keywright.rules as udev applies it, to the nodes of the
// keyboard made through uhid and as a USB gadget, of decoys of the same
// shape, and to /dev/uinput.

#include "DeviceTestSupport.h"
#include "UsbGadget.h"
#include "support/HexFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <linux/uhid.h>
#include <map>
#include <memory>

namespace keywright::platform::lnx {
namespace {

using namespace device_test;
namespace fs = std::filesystem;

// A HID device made through uhid, with the interface number in HID_PHYS as
// uhid devices carry it. Nobody answers its requests: udev never makes any.
class UhidDevice {
  public:
    UhidDevice(std::uint16_t vendor, std::uint16_t product, int interface,
               const std::vector<std::uint8_t>& descriptor)
        : fd_(::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK)) {
        static int made = 0;
        std::snprintf(phys_, sizeof phys_, "usb-keywright-udev-%d-%d/input%d", ::getpid(), made++,
                      interface);
        if (fd_ < 0 || descriptor.size() > HID_MAX_DESCRIPTOR_SIZE)
            return;
        uhid_event event{};
        event.type = UHID_CREATE2;
        std::snprintf(reinterpret_cast<char*>(event.u.create2.name), sizeof event.u.create2.name,
                      "Keywright Test %04x:%04x", vendor, product);
        std::memcpy(event.u.create2.phys, phys_, sizeof phys_);
        event.u.create2.rd_size = static_cast<std::uint16_t>(descriptor.size());
        event.u.create2.bus = BUS_USB;
        event.u.create2.vendor = vendor;
        event.u.create2.product = product;
        std::memcpy(event.u.create2.rd_data, descriptor.data(), descriptor.size());
        if (::write(fd_, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
            return;
        const std::string physLine = std::string("HID_PHYS=") + phys_;
        nodes_ = LookUntilFound(
            [&]() -> std::optional<HidNodes> {
                std::error_code error;
                for (const auto& hid : fs::directory_iterator("/sys/bus/hid/devices", error)) {
                    std::ifstream uevent(hid.path() / "uevent");
                    std::string line;
                    while (std::getline(uevent, line))
                        if (line == physLine)
                            return HidNodesOf(hid.path());
                }
                return std::nullopt;
            },
            std::chrono::seconds(5), "hidraw");
    }
    ~UhidDevice() {
        if (fd_ < 0)
            return;
        uhid_event event{};
        event.type = UHID_DESTROY;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &event, sizeof event);
        ::close(fd_);
    }
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    // Its nodes, once they all came.
    const std::optional<HidNodes>& Nodes() const { return nodes_; }

  private:
    int fd_;
    char phys_[64]{};
    std::optional<HidNodes> nodes_;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Whether udev tags each of `devices` (sysfs paths of device nodes)
// "uaccess" by `rules` alone; all absent when udev could not be run. (udev
// keeps no database entry for a device it has nothing to record of.)
//
// A udevd of its own processes them, with `rules` the only rules and its
// database in a mount namespace of its own: nothing reaches the system's
// udev or stays behind. (`udevadm test` applies the same rules, but one
// process per device takes one to two seconds under emulation; this
// udevd takes about as long for all of them.) systemd's tools refuse to
// act in a chroot, which the VM runs the tests in, unless told to.
struct UdevRun {
    std::map<std::string, bool> tagged;
    std::string output; // what the tools said, for a failure's message
};
UdevRun UaccessTags(const std::string& rules, const std::vector<std::string>& devices) {
    const char* script = R"(set -e
mkdir -p /run/udev
mount -t tmpfs keywright-test /run/udev
mkdir /run/udev/rules.d
cp "$0" /run/udev/rules.d/
for folder in /etc/udev/rules.d /usr/local/lib/udev/rules.d /usr/lib/udev/rules.d /lib/udev/rules.d; do
  if [ -d "$folder" ]; then mount -t tmpfs keywright-test "$folder"; fi
done
/usr/lib/systemd/systemd-udevd --daemon 2>/dev/null
trap 'udevadm control --exit' EXIT
udevadm trigger --action=add --settle "$@"
for device; do
  read -r number < "$device/dev"
  echo "== $device"
  data=/run/udev/data/c$number
  if [ -r "$data" ]; then while read -r line; do echo "$line"; done < "$data"; fi
done)";
    std::string command = "SYSTEMD_IGNORE_CHROOT=1 timeout -k 5 60 unshare --mount sh -c " +
                          Quoted(script) + " " + Quoted(rules);
    for (const std::string& device : devices)
        command += " " + Quoted(device);
    command += " 2>&1";
    UdevRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::string device;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        run.output += line;
        std::string_view text(line);
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        if (text.starts_with("== ")) {
            device = std::string(text.substr(3));
            run.tagged.emplace(device, false);
        } else if (text == "G:uaccess" && !device.empty()) {
            run.tagged[device] = true;
        }
    }
    ::pclose(pipe);
    return run;
}

class UdevRules : public testing::Test {
  protected:
    void SetUp() override {
        // A udevd of its own hears every uevent of the machine while it runs
        // and announces them again: harmless in the VM, not on a desktop.
        if (const char* vm = std::getenv("KEYWRIGHT_IN_VM");
            vm == nullptr || vm != std::string("1"))
            GTEST_SKIP() << "runs in the kernel stage's VM only (it starts a udevd of its own)";
        if (const std::string why = UsbGadget::WhyUnavailable(); !why.empty())
            GTEST_SKIP() << "needs a USB gadget on dummy_hcd: " << why;
        if (const std::string why = WhyNotWritable("/dev/uhid"); !why.empty())
            GTEST_SKIP() << "needs a writable /dev/uhid (" << why << ")";
        if (!fs::exists("/usr/lib/systemd/systemd-udevd") || !fs::exists("/usr/bin/udevadm"))
            GTEST_SKIP() << "needs systemd-udevd and udevadm (scripts/bootstrap installs udev)";
    }
};

// The rules give the user at the seat the keyboard's hidraw and event
// nodes, whether it comes over USB (the HID device's parent a USB interface)
// or through uhid (no USB parent at all), and /dev/uinput; nothing of a
// keyboard of another vendor or product.
TEST_F(UdevRules, TagTheKeyboardsNodesAndUinputButNoDecoys) {
    const std::vector<std::uint8_t> interface0 =
        test::ReadHexFixture("linux/gaming-keyboard-interface0.hex");
    const std::vector<std::uint8_t> interface1 =
        test::ReadHexFixture("linux/gaming-keyboard-interface1.hex");
    UsbGadget usbKeyboard(0x1A2C, 0x9FF6, KeyboardFunctions());
    ASSERT_EQ(usbKeyboard.Problem(), "");
    UsbGadget usbDecoy(0x1A2C, 0x9FF7, KeyboardFunctions());
    ASSERT_EQ(usbDecoy.Problem(), "");
    UhidDevice uhidKeyboard(0x1A2C, 0x9FF6, 0, interface0);
    ASSERT_TRUE(uhidKeyboard.Nodes().has_value());
    UhidDevice uhidOtherProduct(0x1A2C, 0x0116, 1, interface1);
    ASSERT_TRUE(uhidOtherProduct.Nodes().has_value());
    UhidDevice uhidDecoy(0x1A2D, 0x9FF6, 0, interface0);
    ASSERT_TRUE(uhidDecoy.Nodes().has_value());

    struct Expectation {
        std::string device; // sysfs
        std::string what;
        bool tagged;
    };
    std::vector<Expectation> expectations;
    const auto add = [&](const HidNodes& nodes, const std::string& what, bool tagged) {
        expectations.push_back(
            {"/sys/class/hidraw/" + nodes.hidraw, what + " " + nodes.hidraw, tagged});
        for (const std::string& event : nodes.events)
            expectations.push_back({"/sys/class/input/" + event,
                                    what + " " + event + " (" +
                                        ReadLine("/sys/class/input/" + event + "/device/name") +
                                        ")",
                                    tagged});
    };
    for (std::size_t interface = 0; interface < 2; ++interface) {
        const std::string number = std::to_string(interface);
        add(usbKeyboard.Interfaces()[interface], "the USB keyboard's interface " + number, true);
        add(usbDecoy.Interfaces()[interface], "the USB 1a2c:9ff7's interface " + number, false);
    }
    add(*uhidKeyboard.Nodes(), "the uhid keyboard's interface 0", true);
    add(*uhidOtherProduct.Nodes(), "the uhid 1a2c:0116's interface 1", true);
    add(*uhidDecoy.Nodes(), "the uhid 1a2d:9ff6's interface 0", false);
    expectations.push_back({"/sys/devices/virtual/misc/uinput", "/dev/uinput", true});

    std::vector<std::string> devices;
    for (const Expectation& expectation : expectations)
        devices.push_back(expectation.device);
    const UdevRun udev = UaccessTags(KEYWRIGHT_UDEV_RULES, devices);
    for (const Expectation& expectation : expectations) {
        const auto found = udev.tagged.find(expectation.device);
        if (found == udev.tagged.end())
            ADD_FAILURE() << "udev did not process " << expectation.what << ":\n" << udev.output;
        else
            EXPECT_EQ(found->second, expectation.tagged) << expectation.what;
    }
}

} // namespace
} // namespace keywright::platform::lnx
