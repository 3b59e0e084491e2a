// Code page 949 conversion through glibc's iconv.
#include <iconv.h>

#include <cerrno>
#include <string>

#include "base/cp949.h"

namespace {

// One conversion descriptor per direction and thread, opened on first use: opening one costs
// far more than converting a short field, and recordings decode two fields per sample.
class Descriptor {
  public:
    Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Descriptor() {
        if (Usable())
            iconv_close(cd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // The descriptor in its initial shift state, as a fresh one.
    iconv_t Fresh() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

  private:
    iconv_t cd_;
};

const std::string kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// Bytes 0-127 are the same characters in code page 949 and UTF-8; most fields hold only those.
bool IsAscii(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The second byte of a two-byte code page 949 character.
bool IsTrailByte(unsigned char b) {
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

}  // namespace

std::string Utf8ToCp949(const std::string& utf8) {
    if (IsAscii(utf8))
        return utf8;
    thread_local Descriptor descriptor("CP949", "UTF-8");
    if (!descriptor.Usable())
        return utf8;
    iconv_t cd = descriptor.Fresh();
    std::string out;
    out.resize(utf8.size() + 16);  // code page 949 never needs more bytes than UTF-8
    char* inPtr = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        const int error = errno;
        if (error == E2BIG || outLeft == 0) {
            const std::size_t done = static_cast<std::size_t>(outPtr - out.data());
            out.resize(out.size() * 2);
            outPtr = out.data() + done;
            outLeft = out.size() - done;
            if (error == E2BIG)
                continue;
        }
        // An invalid or unconvertible sequence: "?" for it, and on after the whole sequence.
        *outPtr++ = '?';
        --outLeft;
        if (inLeft == 0)
            break;
        const auto c = static_cast<unsigned char>(*inPtr);
        std::size_t skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (skip > inLeft)
            skip = inLeft;
        inPtr += skip;
        inLeft -= skip;
        cd = descriptor.Fresh();
    }
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

// Character by character: glibc's decoder steps over some invalid pairs (such as A2 E8)
// before it reports them, so where a bad character ends cannot be learned from it. A lead
// byte 0x81-0xFE with a trail byte after it is one character, any other byte is one; a
// character that does not convert becomes U+FFFD.
std::string Cp949ToUtf8(const std::string& cp949) {
    if (IsAscii(cp949))
        return cp949;
    thread_local Descriptor descriptor("UTF-8", "CP949");
    if (!descriptor.Usable())
        return cp949;
    iconv_t cd = descriptor.Fresh();
    std::string out;
    out.reserve(cp949.size() * 2);
    for (std::size_t i = 0; i < cp949.size();) {
        const auto b = static_cast<unsigned char>(cp949[i]);
        if (b < 0x80) {
            out += cp949[i++];
            continue;
        }
        const std::size_t length = b >= 0x81 && b <= 0xFE && i + 1 < cp949.size() &&
                                           IsTrailByte(static_cast<unsigned char>(cp949[i + 1]))
                                       ? 2
                                       : 1;
        char buffer[8];
        char* inPtr = const_cast<char*>(cp949.data() + i);
        std::size_t inLeft = length;
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
            inLeft == 0) {
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        } else {
            out += kReplacementUtf8;
            cd = descriptor.Fresh();
        }
        i += length;
    }
    return out;
}
