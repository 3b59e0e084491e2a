// Helpers of the single monitoring tests: a sink that records what a run shows, a scripted
// controller for the in-memory line, and setups.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "monitor/single_session.h"
#include "sio/memory_serial.h"

using namespace std::chrono_literals;

// Polls `done` every 5 ms until it holds or `limit` passes.
inline bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Keeps every call of a run, in order, and lets the test wait for a condition on them.
class RecordingSingleSink : public SingleSink {
  public:
    struct Box {
        MsgIcon icon;
        std::string title;
        std::string text;
    };

    void ShowSeries(const SeriesCaps& caps) override {
        Change([&] { series.push_back(caps); });
    }
    void ShowValues(const SingleDisplayUpdate& update) override {
        Change([&] {
            values.push_back(update);
            events.push_back("values");
        });
    }
    void ShowCommError() override {
        Change([&] {
            ++commErrors;
            events.push_back("C_Err");
        });
    }
    void Beep() override {
        Change([&] { ++beeps; });
    }
    void Repaint(bool erase) override {
        Change([&] {
            ++repaints;
            if (erase)
                ++erasingRepaints;
        });
    }
    void Message(MsgIcon icon, const std::string& title, const std::string& text) override {
        Change([&] {
            messages.push_back({icon, title, text});
            events.push_back("message:" + title);
        });
    }
    void Ended() override {
        Change([&] {
            ++ended;
            endedAt = std::chrono::steady_clock::now();
        });
    }

    // Waits until `done` holds (checked under the lock) or `limit` passes.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, limit, done);
    }
    template <class T>
    T Read(const std::function<T()>& fn) {
        std::lock_guard<std::mutex> guard(mutex);
        return fn();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SeriesCaps> series;
    std::vector<SingleDisplayUpdate> values;
    std::vector<Box> messages;
    std::vector<std::string> events;
    int commErrors = 0;
    int beeps = 0;
    int repaints = 0;
    int erasingRepaints = 0;
    int ended = 0;
    std::chrono::steady_clock::time_point endedAt;

  private:
    template <class Fn>
    void Change(Fn fn) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            fn();
        }
        changed.notify_all();
    }
};

// A controller at address 1 on the in-memory line: WHO answers with `identity`, DMS keeps
// the register list, DMC answers the registers' words, DWS writes one register (decimal for
// 0100, 0101 and 0300, hex for the set values).
class ScriptedSingleController {
  public:
    std::vector<sio::MemorySerialLibrary::Chunk> Reply(const std::string& frame) {
        std::lock_guard<std::mutex> guard(mutex);
        const std::string body = frame.substr(1, frame.size() - 3);
        requests.push_back(body);
        if (silent || body.substr(0, 2) != "01")
            return {};
        const std::string command = body.substr(2, 3);
        if (refuse.count(command))
            return {{1ms, "\x02" + body.substr(0, 5) + ",ER\r\n"}};
        std::string reply = "\x02" + body.substr(0, 5) + ",OK";
        if (command == "WHO") {
            reply += "," + identity;
        } else if (command == "DMS") {
            list.clear();
            for (std::size_t at = 9; at + 4 <= body.size(); at += 5)
                list.push_back(std::stoi(body.substr(at, 4)));
        } else if (command == "DMC") {
            if (wave)
                wave(registers, ++polls);
            for (int reg : list) {
                char field[8];
                std::snprintf(field, sizeof field, ",%04X", registers[reg] & 0xFFFF);
                reply += field;
            }
            if (!badField.empty())
                reply.replace(reply.size() - 4, 4, badField);
        } else if (command == "DWS") {
            const int reg = std::stoi(body.substr(9, 4));
            const std::string value = body.substr(14, 4);
            registers[reg] =
                reg >= 301 && reg <= 303 ? std::stoi(value, nullptr, 16) : std::stoi(value);
        }
        return {{1ms, reply + "\r\n"}};
    }

    int Count(const std::string& command) {
        std::lock_guard<std::mutex> guard(mutex);
        int n = 0;
        for (const std::string& r : requests)
            n += r.substr(2, 3) == command;
        return n;
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> guard(mutex);
        return requests;
    }
    void Set(int reg, int value) {
        std::lock_guard<std::mutex> guard(mutex);
        registers[reg] = value;
    }
    int Get(int reg) {
        std::lock_guard<std::mutex> guard(mutex);
        return registers[reg];
    }
    void SetSilent(bool on) {
        std::lock_guard<std::mutex> guard(mutex);
        silent = on;
    }

    std::mutex mutex;
    std::string identity = "DR9 0 0031 RE9    \r\n";
    std::map<int, int> registers;
    std::vector<int> list;
    std::vector<std::string> requests;
    std::map<std::string, bool> refuse;  // commands answered with ER
    std::string badField;                // replaces the last field of DMC replies
    // When set, called before each DMC reply with the poll number to move the registers.
    std::function<void(std::map<int, int>&, int)> wave;
    int polls = 0;
    bool silent = false;
};

// A setup at address 1: `digital` digital items from slot 1 and `graph` graph items from
// slot 1, registers 1, 2, ... in slot order (digital first), FR 0..1000 with one decimal.
inline SingleMoniSetup MakeSetup(int digital, int graph, int seconds = 1) {
    SingleMoniSetup s;
    s.title = "Test Oven";
    s.address = 1;
    s.samplingSeconds = seconds;
    int reg = 1;
    for (int k = 0; k < digital; ++k) {
        s.digital[k].enabled = 1;
        s.digital[k].contents = "D" + std::to_string(k + 1);
        s.digital[k].reg = reg++;
        s.digital[k].dotPosition = 1;
    }
    for (int k = 0; k < graph; ++k) {
        s.graph[k].enabled = 1;
        s.graph[k].contents = "G" + std::to_string(k + 1);
        s.graph[k].reg = reg++;
        s.graph[k].dotPosition = 1;
        s.graph[k].frLow = 0;
        s.graph[k].frHigh = 1000;
        s.graph[k].unitIndex = 1;
        s.graph[k].lineColour = 0x0000FFu << (8 * (k % 3));
    }
    s.digitalCount = digital;
    s.graphCount = graph;
    return s;
}
