// UTF-8 inside the program, UTF-16 at the Windows system calls.
#pragma once

#include <string>
#include <string_view>

// A lone surrogate, which a Windows name may hold, is kept as its own
// three-byte sequence, so that every name comes back as it was given.
std::string Utf8FromWide(std::wstring_view wide);
// The reverse; a byte that begins no sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
