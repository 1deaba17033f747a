/*
 * Tests LinuxHidService and the Linux backend on a machine with no real hidraw device. One test
 * checks whatever enumeration finds. Others check that Open refuses malformed or absent paths and
 * that unknown handles fail every call. HidrawFixture supplies a HidrawNodeSource backed by two
 * plain files in a temporary folder, with inotify watching for opens. With it, a test runs
 * VHidev's search and EnumerateHidInterfaces, then checks that only the first transfer on an
 * opened handle touches a node. The last test starts the whole backend and destroys it on another
 * thread, within a time limit.
 */
#include "platform/linux/LinuxHidService.h"

#include "device/HidDiscovery.h"
#include "engine/VHidev.h"
#include "platform/linux/HidrawPath.h"
#include "platform/linux/LinuxBackend.h"
#include "platform/linux/VirtualOutputDevice.h"
#include "support/LogCheck.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace keywright::platform::lnx {
namespace {

// Suffix appended to each hand-built interface path in the Open test below.
const std::string kClass = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// There are no hidraw nodes on the build machines; the device tests run in a
// VM. Here: enumeration works, and everything that needs no device.
TEST(LinuxHidService, ListsWhatIsPresent) {
    // Permits log lines mentioning uinput in this scope, since the default service may not reach
    // it here.
    test::AllowLog noUinput("uinput");
    LinuxHidService service;
    // An empty list passes trivially; each entry found must be a parsable hidraw interface path or
    // the virtual output device's own path.
    for (const HidInterfaceEntry& entry : service.ListInterfaces()) {
        SCOPED_TRACE(entry.path);
        EXPECT_TRUE(ParseInterfacePath(entry.path).has_value() ||
                    VirtualOutputDevice::IsPath(entry.path));
        EXPECT_EQ(entry.interfaceClassGuid, kHidInterfaceClass);
        EXPECT_EQ(entry.flags, kInterfaceActive);
    }
}

TEST(LinuxHidService, OpenRefusesPathsThatAreNotPresentHidrawCollections) {
    LinuxHidService service;
    // Empty, a plain device path, a relative path in the node part, an absent hidraw number, a
    // path with no collection part, and a node part that names no hidraw node: each must fail the
    // same way.
    const std::string cases[] = {
        "",
        "/dev/null",
        "\\\\?\\hid#vid_1a2c&pid_9ff6&mi_01&col07#../../dev/null&0007" + kClass,
        "\\\\?\\hid#vid_1a2c&pid_9ff6&mi_01&col07#hidraw999999999&0007" + kClass,
        "\\\\?\\hid#vid_1a2c&pid_9ff6&mi_01#hidraw999999999&0001" + kClass,
        "\\\\?\\hid#vid_1a2c&pid_9ff6&mi_01&col07#7&2a1b3c4d&0&0006" + kClass,
    };
    // Both a query-only open (0) and a read/write open are tried, so the refusal does not depend
    // on the requested access.
    for (const std::uint32_t access : {0u, kGenericRead | kGenericWrite}) {
        for (const std::string& path : cases) {
            SCOPED_TRACE(path);
            const HidOpenResult result = service.Open(path, access, kShareRead | kShareWrite, true);
            EXPECT_EQ(result.handle, kInvalidHid);
            EXPECT_EQ(result.error, HidOpenError::NotFound);
            EXPECT_TRUE(result.message.starts_with("device: ")) << result.message;
        }
    }
}

TEST(LinuxHidService, UnknownHandlesFailEveryOperation) {
    LinuxHidService service;
    // Handles Open never returned, including the two sentinels.
    for (const HidHandle handle : {kNoHid, kInvalidHid, HidHandle{1}, HidHandle{12345}}) {
        SCOPED_TRACE(handle);
        HidAttributes attributes;
        HidCaps caps;
        // The contents do not matter: every call must fail on the handle before it looks at the
        // report.
        std::uint8_t report[8] = {7};
        EXPECT_FALSE(service.GetAttributes(handle, attributes));
        EXPECT_FALSE(service.GetCaps(handle, caps));
        EXPECT_FALSE(service.SetFeature(handle, report, sizeof report));
        EXPECT_FALSE(service.GetFeature(handle, report, sizeof report));
        const HidWriteResult write = service.Write(handle, report, sizeof report, 100);
        EXPECT_EQ(write.start, HidWriteResult::Start::Failed);
        EXPECT_EQ(write.error, 6u); // ERROR_INVALID_HANDLE
        // Closing an unknown handle returns nothing, so only the absence of a crash is tested.
        service.Close(handle);
    }
}

// The keyboard's vendor collection and a decoy of another vendor, as sysfs
// describes them; their nodes are plain files in a folder watched for opens.
class HidrawFixture {
  public:
    // If mkdtemp fails, folder_ stays empty and inotify_ stays -1, so Ready() is false and the
    // destructor removes nothing.
    HidrawFixture() {
        // Must be a writable array: mkdtemp replaces the XXXXXX in place.
        char folder[] = "/tmp/keywright-hidraw-XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            return;
        folder_ = folder;
        for (const char* name : {"hidraw0", "hidraw1"})
            std::ofstream(folder_ / name).put('\0');
        // Non-blocking, so Opened() stops reading once the queue is empty instead of waiting.
        inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify_ >= 0)
            ::inotify_add_watch(inotify_, folder_.c_str(), IN_OPEN);
    }
    ~HidrawFixture() {
        if (inotify_ >= 0)
            ::close(inotify_);
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }
    HidrawFixture(const HidrawFixture&) = delete;
    HidrawFixture& operator=(const HidrawFixture&) = delete;

