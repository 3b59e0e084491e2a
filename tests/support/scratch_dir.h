// A fresh folder below the system's temporary folder for one test, removed with its files
// when the test ends. Unique per process and instance, so tests may run in parallel.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix = "tk") {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};
