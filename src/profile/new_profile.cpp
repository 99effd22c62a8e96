#include "profile/new_profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>


namespace vtx {

bool ValidDottedQuad(const std::string& text) {
    if (text.size() < 7 || text.front() == '.' || text.back() == '.') return false;
    int dots = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (text[i - 1] == '.') return false;
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return dots == 3;
}

std::pair<std::string, std::string> ClassRange(const std::string& text, AddressClass which) {
    int n[4] = {0, 0, 0, 0};
    std::sscanf(text.c_str(), "%d.%d.%d.%d", &n[0], &n[1], &n[2], &n[3]);
    for (int& v : n) {
        if (v < 0 || v > 255) v = 0;
    }
    char first[20], last[20];
    switch (which) {
        case AddressClass::C:
            std::snprintf(first, sizeof first, "%d.%d.%d.0", n[0], n[1], n[2]);
            std::snprintf(last, sizeof last, "%d.%d.%d.255", n[0], n[1], n[2]);
            break;
        case AddressClass::B:
            std::snprintf(first, sizeof first, "%d.%d.0.0", n[0], n[1]);
            std::snprintf(last, sizeof last, "%d.%d.255.255", n[0], n[1]);
            break;
        case AddressClass::A:
            std::snprintf(first, sizeof first, "%d.0.0.0", n[0]);
            std::snprintf(last, sizeof last, "%d.255.255.255", n[0]);
            break;
    }
    return {first, last};
}

int CheckNewProfile(const std::string& first, const std::string& last, const std::string& name) {
    if (first.empty()) return 151;
    if (last.empty()) return 152;
    if (name.empty()) return 153;
    // A name is a file name in the program folder: no path separators, no "." or "..", no NUL
    // or control characters.
    if (name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos) {
        return 154;
    }
    for (unsigned char c : name) {
        if (c < 0x20) return 154;
    }
    return 0;
}

bool CanCreateProfile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    std::error_code ec;
    // A profile that already existed is kept: only a file made here for the test goes.
    if (std::filesystem::file_size(file, ec) == 0 && !ec) std::filesystem::remove(file, ec);
    return true;
}

}  // namespace vtx
