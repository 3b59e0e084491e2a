/*
 * Writes and reads graph recordings: a register file of fixed-size samples plus a companion header
 * file whose inUse field marks a recording in progress. The writer functions open and close the
 * file on every call. GraphRecorder runs them as Start, one Append per cycle, then Close, all
 * under one mutex, and holds the register file's RecordingLock while the recording is open.
 * ReadGraphSummary pairs inUse with that lock to tell a live recording from an unclosed one.
 * LoadGraphWindow reads a strided range of samples as pixel points.
 */
#include "graphdata/graph_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>

#include "base/files.h"

namespace {

bool WriteHeaderImage(const std::string& registerPath, GraphKind kind, const Bytes& image) {
    return WriteFileAtomically(GraphHeaderPath(registerPath, kind), image);
}

// The header is taken by value, so inUse is set on a copy and the caller's header, such as
// GraphRecorder's stored one, keeps its own value.
template <class Header>
Bytes HeaderImage(Header header, int inUse);

template <>
Bytes HeaderImage(SingleGraphHeader header, int inUse) {
    header.inUse = inUse;
    return EncodeSingleGraphHeader(header);
}

template <>
Bytes HeaderImage(TrendGraphHeader header, int inUse) {
    header.inUse = inUse;
    return EncodeTrendGraphHeader(header);
}

const char* NotFormText(GraphKind kind) {
    return kind == GraphKind::Single
               ? "Selected File is not Form of Single Monitoring !\nCould Not Read File !"
               : "Selected File is not Form of Trending !\nCould Not Read File !";
}

const char* InUseText(GraphKind kind) {
    return kind == GraphKind::Single
               ? "Selected File is Currently Used or\nInvalid File Type !"
               : "Selected File is Currently Used in TK Tool or\nInvalid File Type !";
}

// True only for a whole sample; a trailing partial sample or the end of the file gives false.
bool ReadRecord(std::ifstream& in, std::uint8_t* buf) {
    in.read(reinterpret_cast<char*>(buf), static_cast<std::streamsize>(kGraphSampleSize));
    return in.gcount() == static_cast<std::streamsize>(kGraphSampleSize);
}

}  // namespace

bool CreateRegisterFile(const std::string& registerPath) {
    // Mode "wb" truncates an existing file to zero length, so a new recording never keeps an
    // earlier one's samples.
    std::FILE* f = std::fopen(registerPath.c_str(), "wb");
    if (!f)
        return false;
    return std::fclose(f) == 0;
}

bool CreateGraphHeader(const std::string& registerPath, const SingleGraphHeader& header) {
    return WriteHeaderImage(registerPath, GraphKind::Single, HeaderImage(header, 1));
}

bool CreateGraphHeader(const std::string& registerPath, const TrendGraphHeader& header) {
    return WriteHeaderImage(registerPath, GraphKind::Trend, HeaderImage(header, 1));
}

bool CloseGraphHeader(const std::string& registerPath, const SingleGraphHeader& header) {
    return WriteHeaderImage(registerPath, GraphKind::Single, HeaderImage(header, 0));
}

bool CloseGraphHeader(const std::string& registerPath, const TrendGraphHeader& header) {
    return WriteHeaderImage(registerPath, GraphKind::Trend, HeaderImage(header, 0));
}

bool AppendGraphSample(const std::string& registerPath, const GraphSample& sample) {
    const Bytes image = EncodeGraphSample(sample);
    // The file is opened in append mode and closed again for every sample, so each write lands at
    // the current end and nothing stays buffered between cycles.
    std::FILE* f = std::fopen(registerPath.c_str(), "ab");
    if (!f)
        return false;
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // fclose stands first so it runs even after a failed write; with ok first, && would skip it.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool GraphRecorder::Start(const std::string& registerPath, const SingleGraphHeader& header) {
    std::lock_guard<std::mutex> guard(lock_);
    path_ = registerPath;
    kind_ = GraphKind::Single;
    single_ = header;
    // The lock is taken before the header says "in use", so no reader ever sees a live
    // recording without its writer's mark.
    bool ok = CreateRegisterFile(path_);
    // Acquire is skipped when the file could not be created, while the header write below sits
    // before && and runs regardless; open_ is set either way, so a later Close still rewrites the
    // header.
    ok = ok && osLock_.Acquire(path_);
    ok = CreateGraphHeader(path_, single_) && ok;
    open_ = true;
    return ok;
}

bool GraphRecorder::Start(const std::string& registerPath, const TrendGraphHeader& header) {
    std::lock_guard<std::mutex> guard(lock_);
    path_ = registerPath;
    kind_ = GraphKind::Trend;
    trend_ = header;
    bool ok = CreateRegisterFile(path_);
    ok = ok && osLock_.Acquire(path_);
    ok = CreateGraphHeader(path_, trend_) && ok;
    open_ = true;
    return ok;
}

bool GraphRecorder::Append(const GraphSample& sample) {
    std::lock_guard<std::mutex> guard(lock_);
    // Before Start or after Close an append returns false without touching the file; holding lock_
    // keeps Close from rewriting the header between this check and the write.
    if (!open_)
        return false;
    return AppendGraphSample(path_, sample);
}

void GraphRecorder::Close() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!open_)
        return;
    // Cleared first, so a second Close returns at the check above and the closing steps run once.
    open_ = false;
    if (kind_ == GraphKind::Single)
        CloseGraphHeader(path_, single_);
    else
        CloseGraphHeader(path_, trend_);
    // Released only after the header says inUse = 0: in the other order a reader could find inUse
    // = 1 with no lock held and offer a cleanly ended recording as not closed.
    osLock_.Release();
}

const char* const kNotClosedTitle = "Recording Not Closed";
const char* const kNotClosedText =
    "Selected File was not Closed :\nthe program writing it ended while recording.\n"
    "Open it as it is ?";

