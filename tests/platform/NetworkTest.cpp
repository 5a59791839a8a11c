// Network reachability: any interface other than loopback that is up and running with an
// IPv4 or IPv6 address.
#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "engine/platform/Network.h"

using engine::Network;

namespace {

// Runs Network::AnyReachable on hand-made interface lists, so the result does not depend on the
// machine's own network. Each case describes its interfaces as Iface rows, IfList links them into
// the ifaddrs chain that the system call would return, and the answer is compared with the
// expected one.
struct Iface {
    const char* name;
    unsigned flags;
    int family;  // 0: no address
};

// Builds a getifaddrs-style list that lives as long as this object.
class IfList {
public:
    // Both vectors get their full size first because the nodes hold pointers into them; growing
    // either one later would leave those pointers dangling.
    explicit IfList(const std::vector<Iface>& ifs) : m_Nodes(ifs.size()), m_Addrs(ifs.size()) {
        for (size_t i = 0; i < ifs.size(); ++i) {
            ifaddrs& n = m_Nodes[i];
            n = {};
            n.ifa_name = const_cast<char*>(ifs[i].name);
            n.ifa_flags = ifs[i].flags;
            m_Addrs[i] = {};
            m_Addrs[i].ss_family = static_cast<sa_family_t>(ifs[i].family);
            // Family 0 becomes a null address, which getifaddrs also reports for an interface
            // without one, so the code under test must check the pointer before it reads the
            // family.
            n.ifa_addr = ifs[i].family ? reinterpret_cast<sockaddr*>(&m_Addrs[i]) : nullptr;
            n.ifa_next = i + 1 < ifs.size() ? &m_Nodes[i + 1] : nullptr;
        }
    }
    const ifaddrs* Head() const { return m_Nodes.empty() ? nullptr : &m_Nodes[0]; }

private:
    std::vector<ifaddrs> m_Nodes;
    std::vector<sockaddr_storage> m_Addrs;
};

TEST(Network, ReachableOnlyThroughAnInterfaceOtherThanLoopbackThatIsUp) {
    constexpr unsigned Up = IFF_UP | IFF_RUNNING;
    // Loopback is up, running and has an IPv4 address, so only its IFF_LOOPBACK flag can rule it
    // out.
    const Iface lo{"lo", Up | IFF_LOOPBACK, AF_INET};
    struct Case {
        const char* name;
        std::vector<Iface> ifs;
        bool reachable;
    };
    const std::vector<Case> cases = {
        {"no interfaces at all", {}, false},
        {"airplane mode: loopback only", {lo}, false},
        {"radio switched off", {lo, {"wlan0", IFF_UP, AF_INET}}, false},  // up but not running
        {"cable out, interface down", {lo, {"eth0", 0, AF_INET}}, false},
        {"up with no address yet", {lo, {"eth0", Up, AF_PACKET}, {"eth0", Up, 0}}, false},
        {"wifi with IPv4", {lo, {"wlan0", Up, AF_INET}}, true},
        {"carrier data with IPv6 only", {lo, {"rmnet0", Up, AF_INET6}}, true},
        {"one of several", {{"eth0", 0, AF_INET}, lo, {"wlan0", Up, AF_INET}}, true},
    };
    for (const Case& c : cases) {
        IfList list(c.ifs);
        EXPECT_EQ(Network::AnyReachable(list.Head()), c.reachable) << c.name;
    }
}

}  // namespace
