#pragma once
// What the engine tells the program around it. The window implements it by posting each call to
// the user-interface thread; the command-line program by printing. Every method may be called
// from any engine thread, never with "VTXdata" held unless said so.

#include <string>
#include <string_view>

#include "common/address.h"

namespace vtx {

struct NbtSummary;
struct SocketError;

class EngineView {
public:
    virtual ~EngineView() = default;

    // The network log: English lines that begin with their marker. Lines are kept only while
    // the log is shown; LogVisible says whether it is, so callers skip building dropped lines.
    virtual bool LogVisible() const = 0;
    virtual void Log(std::string_view line) = 0;

    // Counters of the ranges or the totals changed; show them.
    virtual void UpdateCounters() = 0;

    // The engine cannot open its raw ICMP sockets. Said once per run; every node then stays
    // offline. Each view words it in its own language (RawSocketHelp is the English sentence).
    virtual void RawSocketsUnavailable(const SocketError& error) = 0;

    // Something the user should know although nothing failed (a fixed port taken by another
    // program, so another one is used). The log takes it as well.
    virtual void Notice(const std::string& text) { Log(" * " + text); }

    // A NetBIOS status answer came from the address (for the host details window that shows
    // it).
    virtual void NbtSummaryArrived(Ipv4 /*source*/, const NbtSummary& /*summary*/) {}
};

// A view that shows nothing: for tests and for code that runs without a window.
class SilentEngineView : public EngineView {
public:
    bool LogVisible() const override { return false; }
    void Log(std::string_view) override {}
    void UpdateCounters() override {}
    void RawSocketsUnavailable(const SocketError&) override {}
};

}  // namespace vtx
