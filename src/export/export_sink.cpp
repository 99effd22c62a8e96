#include "export/export_sink.h"

namespace vtx {

namespace {
constexpr std::size_t kBlock = 64 * 1024;
}  // namespace

ExportSink::ExportSink(Output put) : put_(std::move(put)) { buffer_.reserve(kBlock + 1024); }

ExportSink::~ExportSink() { Flush(); }

ExportSink& ExportSink::operator<<(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        buffer_.append(text.data() + at, end - at);
        if (lf != std::string_view::npos) buffer_ += "\r\n";
        at = end + (lf != std::string_view::npos ? 1 : 0);
    }
    if (buffer_.size() >= kBlock) Flush();
    return *this;
}

ExportSink& ExportSink::operator<<(char c) { return *this << std::string_view(&c, 1); }

bool ExportSink::Flush() {
    if (!buffer_.empty() && ok_) {
        ok_ = put_({reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size()});
    }
    buffer_.clear();
    return ok_;
}

StringSink::StringSink()
    : sink_([this](std::span<const std::uint8_t> block) {
          text_.append(reinterpret_cast<const char*>(block.data()), block.size());
          return true;
      }) {}

std::string StringSink::take() {
    sink_.Flush();
    return std::move(text_);
}

}  // namespace vtx
