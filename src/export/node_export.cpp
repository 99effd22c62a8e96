#include "export/node_export.h"

#include <iterator>
#include <mutex>

#include "common/strings.h"
#include "engine/scan_engine.h"
#include "hwaddr/mac_column.h"

namespace vtx {

namespace {
bool Centred(std::size_t column) {
    return column == 1 || column == 2 || column == 3 || column == 7 || column == 8;
}
}  // namespace

std::vector<std::string> NodeListCaptions() {
    std::vector<std::string> captions;
    for (int id = 204; id <= 212; ++id) captions.emplace_back(Str(id));
    captions.emplace_back(kMacCaption);
    return captions;
}

namespace {

// The list's own columns, then the hardware address and its maker as two columns of their own.
constexpr std::size_t kListColumns = 1 + kColMac;

std::vector<ListColumn> NodeColumns(const std::vector<std::string>& captions) {
    std::vector<ListColumn> columns;
    for (std::size_t c = 0; c < captions.size() && c < kListColumns; ++c) {
        columns.push_back({captions[c], Centred(c) ? ColumnAlign::Center : ColumnAlign::Left});
    }
    columns.push_back({"MAC", ColumnAlign::Left});
    columns.push_back({"Produttore", ColumnAlign::Left});
    return columns;
}

void CopyRow(const NodeRow& from, ListRow& to) {
    to.caption = from.caption;
    to.subItems.assign(std::begin(from.texts), std::begin(from.texts) + kColMac);
    MacColumnParts mac = SplitMacColumn(from.texts[kColMac]);
    to.subItems.push_back(mac.mac.empty() ? text::kNone : std::move(mac.mac));
    to.subItems.push_back(mac.vendor.empty() ? text::kNone : std::move(mac.vendor));
    to.icon = from.itemIcon;
    to.indent = 0;
}

}  // namespace

ExportList NodeListForExport(ScanEngine& engine, const std::vector<std::string>& captions) {
    ExportList list;
    list.columns = NodeColumns(captions);
    std::lock_guard lock(engine.vtxData);
    list.rows.resize(engine.nodes.size());
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) CopyRow(engine.nodes.row(i), list.rows[i]);
    return list;
}

NodeListSource::NodeListSource(ScanEngine& engine, const std::vector<std::string>& captions)
    : engine_(engine), columns_(NodeColumns(captions)) {
    std::lock_guard lock(engine.vtxData);
    rows_ = engine.nodes.size();
}

void NodeListSource::ReadRow(std::size_t i, ListRow& row) const {
    std::lock_guard lock(engine_.vtxData);
    if (i < engine_.nodes.size()) {
        CopyRow(engine_.nodes.row(i), row);
    } else {
        row = ListRow{};
    }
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
