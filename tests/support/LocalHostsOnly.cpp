// Linked into every test and benchmark: no host name off this computer is
// resolved. The C library's getaddrinfo is replaced for the whole process
// (the executable's definition comes first for every library that calls it,
// Qt's host lookups included). A name that is not a numeric address,
// "localhost" or this computer's own name is refused as unknown, named on
// standard error, and the process ends with a failing status once it exits,
// so the test that asked fails even when it copes with the refusal.

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

namespace {

using GetAddrInfo = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);

std::atomic<bool> g_outsideAsked {false};

bool endsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool onThisComputer(const char *node)
{
    if (!node || !*node)
        return true; // a local socket address
    unsigned char address[16];
    if (inet_pton(AF_INET, node, address) == 1 || inet_pton(AF_INET6, node, address) == 1)
        return true;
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

void failAtExit()
{
    if (g_outsideAsked.load())
        _exit(3);
}

} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                           struct addrinfo **result)
{
    static const auto real = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (!onThisComputer(node)) {
        std::fprintf(stderr, "FAIL: this test asked to resolve \"%s\", a host off this computer\n", node);
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(failAtExit); });
        g_outsideAsked.store(true);
        return EAI_NONAME;
    }
    return real ? real(node, service, hints, result) : EAI_SYSTEM;
}