    // Only the inotify descriptor is checked; a failed inotify_add_watch would show up as no
    // recorded opens.
    bool Ready() const { return inotify_ >= 0; }

    // Both nodes share the same single collection with usage page 0xFF00, so only their vendor and
    // product can tell them apart.
    HidrawNodeSource Source() const {
        std::vector<HidrawNode> nodes(2);
        nodes[0].name = "hidraw0";
        nodes[0].identity = {0x1A2C, 0x9FF6, 1};
        nodes[0].layout.collections = {HidCaps{0x01, 0xFF00, 0, 0, 9}};
        nodes[1].name = "hidraw1"; // the decoy: another vendor, the very same collection
        nodes[1].identity = {0x046D, 0xC52B, 1};
        nodes[1].layout.collections = {HidCaps{0x01, 0xFF00, 0, 0, 9}};
        HidrawNodeSource source;
        // The lambdas capture nodes by value, so the returned source stays valid after the
        // fixture's call returns.
        source.scan = [nodes] {
            return HidrawScan{nodes, {}};
        };
        // Looks a node up by name; an unknown name yields nullopt with an empty problem.
        source.find = [nodes](const std::string& name,
                              std::string& problem) -> std::optional<HidrawNode> {
            problem.clear();
            for (const HidrawNode& node : nodes)
                if (node.name == name)
                    return node;
            return std::nullopt;
        };
        // Points opens at the watched temporary folder instead of the real device folder.
        source.deviceFolder = folder_.string();
        return source;
    }

