#include "engine/platform/Network.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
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
#ifdef __EMSCRIPTEN__
    // The page has no interfaces of its own to list: the browser's own reading of the same rule
    // (an interface up with an address, loopback aside) is navigator.onLine.
    return EM_ASM_INT({ return (typeof navigator !== 'undefined' && navigator.onLine) ? 1 : 0; }) != 0;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;  // cannot tell: report no network rather than guess
    const bool reachable = AnyReachable(list);
    freeifaddrs(list);
    return reachable;
#endif
}

}  // namespace engine
