#include "platform/linux/KeyboardFilterReader.h"

#include "platform/linux/GrabHandOver.h"
#include "platform/linux/UdevEventSource.h"
#include "platform/linux/UinputDevice.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <libudev.h>
#include <linux/input.h>
#include <optional>
#include <span>
#include <string_view>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace keywright::platform::lnx {
namespace {

// At most this many events are read from one node per wakeup, so a node that
// floods cannot starve the others or the stop request.
constexpr int kEventsPerTurn = 512;

constexpr const char* kPassThroughSuffix = " (Keywright pass-through)";

struct EvdevFree {
    void operator()(libevdev* device) const { libevdev_free(device); }
};
using Evdev = std::unique_ptr<libevdev, EvdevFree>;

std::string Errno(int error) {
    return std::strerror(error);
}

// The pass-through device: the source's name, ids, events and properties,
// without autorepeat (see KeyboardFilterReader) and force feedback.
Evdev DescribePassThrough(const libevdev& source) {
    Evdev copy(libevdev_new());
    if (!copy)
        return nullptr;
    const char* name = libevdev_get_name(&source);
    libevdev_set_name(copy.get(),
                      (std::string(name ? name : "keyboard") + kPassThroughSuffix).c_str());
    libevdev_set_id_bustype(copy.get(), libevdev_get_id_bustype(&source));
    libevdev_set_id_vendor(copy.get(), libevdev_get_id_vendor(&source));
    libevdev_set_id_product(copy.get(), libevdev_get_id_product(&source));
    libevdev_set_id_version(copy.get(), libevdev_get_id_version(&source));
    for (const unsigned type : {EV_KEY, EV_REL, EV_ABS, EV_MSC, EV_SW, EV_LED, EV_SND}) {
        if (!libevdev_has_event_type(&source, type))
            continue;
        const int max = libevdev_event_type_get_max(type);
        for (int code = 0; code <= max; ++code) {
            const auto c = static_cast<unsigned>(code);
            if (!libevdev_has_event_code(&source, type, c))
                continue;
            const void* data = type == EV_ABS ? libevdev_get_abs_info(&source, c) : nullptr;
            libevdev_enable_event_code(copy.get(), type, c, data);
        }
    }
    for (unsigned property = 0; property <= INPUT_PROP_MAX; ++property)
        if (libevdev_has_property(&source, property))
            libevdev_enable_property(copy.get(), property);
    return copy;
}

std::vector<std::uint16_t> KeysDown(const libevdev& device) {
    std::vector<std::uint16_t> keys;
    for (unsigned code = 0; code <= KEY_MAX; ++code)
        if (libevdev_has_event_code(&device, EV_KEY, code) &&
            libevdev_get_event_value(&device, EV_KEY, code) != 0)
            keys.push_back(static_cast<std::uint16_t>(code));
    return keys;
}

// The node's key state as the kernel has it now; nothing when it cannot be read.
std::optional<std::vector<std::uint16_t>> KernelKeysDown(int fd) {
    constexpr std::size_t kBits = sizeof(unsigned long) * CHAR_BIT;
    std::array<unsigned long, (KEY_CNT + kBits - 1) / kBits> bits{};
    if (::ioctl(fd, EVIOCGKEY(sizeof bits), bits.data()) < 0)
        return std::nullopt;
    std::vector<std::uint16_t> keys;
    for (std::size_t code = 0; code < KEY_CNT; ++code)
        if (bits[code / kBits] & (1UL << (code % kBits)))
            keys.push_back(static_cast<std::uint16_t>(code));
    return keys;
}

// The node for GrabHandOver: our descriptor (read through its libevdev, as
// Drain reads it) and a witness read the same way, so both skip the same
// events.
class NodeHandOverIo final : public GrabHandOverIo {
  public:
    NodeHandOverIo(const std::string& devnode, int fd, libevdev& evdev)
        : devnode_(devnode), fd_(fd), evdev_(evdev) {}
    ~NodeHandOverIo() override { CloseWitness(); }
    NodeHandOverIo(const NodeHandOverIo&) = delete;
    NodeHandOverIo& operator=(const NodeHandOverIo&) = delete;