    // The nodes opened since the last call, in order.
    std::vector<std::string> Opened() {
        std::vector<std::string> opened;
        // Aligned so the cast to inotify_event below reads a properly aligned header.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            // With the descriptor non-blocking, an empty queue returns -1, which ends the loop.
            const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            if (n <= 0)
                return opened;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events on the watched folder itself carry no name (len 0) and are skipped.
                if (event->len > 0)
                    opened.emplace_back(event->name);
                // Each record is the fixed header followed by len name bytes, so this steps to the
                // next record.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

  private:
    std::filesystem::path folder_;
    int inotify_ = -1;
};

// Both searches open every candidate read/write, as the system does, to read
// attributes and capabilities: no node is opened for that, least of all the
// decoy's. The node opens for the first transfer, and only then.
TEST(LinuxHidService, SearchesOpenNoNodeAndTransfersOpenTheirOwn) {
    test::AllowLog noUinput("uinput");
    HidrawFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    // A uinput path that does not exist makes FindVirtualDevice fail after searching, and the
    // fixture's source supplies the two nodes.
    LinuxHidService service(std::make_unique<VirtualOutputDevice>("/nonexistent/uinput"),
                            fixture.Source());
    std::vector<std::string> trace;
    const Trace record = [&](std::string_view line) {
        trace.emplace_back(line);
    };

    VHidev virtualDevice(service, record);
    EXPECT_FALSE(virtualDevice.FindVirtualDevice()); // no uinput here: the search alone counts
    // The trace prints IDs in lowercase hex without padding, such as 0x46d; a count of 2 means
    // each candidate's attributes were read.
    const auto vendorLines = std::count_if(trace.begin(), trace.end(), [](const std::string& line) {
        return line.starts_with("Device Attributes - PID: 0x9ff6, VID: 0x1a2c") ||
               line.starts_with("Device Attributes - PID: 0xc52b, VID: 0x46d");
    });
    EXPECT_EQ(vendorLines, 2) << "both collections' attributes were read";
    const std::int32_t product = 0x9FF6;
    // Filters on vendor 0x1A2C and the single product given, so only hidraw0's collection may
    // match.
    const auto found = EnumerateHidInterfaces(service, record, 0x1A2C, &product, 1, -1, -1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].usagePage, 0xFF00);
    // Neither search opened any node file.
    EXPECT_EQ(fixture.Opened(), std::vector<std::string>{});

    const HidOpenResult keyboard =
        service.Open(found[0].path, kGenericRead | kGenericWrite, kShareRead | kShareWrite, true);
    ASSERT_NE(keyboard.handle, kInvalidHid) << keyboard.message;
    std::uint8_t report[9] = {7};
    // Its result is ignored: the call is only there to make the handle open its node.
    service.GetFeature(keyboard.handle, report, sizeof report); // a plain file: the ioctl fails
    service.SetFeature(keyboard.handle, report, sizeof report);
    // Two transfers, yet hidraw0 is opened a single time, and hidraw1 not at all.
    EXPECT_EQ(fixture.Opened(), std::vector<std::string>{"hidraw0"}) << "opened once, on use";
    service.Close(keyboard.handle);
}

TEST(LinuxBackend, ServicesStartAndStop) {
    test::AllowLog noUinput("uinput");
    // Permits the logs produced where the system's device services cannot be reached.
    test::AllowLog noUdev("system: cannot");
    auto backend = CreateLinuxBackend();
    ASSERT_NE(backend, nullptr);
    backend->Hid().ListInterfaces();
    {
        // The lock is destroyed at the end of this block, before its file is removed below.
        auto lock = backend->Locks().Open("LinuxBackendTest");
        lock->Lock();
        lock->Unlock();
    }
    // Removes the lock file from /tmp so repeated runs leave nothing behind.
    std::filesystem::remove("/tmp/" + LinuxNamedLocks::LockFileName("LinuxBackendTest"));

    // Without udevd (containers) nothing ever arrives, but subscribing and
    // tearing down must work; with it, a change may come in at any time.
    bool subscribed =
        backend->Notifications().Subscribe([](DeviceChange, const std::string&) {}, [] {});
    // Subscribe fails when there is no udevd, in which case the double-subscription check is
    // skipped.
    if (subscribed) {
        // The second subscription must log this message, not merely fail.
        test::ExpectLog twice("bug: device notifications subscribed twice");
        EXPECT_FALSE(backend->Notifications().Subscribe({}, {})) << "subscribed twice";
    }
    backend->Notifications().Dispatch();
    // Destroys the backend on another thread so the wait for its watcher thread can be bounded at
    // ten seconds.
    auto destroyed = std::async(std::launch::async, [&] { backend.reset(); });
    EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the watcher thread did not stop";
}

} // namespace
} // namespace keywright::platform::lnx
