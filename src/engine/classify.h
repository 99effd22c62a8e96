#pragma once
// What one echo reply tells about a host: a first hop distance from its TTL and an
// operating-system class from its echo code.

#include <cstdint>
#include <string>

#include "engine/node_model.h"

namespace vtx {

// The sender's initial TTL is the smallest of 32, 64, 128 not below the TTL seen (255 above
// 128); the estimate is that less the TTL seen.
int HopEstimateFromTtl(std::uint8_t ttl);

// "Stessa LAN" for 0, else "%02d Hop".
std::string DistanceText(int hops);
int DistanceIcon(int hops);

// The hop count read back from a "Distanza" text: 0 when it begins like "Stessa LAN", else its
// leading number.
int HopsFromText(const std::string& distance);

// Writes the distance text and its icon into the row together.
void SetDistance(NodeRow& row, int hops);

// The first pass asks with code 30: a Windows stack answers with code 0, others echo the code.
struct OsClass {
    const char* text;
    int icon;
};
OsClass OsClassFromCode(std::uint8_t code);
// Writes the class text and its icon into the row together.
void SetOsClass(NodeRow& row, bool windows);

}  // namespace vtx