    bool OpenWitness() override {
        witnessFd_ = ::open(devnode_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (witnessFd_ < 0)
            return false;
        libevdev* witness = nullptr;
        if (libevdev_new_from_fd(witnessFd_, &witness) < 0) {
            CloseWitness();
            return false;
        }
        witness_.reset(witness);
        return true;
    }
    void CloseWitness() override {
        witness_.reset();
        if (witnessFd_ >= 0)
            ::close(witnessFd_);
        witnessFd_ = -1;
    }
    bool WriteMark(std::int32_t mark) override {
        return Write({{EV_SYN, SYN_CONFIG, mark}, {EV_SYN, SYN_REPORT, 0}});
    }
    bool Write(const std::vector<EvdevEvent>& events) override {
        std::vector<input_event> records(events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            records[i].type = events[i].type;
            records[i].code = events[i].code;
            records[i].value = events[i].value;
        }
        const auto size = static_cast<ssize_t>(records.size() * sizeof(input_event));
        return ::write(fd_, records.data(), records.size() * sizeof(input_event)) == size;
    }
    bool Grab(bool grab) override {
        return libevdev_grab(&evdev_, grab ? LIBEVDEV_GRAB : LIBEVDEV_UNGRAB) == 0;
    }
    std::optional<std::vector<EvdevEvent>> ReadOwnUntil(std::int32_t mark) override {
        return Read(evdev_, mark);
    }
    std::optional<std::vector<EvdevEvent>> ReadWitness(std::optional<std::int32_t> mark) override {
        if (!witness_)
            return std::nullopt;
        return Read(*witness_, mark);
    }

  private:
    // Until `mark` (nothing when it does not come), or without one until
    // nothing is left. A SYN_DROPPED (events lost) gives nothing.
    static std::optional<std::vector<EvdevEvent>> Read(libevdev& device,
                                                       std::optional<std::int32_t> mark) {
        std::vector<EvdevEvent> events;
        for (;;) {
            input_event event{};
            const int result = libevdev_next_event(&device, LIBEVDEV_READ_FLAG_NORMAL, &event);
            if (result == -EINTR)
                continue;
            if (result == -EAGAIN && !mark)
                return events;
            if (result != LIBEVDEV_READ_STATUS_SUCCESS)
                return std::nullopt;
            events.push_back({event.type, event.code, event.value});
            if (mark && event.type == EV_SYN && event.code == SYN_CONFIG && event.value == *mark)
                return events;
        }
    }

    const std::string& devnode_;
    const int fd_;
    libevdev& evdev_;
    int witnessFd_ = -1;
    Evdev witness_;
};

} // namespace

struct KeyboardFilterReader::Node {
    std::string devnode;
    int fd = -1;
    bool writable = false; // LED changes can be written to it
    Evdev evdev;
    std::unique_ptr<UinputDevice> passThrough;
    std::optional<KeyboardNodeFilter> filter;
    // The epoll instance watching fd and the pass-through device's
    // descriptor (-1: not watched yet), and the node's tag there.
    int watchedBy = -1;
    std::uint64_t id = 0;

    ~Node() {
        if (watchedBy >= 0) {
            ::epoll_ctl(watchedBy, EPOLL_CTL_DEL, fd, nullptr);
            ::epoll_ctl(watchedBy, EPOLL_CTL_DEL, passThrough->Fd(), nullptr);
        }
        passThrough.reset();
        evdev.reset();
        if (fd >= 0)
            ::close(fd);
    }
};

KeyboardFilterReader::KeyboardFilterReader(FilterControl& control, std::string uinputPath,
                                           std::vector<FilteredKeyboard> keyboards, OnceLog& log)
    : control_(control), uinputPath_(std::move(uinputPath)), keyboards_(std::move(keyboards)),
      log_(log) {}

KeyboardFilterReader::~KeyboardFilterReader() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        // An eventfd write of 1 cannot block or fail short of overflow.
        [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    for (const auto& node : nodes_)
        LetGo(*node, false);
    nodes_.clear();
    if (epollFd_ >= 0)
        ::close(epollFd_);
    if (stopFd_ >= 0)
        ::close(stopFd_);
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

bool KeyboardFilterReader::Start() {
    // A stopped process would keep the keyboard grabbed and pass nothing
    // through: the keyboard would be dead until someone resumed it. Ctrl-Z
    // typed through the pass-through into the terminal that started us sends
    // SIGTSTP, and a background job reading or writing that terminal gets
    // SIGTTIN or SIGTTOU; none of them may stop a process that grabs. For the
    // whole process and for good: the grab may come back with the next open.
    // (SIGSTOP cannot be ignored; no key sends it.)
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU})
        std::signal(signal, SIG_IGN);

    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) {
        log_.Log("system: cannot create an eventfd for the keyboard filter: " + Errno(errno));
        return false;
    }
    udev_ = udev_new();
    if (udev_ == nullptr) {
        log_.Log("system: cannot create a udev context: " + Errno(errno) +
                 "; the keyboard filter sees no keyboard");
        return false;
    }
    monitor_ = udev_monitor_new_from_netlink(udev_, UdevEventSource());
    if (monitor_ == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
        log_.Log("system: cannot watch udev for input devices; the keyboard filter takes only the "
                 "keyboards present when it opens");
        if (monitor_)
            udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0 || !WatchFd(stopFd_, kStopTag) ||
        (monitor_ && !WatchFd(udev_monitor_get_fd(monitor_), kMonitorTag))) {
        log_.Log("system: cannot watch the keyboard filter's devices (epoll): " + Errno(errno));
        return false;
    }
    try {
        thread_ = std::thread(&KeyboardFilterReader::Run, this);
    } catch (const std::system_error& error) {
        log_.Log("system: cannot start the keyboard filter thread: " + std::string(error.what()));
        return false;
    }
    return true;
}

