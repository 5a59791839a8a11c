/*
 * Asks the operating system for a fresh interface list on each query, applies the rule in a
 * separate walk over that list, then frees it.
 */
#include "engine/platform/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace engine {

bool Network::AnyReachable(const ifaddrs* list) {
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // ifa_addr is null for an interface without an address, so test it before reading the
        // family.
        if (!i->ifa_addr) continue;
        const int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = i->ifa_flags;
        if (flags & IFF_LOOPBACK) continue;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING)) return true;
    }
    return false;
}

bool Network::IsReachable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;  // cannot tell: report no network rather than guess
    const bool reachable = AnyReachable(list);
    freeifaddrs(list);
    return reachable;
}

}  // namespace engine
