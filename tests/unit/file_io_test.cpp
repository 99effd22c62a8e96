// Saving a user's file updates that file: through its link, with its mode and owner, never over
// a read-only file, and without leaving the temporary files of killed saves behind.
#include "common/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(WriteFileAtomically, RemovesOnlyStaleTemporariesOfItsOwnPattern) {
    TempFolder folder;
    const fs::path target = folder.path / "home.vtx";
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {"home.vtx.a1B2c3", "home.vtx.zzzzzz", "home.vtx.damaged",
                             "home.vtx.abc", "other.vtx.a1B2c3"}) {
        Write(folder.path / name, "x");
        fs::last_write_time(folder.path / name, past);
    }
    ASSERT_TRUE(WriteFileAtomically(target, kNew));
    EXPECT_FALSE(fs::exists(folder.path / "home.vtx.a1B2c3"));
    EXPECT_FALSE(fs::exists(folder.path / "home.vtx.zzzzzz"));
    for (const char* kept : {"home.vtx.damaged", "home.vtx.abc", "other.vtx.a1B2c3"}) {
        EXPECT_TRUE(fs::exists(folder.path / kept)) << kept;
    }
}

}  // namespace
}  // namespace vtx
