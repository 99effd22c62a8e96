#pragma once
// The list search: nodes whose host name, NetBIOS name, NetBIOS user or hardware address and
// maker hold a text, whatever its case.

#include <string>
#include <vector>

namespace vtx {

class ScanEngine;

struct SearchFields {
    bool hostName = true;
    bool nbtName = true;
    bool nbtUser = true;
    bool hardware = true;  // "MAC / Produttore"; a typed address may use '-' between its bytes
};

struct SearchHit {
    std::string address;
    int stateIcon = -1;
    std::string hostName, nbtName, nbtUser;
    int hostNameIcon = -1, nbtNameIcon = -1, nbtUserIcon = -1;
    std::string hardware;
};

// The nodes, in list order, whose checked fields hold the text (compared in upper case; the text
// is upper case as typed). Reads the list under VTXdata. Nothing for an empty text.
std::vector<SearchHit> SearchNodes(ScanEngine& engine, const std::string& text, const SearchFields& fields);

// The text in upper case, byte by byte (ASCII letters only).
std::string UpperAscii(std::string text);

}  // namespace vtx
