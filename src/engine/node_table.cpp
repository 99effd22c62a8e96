#include "engine/node_table.h"

#include <algorithm>
#include <optional>

#include "engine/classify.h"

namespace vtx {

namespace {

// -1, 0 or 1 by comparing the texts byte by byte after upper-casing each byte.
int CompareUpper(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i]);
        const auto cb = static_cast<unsigned char>(b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWith(const std::string& text, char c) { return !text.empty() && text[0] == c; }

// Rank of a NetBIOS text: names first, "(n/a)" next, "-" last.
int NbtRank(const std::string& text) {
    if (StartsWith(text, '-')) return 2;
    if (StartsWith(text, '(')) return 1;
    return 0;
}

// -1 / 0 / 1 by the column rule of the key; 0 leaves the order to the address.
int CompareByKey(const NodeRow& a, const NodeRow& b, int sortKey) {
    auto byFlag = [](bool firstA, bool firstB) { return firstA == firstB ? 0 : (firstA ? -1 : 1); };
    switch (sortKey) {
        case 1:
            return byFlag(a.texts[kColStato] == text::kOnline, b.texts[kColStato] == text::kOnline);
        case 2: {
            const int ha = HopsFromText(a.texts[kColDistanza]);
            const int hb = HopsFromText(b.texts[kColDistanza]);
            return ha == hb ? 0 : (ha < hb ? -1 : 1);
        }
        case 3:
            return byFlag(a.texts[kColSistOp] == text::kWindows,
                          b.texts[kColSistOp] == text::kWindows);
        case 4: {
            const std::string& na = a.texts[kColHostName];
            const std::string& nb = b.texts[kColHostName];
            const int dash = byFlag(!StartsWith(na, '-'), !StartsWith(nb, '-'));
            if (dash != 0 || StartsWith(na, '-')) return dash;
            return CompareUpper(na, nb);
        }
        case 5:
        case 6: {
            const int column = sortKey == 5 ? kColNbtName : kColNbtUser;
            const std::string& na = a.texts[column];
            const std::string& nb = b.texts[column];
            const int ra = NbtRank(na), rb = NbtRank(nb);
            if (ra != rb) return ra < rb ? -1 : 1;
            return ra == 0 ? CompareUpper(na, nb) : 0;
        }
        case 7:
        case 8: {
            const int column = sortKey == 7 ? kColSnmp : kColTrap;
            return byFlag(a.texts[column] == text::kOn, b.texts[column] == text::kOn);
        }
        case 9: {  // hardware addresses in order, nodes without one last
            const std::string& ma = a.texts[kColMac];
            const std::string& mb = b.texts[kColMac];
            const int dash = byFlag(!StartsWith(ma, '-') && !ma.empty(), !StartsWith(mb, '-') && !mb.empty());
            if (dash != 0 || StartsWith(ma, '-') || ma.empty()) return dash;
            return ma.compare(0, 17, mb, 0, 17) < 0 ? -1 : (ma.compare(0, 17, mb, 0, 17) > 0 ? 1 : 0);
        }
        default:
            return 0;
    }
}

}  // namespace

bool CompareNodes(const NodeRow& a, const NodeRow& b, int sortKey) {
    const int byKey = CompareByKey(a, b, sortKey);
    if (byKey != 0) return byKey < 0;
    return a.record.ip < b.record.ip;
}

long NodeTable::FindNode(Ipv4 address, int sortKey) const {
    if (rows_.empty()) return -1;
    if (sortKey != kSortByAddress) {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i]->record.ip == address) return static_cast<long>(i);
        }
        return -1;
    }
    std::size_t low = 0;
    std::size_t high = rows_.size() - 1;
    for (;;) {
        const std::size_t middle = low + (high - low) / 2;
        const Ipv4 at = rows_[middle]->record.ip;
        if (at == address) return static_cast<long>(middle);
        if (low == high) return -1;
        if (address > at) {
            low = std::min(middle + 1, high);
        } else {
            high = middle > low ? middle - 1 : low;
        }
    }
}

std::size_t NodeTable::Insert(std::unique_ptr<NodeRow> row, int sortKey) {
    const auto at = std::upper_bound(
        rows_.begin(), rows_.end(), row,
        [sortKey](const std::unique_ptr<NodeRow>& a, const std::unique_ptr<NodeRow>& b) {
            return CompareNodes(*a, *b, sortKey);
        });
    const auto index = static_cast<std::size_t>(at - rows_.begin());
    rows_.insert(at, std::move(row));
    return index;
}

void NodeTable::Remove(std::size_t index) {
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
}

namespace {

// For the keys whose rule is a rank (status, distance, OS class, SNMP, trap): the rank of the
// row, so that a sort computes each row's rank once instead of at every comparison.
std::optional<std::uint32_t> RankOf(const NodeRow& row, int sortKey) {
    switch (sortKey) {
        case 1: return row.texts[kColStato] == text::kOnline ? 0 : 1;
        case 2: return static_cast<std::uint32_t>(HopsFromText(row.texts[kColDistanza]));
        case 3: return row.texts[kColSistOp] == text::kWindows ? 0 : 1;
        case 7: return row.texts[kColSnmp] == text::kOn ? 0 : 1;
        case 8: return row.texts[kColTrap] == text::kOn ? 0 : 1;
        default: return std::nullopt;
    }
}

}  // namespace

void NodeTable::SortBy(int sortKey) {
    if (!rows_.empty() && RankOf(*rows_.front(), sortKey)) {
        // (rank, address) orders exactly as CompareNodes does for these keys.
        std::vector<std::pair<std::uint64_t, std::unique_ptr<NodeRow>>> keyed;
        keyed.reserve(rows_.size());
        for (auto& row : rows_) {
            const std::uint64_t rank = *RankOf(*row, sortKey);
            keyed.emplace_back((rank << 32) | row->record.ip, std::move(row));
        }
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) rows_[i] = std::move(keyed[i].second);
        return;
    }
    std::sort(rows_.begin(), rows_.end(),
              [sortKey](const std::unique_ptr<NodeRow>& a, const std::unique_ptr<NodeRow>& b) {
                  return CompareNodes(*a, *b, sortKey);
              });
}

}  // namespace vtx