void KeyboardFilterReader::Run() {
    // Receiving is on before the scan (Start), so a node that appears
    // meanwhile is found by one or the other; AddNode takes each node once.
    std::vector<std::string> problems;
    for (const std::string& devnode : ScanFilteredEventNodes(udev_, keyboards_, problems))
        AddNode(devnode);
    for (const std::string& problem : problems)
        log_.Log(problem);

    std::array<epoll_event, 16> ready{};
    std::vector<Node*> gone;
    for (;;) {
        // Nodes added since the last turn join the watch. A node whose
        // descriptors cannot be watched would hold its keys back for good:
        // it is let go.
        for (const auto& node : nodes_)
            if (node->watchedBy < 0 && !WatchNode(*node))
                gone.push_back(node.get());
        ForgetGone(gone);

        const int count = ::epoll_wait(epollFd_, ready.data(), static_cast<int>(ready.size()), -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            log_.Log("system: the keyboard filter cannot poll its devices: " + Errno(errno) +
                     "; it stops filtering");
            // Nobody would pass the keys of a grabbed node on any more.
            for (const auto& node : nodes_)
                LetGo(*node, true);
            nodes_.clear();
            return;
        }
        const std::span<const epoll_event> events(ready.data(), static_cast<std::size_t>(count));
        if (std::any_of(events.begin(), events.end(),
                        [](const epoll_event& e) { return e.data.u64 == kStopTag; }))
            return;

        std::uint32_t monitorEvents = 0;
        for (const epoll_event& event : events) {
            if (event.data.u64 == kMonitorTag) {
                monitorEvents = event.events;
                continue;
            }
            // Tags of nodes gone earlier in this turn find nothing.
            const auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& node) {
                return node->id == event.data.u64 / 2;
            });
            if (it == nodes_.end())
                continue;
            Node& node = **it;
            if (event.data.u64 % 2 == 0) {
                if (!Drain(node) && std::find(gone.begin(), gone.end(), &node) == gone.end())
                    gone.push_back(&node);
            } else if (event.events & EPOLLIN) {
                ForwardLeds(node);
            }
        }
        ForgetGone(gone);

        if (monitorEvents & EPOLLIN) {
            Watch();
        } else if (monitorEvents != 0) {
            log_.Log("system: the udev monitor closed; keyboards plugged in from now on are not "
                     "filtered until the filter reopens");
            ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, udev_monitor_get_fd(monitor_), nullptr);
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
    }
}

bool KeyboardFilterReader::WatchFd(int fd, std::uint64_t tag) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = tag;
    return ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) == 0;
}

bool KeyboardFilterReader::WatchNode(Node& node) {
    node.id = nextNodeId_++;
    if (!WatchFd(node.fd, node.id * 2))
        return false;
    if (!WatchFd(node.passThrough->Fd(), node.id * 2 + 1)) {
        ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, node.fd, nullptr);
        return false;
    }
    node.watchedBy = epollFd_;
    return true;
}

void KeyboardFilterReader::ForgetGone(std::vector<Node*>& gone) {
    for (Node* node : gone) {
        LetGo(*node, true);
        std::erase_if(nodes_, [&](const auto& owned) { return owned.get() == node; });
    }
    gone.clear();
}

void KeyboardFilterReader::Watch() {
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (device == nullptr)
        return; // a message that was not for us, or a short read
    const char* actionText = udev_device_get_action(device);
    const std::string_view action = actionText ? actionText : "";
    if (action == "add") {
        if (const auto devnode = FilteredEventNode(device, keyboards_))
            AddNode(*devnode);
    } else if (action == "remove") {
        // Usually the node's read has failed already; this covers a node
        // that went while nothing was read from it.
        const char* devnode = udev_device_get_devnode(device);
        const auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& node) {
            return devnode != nullptr && node->devnode == devnode;
        });
        if (it != nodes_.end()) {
            LetGo(**it, true);
            nodes_.erase(it);
        }
    }
    udev_device_unref(device);
}

