/*
 * Implements the HID service on Linux hidraw nodes and a uinput-backed virtual output device,
 * handing out handles from a table of shared OpenCollection records. Open maps a Windows-form path
 * back to a hidraw node and collection, checks that the node still gives that very path, and
 * checks access with faccessat without opening the node. The first feature transfer or write calls
 * EnsureOpen, which opens the node once and keeps the outcome, success or failure, for the
 * handle's life. Close takes the record out of the table and sets its closed flag, so later
 * lookups and transfers fail.
 */
#include "platform/linux/LinuxHidService.h"

#include "platform/linux/FileDescriptor.h"
#include "platform/linux/HidrawNode.h"
#include "platform/linux/HidrawPath.h"
#include "platform/linux/TimedWriter.h"
#include "platform/linux/VirtualOutputDevice.h"
#include "platform/linux/WindowsErrors.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

namespace keywright::platform::lnx {

// Per-handle state, shared by the handle table and any transfer that found it; the fields Open
// sets stay fixed, and only EnsureOpen's once-guarded block fills openError, fd and writer.
struct LinuxHidService::OpenCollection {
    std::string node; // "hidraw3", for messages
    HidAttributes attributes;
    HidCaps caps;
    // The node's file and open mode; no mode: opened for queries only.
    std::string file;
    std::optional<int> mode;
    // Opened once, by the first transfer; afterwards read-only.
    std::once_flag opening;
    int openError = 0;                   // errno of that open; 0 when it worked
    std::shared_ptr<FileDescriptor> fd;  // null: not opened (yet), or failed
    std::unique_ptr<TimedWriter> writer; // null without write access
    // Set on handles of the virtual output device opened with write access.
    std::shared_ptr<VirtualOutputDevice::Writer> virtualWriter;
    // Set by Close and read by every query and transfer, which may run alongside it.
    std::atomic<bool> closed{false};
};

namespace {

// The ioctl number holds the buffer size in 14 bits.
constexpr std::size_t kMaxFeatureLength = (1u << 14) - 1;

// Lowercases ASCII letters only, so Open's comparison ignores the case of the caller's path; a
// match therefore needs the node's own path in lowercase.
std::string Lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Four zero-padded lowercase hex digits, e.g. 0x04D9 gives "04d9"; eight bytes leave room for the
// terminator.
std::string Hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

HidOpenResult OpenFailure(HidOpenError error, std::string message) {
    return {kInvalidHid, error, std::move(message)};
}

// Repeats the call while a signal interrupts it (EINTR), so callers see only real failures, with
// errno from the last attempt.
int Ioctl(int fd, unsigned long request, void* argument) {
    int result = 0;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

} // namespace

LinuxHidService::LinuxHidService() : LinuxHidService(std::make_unique<VirtualOutputDevice>()) {}

LinuxHidService::LinuxHidService(std::unique_ptr<VirtualOutputDevice> virtualDevice,
                                 HidrawNodeSource nodes)
    : virtualDevice_(std::move(virtualDevice)), nodes_(std::move(nodes)) {}

// A handle with no mode serves queries only and never opens the node. call_once runs the open for
// the first transfer; concurrent callers wait for it, later ones only read the stored result. A
// writer is made only for O_WRONLY or O_RDWR.
bool LinuxHidService::EnsureOpen(OpenCollection& open) {
    if (!open.mode)
        return false;
    std::call_once(open.opening, [&] {
        const int fd = ::open(open.file.c_str(), *open.mode | O_CLOEXEC);
        if (fd < 0) {
            open.openError = errno;
            return;
        }
        open.fd = std::make_shared<FileDescriptor>(fd);
        if (*open.mode != O_RDONLY)
            open.writer = std::make_unique<TimedWriter>(open.fd);
    });
    // After a failed open fd stays null, so every later transfer on this handle fails without
    // retrying.
    return open.fd != nullptr;
}

LinuxHidService::~LinuxHidService() = default;

// Scan problems go to the log; each hidraw node adds one entry per path it gives, and the virtual
// device is listed last whether or not uinput is usable, since listing never touches it.
std::vector<HidInterfaceEntry> LinuxHidService::ListInterfaces() {
    HidrawScan scan = nodes_.scan();
    for (const std::string& problem : scan.problems)
        log_.Log(problem);
    std::vector<HidInterfaceEntry> entries;
    for (const HidrawNode& node : scan.nodes)
        for (std::string& path : node.Paths())
            entries.push_back({std::move(path), kHidInterfaceClass, kInterfaceActive});
    entries.push_back(
        {std::string(VirtualOutputDevice::kPath), kHidInterfaceClass, kInterfaceActive});
    return entries;
}

// Without write access the handle gets the fixed attributes and caps only and never attaches; with
// it, Attach must succeed or the open fails with Attach's error and message, which is also logged.
HidOpenResult LinuxHidService::OpenVirtualDevice(std::uint32_t access) {
    auto open = std::make_shared<OpenCollection>();
    open->node = "uinput";
    open->attributes = VirtualOutputDevice::Attributes();
    open->caps = VirtualOutputDevice::Caps();
    if (access & kGenericWrite) {
        HidOpenError error = HidOpenError::None;
        std::string message;
        open->virtualWriter = virtualDevice_->Attach(error, message);
        if (!open->virtualWriter) {
            log_.Log(message + "; until then assigned keys produce nothing");
            return OpenFailure(error, std::move(message));
        }
    }
    return {handles_.Insert(std::move(open)), HidOpenError::None, {}};
}

HidOpenResult LinuxHidService::Open(const std::string& path, std::uint32_t access,
                                    std::uint32_t /*share*/, bool /*overlapped*/) {
    if (VirtualOutputDevice::IsPath(path))
        return OpenVirtualDevice(access);
    const std::optional<HidrawPathTarget> target = ParseInterfacePath(path);
    if (!target)
        return OpenFailure(HidOpenError::NotFound,
                           "device: " + path + " is not a hidraw interface path");

    std::string problem;
    // A problem text may come with or without a node, so it is logged before the node is checked.
    const std::optional<HidrawNode> node = nodes_.find(target->node, problem);
    if (!problem.empty())
        log_.Log(problem);
    if (!node)
        return OpenFailure(HidOpenError::NotFound,
                           "device: " + path + " is not present (no " + target->node + ")");
    const std::vector<std::string> paths = node->Paths();
    // The collection index must exist and the node's path at that index must equal the requested
    // path; e.g. if hidraw3 now belongs to a different device, its paths differ and the open fails
    // as NotFound instead of reaching the wrong device.
    if (target->collectionIndex >= paths.size() ||
        paths[target->collectionIndex] != Lowercase(path))
        return OpenFailure(HidOpenError::NotFound, "device: " + path + " is not present (" +
                                                       target->node +
                                                       " now belongs to another device)");

    auto open = std::make_shared<OpenCollection>();
    open->node = target->node;
    open->attributes = {node->identity.vendorId, node->identity.productId, node->versionNumber};
    open->caps = node->layout.collections[target->collectionIndex];

    const bool read = (access & kGenericRead) != 0;
    const bool write = (access & kGenericWrite) != 0;
    // With neither read nor write access the handle has no file or mode and answers only attribute
    // and caps queries.
    if (read || write) {
        const std::string file = nodes_.deviceFolder + "/" + target->node;
        const int mode = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
        // The checks open() would make, without opening (see the header).
        if (::faccessat(AT_FDCWD, file.c_str(), (read ? R_OK : 0) | (write ? W_OK : 0),
                        AT_EACCESS) < 0) {
            const int error = errno;
            const std::string what = "cannot open " + file + " (vid_" +
                                     Hex4(node->identity.vendorId) + " pid_" +
                                     Hex4(node->identity.productId) + "): " + std::strerror(error);
            // Permission errors get a message suggesting a udev rule for the node's vendor id;
            // missing-device errors map to NotFound, anything else to Other.
            if (error == EACCES || error == EPERM)
                return OpenFailure(
                    HidOpenError::PermissionDenied,
                    "system: " + what +
                        ". Let the logged-in user open it with a udev rule, for example "
                        "/etc/udev/rules.d/70-keywright.rules holding the line\n"
                        "    KERNEL==\"hidraw*\", ATTRS{idVendor}==\"" +
                        Hex4(node->identity.vendorId) +
                        "\", TAG+=\"uaccess\"\n"
                        "then run `udevadm control --reload && udevadm trigger` as root, or "
                        "unplug and replug the keyboard.");
            if (error == ENOENT || error == ENODEV || error == ENXIO)
                return OpenFailure(HidOpenError::NotFound, "device: " + what);
            return OpenFailure(HidOpenError::Other, "device: " + what);
        }
        open->file = file;
        open->mode = mode;
    }
    return {handles_.Insert(std::move(open)), HidOpenError::None, {}};
}

// Removing first makes the handle unknown to later calls; the closed flag stops calls that found
// the record just before removal.
void LinuxHidService::Close(HidHandle handle) {
    if (const auto open = handles_.Remove(handle)) {
        open->closed = true;
        // Only handles that attached detach, so query-only handles of the virtual device never
        // reach uinput.
        if (open->virtualWriter)
            virtualDevice_->Detach(*open->virtualWriter);
    }
}

bool LinuxHidService::GetAttributes(HidHandle handle, HidAttributes& attributes) {
    const auto open = handles_.Find(handle);
    if (!open || open->closed)
        return false;
    attributes = open->attributes;
    return true;
}

bool LinuxHidService::GetCaps(HidHandle handle, HidCaps& caps) {
    const auto open = handles_.Find(handle);
    if (!open || open->closed)
        return false;
    caps = open->caps;
    return true;
}

// Null, empty and over-long reports are rejected before EnsureOpen, so a bad call never triggers
// the first open of the node.
bool LinuxHidService::SetFeature(HidHandle handle, const std::uint8_t* report, std::size_t length) {
    const auto open = handles_.Find(handle);
    if (!open || open->closed || report == nullptr || length == 0 || length > kMaxFeatureLength ||
        !EnsureOpen(*open))
        return false;
    // The ioctl takes a writable buffer; the caller's report is const.
    std::vector<std::uint8_t> buffer(report, report + length);
    // HIDIOCSFEATURE(length) encodes the size in the request number, which is why length is capped
    // at kMaxFeatureLength.
    return Ioctl(open->fd->Get(), HIDIOCSFEATURE(length), buffer.data()) >= 0;
}

bool LinuxHidService::GetFeature(HidHandle handle, std::uint8_t* report, std::size_t length) {
    const auto open = handles_.Find(handle);
    if (!open || open->closed || report == nullptr || length == 0 || length > kMaxFeatureLength ||
        !EnsureOpen(*open))
        return false;
    // The kernel returns how many bytes it filled; a shorter reply, e.g. 5 of 8, leaves bytes 5 to
    // 7 zeroed instead of holding the caller's old data.
    const int n = Ioctl(open->fd->Get(), HIDIOCGFEATURE(length), report);
    if (n < 0)
        return false;
    if (static_cast<std::size_t>(n) < length)
        std::memset(report + n, 0, length - static_cast<std::size_t>(n));
    return true;
}

// The virtual writer is checked before mode, because virtual-device handles have no mode;
// read-only and query-only handles are refused before any open is tried.
HidWriteResult LinuxHidService::Write(HidHandle handle, const std::uint8_t* report,
                                      std::size_t length, std::uint32_t timeoutMs) {
    const auto open = handles_.Find(handle);
    if (!open || open->closed)
        return {HidWriteResult::Start::Failed, kErrorInvalidHandle, false, 0};
    if (open->virtualWriter)
        return virtualDevice_->Write(*open->virtualWriter, report, length);
    if (!open->mode || *open->mode == O_RDONLY)
        return {HidWriteResult::Start::Failed, kErrorAccessDenied, false, 0};
    // A failed first open reports EACCES and EPERM as access denied and maps any other errno
    // through WindowsErrorFromErrno.
    if (!EnsureOpen(*open))
        return {HidWriteResult::Start::Failed,
                open->openError == EACCES || open->openError == EPERM
                    ? kErrorAccessDenied
                    : WindowsErrorFromErrno(open->openError),
                false, 0};
    // writer is set here: mode is O_WRONLY or O_RDWR, and EnsureOpen made the writer when its open
    // worked.
    return open->writer->Write(report, length, timeoutMs);
}

} // namespace keywright::platform::lnx
