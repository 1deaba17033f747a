// The key latency of the grabbers on a real kernel: a uhid keyboard of the
// keyboard's shape types the same key events through each configuration in
// turn, and the time from the uhid input report to the event read back from
// the output device is taken, in one process, on CLOCK_MONOTONIC.
//
//   kernel_latency_driver [--events N] [--rounds R] [--seed S]
//                         [--interception DIR] --ctl LABEL=PATH [--ctl ...]
//
// Configurations, interleaved in rounds (each round runs each configuration
// on the next N/R events; the order turns by one each round, so none is
// always first after another):
//   a  no grabber: the keyboard's own event node
//   b  interception-tools: `interception -g NODE | uinput -d NODE`
//   c  `keywright-ctl run` with no assignment: keys pass through
//   d  `keywright-ctl run` with A acting as B
//   e  `keywright-ctl run` with A playing a macro once (B down, 1 ms, B up)
// c, d and e once for each --ctl (so a build from before a change and one
// after it are measured in the same boot).
//
// The events are A down and A up by turns, 8-12 ms apart (a fixed seed). In
// e only the downs have an output to wait for (the macro's B down); the
// macro's B up is counted, not timed. CPU is the grabbing processes' user and
// system time (/proc/PID/stat, both processes of b), read just before the
// first event of a round and just after the last, so start-up and teardown
// are left out; the same from schedstat (nanoseconds, every thread) is
// printed beside it. Losses: expected events that did not come within 1 s.
// Stuck: keys the output device still holds down after a round. Doubled:
// more downs or ups of the output key than were typed.
//
// Needs /dev/uhid and /dev/uinput (root in the VM: bench/kernel-latency/run).
// A benchmark, not a test: it prints figures and judges nothing but losses.

#include "DeviceTestSupport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <linux/uhid.h>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using keywright::platform::lnx::device_test::LookUntilFound;
using keywright::platform::lnx::device_test::PollTimeout;
using keywright::platform::lnx::device_test::ReadLine;
namespace fs = std::filesystem;

constexpr const char* kName = "Keywright Bench Keyboard";
constexpr std::uint8_t kUsageA = 0x04;

// The device tests' keyboard: a keyboard collection (input report 1:
// modifiers, reserved, six keys; output report 1: five LEDs) and a
// consumer-control collection (input report 2: one 16-bit usage).
constexpr std::uint8_t kDescriptor[] = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15,
    0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x75, 0x08, 0x95, 0x01, 0x81, 0x01,
    0x19, 0x00, 0x29, 0x65, 0x15, 0x00, 0x25, 0x65, 0x75, 0x08, 0x95, 0x06, 0x81, 0x00, 0x05,
    0x08, 0x19, 0x01, 0x29, 0x05, 0x75, 0x01, 0x95, 0x05, 0x91, 0x02, 0x75, 0x03, 0x95, 0x01,
    0x91, 0x01, 0xC0, 0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x19, 0x00, 0x2A, 0xFF,
    0x03, 0x15, 0x00, 0x26, 0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0,
};

[[noreturn]] void Fail(const std::string& why) {
    std::cout << "kernel-latency: " << why << std::endl;
    std::exit(1);
}

