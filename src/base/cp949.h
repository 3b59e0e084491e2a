// Conversion between the UTF-8 text held in memory and the code page 949 bytes that the
// file formats store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// UTF-8 to code page 949. Characters that code page 949 cannot hold become '?'.
std::string Utf8ToCp949(const std::string& utf8);
// Code page 949 to UTF-8. Bytes that are not valid code page 949 become U+FFFD.
std::string Cp949ToUtf8(const std::string& cp949);

// Writes `utf8` into a fixed field of `size` bytes as code page 949: the text is cut on a
// character boundary so that it always fits with its terminating NUL, and the rest of the
// field is zero-filled.
void PutCp949Field(std::uint8_t* field, std::size_t size, const std::string& utf8);
// Reads a fixed code page 949 field (up to its first NUL, or its full size) as UTF-8.
std::string GetCp949Field(const std::uint8_t* field, std::size_t size);
// Reads a field of a file that the program also writes (setup files): the text as a save
// would write it back, so that a file opened and saved again reads the same. It stops at
// the first NUL or keeps room for one, and bytes that are not code page 949 read as '?'.
std::string GetCp949FieldAsSaved(const std::uint8_t* field, std::size_t size);
