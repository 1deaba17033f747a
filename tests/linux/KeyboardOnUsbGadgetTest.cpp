// The keyboard as a real USB device: a twin made with a configfs HID gadget
// on dummy_hcd (UsbGadget.h), so the program meets usbhid and a USB parent
// with bInterfaceNumber, where the uhid tests meet only HID_PHYS. The
// firmware version read is tested over uhid only
// (KeyboardCommandsOnUhidTest.cpp): the 6.1 f_hid answers every GET_REPORT
// with zeros, so the twin's version is always 0.0.

#include "DeviceTestSupport.h"
#include "EvdevText.h"
#include "UsbGadget.h"
#include "platform/linux/LinuxFilterService.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>

namespace keywright::platform::lnx {
namespace {

using namespace device_test;

std::string HexOf(const std::optional<std::vector<std::uint8_t>>& report) {
    return report ? Hex(report->data(), report->size()) : "nothing";
}

std::string InputName(const std::string& event) {
    return ReadLine("/sys/class/input/" + event + "/device/name");
}

class KeyboardOnUsbGadget : public testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = UsbGadget::WhyUnavailable(); !why.empty())
            GTEST_SKIP() << "needs a USB gadget on dummy_hcd: " << why;
    }
};

// Both supported products, each beside a decoy of the same shape (another
// vendor, another product of the vendor): listed in the Windows form, with
// the interface number from the USB interface; the decoy neither listed nor
// sent anything.
TEST_F(KeyboardOnUsbGadget, EachSupportedProductIsListedBesideADecoy) {
    const struct {
        std::uint16_t product;
        const char* row;
        std::uint16_t decoyVendor, decoyProduct;
    } cases[] = {
        {0x9FF6, "row 1  1a2c:9ff6  ", 0x1A2D, 0x9FF6},
        {0x0116, "row 2  1a2c:0116  ", 0x1A2C, 0x9FF7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        UsbGadget keyboard(0x1A2C, c.product, KeyboardFunctions());
        ASSERT_EQ(keyboard.Problem(), "");
        UsbGadget decoy(c.decoyVendor, c.decoyProduct, KeyboardFunctions());
        ASSERT_EQ(decoy.Problem(), "");

        const CtlRun list = Ctl("list");
        EXPECT_EQ(list.exitCode, 0) << list.out;
        char path[64];
        std::snprintf(path, sizeof path, "\\\\?\\hid#vid_1a2c&pid_%04x&mi_01&col07#", c.product);
        EXPECT_TRUE(list.out.starts_with(std::string(c.row) + path)) << list.out;
        EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1) << list.out;
        // list asks for the version: the request arrives (the answer is zeros).
        EXPECT_EQ(HexOf(keyboard.Received(1)), "07 f1 00 00 00 00 00 00");
        // A report stays until read: anything sent to the decoy's command
        // interface would be here. (Its interface 0 holds the LED report
        // usbhid sends a boot keyboard when it starts it.)
        EXPECT_EQ(HexOf(decoy.Received(1, std::chrono::milliseconds(0))), "nothing");
    }
}

// Each command's report reaches the keyboard's command interface, feature
// and output reports alike, byte for byte (the same for both products).
TEST_F(KeyboardOnUsbGadget, EveryCommandsReportArrives) {
    UsbGadget keyboard(0x1A2C, 0x9FF6, KeyboardFunctions());
    ASSERT_EQ(keyboard.Problem(), "");
    const struct {
        const char* args;
        const char* report;
    } commands[] = {
        {"effect 5 --brightness 4 --speed 2", "07 ff ff 05 04 02 00 00"}, // feature
        {"side 3 --level 5", "07 ff ff 20 00 00 53 00"},                  // feature
        {"factory-reset", "07 f0 aa 00 00 00 00 00"},                     // output
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.args);
        const CtlRun run = Ctl(command.args);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(HexOf(keyboard.Received(1)), command.report);
    }
}