std::int64_t NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void SleepUntilNs(std::int64_t due) {
    timespec at{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// A USB keyboard 1A2C:9FF6 made through uhid, as in the device tests.
class UhidKeyboard {
  public:
    UhidKeyboard() : fd_(::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK)) {
        if (fd_ < 0)
            Fail(std::string("cannot open /dev/uhid: ") + std::strerror(errno));
        uhid_event event{};
        event.type = UHID_CREATE2;
        std::memcpy(event.u.create2.name, kName, std::strlen(kName));
        const char phys[] = "usb-keywright-bench/input0";
        std::memcpy(event.u.create2.phys, phys, sizeof phys);
        event.u.create2.rd_size = sizeof kDescriptor;
        event.u.create2.bus = BUS_USB;
        event.u.create2.vendor = 0x1A2C;
        event.u.create2.product = 0x9FF6;
        std::memcpy(event.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
        if (::write(fd_, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
            Fail("cannot create the uhid keyboard");
    }
    ~UhidKeyboard() {
        uhid_event event{};
        event.type = UHID_DESTROY;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &event, sizeof event);
        ::close(fd_);
    }
    UhidKeyboard(const UhidKeyboard&) = delete;
    UhidKeyboard& operator=(const UhidKeyboard&) = delete;

    // Input report 1 with A down or with no key; the time just before the
    // write.
    std::int64_t KeyA(bool down) {
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size = 9;
        event.u.input2.data[0] = 0x01;
        event.u.input2.data[3] = down ? kUsageA : 0;
        const std::int64_t sent = NowNs();
        if (::write(fd_, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
            Fail(std::string("uhid input refused: ") + std::strerror(errno));
        return sent;
    }

    // What the kernel sent (open, close, LED output reports): read and
    // dropped, so its queue never fills.
    void Drain() {
        uhid_event event{};
        while (::read(fd_, &event, sizeof event) > 0) {
        }
    }

  private:
    int fd_;
};

// The event node of the input device named `name` that is (`uinput`) or is
// not made through uinput, once it exists. uinput devices have their sysfs
// folder right under /sys/devices/virtual/input; a uhid device's is under its
// HID device.
std::optional<std::string> FindNode(const std::string& name, bool uinput,
                                    std::chrono::milliseconds limit) {
    return LookUntilFound(
        [&]() -> std::optional<std::string> {
            std::error_code error;
            for (const auto& input : fs::directory_iterator("/sys/class/input", error)) {
                if (!input.path().filename().string().starts_with("input") ||
                    ReadLine(input.path() / "name") != name)
                    continue;
                const bool isUinput = fs::canonical(input.path(), error)
                                          .string()
                                          .starts_with("/sys/devices/virtual/input/");
                if (isUinput != uinput)
                    continue;
                for (const auto& child : fs::directory_iterator(input.path(), error)) {
                    const std::string leaf = child.path().filename().string();
                    if (leaf.starts_with("event") && fs::exists("/dev/input/" + leaf))
                        return "/dev/input/" + leaf;
                }
            }
            return std::nullopt;
        },
        limit);
}

// User plus system time (/proc/PID/stat, in clock ticks) and the run time of
// every thread (schedstat, ns), of a set of processes.
struct CpuTime {
    std::int64_t statNs = 0;
    std::int64_t schedNs = 0;
    // Per thread, in the order of the processes and then of thread ids: run
    // time (ns) and times it was switched in (wake-ups and pre-emptions).
    std::vector<std::pair<std::int64_t, std::int64_t>> threads;

    static CpuTime Of(const std::vector<pid_t>& pids) {
        static const long ticks = ::sysconf(_SC_CLK_TCK);
        CpuTime total;
        for (const pid_t pid : pids) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), {});
            // Fields after the command name (which may hold spaces): state is 3rd,
            // utime 14th, stime 15th.
            std::istringstream rest(text.substr(text.rfind(')') + 2));
            std::string field;
            std::int64_t utime = 0;
            std::int64_t stime = 0;
            for (int index = 3; index <= 15 && rest >> field; ++index) {
                if (index == 14)
                    utime = std::stoll(field);
                if (index == 15)
                    stime = std::stoll(field);
            }
            total.statNs += (utime + stime) * 1'000'000'000 / ticks;
            std::error_code error;
            std::vector<pid_t> tasks;
            for (const auto& task :
                 fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
                tasks.push_back(std::stoi(task.path().filename().string()));
            std::sort(tasks.begin(), tasks.end());
            for (const pid_t task : tasks) {
                std::ifstream sched("/proc/" + std::to_string(pid) + "/task/" +
                                    std::to_string(task) + "/schedstat");
                std::int64_t ns = 0;
                std::int64_t waited = 0;
                std::int64_t switches = 0;
                sched >> ns >> waited >> switches;
                total.schedNs += ns;
                total.threads.emplace_back(ns, switches);
            }
        }
        return total;
    }
};

pid_t Spawn(const std::vector<std::string>& args, int in, int out, const std::string& log) {
    const pid_t pid = ::fork();
    if (pid < 0)
        Fail("fork failed");
    if (pid == 0) {
        if (in >= 0)
            ::dup2(in, STDIN_FILENO);
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out >= 0 ? out : logFd, STDOUT_FILENO);
        ::dup2(logFd, STDERR_FILENO);
        for (int fd = 3; fd < 256; ++fd)
            ::close(fd);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int RunToEnd(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = Spawn(args, -1, -1, log);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Config {
    std::string name; // "a", "b", "c now" ...
    char kind = 'a';
    std::string ctl;    // c, d, e: the keywright-ctl binary
    std::string folder; // c, d, e: its program folder
};

struct Figures {
    std::vector<std::int64_t> latencies; // ns
    std::vector<double> roundMedians;    // ms
    std::int64_t events = 0;             // key events typed
    CpuTime cpu;
    int lost = 0;
    int stuck = 0;
    int doubled = 0;
};

// The output device read back: every event is looked at; the one awaited
// ends the wait.
class Output {
  public:
    explicit Output(const std::string& node)
        : fd_(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (fd_ < 0)
            Fail("cannot open " + node + ": " + std::strerror(errno));
    }
    ~Output() { ::close(fd_); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Reads until (EV_KEY, code, value) comes, up to `limit`; the time of the
    // read that brought it, or nothing.
    std::optional<std::int64_t> Await(std::uint16_t code, int value,
                                      std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            std::array<input_event, 64> events{};
            const ssize_t n = ::read(fd_, events.data(), sizeof events);
            const std::int64_t at = NowNs();
            if (n > 0) {
                bool found = false;
                for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof(input_event); ++i)
                    found = Count(events[i], code, value) || found;
                if (found)
                    return at;
                continue;
            }
            pollfd fd{fd_, POLLIN, 0};
            if (::poll(&fd, 1, PollTimeout(deadline)) <= 0)
                return std::nullopt;
        }
    }
    // Reads everything that comes until `quiet` passes without an event.
    void Settle(std::chrono::milliseconds quiet) {
        while (Await(0xFFFF, 0, quiet)) {
        }
    }
    // Keys the device holds down now.
    int KeysDown() const {
        constexpr std::size_t kBits = sizeof(unsigned long) * CHAR_BIT;
        std::array<unsigned long, (KEY_CNT + kBits - 1) / kBits> bits{};
        if (::ioctl(fd_, EVIOCGKEY(sizeof bits), bits.data()) < 0)
            return -1;
        int down = 0;
        for (const unsigned long word : bits)
            down += __builtin_popcountl(word);
        return down;
    }
    // Downs and ups of each key seen since the last Reset.
    std::map<std::pair<std::uint16_t, int>, int> seen;

  private:
    bool Count(const input_event& event, std::uint16_t code, int value) {
        if (event.type != EV_KEY || event.value == 2)
            return false;
        ++seen[{event.code, event.value}];
        return event.code == code && event.value == value;
    }

    int fd_;
};

class Bench {
  public:
    Bench(std::vector<std::int64_t> gaps, int rounds, std::string interception)
        : gaps_(std::move(gaps)), rounds_(rounds), interception_(std::move(interception)) {
        keyboardNode_ = FindNode(kName, false, 10s).value_or("");
        if (keyboardNode_.empty())
            Fail("the uhid keyboard's event node did not appear");
    }

    void Run(std::vector<Config>& configs, std::map<std::string, Figures>& figures) {
        const std::size_t per = gaps_.size() / static_cast<std::size_t>(rounds_);
        for (int round = 0; round < rounds_; ++round) {
            for (std::size_t i = 0; i < configs.size(); ++i) {
                const Config& config =
                    configs[(i + static_cast<std::size_t>(round)) % configs.size()];
                RunRound(config, static_cast<std::size_t>(round) * per, per, figures[config.name]);
            }
            std::cout << "kernel-latency: round " << round + 1 << " of " << rounds_ << " done"
                      << std::endl;
        }
    }

  private:
    void RunRound(const Config& config, std::size_t first, std::size_t count, Figures& figures) {
        std::vector<pid_t> pids;
        std::optional<std::string> node;
        const std::string log = "/tmp/kernel-latency-" + std::string(1, config.kind) + ".log";
        if (config.kind == 'a') {
            node = keyboardNode_;
        } else if (config.kind == 'b') {
            int pipeFds[2];
            if (::pipe(pipeFds) != 0)
                Fail("pipe failed");
            pids.push_back(
                Spawn({interception_ + "/interception", "-g", keyboardNode_}, -1, pipeFds[1], log));
            pids.push_back(
                Spawn({interception_ + "/uinput", "-d", keyboardNode_}, pipeFds[0], -1, log));
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            node = FindNode(kName, true, 20s);
        } else {
            pids.push_back(Spawn({config.ctl, "--dir", config.folder, "run"}, -1, -1, log));
            node = config.kind == 'c'
                       ? FindNode(std::string(kName) + " (Keywright pass-through)", true, 20s)
                       : FindNode("Keywright virtual input", true, 20s);
        }
        if (!node)
            Fail(config.name + ": no output device appeared (see " + log + ")");

        const std::uint16_t outKey = config.kind == 'd' || config.kind == 'e' ? KEY_B : KEY_A;
        {
            Output output(*node);
            // Taps until one comes out: the grab is in place and the engine
            // has its assignments.
            bool ready = false;
            for (int tries = 0; tries < 100 && !ready; ++tries) {
                keyboard_.KeyA(true);
                ready = output.Await(outKey, 1, 200ms).has_value();
                keyboard_.KeyA(false);
                output.Settle(50ms);
            }
            if (!ready)
                Fail(config.name + ": the output device never produced the key (see " + log + ")");
            keyboard_.Drain();
            output.seen.clear();

            const CpuTime before = CpuTime::Of(pids);
            std::vector<std::int64_t> round;
            std::int64_t due = NowNs();
            int downs = 0;
            for (std::size_t i = first; i < first + count; ++i) {
                due += gaps_[i];
                SleepUntilNs(due);
                const bool down = (i - first) % 2 == 0;
                downs += down ? 1 : 0;
                const std::int64_t sent = keyboard_.KeyA(down);
                if (config.kind == 'e' && !down)
                    continue; // the macro's B up is counted below, not timed
                if (const auto read = output.Await(outKey, down ? 1 : 0, 1000ms))
                    round.push_back(*read - sent);
                else
                    ++figures.lost;
            }
            output.Settle(100ms);
            const CpuTime after = CpuTime::Of(pids);
            figures.cpu.statNs += after.statNs - before.statNs;
            figures.cpu.schedNs += after.schedNs - before.schedNs;
            figures.cpu.threads.resize(after.threads.size());
            for (std::size_t t = 0; t < after.threads.size() && t < before.threads.size(); ++t) {
                figures.cpu.threads[t].first += after.threads[t].first - before.threads[t].first;
                figures.cpu.threads[t].second += after.threads[t].second - before.threads[t].second;
            }
            figures.events += static_cast<std::int64_t>(count);
            figures.stuck += std::max(output.KeysDown(), 0);
            for (const auto& [key, times] : output.seen)
                if (times > downs)
                    figures.doubled += times - downs;
            keyboard_.Drain();

            std::vector<std::int64_t> sorted = round;
            std::sort(sorted.begin(), sorted.end());
            if (!sorted.empty())
                figures.roundMedians.push_back(sorted[sorted.size() / 2] / 1e6);
            figures.latencies.insert(figures.latencies.end(), round.begin(), round.end());
        }

        for (const pid_t pid : pids)
            ::kill(pid, config.kind == 'b' ? SIGTERM : SIGINT);
        for (const pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        if (config.kind != 'a')
            // The output device goes with its process; the next grabber must
            // not find it.
            LookUntilFound(
                [&]() -> std::optional<bool> {
                    if (!fs::exists(*node))
                        return true;
                    return std::nullopt;
                },
                5s);
    }

    UhidKeyboard keyboard_;
    std::string keyboardNode_;
    const std::vector<std::int64_t> gaps_;
    const int rounds_;
    const std::string interception_;
};

double Percentile(std::vector<std::int64_t> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size()));
    return static_cast<double>(values[std::min(rank, values.size() - 1)]) / 1e6;
}

std::string Fixed(double value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// A program folder for c, d or e, made with the binary itself.
std::string PrepareFolder(const std::string& ctl, char kind, const std::string& label) {
    const std::string folder = "/tmp/kernel-latency-" + label + "-" + std::string(1, kind);
    fs::create_directories(folder);
    const std::string log = folder + ".log";
    if (kind == 'd' && RunToEnd({ctl, "--dir", folder, "assign", "A", "--key", "b"}, log) != 0)
        Fail("assign A --key b failed (see " + log + ")");
    if (kind == 'e') {
        std::ofstream(folder + "/macro.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<macro>\n  <group name=\"Tap\">\n"
               "    <item code=\"458757\" state=\"1\" delay=\"1\" name=\"B\"/>\n"
               "    <item code=\"458757\" state=\"0\" delay=\"0\" name=\"B\"/>\n"
               "  </group>\n</macro>\n";
        if (RunToEnd({ctl, "--dir", folder, "assign", "A", "--macro", "Tap", "--play", "8"}, log) !=
            0)
            Fail("assign A --macro Tap --play 8 failed (see " + log + ")");
    }
    return folder;
}

} // namespace

int main(int argc, char** argv) {
    int events = 2000;
    int rounds = 10;
    unsigned seed = 1;
    std::string interception = "/usr/bin";
    std::vector<std::pair<std::string, std::string>> ctls;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--events")
            events = std::stoi(value);
        else if (option == "--rounds")
            rounds = std::stoi(value);
        else if (option == "--seed")
            seed = static_cast<unsigned>(std::stoul(value));
        else if (option == "--interception")
            interception = value;
        else if (option == "--ctl" && value.find('=') != std::string::npos)
            ctls.emplace_back(value.substr(0, value.find('=')), value.substr(value.find('=') + 1));
        else
            Fail("usage: kernel_latency_driver [--events N] [--rounds R] [--seed S] "
                 "[--interception DIR] --ctl LABEL=PATH ...");
    }
    if (ctls.empty() || rounds < 1 || events < 2 * rounds || events % (2 * rounds) != 0)
        Fail("needs at least one --ctl, and events a multiple of twice the rounds");

    // The same gaps for every configuration.
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> gap(8'000'000, 12'000'000);
    std::vector<std::int64_t> gaps(static_cast<std::size_t>(events));
    for (std::int64_t& g : gaps)
        g = gap(random);

    std::vector<Config> configs{{"a", 'a', "", ""}, {"b", 'b', "", ""}};
    for (const auto& [label, ctl] : ctls)
        for (const char kind : {'c', 'd', 'e'})
            configs.push_back(
                {std::string(1, kind) + " " + label, kind, ctl, PrepareFolder(ctl, kind, label)});

    std::map<std::string, Figures> figures;
    {
        Bench bench(gaps, rounds, interception);
        bench.Run(configs, figures);
    }

    const Figures& peer = figures["b"];
    const double peerP50 = Percentile(peer.latencies, 50);
    const double peerP99 = Percentile(peer.latencies, 99);
    const double peerCpu = static_cast<double>(peer.cpu.statNs) / 1e6 * 1000.0 /
                           static_cast<double>(std::max<std::int64_t>(peer.events, 1));
    std::cout << "\nkernel-latency: " << events << " key events at 8-12 ms (seed " << seed << "), "
              << rounds << " rounds; latency in ms, CPU in ms per 1,000 events\n\n";
    std::cout << "| configuration | timed | p50 | p99 | max | CPU (stat) | CPU (schedstat) | lost "
                 "| stuck | doubled | p50 / b | p99 / b | CPU / b |\n";
    std::cout << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Config& config : configs) {
        const Figures& f = figures[config.name];
        const double p50 = Percentile(f.latencies, 50);
        const double p99 = Percentile(f.latencies, 99);
        const double perK = 1000.0 / static_cast<double>(std::max<std::int64_t>(f.events, 1));
        const double cpu = static_cast<double>(f.cpu.statNs) / 1e6 * perK;
        const double sched = static_cast<double>(f.cpu.schedNs) / 1e6 * perK;
        const bool grabber = config.kind != 'a';
        std::cout << "| " << config.name << " | " << f.latencies.size() << " | " << Fixed(p50, 3)
                  << " | " << Fixed(p99, 3) << " | " << Fixed(Percentile(f.latencies, 100), 3)
                  << " | " << (grabber ? Fixed(cpu, 1) : "-") << " | "
                  << (grabber ? Fixed(sched, 1) : "-") << " | " << f.lost << " | " << f.stuck
                  << " | " << f.doubled << " | " << Fixed(p50 / peerP50, 2) << " | "
                  << Fixed(p99 / peerP99, 2) << " | " << (grabber ? Fixed(cpu / peerCpu, 2) : "-")
                  << " |\n";
    }
    // Each round's median over b's in the same round, and the median of those
    // ratios: what is left when the host's load drifts from round to round.
    std::cout << "\nmedian of each round (ms), then the median of its ratios to b's round by "
                 "round:\n";
    for (const Config& config : configs) {
        const std::vector<double>& medians = figures[config.name].roundMedians;
        std::vector<std::int64_t> ratios; // in millionths, for Percentile
        std::cout << "  " << config.name << ":";
        for (std::size_t round = 0; round < medians.size(); ++round) {
            std::cout << " " << Fixed(medians[round], 3);
            if (round < peer.roundMedians.size() && peer.roundMedians[round] > 0)
                ratios.push_back(
                    static_cast<std::int64_t>(medians[round] / peer.roundMedians[round] * 1e6));
        }
        std::cout << "  | " << Fixed(Percentile(ratios, 50), 2) << "\n";
    }
    std::cout << "\nthreads of the grabbers (schedstat): CPU ms per 1,000 events / switches in "
                 "per event, each thread in order of its id:\n";
    for (const Config& config : configs) {
        const Figures& f = figures[config.name];
        if (config.kind == 'a')
            continue;
        const double typed = static_cast<double>(std::max<std::int64_t>(f.events, 1));
        std::cout << "  " << config.name << ":";
        for (const auto& [ns, switches] : f.cpu.threads)
            std::cout << " " << Fixed(static_cast<double>(ns) / 1e6 * 1000.0 / typed, 1) << "/"
                      << Fixed(static_cast<double>(switches) / typed, 2);
        std::cout << "\n";
    }
    int bad = 0;
    for (const auto& [name, f] : figures)
        bad += f.lost + f.stuck + f.doubled;
    std::cout << (bad == 0 ? "\nkernel-latency: nothing lost, stuck or doubled\n"
                           : "\nkernel-latency: EVENTS LOST, STUCK OR DOUBLED\n")
              << std::flush;
    return bad == 0 ? 0 : 1;
}
