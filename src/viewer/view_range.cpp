#include "viewer/view_range.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

ViewerScreen ChooseViewerScreen(int screenWidth) {
    if (screenWidth == 640)
        return {501, 550, 300, 250, 25, 580, 390, 15, 20};
    if (screenWidth == 800)
        return {701, 750, 450, 400, 40, 760, 530, 30, 30};
    return {901, 950, 550, 500, 50, 980, 650, 60, 30};
}

ViewRange FirstViewRange(std::int64_t total, std::int64_t capacity) {
    ViewRange r;
    r.wholeData = false;
    r.xStep = 1;
    r.gap = 1;
    r.first = 0;
    r.end = std::min(capacity, total);
    r.count = r.end;
    return r;
}

namespace {

void UpdateCount(ViewRange& r) {
    r.count = r.gap > 0 ? std::max<std::int64_t>(0, (r.end - r.first) / r.gap) : 0;
}

}  // namespace

void ApplyXAxis(ViewRange& r, std::int64_t total, std::int64_t capacity, bool wholeData,
                std::int64_t factor) {
    r.wholeData = wholeData;
    if (wholeData) {
        r.first = 0;
        r.end = total;
        if (capacity < total) {
            r.gap = total / capacity;
            if (total % capacity != 0) {
                r.gap = total / capacity + 1;
                r.end = r.gap * capacity;
            }
            r.xStep = 1;
        } else {
            r.gap = 1;
            // Without samples there is nothing to stretch: an empty plot.
            r.xStep = total > 0 ? capacity / total : 1;
        }
    } else {
        r.xStep = 1;
        r.gap = std::max<std::int64_t>(factor, 1);
        r.end = std::min(total, r.first + capacity * r.gap);
    }
    UpdateCount(r);
}

std::int64_t TimeMarkInterval(std::int64_t xStep) {
    return xStep >= 1 && xStep < 100 ? 100 / xStep : 1;
}

bool ApplyScroll(ViewRange& r, ScrollRequest request, std::int64_t thumb, std::int64_t total,
                 std::int64_t capacity) {
    const std::int64_t S = r.first, E = r.end, G = r.gap, M = capacity, T = total;
    const bool full = E - S >= M * G;
    switch (request) {
        case ScrollRequest::LineLeft:
            if (S <= 0)
                return false;
            r.first = std::max<std::int64_t>(0, S - G);
            r.end = full ? std::max<std::int64_t>(1, E - G) : std::max(E - G, T);
            break;
        case ScrollRequest::LineRight:
            if (S == T)
                return false;
            r.first = std::min(T - 1, S + G);
            r.end = std::min(T, E + G);
            break;
        case ScrollRequest::PageLeft:
            if (S <= 0)
                return false;
            r.first = std::max<std::int64_t>(0, S - 100 * G);
            r.end = full ? std::max<std::int64_t>(1, E - 100 * G)
                         : std::max(E - 100 * G, r.first + M * G);
            break;
        case ScrollRequest::PageRight:
            if (S == T)
                return false;
            r.first = std::min(T - 1, S + 100 * G);
            r.end = std::min(T, E + 100 * G);
            break;
        case ScrollRequest::Thumb:
            r.first = thumb;
            r.end = std::min(T, thumb + M * G);
            break;
        case ScrollRequest::LeftEdge:
            r.first = 0;
            r.end = std::min(T, M * G);
            break;
        case ScrollRequest::RightEdge:
            r.first = std::max<std::int64_t>(0, T - M * G);
            r.end = T;
            break;
        case ScrollRequest::EndScroll:
            return false;
    }
    UpdateCount(r);
    return true;
}

std::optional<std::int32_t> ParseScaleText(const std::string& text, int dot) {
    // The number is read like a C decimal conversion: leading blanks, an optional sign,
    // then as many characters as form a number; what follows is ignored.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // One sign only: after a '+' another sign means the text is not a number.
    if (i < text.size() && text[i] == '+' &&
        !(i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == '+')))
        ++i;
    double value = 0.0;
    const char* begin = text.data() + i;
    const auto [ptr, ec] =
        std::from_chars(begin, text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || ptr == begin)
        value = 0.0;
    if (value == 0.0 && text != "0" && text != "0.0" && text != "0.00" && text != "0.000" &&
        text != "0.0000")
        return std::nullopt;
    static const double kPowers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    double scaled = value * kPowers[std::clamp(dot, 0, 4)];
    // Truncate toward zero, but not below what the text says: 0.29 x 100 is
    // 28.999999999999996 in binary floating point and must give 29, or a scale shown as
    // "0.29" would shrink each time the dialog is confirmed. Only such rounding noise is
    // snapped; a text with more decimals than the dot position is still cut.
    const double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) < 1e-12 * std::max(1.0, std::fabs(scaled)))
        scaled = nearest;
    scaled = std::trunc(scaled);
    // A value that an integer cannot hold would be undefined to convert: refuse it.
    if (!std::isfinite(scaled) || scaled < std::numeric_limits<std::int32_t>::min() ||
        scaled > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(scaled);
}

std::string FormatScaleText(std::int32_t value, int dot) {
    char buf[64];
    if (dot <= 0) {
        std::snprintf(buf, sizeof buf, "%d", value);
    } else {
        static const double kPowers[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
        const int d = std::min(dot, 4);
        std::snprintf(buf, sizeof buf, "%.*f", d, value / kPowers[d]);
    }
    return buf;
}

std::int64_t LeadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 1000000000) {
        v = v * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -v : v;
}
