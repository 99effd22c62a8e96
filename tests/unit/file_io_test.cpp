// Saving a user's file updates that file: through its link, with its mode and owner, never over
// a read-only file, and without leaving the temporary files of killed saves behind.
#include "common/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "temp_folder.h"

namespace vtx {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

const std::vector<std::uint8_t> kNew = {'n', 'e', 'w'};

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(WriteFileAtomically, UpdatesTheFileALinkNamesAndKeepsItsMode) {
    TempFolder folder;
    const fs::path real = folder.path / "real.vtx";
    const fs::path link = folder.path / "link.vtx";
    Write(real, "old");
    ::chmod(real.c_str(), 0600);
    fs::create_symlink("real.vtx", link);
    ASSERT_TRUE(WriteFileAtomically(link, kNew));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(Read(real), "new");
    EXPECT_EQ(ModeOf(real), 0600u);
    EXPECT_FALSE(CheckCanReplace(link));
}

// A new file gets the mode the umask leaves (a service's UMask=0027 makes it 0640), as open()
// would give it; a file that exists keeps its own.
TEST(WriteFileAtomically, NewFileFollowsTheUmask) {
    TempFolder folder;
    const mode_t before = ::umask(027);
    const bool written = WriteFileAtomically(folder.path / "new.vtx", kNew).ok();
    Write(folder.path / "kept.vtx", "old");
    ::chmod((folder.path / "kept.vtx").c_str(), 0664);
    const bool rewritten = WriteFileAtomically(folder.path / "kept.vtx", kNew).ok();
    ::umask(before);
    ASSERT_TRUE(written && rewritten);
    EXPECT_EQ(ModeOf(folder.path / "new.vtx"), 0640u);
    EXPECT_EQ(ModeOf(folder.path / "kept.vtx"), 0664u);
}

TEST(WriteFileAtomically, RefusesAReadOnlyFileAndAMissingFolder) {
    TempFolder folder;
    const fs::path locked = folder.path / "locked.vtx";
    Write(locked, "old");
    ::chmod(locked.c_str(), 0444);
    const auto refused = WriteFileAtomically(locked, kNew);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("read-only"), std::string::npos);
    EXPECT_EQ(Read(locked), "old");
    ASSERT_TRUE(CheckCanReplace(locked));

    const auto missing = CheckCanReplace(folder.path / "no-such-folder" / "p.vtx");
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->message.find("does not exist"), std::string::npos);
}

// A save clears what killed saves of the same file left, and nothing a user keeps beside it.
TEST(WriteFileAtomically, RemovesOnlyStaleTemporariesOfItsOwnForm) {
    struct Case {
        const char* name;
        bool removed;
        const char* why;
    };
    const Case cases[] = {
        {".home.vtx.vtxsave-a1B2c3", true, "a killed save of this file"},
        {".home.vtx.vtxsave-zzzzzz", true, "a killed save of this file"},
        {"home.vtx.backup", false, "the user's copy, six letters after a dot"},
        {"home.vtx.241216", false, "the user's dated copy"},
        {"home.vtx.a1B2c3", false, "a visible name is never ours"},
        {"home.vtx.damaged", false, "a kept damaged original"},
        {".home.vtx.vtxsave-abc", false, "too short to be mkstemp's"},
        {".home.vtx.vtxsave-a1B2c3x", false, "too long to be mkstemp's"},
        {".other.vtx.vtxsave-a1B2c3", false, "another file's save"},
    };
    TempFolder folder;
    const fs::path target = folder.path / "home.vtx";
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Case& c : cases) {
        Write(folder.path / c.name, "x");
        fs::last_write_time(folder.path / c.name, past);
    }
    ASSERT_TRUE(WriteFileAtomically(target, kNew));
    for (const Case& c : cases) {
        EXPECT_EQ(!fs::exists(folder.path / c.name), c.removed) << c.name << ": " << c.why;
    }
    // A save leaves nothing of its own behind.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path)) ++files;
    EXPECT_EQ(files, 1 + std::count_if(std::begin(cases), std::end(cases),
                                       [](const Case& c) { return !c.removed; }));
}

}  // namespace
}  // namespace vtx
