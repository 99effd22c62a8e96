#pragma once
// Running another program and waiting for it, without a shell: the arguments reach it as they
// are. posix_spawn rather than fork, which a program with threads should not do.

#include <string>
#include <vector>

namespace vtx {

// args[0] is the program (looked up in PATH when it has no '/'); its exit status, or -1 when it
// could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& args);

}  // namespace vtx
