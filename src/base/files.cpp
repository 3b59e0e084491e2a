/*
 * Whole-file writes and reads, sizes, path joining, folder creation and a remembered startup
 * folder, over stdio and std::filesystem. WriteFileAtomically writes a flushed temporary file
 * beside the target and renames it over the target. StartupDir keeps its value in a function-local
 * static, filled from CurrentDir on first use unless SetStartupDir stored one.
 */
#include "base/files.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string& StartupDirStorage() {
    static std::string dir;
    return dir;
}

bool FlushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const Bytes& data) {
    const fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::random_device rd;
    // The temporary name is the target's name plus ".tmp" and a random number below 1000000, e.g.
    // "a.cfg.tmp4821", in the target's own folder so the rename stays within that folder.
    const fs::path temp =
        folder / (target.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
    std::FILE* f = std::fopen(temp.string().c_str(), "wb");
    if (!f)
        return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Flush and close run even after a failed write, so the handle is always closed; ok only
    // carries the failure forward.
    ok = FlushToDisk(f) && ok;
    ok = (std::fclose(f) == 0) && ok;
    std::error_code ec;
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    // On any failure the temporary file is deleted and the target is left as it was.
    if (!ok)
        fs::remove(temp, ec);
    return ok;
}

std::optional<Bytes> ReadFileBytes(const std::string& path, std::size_t maxBytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    Bytes out;
    std::uint8_t buf[65536];
    while (maxBytes == 0 || out.size() < maxBytes) {
        std::size_t want = sizeof buf;
        // With maxBytes 100000 the first read asks for 65536 bytes and the second for 34464, then
        // the loop ends; a short read (end of file or an error) stops it early with the bytes read
        // so far.
        if (maxBytes != 0 && maxBytes - out.size() < want)
            want = maxBytes - out.size();
        const std::size_t n = std::fread(buf, 1, want, f);
        out.insert(out.end(), buf, buf + n);
        if (n < want)
            break;
    }
    std::fclose(f);
    return out;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(fs::path(path), ec);
    if (ec)
        return std::nullopt;
    return size;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return (fs::path(folder) / name).string();
}

bool MakeFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directory(fs::path(path), ec);
    return fs::is_directory(fs::path(path), ec);
}

const std::string& StartupDir() {
    std::string& dir = StartupDirStorage();
    // An empty stored value means unset, so after SetStartupDir("") the next call reads the
    // current folder again.
    if (dir.empty())
        dir = CurrentDir();
    return dir;
}

void SetStartupDir(const std::string& dir) {
    StartupDirStorage() = dir;
}

std::string CurrentDir() {
    std::error_code ec;
    const auto p = fs::current_path(ec);
    return ec ? std::string(".") : p.string();
}

bool FlushFileToDisk(std::FILE* f) {
    return FlushToDisk(f);
}
