// Graph recordings as the viewer opens them: a header file and a register file of any bytes.
// The first input byte picks the kind and the scroll requests; the next two give the header's
// length; the rest is split between the header and the register file. The viewer either
// refuses the pair, keeping what it had, or loads and scrolls it without going out of bounds.
#include <cstdint>

#include "base/messages.h"
#include "fuzz_support.h"
#include "graphdata/graph_records.h"
#include "viewer/viewer_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::uint8_t control = data[0];
    const GraphKind kind = (control & 1) ? GraphKind::Trend : GraphKind::Single;
    const std::size_t headerLength = std::min<std::size_t>(size - 3, data[1] | (data[2] << 8));
    const std::uint8_t* header = data + 3;
    const std::uint8_t* samples = header + headerLength;
    const std::size_t sampleLength = size - 3 - headerLength;

    const std::string name = kind == GraphKind::Single ? "rec.GRS" : "rec.GRT";
    const std::string path = fuzz::WriteScratch(name, samples, sampleLength);
    const std::string headerPath = GraphHeaderPath(path, kind);
    fuzz::WriteScratch(std::filesystem::path(headerPath).filename().string(), header, headerLength);

    // Bit 5 of the first byte answers the question for a recording that was not closed, so
    // that its ragged register file is read too.
    RecordingMessageSink sink;
    sink.answer = (control & 0x20) != 0;
    ViewerDocument doc(ChooseViewerScreen(800));
    if (!doc.Open(path, kind, sink)) {
        FUZZ_CHECK(!doc.Loaded());
        return 0;
    }
    doc.PrepareFirstView(sink);
    FUZZ_CHECK(doc.ChannelCount() >= 0 && doc.ChannelCount() <= GraphChannelLimit(kind));
    FUZZ_CHECK(static_cast<std::int64_t>(doc.Points().Count()) <= doc.Screen().capacity);
    const ScrollRequest requests[] = {ScrollRequest::PageRight, ScrollRequest::RightEdge,
                                      ScrollRequest::LineLeft, ScrollRequest::Thumb};
    const std::int64_t total = doc.Total();
    for (int i = 0; i < 4; ++i) {
        if (control & (2 << i))
            doc.Scroll(requests[i], total / 2, sink);
        FUZZ_CHECK(doc.Range().first >= 0);
        FUZZ_CHECK(static_cast<std::int64_t>(doc.Points().Count()) <= doc.Screen().capacity);
    }
    return 0;
}