void KeyboardFilterReader::AddNode(const std::string& devnode) {
    for (const auto& node : nodes_)
        if (node->devnode == devnode)
            return;

    auto node = std::make_unique<Node>();
    node->devnode = devnode;
    node->fd = ::open(devnode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    node->writable = node->fd >= 0;
    if (node->fd < 0 && (errno == EACCES || errno == EPERM))
        node->fd = ::open(devnode.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (node->fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            log_.Log("system: cannot open " + devnode + " (" + Errno(error) +
                     "): the keyboard filter cannot read the keyboard. Install "
                     "packaging/linux/70-keywright.rules (`sudo keywright-setup-uinput` does) "
                     "and replug the keyboard");
        else if (error != ENOENT && error != ENODEV)
            log_.Log("device: cannot open " + devnode + ": " + Errno(error));
        return;
    }
    libevdev* evdev = nullptr;
    if (const int result = libevdev_new_from_fd(node->fd, &evdev); result < 0) {
        log_.Log("device: cannot read " + devnode + " as an input device: " + Errno(-result));
        return;
    }
    node->evdev.reset(evdev);

    const Evdev description = DescribePassThrough(*node->evdev);
    int error = ENOMEM;
    if (description)
        node->passThrough = UinputDevice::Create(uinputPath_, *description, error);
    if (!node->passThrough) {
        log_.Log(DescribeUinputProblem(uinputPath_, error) + "; until then the keyboard (" +
                 devnode + ") is not filtered");
        return;
    }
    const std::vector<std::uint16_t> keysDown = KeysDown(*node->evdev);
    node->filter.emplace(keysDown);
    nodes_.push_back(std::move(node));
    TryGrab(*nodes_.back()); // among nodes_ first: a panic lets it go too
}

bool KeyboardFilterReader::Drain(Node& node) {
    const std::shared_ptr<const FilterKeyTable> table = control_.Table();
    // BLOCKING tells libevdev to read() the node only once its own queue is
    // empty; the descriptor is O_NONBLOCK, so nothing blocks. Without it
    // libevdev reads before every event: a system call per event that
    // mostly finds nothing.
    constexpr unsigned kNormal = LIBEVDEV_READ_FLAG_NORMAL | LIBEVDEV_READ_FLAG_BLOCKING;
    unsigned flags = kNormal;
    for (int read = 0; read < kEventsPerTurn; ++read) {
        input_event event{};
        const int result = libevdev_next_event(node.evdev.get(), flags, &event);
        if (result == LIBEVDEV_READ_STATUS_SUCCESS || result == LIBEVDEV_READ_STATUS_SYNC) {
            // SYNC: the kernel dropped events (SYN_DROPPED, then libevdev's
            // catch-up events until -EAGAIN).
            if (result == LIBEVDEV_READ_STATUS_SYNC)
                flags = LIBEVDEV_READ_FLAG_SYNC;
            Feed(node, {event.type, event.code, event.value}, *table);
        } else if (result == -EAGAIN) {
            if (flags == kNormal)
                break;
            flags = kNormal;
        } else if (result != -EINTR) {
            PushReports();
            return false;
        }
    }
    // What a frame cut short (by kEventsPerTurn) reported so far.
    PushReports();
    TryGrab(node);
    return true;
}

void KeyboardFilterReader::Feed(Node& node, const EvdevEvent& event, const FilterKeyTable& table) {
    const NodeFilterOutput out = node.filter->Handle(event, table);
    const bool panic = Deliver(node, out);
    if (event.type == EV_SYN || panic)
        PushReports();
    if (panic)
        Panic();
}

// Keeps the output's reports until the frame's pass-through events are
// written; Feed hands them over at the frame's end (PushReports).
bool KeyboardFilterReader::Deliver(Node& node, const NodeFilterOutput& out) {
    reports_.insert(reports_.end(), out.reports.begin(), out.reports.end());
    int error = 0;
    if (!out.passThrough.empty() && !node.passThrough->Emit(out.passThrough, error))
        log_.Log("system: the pass-through device of " + node.devnode +
                 " refused input: " + Errno(error));
    return out.panic;
}

void KeyboardFilterReader::PushReports() {
    if (reports_.empty())
        return;
    if (!control_.Push(reports_))
        log_.Log("system: key events came faster than the program took them; the oldest were "
                 "dropped");
    reports_.clear();
}

void KeyboardFilterReader::Panic() {
    log_.Log("system: the panic chord (Backspace + Escape + Enter) was held: the keyboard "
             "filter gives the keyboard back to the system until it is opened again");
    panicked_ = true;
    // The program sees every key it was told about go up.
    for (const auto& node : nodes_)
        LetGo(*node, false, true);
}

void KeyboardFilterReader::TryGrab(Node& node) {
    if (panicked_ || !node.filter->ShouldGrab())
        return;
    // Events still to be read may hold a key down; the next Drain tries again.
    if (libevdev_has_event_pending(node.evdev.get()) != 0)
        return;
    if (node.writable) {
        // The exact way (GrabHandOver): every key the kernel gives goes
        // either to the system or to us, once. A grab given back because a
        // key was down may have read that key's up already, and then no
        // event would come to try again: so it is tried again at once while
        // no key is down (a few times; keys still coming bring Drain back).
        for (int attempt = 0; attempt < 4; ++attempt) {
            NodeHandOverIo io(node.devnode, node.fd, *node.evdev);
            bool panic = false;
            const HandOverResult result =
                HandOverGrab(io, *node.filter, *control_.Table(), [&](const NodeFilterOutput& out) {
                    panic = Deliver(node, out) || panic;
                });
            PushReports();
            if (result == HandOverResult::Grabbed)
                CountGrab(true);
            if (panic)
                Panic();
            if (result == HandOverResult::Unavailable)
                break;
            if (result == HandOverResult::Grabbed || panicked_ || !node.filter->ShouldGrab() ||
                libevdev_has_event_pending(node.evdev.get()) != 0 || attempt == 3)
                return;
        }
    }
    // Without write access to the node (or a second descriptor on it) no
    // mark can be placed: the grab is kept when the key state read after it
    // shows no key down. A key pressed between the grab and that read is
    // seen by nobody; one pressed and released just before the grab is seen
    // twice.
    if (const int result = libevdev_grab(node.evdev.get(), LIBEVDEV_GRAB); result < 0) {
        log_.Log("device: cannot grab " + node.devnode + " (" + Errno(-result) +
                 "); its keys reach the system unfiltered until it can");
        return;
    }
    const auto keysDown = KernelKeysDown(node.fd);
    if (!keysDown || !node.filter->ConfirmGrab(*keysDown))
        libevdev_grab(node.evdev.get(), LIBEVDEV_UNGRAB);
    else
        CountGrab(true);
}

void KeyboardFilterReader::CountGrab(bool grabbed) {
    {
        std::lock_guard lock(grabsMutex_);
        if (grabbed)
            ++grabs_;
        else
            --grabs_;
    }
    grabsChanged_.notify_all();
}

bool KeyboardFilterReader::WaitForGrabs(std::size_t count, std::chrono::milliseconds patience) {
    std::unique_lock lock(grabsMutex_);
    return grabsChanged_.wait_for(lock, patience, [&] { return grabs_ >= count; });
}

bool KeyboardFilterReader::WaitForNoGrab(std::chrono::milliseconds patience) {
    std::unique_lock lock(grabsMutex_);
    return grabsChanged_.wait_for(lock, patience, [&] { return grabs_ == 0; });
}

void KeyboardFilterReader::ForwardLeds(Node& node) {
    for (int read = 0; read < kEventsPerTurn; ++read) {
        input_event event{};
        const ssize_t n = ::read(node.passThrough->Fd(), &event, sizeof event);
        if (n != static_cast<ssize_t>(sizeof event))
            return;
        if (event.type != EV_LED || !node.writable)
            continue;
        input_event records[2]{};
        records[0].type = EV_LED;
        records[0].code = event.code;
        records[0].value = event.value;
        records[1].type = EV_SYN;
        records[1].code = SYN_REPORT;
        [[maybe_unused]] const ssize_t written = ::write(node.fd, records, sizeof records);
    }
}

void KeyboardFilterReader::LetGo(Node& node, bool gone, bool reportUps) {
    const bool grabbed = node.filter->Grabbed();
    const NodeFilterOutput out = node.filter->Release();
    if (reportUps)
        for (const KeyReport& report : out.reports)
            control_.Push(report);
    int error = 0;
    if (!out.passThrough.empty())
        node.passThrough->Emit(out.passThrough, error);
    if (!gone)
        libevdev_grab(node.evdev.get(), LIBEVDEV_UNGRAB);
    if (grabbed)
        CountGrab(false);
}

} // namespace keywright::platform::lnx