std::optional<GraphSummary> ReadGraphSummary(const std::string& registerPath, GraphKind kind,
                                             MessageSink& sink) {
    const auto headerBytes =
        ReadFileBytes(GraphHeaderPath(registerPath, kind), GraphHeaderSize(kind));
    if (!headerBytes)
        return std::nullopt;

    GraphSummary s;
    s.kind = kind;
    std::int32_t inUse = 0;
    std::int32_t channelCount = 0;
    if (kind == GraphKind::Single) {
        s.single = DecodeSingleGraphHeader(headerBytes->data(), headerBytes->size());
        inUse = s.single.inUse;
        channelCount = s.single.channelCount;
    } else {
        s.trend = DecodeTrendGraphHeader(headerBytes->data(), headerBytes->size());
        inUse = s.trend.inUse;
        channelCount = s.trend.channelCount;
    }
    if (inUse != 0) {
        // A live writer holds its lock: the recording is being written and is refused. No
        // writer: the program ended while recording, and the user may open what it wrote.
        if (RecordingLockHeld(registerPath)) {
            sink.Show(MsgIcon::Exclamation, "Could Not Read File !", InUseText(kind));
            return std::nullopt;
        }
        if (!sink.AskYesNo(kNotClosedTitle, kNotClosedText))
            return std::nullopt;
        s.notClosed = true;
    }

    std::ifstream in(registerPath, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the position cannot be found, which the size < 0 test below refuses.
    const std::streamoff size = in.tellg();
    // A count that the header arrays cannot hold would make every later step read or draw
    // outside the channel tables, so such a header is refused like a damaged register file.
    // A recording that was not closed may end in the part of a sample being written when
    // its program ended; the whole samples before it are read.
    const bool ragged = size % static_cast<std::streamoff>(kGraphSampleSize) != 0;
    if (size < 0 || (ragged && !s.notClosed) || channelCount < 0 ||
        channelCount > GraphChannelLimit(kind)) {
        sink.Show(MsgIcon::Error, "File Open Error !", NotFormText(kind));
        return std::nullopt;
    }
    // Example with 60-byte samples: a 125-byte file is ragged and refused unless the recording was
    // not closed. In that case it gives 125 / 60 = 2 samples, read at offsets 0 and 60, and the
    // last 5 bytes are ignored.
    s.sampleCount = size / static_cast<std::streamoff>(kGraphSampleSize);
    if (s.sampleCount > 0) {
        std::uint8_t buf[kGraphSampleSize];
        in.seekg(0, std::ios::beg);
        if (ReadRecord(in, buf)) {
            const GraphSample first = DecodeGraphSample(buf, sizeof buf);
            s.startDate = first.date;
            s.startTime = first.time;
        }
        // With one sample this reads record 0 again, so start and end match; a failed read leaves
        // that pair of texts empty.
        in.seekg((s.sampleCount - 1) * static_cast<std::streamoff>(kGraphSampleSize),
                 std::ios::beg);
        if (ReadRecord(in, buf)) {
            const GraphSample last = DecodeGraphSample(buf, sizeof buf);
            s.endDate = last.date;
            s.endTime = last.time;
        }
    }
    return s;
}

bool LoadGraphWindow(const std::string& registerPath, std::int64_t first, std::int64_t count,
                     std::int64_t gap, int channelCount,
                     const std::array<ChannelScale, kGraphValueSlots>& scales,
                     const PixelMapping& mapping, GraphPointList& list, MessageSink& sink) {
    std::ifstream in(registerPath, std::ios::binary);
    if (!in) {
        sink.Show(MsgIcon::Error, "File Open Error!", "Could Not Read File !");
        return false;
    }
    // A negative first starts at the beginning, a gap below 1 loads every sample, and a count of
    // zero or less loads nothing.
    first = std::max<std::int64_t>(first, 0);
    gap = std::max<std::int64_t>(gap, 1);
    // Offsets beyond any file are past its end: nothing to load, and no overflow below.
    constexpr std::int64_t kMaxIndex = INT64_MAX / static_cast<std::int64_t>(kGraphSampleSize);
    if (first >= kMaxIndex || gap >= kMaxIndex)
        return true;
    const int channels = std::clamp(channelCount, 0, kGraphValueSlots);
    const auto recordSize = static_cast<std::streamoff>(kGraphSampleSize);
    in.seekg(static_cast<std::streamoff>(first) * recordSize, std::ios::beg);
    std::uint8_t buf[kGraphSampleSize];
    try {
        // Example: first = 10, gap = 3, count = 4 reads samples 10, 13, 16 and 19; each read
        // leaves the stream at the next sample, so gap - 1 samples are skipped.
        for (std::int64_t loaded = 0; loaded < count; ++loaded) {
            // A skip past the end makes the next read short, which ends the loop like the end of
            // the file.
            if (!in || !ReadRecord(in, buf))
                break;
            const GraphSample sample = DecodeGraphSample(buf, sizeof buf);
            GraphPoint point;
            point.date = sample.date;
            point.time = sample.time;
            for (int i = 0; i < channels; ++i) {
                const auto c = static_cast<std::size_t>(i);
                point.y[c] =
                    ValueToPixelY(sample.values[c], scales[c].frLow, scales[c].frHigh, mapping);
            }
            list.Append(std::move(point));
            if (gap > 1)
                in.seekg(static_cast<std::streamoff>(gap - 1) * recordSize, std::ios::cur);
        }
    } catch (const std::bad_alloc&) {
        // Clear also drops the points the list held before this call.
        list.Clear();
        sink.Show(MsgIcon::Error, "Memory Allocation Error", "Memory Fault !\nNo More Progress");
        return false;
    }
    return true;
}
