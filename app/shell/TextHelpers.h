#pragma once

// Two small stateless services: minutes and seconds of a duration for clock displays, and the
// places where one text occurs in another.

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace lorimo::shell {

class TimeFormatterProtocol {
public:
    virtual ~TimeFormatterProtocol() = default;
    // (minutes, seconds), both with the sign of the input: 125 gives (2, 5), -61 gives (-1, -1).
    virtual std::pair<int64_t, int64_t> minutesAndSeconds(int64_t seconds) const = 0;
};

class TimeFormatter final : public TimeFormatterProtocol {
public:
    std::pair<int64_t, int64_t> minutesAndSeconds(int64_t seconds) const override;
};

// A place in a text: [start, end) in UTF-16 code units.
struct TextRange {
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const TextRange&) const = default;
};

class SearchProtocol {
public:
    virtual ~SearchProtocol() = default;
    // Where `of` occurs in `in`, left to right, without overlaps; only the leftmost with
    // firstMatchOnly. An empty `of` occurs nowhere.
    virtual std::vector<TextRange> ranges(const QString& of, const QString& in, Qt::CaseSensitivity options,
                                          bool firstMatchOnly) const = 0;
};

class StringRangeSearch final : public SearchProtocol {
public:
    std::vector<TextRange> ranges(const QString& of, const QString& in, Qt::CaseSensitivity options,
                                  bool firstMatchOnly) const override;
};

}  // namespace lorimo::shell
