#pragma once
// The checks and helpers of the wizard's new-profile page and the scan range dialog.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/address.h"

namespace vtx {

// At least 7 characters, digits and dots only, exactly three dots, none first, last or doubled.
// The numbers themselves are not checked.
bool ValidDottedQuad(const std::string& text);

enum class AddressClass { C, B, A };
// The class range around the text's numbers, each outside 0..255 taken as 0:
// C "a.b.c.0" - "a.b.c.255", B "a.b.0.0" - "a.b.255.255", A "a.0.0.0" - "a.255.255.255".
std::pair<std::string, std::string> ClassRange(const std::string& text, AddressClass which);

// What "Avanti" on the new page finds wrong, in the order it checks, as the string id to show:
// 151 no first address, 152 no last address, 153 no name, 154 a name no file can carry. 0: fine.
int CheckNewProfile(const std::string& first, const std::string& last, const std::string& name);

// The profile file of a new profile of that name in the folder; creating and removing a test
// file there proves it can be written (false: string 154).
bool CanCreateProfile(const std::filesystem::path& file);

}  // namespace vtx
