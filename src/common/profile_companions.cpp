#include "common/profile_companions.h"

#include <string>

namespace vtx {

std::filesystem::path ProfileCompanionPath(const std::filesystem::path& profilePath, std::string_view suffix) {
    std::string text = profilePath.string();
    if (text.size() >= 4 && text[text.size() - 4] == '.') text.resize(text.size() - 4);
    return text.append(suffix);
}

}  // namespace vtx
