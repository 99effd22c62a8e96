#include "export/node_export.h"

#include <iterator>
#include <mutex>

#include "common/strings.h"
#include "engine/scan_engine.h"

namespace vtx {

namespace {
bool Centred(std::size_t column) { return column == 1 || column == 2 || column == 3 || column >= 7; }
}  // namespace

std::vector<std::string> NodeListCaptions() {
    std::vector<std::string> captions;
    for (int id = 204; id <= 212; ++id) captions.emplace_back(Str(id));
    return captions;
}

ExportList NodeListForExport(ScanEngine& engine, const std::vector<std::string>& captions) {
    ExportList list;
    for (std::size_t c = 0; c < captions.size(); ++c) {
        list.columns.push_back({captions[c], Centred(c) ? ColumnAlign::Center : ColumnAlign::Left});
    }
    std::lock_guard lock(engine.vtxData);
    list.rows.reserve(engine.nodes.size());
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        list.rows.push_back({row.caption, std::vector<std::string>(std::begin(row.texts), std::end(row.texts)),
                             row.itemIcon, 0});
    }
    return list;
}

IconBitmaps NodeIconBitmaps(const std::filesystem::path& applicationFolder) {
    return [applicationFolder](int icon) -> std::optional<std::vector<std::uint8_t>> {
        if (icon < 0 || static_cast<std::size_t>(icon) >= std::size(kNodeIconFiles)) return std::nullopt;
        auto bytes = ReadWholeFile(applicationFolder / "icons" / (std::string(kNodeIconFiles[icon]) + ".bmp"), 65536);
        if (!bytes) return std::nullopt;
        return std::move(bytes.value());
    };
}

}  // namespace vtx
