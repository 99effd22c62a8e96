// vantorix-cli: the engine without windows, for servers, scripts and end-to-end tests.

#include "cli_signals.h"
#include "command_line.h"

namespace {

using namespace vtx::cli;

// The stop signals are blocked before any library's constructor runs (the libraries of curl and
// net-snmp take some milliseconds to start): a signal that comes then waits, pending, for the
// watcher that main() starts, instead of ending the program without a word.
void BlockStopSignalsEarly(int, char**, char**) { BlockStopSignals(); }
[[gnu::section(".preinit_array"), gnu::used]] constexpr auto kBlockStopSignalsEarly = &BlockStopSignalsEarly;

}  // namespace

int main(int argc, char* argv[]) {
    // First of all: from here on a stop signal is seen by every command, whenever it comes.
    const SignalWatch signalWatch;

    return RunCommandLine(ParseCommandLine({argv + 1, argv + argc}));
}
