// Linked into every test and benchmark, and preloaded into every process they
// start: nothing off this computer is looked up or reached. The C library's
// getaddrinfo and connect are replaced for the whole process (the
// executable's definitions come first for every library that calls them, Qt's
// lookups and sockets included; a preloaded library's come first in a child).
// A name that is not "localhost" or this computer's own name, and a numeric
// address outside loopback, are refused (a lookup as unknown, a connection as
// unreachable) and named on standard error. A test then ends with a failing
// status once it exits, so the test that asked fails even when it copes with
// the refusal. A child started by a test is only refused and carries on: it
// is a program of its own (the application, a command-line tool) that may
// well ask for an outside host in its ordinary work, such as a download it
// starts by itself, and it copes with the refusal as with a host it cannot
// reach; ending it would fail whatever the test checks of it instead.
//
// The guard is inherited: at load it puts its own preloadable build into
// LD_PRELOAD, so every child a test starts (whatever environment helper made
// it, as long as it starts from this process's environment) carries it.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace {

using GetAddrInfo = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
using Connect = int (*)(int, const struct sockaddr *, socklen_t);

#ifndef PH_GUARD_PRELOADED
std::atomic<bool> g_outsideAsked {false};
#endif

bool endsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Loopback, or no address at all (which reaches this computer).
bool isLocalIPv4(const in_addr &address)
{
    const uint32_t host = ntohl(address.s_addr);
    return (host >> 24) == 127 || host == INADDR_ANY;
}

bool isLocalIPv6(const in6_addr &address)
{
    if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_UNSPECIFIED(&address))
        return true;
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        in_addr mapped {};
        std::memcpy(&mapped, &address.s6_addr[12], sizeof mapped);
        return isLocalIPv4(mapped);
    }
    return false;
}

bool onThisComputer(const char *node)
{
    if (!node || !*node)
        return true; // a local socket address
    in_addr v4 {};
    if (inet_pton(AF_INET, node, &v4) == 1)
        return isLocalIPv4(v4);
    in6_addr v6 {};
    if (inet_pton(AF_INET6, node, &v6) == 1)
        return isLocalIPv6(v6);
    std::string name(node);
    for (char &c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    if (name == "localhost" || endsWith(name, ".localhost") || name == "localhost.localdomain")
        return true;
    char own[256] = {};
    if (gethostname(own, sizeof own - 1) == 0 && strcasecmp(own, name.c_str()) == 0)
        return true;
    return false;
}

bool onThisComputer(const struct sockaddr *address, socklen_t length)
{
    if (!address)
        return true;
    if (address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in)))
        return isLocalIPv4(reinterpret_cast<const sockaddr_in *>(address)->sin_addr);
    if (address->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6)))
        return isLocalIPv6(reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr);
    return true; // local sockets, netlink, and the like
}

#ifndef PH_GUARD_PRELOADED
void failAtExit()
{
    if (g_outsideAsked.load())
        _exit(3);
}
#endif

void refused(const char *verb, const char *what)
{
#ifdef PH_GUARD_PRELOADED
    std::fprintf(stderr, "refused: this program asked to %s \"%s\", a host off this computer\n", verb, what);
#else
    std::fprintf(stderr, "FAIL: this test asked to %s \"%s\", a host off this computer\n", verb, what);
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(failAtExit); });
    g_outsideAsked.store(true);
#endif
}

// Puts the preloadable guard into this process's LD_PRELOAD, once.
__attribute__((constructor)) void inheritGuard()
{
    static const char *const library = PH_LOCAL_HOSTS_ONLY_LIBRARY;
    if (!*library)
        return; // a build whose children cannot preload it
    const char *current = std::getenv("LD_PRELOAD");
    if (current && std::strstr(current, library))
        return;
    std::string value = library;
    if (current && *current)
        value += std::string(" ") + current;
    setenv("LD_PRELOAD", value.c_str(), 1);
}

} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                           struct addrinfo **result)
{
    static const auto real = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (!onThisComputer(node)) {
        refused("resolve", node);
        return EAI_NONAME;
    }
    return real ? real(node, service, hints, result) : EAI_SYSTEM;
}

extern "C" int connect(int socket, const struct sockaddr *address, socklen_t length)
{
    static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    if (!onThisComputer(address, length)) {
        char text[INET6_ADDRSTRLEN] = "?";
        const void *raw = address->sa_family == AF_INET
            ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in *>(address)->sin_addr)
            : static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr);
        inet_ntop(address->sa_family, raw, text, sizeof text);
        refused("reach", text);
        errno = ENETUNREACH;
        return -1;
    }
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(socket, address, length);
}