// The filter takes every event node of the USB keyboard, on both of its
// interfaces, and none of a decoy's; keys typed on the keyboard come out
// of the pass-through device unchanged, and the system sees none of them.
TEST_F(KeyboardOnUsbGadget, TheFilterGrabsOnlyTheKeyboardsNodesAndPassesKeysThrough) {
    if (const std::string why = WhyNotWritable("/dev/uinput"); !why.empty())
        GTEST_SKIP() << "needs a writable /dev/uinput (" << why << ")";
    UsbGadget keyboard(0x1A2C, 0x9FF6, KeyboardFunctions());
    ASSERT_EQ(keyboard.Problem(), "");
    UsbGadget decoy(0x1A2C, 0x9FF7, KeyboardFunctions());
    ASSERT_EQ(decoy.Problem(), "");
    std::vector<std::string> keyboardNodes;
    for (const HidNodes& interface : keyboard.Interfaces())
        keyboardNodes.insert(keyboardNodes.end(), interface.events.begin(), interface.events.end());
    ASSERT_FALSE(keyboard.Interfaces()[0].events.empty());
    // Interface 0's keyboard collection (its other node is the consumer
    // control's).
    std::string typing;
    for (const std::string& event : keyboard.Interfaces()[0].events)
        if (InputName(event).find("Consumer") == std::string::npos)
            typing = event;
    ASSERT_FALSE(typing.empty());
    EventReader system("/dev/input/" + typing);

    LinuxFilterService service;
    const FilterHandle handle = service.Open(LinuxFilterService::kDeviceName, 0xC0000000, 3);
    ASSERT_NE(handle, kInvalidFilter);
    ASSERT_TRUE(service.WaitForGrabs(keyboardNodes.size(), std::chrono::seconds(5)))
        << "the filter did not grab all " << keyboardNodes.size() << " nodes";
    // A node someone grabbed refuses a second grab with EBUSY.
    const auto grabbed = [](const std::string& event) {
        const int fd = ::open(("/dev/input/" + event).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool busy = ::ioctl(fd, EVIOCGRAB, 1) < 0 && errno == EBUSY;
        ::close(fd); // releases the test's own grab, if it got one
        return busy;
    };
    for (const std::string& event : keyboardNodes)
        EXPECT_TRUE(grabbed(event)) << event << " (" << InputName(event) << ") of the keyboard";
    for (const HidNodes& interface : decoy.Interfaces())
        for (const std::string& event : interface.events)
            EXPECT_FALSE(grabbed(event)) << event << " (" << InputName(event) << ") of the decoy";

    // Both interfaces' keyboard collections carry the same name, and so do
    // their pass-through devices: the key's frame must come out of exactly
    // one of them.
    std::vector<std::unique_ptr<EventReader>> passThrough;
    {
        namespace fs = std::filesystem;
        const std::string name = InputName(typing) + " (Keywright pass-through)";
        std::error_code error;
        for (const auto& input : fs::directory_iterator("/sys/class/input", error))
            if (input.path().filename().string().starts_with("event") &&
                ReadLine(input.path() / "device/name") == name)
                passThrough.push_back(std::make_unique<EventReader>(
                    "/dev/input/" + input.path().filename().string()));
    }
    ASSERT_FALSE(passThrough.empty()) << "no pass-through device";
    const auto passed = [&] {
        std::vector<pollfd> fds;
        for (const auto& reader : passThrough)
            fds.push_back({reader->Fd(), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 2000) <= 0)
            return std::string("nothing");
        std::string text;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents != 0)
                text += (text.empty() ? "" : " | ") + EventsText(passThrough[i]->Frame());
        return text;
    };
    const std::uint8_t cDown[] = {0x01, 0x00, 0x00, 0x06, 0, 0, 0, 0, 0};
    const std::uint8_t allUp[] = {0x01, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0};
    ASSERT_TRUE(keyboard.Send(0, cDown));
    EXPECT_EQ(passed(), "MSC_SCAN 0x70006, KEY_C 1, SYN");
    ASSERT_TRUE(keyboard.Send(0, allUp));
    EXPECT_EQ(passed(), "MSC_SCAN 0x70006, KEY_C 0, SYN");
    EXPECT_TRUE(system.Quiet()) << "the system saw keys of a grabbed node";
    service.Close(handle);
}

} // namespace
} // namespace keywright::platform::lnx
