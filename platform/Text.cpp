#include "platform/Text.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace plat {
namespace {

// One conversion with a fresh descriptor: iconv descriptors are not thread-safe, and opening one is
// cheap next to the texts we convert (dialog texts, log lines, wire fields).
class Converter {
public:
    Converter(const char* to, const char* from) : Cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(Cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns the offset of the first byte that does not convert, or npos.
    std::size_t Run(std::string_view in, std::string& out) {
        out.clear();
        if (Cd == reinterpret_cast<iconv_t>(-1))
            return 0;
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char buffer[1024];
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            std::size_t rc = iconv(Cd, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
                return static_cast<std::size_t>(src - in.data());
        }
        return std::string_view::npos;
    }

private:
    iconv_t Cd;
};

Expected<std::string> Convert(std::string_view in, const char* to, const char* from) {
    Converter converter(to, from);
    std::string out;
    std::size_t bad = converter.Run(in, out);
    if (bad != std::string_view::npos)
        return Error{std::string("text does not convert from ") + from + " to " + to + " at byte " +
                     std::to_string(bad)};
    return out;
}

} // namespace

Expected<std::string> GbkToUtf8(std::string_view gbk) { return Convert(gbk, "UTF-8", "GBK"); }

Expected<std::string> Utf8ToGbk(std::string_view utf8) { return Convert(utf8, "GBK", "UTF-8"); }

std::string GbkToUtf8Lossy(std::string_view gbk) {
    std::string result;
    while (!gbk.empty()) {
        Converter converter("UTF-8", "GBK");
        std::string part;
        std::size_t bad = converter.Run(gbk, part);
        result += part;
        if (bad == std::string_view::npos)
            break;
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(gbk[bad]));
        result += escape;
        gbk.remove_prefix(bad + 1);
    }
    return result;
}

} // namespace plat
