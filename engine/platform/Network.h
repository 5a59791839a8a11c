#pragma once
// Network: whether the machine can reach any network at all, asked of the operating system at
// the moment of the call (no caching: a phone going into airplane mode is seen at once).
//
// Reachable means at least one interface other than loopback is up and running with an IPv4 or
// IPv6 address. With networking off (airplane mode, a cable pulled, a process in an empty network
// namespace) the answer is false. It says nothing about whether a given server answers.

struct ifaddrs;

namespace engine {

class Network {
public:
    static bool IsReachable();
    // The rule above applied to an interface list as getifaddrs returns it (null: none).
    static bool AnyReachable(const ifaddrs* list);
};

}  // namespace engine
