/*
 * Reads IPv4 endpoints from text and builds the network settings from the defaults and the
 * environment. A value that cannot be parsed is skipped, leaving the default in place.
 */
#include "platform/net_config.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>

namespace Platform {

bool ParseNetEndpoint(const std::string& text, uint16_t defaultPort, NetEndpoint& out) {
    std::string host = text;
    uint16_t port = defaultPort;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        // At most five digits keeps strtoul far from overflow; 99999 still gets through here and
        // fails the 65535 check below.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long value = std::strtoul(digits.c_str(), nullptr, 10);
        if (value == 0 || value > 65535) return false;
        port = uint16_t(value);
    }
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) != 1) return false;
    // inet_pton gives network byte order, while NetEndpoint holds host order. out is written only
    // on success.
    out.Address = ntohl(a.s_addr);
    out.Port = port;
    return true;
}

NetConfig NetConfig::FromEnvironment() {
    NetConfig c;
    if (const char* port = std::getenv("THORNVALE_NET_PORT")) {
        NetEndpoint e;
        if (ParseNetEndpoint(std::string("0.0.0.0:") + port, 0, e)) c.DiscoveryPort = e.Port;
    }
    if (const char* bind = std::getenv("THORNVALE_NET_BIND")) {
        NetEndpoint e;
        if (ParseNetEndpoint(bind, 0, e)) c.BindAddress = e.Address;
    }
    // Read after the port, so that a target without its own port takes the discovery port just
    // set.
    if (const char* targets = std::getenv("THORNVALE_NET_DISCOVERY")) {
        std::string list = targets;
        size_t start = 0;
        while (start <= list.size()) {
            // Without a further comma the entry runs to the end of the list, and start then passes
            // list.size() and ends the loop.
            const size_t comma = std::min(list.find(',', start), list.size());
            NetEndpoint e;
            if (ParseNetEndpoint(list.substr(start, comma - start), c.DiscoveryPort, e))
                c.DiscoveryTargets.push_back(e);
            start = comma + 1;
        }
    }
    return c;
}

}  // namespace Platform
