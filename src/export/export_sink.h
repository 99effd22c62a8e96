#pragma once
// Where a list export goes: text appended piece by piece, every line feed written as CR LF, and
// handed on in blocks of 64 KiB, so that an export of any length needs no more memory than that.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vtx {

class ExportSink {
public:
    // `put` takes each block; false when it could not (a full disk): the rest is dropped.
    using Output = std::function<bool(std::span<const std::uint8_t>)>;
    explicit ExportSink(Output put);
    ~ExportSink();
    ExportSink(const ExportSink&) = delete;
    ExportSink& operator=(const ExportSink&) = delete;

    ExportSink& operator<<(std::string_view text);
    ExportSink& operator<<(char c);
    // Hands on what is held; false when any block could not be written.
    bool Flush();
    bool ok() const { return ok_; }

private:
    Output put_;
    std::string buffer_;
    bool ok_ = true;
};

// A sink that collects the whole export in a string (small lists, tests).
class StringSink {
public:
    StringSink();
    ExportSink& sink() { return sink_; }
    // Everything written so far, flushed.
    std::string take();

private:
    std::string text_;
    ExportSink sink_;
};

}  // namespace vtx
