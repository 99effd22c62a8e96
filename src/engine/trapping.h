#pragma once
// Trapping: after each completed cycle, the addresses that are new, came back online or went
// offline, shown in the trap report window, announced by a sound and sent by e-mail.

#include <string>

#include "engine/cycle_view.h"
#include "engine/scan_engine.h"
#include "engine/smtp_mailer.h"

namespace vtx {

// Rebuilds the three lists from the rows' states (Unknown is never reported). Takes "VTXdata".
void BuildTrapLists(ScanEngine& engine);

// "* %-16s (%-32s) - Pos: %-10s - OS: %-7s - Nbt: %s/%s" of the row's caption, host name,
// distance, OS class, NetBIOS name and user. Line breaks and control characters in the texts are
// shown as '?', so that no text can break the mail apart.
std::string NodeLine(const NodeRow& row);

// The title and lines of the hardware addresses that changed hands in the last cycle:
// "* ADDRESS: OLD -> NEW (MAKER)", the maker's controls shown as '?'.
inline constexpr char kMacChangedTitle[] = "MAC cambiati:";
std::string MacChangeLine(const ScanEngine::MacChange& change);

// The mail body for the current lists and whether it names anything worth sending: every new
// address when notifyNewNode is on, but only the changed addresses whose "Trap" is "ON".
// `macsOnly` for the quiet cycles after a profile is opened: their node lists come from nodes
// that start offline, but a hardware change is compared with what was stored, so only it is told.
struct TrapMail {
    std::string body;
    bool send = false;
};
TrapMail BuildTrapMail(ScanEngine& engine, bool macsOnly = false);

// The whole trapping step on the cycle thread; true when the alert sound was played.
bool RunTrapping(ScanEngine& engine, CycleView& view, TrapMailer& mailer,
                 const std::string& sender);

// Sets the row's "Trap" column "ON" or "-".
void SetNodeTrap(NodeRow& row, bool on);

}  // namespace vtx
