// GBK conversion with the Windows conversion functions (code page 936), refusing what does not
// convert exactly instead of putting a best-fit or default character in its place.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "console/encoding.h"

namespace con {
namespace {

constexpr UINT kGbk = 936;

std::optional<std::wstring> to_utf16(UINT code_page, std::string_view in) {
  if (in.empty()) return std::wstring();
  const int len = static_cast<int>(in.size());
  const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), len, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), len, out.data(), n) != n)
    return std::nullopt;
  return out;
}

std::optional<std::string> from_utf16(UINT code_page, const std::wstring& in) {
  if (in.empty()) return std::string();
  const int len = static_cast<int>(in.size());
  // UTF-8 reports unpaired surrogates as errors; a code page reports a character it lacks
  // through the default-character flag, and best fit is off so nothing is substituted.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* used_default = utf8 ? nullptr : &defaulted;
  const int n = WideCharToMultiByte(code_page, flags, in.data(), len, nullptr, 0, nullptr,
                                    used_default);
  if (n <= 0 || defaulted) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(code_page, flags, in.data(), len, out.data(), n, nullptr,
                          used_default) != n ||
      defaulted)
    return std::nullopt;
  return out;
}

// Code page 936 also maps GBK's user-defined areas to and from Unicode's private use
// characters; the POSIX systems' GBK has neither, and a name must save as the same bytes (or be
// refused alike) on both, so such characters are refused here as well. With them left out the
// two conversions agree on every BMP character and every GBK code.
bool has_private_use(const std::wstring& text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; });
}

std::optional<std::string> convert(UINT from, UINT to, std::string_view in) {
  const std::optional<std::wstring> wide = to_utf16(from, in);
  if (!wide || has_private_use(*wide)) return std::nullopt;
  return from_utf16(to, *wide);
}

}  // namespace

std::optional<std::string> utf8_to_gbk(std::string_view utf8) {
  return convert(CP_UTF8, kGbk, utf8);
}

// The conversion functions need nothing they could run short of: every failure is the text's.
std::optional<std::string> utf8_to_gbk_checked(std::string_view utf8, std::string&) {
  return convert(CP_UTF8, kGbk, utf8);
}

std::optional<std::string> gbk_to_utf8(std::string_view gbk) { return convert(kGbk, CP_UTF8, gbk); }

// The C runtime's text, which is ASCII, for the errors without words of the program's own.
std::string system_reason(int error) {
  if (const char* own = own_reason(error)) return own;
  return reason_in_language(error, std::strerror(error));
}

std::optional<std::string> gb18030_to_utf8(std::string_view gb18030) {
  return convert(54936, CP_UTF8, gb18030);  // the GB18030 code page
}

// GB18030 holds every character, and its code page takes no flags and no default character.
std::optional<std::string> utf8_to_gb18030(std::string_view utf8) {
  const std::optional<std::wstring> wide = to_utf16(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  if (wide->empty()) return std::string();
  const int len = static_cast<int>(wide->size());
  const int n = WideCharToMultiByte(54936, 0, wide->data(), len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(54936, 0, wide->data(), len, out.data(), n, nullptr, nullptr) != n) return std::nullopt;
  return out;
}

}  // namespace con
