// A scripted line of controllers for the multidrop tests: each address answers register reads
// from its own map of fields; an address in `silent` never answers.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sio/memory_serial.h"

// Controllers on the scripted line: each address has registers; an address in `silent` never
// answers. Every request is recorded in order.
class ScriptedLine {
  public:
    std::vector<sio::MemorySerialLibrary::Chunk> Reply(const std::string& request) {
        std::function<void(const std::string&)> hook;
        std::string reply;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            requests_.push_back(request.substr(1, request.size() - 3));
            hook = onRequest;
            const int address = std::stoi(request.substr(1, 2));
            if (!silent.count(address)) {
                reply = "\x02" + request.substr(1, 5) + ",OK";
                // The registers follow the count: "DRR,nn,rrrr,rrrr..."
                for (std::size_t at = 10; at + 4 <= request.size() - 2; at += 5) {
                    const int reg = std::stoi(request.substr(at, 4));
                    reply += "," + Field(address, reg);
                }
                reply += "\r\n";
            }
        }
        if (hook)
            hook(request);
        if (reply.empty())
            return {};
        return {{std::chrono::milliseconds(1), reply}};
    }

    void Set(int address, int reg, const std::string& field) {
        std::lock_guard<std::mutex> guard(mutex_);
        fields_[{address, reg}] = field;
    }
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

    std::set<int> silent;
    // Runs on the session's thread for every request, after it was recorded.
    std::function<void(const std::string&)> onRequest;

  private:
    std::string Field(int address, int reg) const {
        const auto it = fields_.find({address, reg});
        return it == fields_.end() ? "0000" : it->second;
    }
    mutable std::mutex mutex_;
    std::map<std::pair<int, int>, std::string> fields_;
    std::vector<std::string> requests_;
};
