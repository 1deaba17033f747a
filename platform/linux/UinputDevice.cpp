/*
 * Wraps a libevdev uinput device: Create opens the uinput node, has libevdev make a kernel device
 * from a description on that descriptor, and hands both to the object, whose destructor destroys
 * the device and closes the descriptor. Emit writes a frame of events to the descriptor in one
 * write where it can; ProbeUinput and DescribeUinputProblem test whether the node opens and turn
 * an errno into a message with a setup hint.
 */
#include "platform/linux/UinputDevice.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <linux/input.h>
#include <unistd.h>
#include <vector>

namespace keywright::platform::lnx {

// On failure error holds a positive errno, either open's or the negated libevdev result, and the
// descriptor is closed; on success error is 0.
std::unique_ptr<UinputDevice> UinputDevice::Create(const std::string& uinputPath,
                                                   const libevdev& description, int& error) {
    const int fd = ::open(uinputPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    libevdev_uinput* device = nullptr;
    const int result = libevdev_uinput_create_from_device(&description, fd, &device);
    if (result < 0) {
        error = -result;
        ::close(fd);
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<UinputDevice>(new UinputDevice(fd, device));
}

// Empty when libevdev gives no sysfs path for the device.
std::string UinputDevice::SysPath() const {
    const char* path = libevdev_uinput_get_syspath(device_);
    return path != nullptr ? path : "";
}

UinputDevice::~UinputDevice() {
    // Destroys the kernel device; the descriptor is ours to close.
    libevdev_uinput_destroy(device_);
    ::close(fd_);
}

// Each event becomes a zeroed input_event with only type, code and value set, leaving the
// timestamp zero. Up to 16 events use the stack array; e.g. 20 events switch to the vector.
bool UinputDevice::Emit(std::span<const EvdevEvent> events, int& error) {
    // A frame of a key or two fits on the stack: no allocation per frame.
    std::array<input_event, 16> small{};
    std::vector<input_event> large;
    input_event* records = small.data();
    if (events.size() > small.size()) {
        large.resize(events.size());
        records = large.data();
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        records[i] = {};
        records[i].type = events[i].type;
        records[i].code = events[i].code;
        records[i].value = events[i].value;
    }
    // One write for the whole frame: uinput takes any number of whole
    // records per write.
    const auto* bytes = reinterpret_cast<const char*>(records);
    std::size_t left = events.size() * sizeof(input_event);
    // A partial write advances by the bytes written and loops; EINTR retries; any other errno,
    // such as EAGAIN on the non-blocking descriptor, returns false.
    while (left > 0) {
        const ssize_t n = ::write(fd_, bytes, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    error = 0;
    return true;
}

// Opens and closes at once without making a device; returns 0 or open's errno.
int ProbeUinput(const std::string& uinputPath) {
    const int fd = ::open(uinputPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

std::string DescribeUinputProblem(const std::string& uinputPath, int error) {
    const std::string fix =
        "run `sudo keywright-setup-uinput` once (packaging/linux/): it loads the uinput module "
        "now and at every start, and installs the udev rule that lets the logged-in user open "
        "it";
    // Missing-node and permission errors carry the setup hint; any other error only names the
    // errno.
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return "system: " + uinputPath + " is missing (" + std::strerror(error) +
               "): the uinput module is not loaded; " + fix;
    if (error == EACCES || error == EPERM)
        return "system: cannot open " + uinputPath + " (" + std::strerror(error) + "); " + fix;
    return "system: cannot make a uinput device through " + uinputPath + ": " +
           std::strerror(error);
}

} // namespace keywright::platform::lnx
