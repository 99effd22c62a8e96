#include "engine/classify.h"

#include <cstdio>
#include <cstdlib>

#include "common/strings.h"

namespace vtx {

namespace {
constexpr int kStrNonWin = 120;
constexpr int kStrSameLan = 121;
constexpr int kStrHops = 122;
}  // namespace

int HopEstimateFromTtl(std::uint8_t ttl) {
    for (int initial : {32, 64, 128}) {
        if (ttl <= initial) return initial - ttl;
    }
    return 255 - ttl;
}

std::string DistanceText(int hops) {
    if (hops == 0) return Str(kStrSameLan);
    char text[20];
    std::snprintf(text, sizeof text, Str(kStrHops), hops);
    return text;
}

int DistanceIcon(int hops) { return hops == 0 ? icon::kDistanceLan : icon::kDistanceHops; }

int HopsFromText(const std::string& distance) {
    if (!distance.empty() && distance[0] == Str(kStrSameLan)[0]) return 0;
    return std::atoi(distance.c_str());
}

void SetDistance(NodeRow& row, int hops) {
    row.texts[kColDistanza] = DistanceText(hops);
    row.icons[kColDistanza] = DistanceIcon(hops);
}

OsClass OsClassFromCode(std::uint8_t code) {
    if (code == 0) return {text::kWindows, icon::kOsWindows};
    return {Str(kStrNonWin), icon::kOsOther};
}

void SetOsClass(NodeRow& row, bool windows) {
    const OsClass os = OsClassFromCode(windows ? 0 : 30);
    row.texts[kColSistOp] = os.text;
    row.icons[kColSistOp] = os.icon;
}

}  // namespace vtx
