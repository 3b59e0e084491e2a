// Code page 949 conversion through the Windows code page functions.
#include <windows.h>

#include <string>

#include "base/cp949.h"

namespace {

// A first call with no buffer measures the UTF-16 length, and a second call converts into a string
// of that length; empty input returns at once without calling the API.
std::wstring Widen(UINT codePage, const std::string& in) {
    if (in.empty())
        return {};
    const int n =
        MultiByteToWideChar(codePage, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, in.data(), static_cast<int>(in.size()), w.data(), n);
    return w;
}

std::string Narrow(UINT codePage, const std::wstring& w) {
    if (w.empty())
        return {};
    // Conversion to UTF-8 must be given a null default character, while code page 949 output turns
    // characters it cannot hold into '?'.
    const char* defaultChar = codePage == CP_UTF8 ? nullptr : "?";
    const int n = WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      defaultChar, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, w.data(), static_cast<int>(w.size()), s.data(), n, defaultChar,
                        nullptr);
    return s;
}

}  // namespace

// Both directions pass through UTF-16: widen from the source code page, then narrow to the target
// one.
std::string Utf8ToCp949(const std::string& utf8) {
    return Narrow(949, Widen(CP_UTF8, utf8));
}
std::string Cp949ToUtf8(const std::string& cp949) {
    return Narrow(CP_UTF8, Widen(949, cp949));
}
