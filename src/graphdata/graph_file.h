// Writing and reading graph recordings.
//
// Writer side (the monitoring and trend sessions): create the register file and write the
// header with inUse = 1 when recording starts, append one sample per sampling cycle, and
// rewrite the header with inUse = 0 when recording ends. GraphRecorder bundles the three
// for one recording and keeps the "recording open" mark that stops appends once closed.
//
// Reader side (the graph viewer): read the summary of a pair of files with every check, and
// load one window of samples as points.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "base/messages.h"
#include "graphdata/graph_points.h"
#include "graphdata/graph_records.h"
#include "graphdata/record_lock.h"

// ---- writer operations; each returns false when the file could not be written ----

// Creates the register file empty, replacing an existing one.
bool CreateRegisterFile(const std::string& registerPath);
// Writes the header to the companion file of `registerPath` with inUse = 1.
bool CreateGraphHeader(const std::string& registerPath, const SingleGraphHeader& header);
bool CreateGraphHeader(const std::string& registerPath, const TrendGraphHeader& header);
// Appends one 60-byte sample to the register file.
bool AppendGraphSample(const std::string& registerPath, const GraphSample& sample);
// Rewrites the header with inUse = 0.
bool CloseGraphHeader(const std::string& registerPath, const SingleGraphHeader& header);
bool CloseGraphHeader(const std::string& registerPath, const TrendGraphHeader& header);

// One recording of a session. Start on the window thread, Append from the sampling thread,
// Close from whichever thread ends the session first; later Close calls and Appends after
// Close do nothing. While open, the recorder holds the register file's RecordingLock, so a
// reader can tell a live recording from one whose program ended while recording.
class GraphRecorder {
  public:
    // Creates the register file, takes its lock and writes the header (inUse = 1); the
    // recording is open afterwards even when a write failed, as sessions go on without it.
    // Returns false when the register file or the header could not be written.
    bool Start(const std::string& registerPath, const SingleGraphHeader& header);
    bool Start(const std::string& registerPath, const TrendGraphHeader& header);
    // Appends the sample while the recording is open; false when closed or not written.
    bool Append(const GraphSample& sample);
    // Marks the recording closed, rewrites the header with inUse = 0 and releases the lock
    // (once).
    void Close();
    bool IsOpen() const { return open_.load(); }
    const std::string& RegisterPath() const { return path_; }

  private:
    std::mutex lock_;  // serialises an append with the closing rewrite
    std::atomic<bool> open_{false};
    std::string path_;
    GraphKind kind_ = GraphKind::Single;
    SingleGraphHeader single_;
    TrendGraphHeader trend_;
    RecordingLock osLock_;
};

// ---- reader operations ----

struct GraphSummary {
    GraphKind kind = GraphKind::Single;
    SingleGraphHeader single;                            // valid for a single-monitoring recording
    TrendGraphHeader trend;                              // valid for a trend recording
    std::string startDate, startTime, endDate, endTime;  // empty without samples
    std::int64_t sampleCount = 0;
    // The header still says "in use" but no writer holds the recording: its program ended
    // while recording and the user chose to open it as it is.
    bool notClosed = false;

    int ChannelCount() const {
        return kind == GraphKind::Single ? single.channelCount : trend.channelCount;
    }
};

// Checks the pair of files of `registerPath` and reads its summary. On failure the specific
// message (in use, not of this form) has been shown through `sink`; a missing header or
// register file fails without a message, and the caller reports the failure.
// A header marked in use whose register file no writer holds is offered to the user
// (NotClosedTitle/NotClosedText); on Yes it is read as it is, its samples counted up to the
// last whole one, and nothing on disk is changed.
std::optional<GraphSummary> ReadGraphSummary(const std::string& registerPath, GraphKind kind,
                                             MessageSink& sink);

// Appends to `list` the points of samples first, first + gap, first + 2 gap, ... of the
// register file, at most `count` of them, stopping at the end of the file. Each of the first
// `channelCount` values is mapped with its channel's scale. Shows its own message and
// returns false when the file cannot be opened or memory runs out (the list is then empty).
extern const char* const kNotClosedTitle;
extern const char* const kNotClosedText;

bool LoadGraphWindow(const std::string& registerPath, std::int64_t first, std::int64_t count,
                     std::int64_t gap, int channelCount,
                     const std::array<ChannelScale, kGraphValueSlots>& scales,
                     const PixelMapping& mapping, GraphPointList& list, MessageSink& sink);
