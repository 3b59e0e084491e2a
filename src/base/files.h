// File helpers shared by every file format of the programs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "base/bytes.h"

// Replaces `path` with `data` atomically: the bytes go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the target. On failure the
// previous file is untouched and false is returned.
bool WriteFileAtomically(const std::string& path, const Bytes& data);

// Reads up to `maxBytes` bytes of a file (the whole file when maxBytes is 0).
// Returns nothing when the file cannot be opened.
std::optional<Bytes> ReadFileBytes(const std::string& path, std::size_t maxBytes = 0);

// Size of a file in bytes, or nothing when it does not exist.
std::optional<std::uint64_t> FileSize(const std::string& path);

// Joins a folder and a name with the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// Creates a folder; an existing folder is fine. Returns true when it exists afterwards.
bool MakeFolder(const std::string& path);

// The program's startup folder: the current folder read once at start. Every file dialog and
// the settings file are relative to it.
const std::string& StartupDir();
void SetStartupDir(const std::string& dir);
std::string CurrentDir();

// Flushes a file written with stdio to the disk (fflush, then fsync or _commit).
bool FlushFileToDisk(std::FILE* f);
