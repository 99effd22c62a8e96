#include "common/app_folder.h"

#include <gtest/gtest.h>

#include "raw_right.h"
#include "temp_folder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vtx {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) saved_ = v;
    }
    ~EnvGuard() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(AppFolder, ResolvesHomeThenXdgThenDefault) {
    EnvGuard home("VANTORIX_HOME"), xdg("XDG_DATA_HOME"), user("HOME");
    ::setenv("HOME", "/home/anna", 1);
    ::setenv("XDG_DATA_HOME", "/data", 1);
    ::setenv("VANTORIX_HOME", "/srv/vtx", 1);
    EXPECT_EQ(ApplicationFolder(), fs::path("/srv/vtx"));
    ::setenv("VANTORIX_HOME", "", 1);
    EXPECT_EQ(ApplicationFolder(), fs::path("/data/Vantorix"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(ApplicationFolder(), fs::path("/home/anna/.local/share/Vantorix"));
}

TEST(AppFolder, InstallsNewFilesAndNeverOverwritesUserChanges) {
    TempFolder shipped, app;
    Write(shipped.path / "sounds/pop.wav", "pop v1");
    Write(shipped.path / "Report/vtx.css", "css v1");
    Write(shipped.path / "vtxservices.dat", "services v1");

    auto first = InstallShippedFiles(shipped.path, app.path / "Vantorix");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first.value().installed.size(), 3u);
    EXPECT_EQ(Read(app.path / "Vantorix/sounds/pop.wav"), "pop v1");

    // The user edits the services list; a newer release ships new versions of two files.
    Write(app.path / "Vantorix/vtxservices.dat", "my services");
    Write(shipped.path / "vtxservices.dat", "services v2");
    Write(shipped.path / "Report/vtx.css", "css v2");
    auto second = InstallShippedFiles(shipped.path, app.path / "Vantorix");
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(Read(app.path / "Vantorix/vtxservices.dat"), "my services");
    EXPECT_EQ(Read(app.path / "Vantorix/Report/vtx.css"), "css v2");
    EXPECT_EQ(second.value().kept, (std::vector<std::string>{"vtxservices.dat"}));
    EXPECT_EQ(second.value().updated, (std::vector<std::string>{"Report/vtx.css"}));
    EXPECT_TRUE(second.value().installed.empty());

    // A file the user deleted comes back.
    fs::remove(app.path / "Vantorix/sounds/pop.wav");
    auto third = InstallShippedFiles(shipped.path, app.path / "Vantorix");
    ASSERT_TRUE(third);
    EXPECT_EQ(Read(app.path / "Vantorix/sounds/pop.wav"), "pop v1");
}

// Every start reads the record; only a change writes it. A record that cannot be written is a
// warning: the program still runs.
TEST(AppFolder, TheRecordIsWrittenOnlyWhenItChangesAndAFailureOnlyWarns) {
    TempFolder shipped, app;
    Write(shipped.path / "sounds/pop.wav", "pop v1");
    const fs::path folder = app.path / "Vantorix";
    ASSERT_TRUE(InstallShippedFiles(shipped.path, folder));
    const auto written = fs::last_write_time(folder / ".shipped");
    fs::last_write_time(folder / ".shipped", written - std::chrono::hours(1));
    auto again = InstallShippedFiles(shipped.path, folder);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again.value().warnings.empty());
    EXPECT_EQ(fs::last_write_time(folder / ".shipped"), written - std::chrono::hours(1))
        << "nothing changed, nothing written";

    // What a killed write of the record left behind goes at the next start.
    Write(folder / "..shipped.vtxsave-Ab12Cd", "half");
    fs::last_write_time(folder / "..shipped.vtxsave-Ab12Cd", written - std::chrono::hours(2));
    ASSERT_TRUE(InstallShippedFiles(shipped.path, folder));
    EXPECT_FALSE(fs::exists(folder / "..shipped.vtxsave-Ab12Cd"));

    // A record that cannot be replaced (here a folder stands in its place, which stops root too).
    fs::remove(folder / ".shipped");
    fs::create_directory(folder / ".shipped");
    auto blocked = InstallShippedFiles(shipped.path, folder);
    ASSERT_TRUE(blocked) << blocked.error();
    ASSERT_EQ(blocked.value().warnings.size(), 1u);
    EXPECT_NE(blocked.value().warnings[0].find(".shipped"), std::string::npos);
}

// Folders that cannot be made (a file stands in their place, which stops root too) are said once
// each with their true cause, and many failing files make a short list.
TEST(AppFolder, FailuresAreSaidOnceWithTheirCause) {
    TempFolder shipped, app;
    for (int i = 0; i < 12; ++i) Write(shipped.path / ("sounds/s" + std::to_string(i) + ".wav"), "wav");
    for (const char* dir : {"Report", "Report/images"}) fs::create_directories(shipped.path / dir);
    Write(shipped.path / "Report/images/logo.jpg", "jpg");
    Write(shipped.path / "vtxservices.dat", "services");
    const fs::path folder = app.path / "Vantorix";
    Write(folder / "sounds", "in the way");
    auto blocked = InstallShippedFiles(shipped.path, folder);
    ASSERT_TRUE(blocked) << blocked.error();
    ASSERT_EQ(blocked.value().warnings.size(), 1u);
    EXPECT_EQ(blocked.value().warnings[0].find("cannot create the folder " + (folder / "sounds").string()), 0u)
        << blocked.value().warnings[0];
    EXPECT_EQ(blocked.value().warnings[0].find("No such file"), std::string::npos);
    EXPECT_EQ(Read(folder / "vtxservices.dat"), "services");

    for (int i = 0; i < 8; ++i) {
        Write(shipped.path / ("d" + std::to_string(i) + "/f"), "f");
        Write(folder / ("d" + std::to_string(i)), "in the way");
    }
    auto shortened = InstallShippedFiles(shipped.path, folder);
    ASSERT_TRUE(shortened);
    ASSERT_EQ(shortened.value().warnings.size(), 5u);
    EXPECT_EQ(shortened.value().warnings.back(), "and 5 more that could not be written");
}

// An application folder the user cannot write: one line with the true cause (run by an ordinary
// user in a child, as root may write anywhere).
TEST(AppFolder, AFolderThatCannotBeWrittenIsSaidInOneLine) {
    TempFolder shipped, app;
    for (int i = 0; i < 12; ++i) Write(shipped.path / ("sounds/s" + std::to_string(i) + ".wav"), "wav");
    Write(shipped.path / "vtxservices.dat", "services");
    const fs::path folder = app.path / "Vantorix";
    fs::create_directories(folder);
    fs::permissions(app.path, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(shipped.path, fs::perms::owner_all | fs::perms::others_all | fs::perms::group_all);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() != 0 || !test::BecomeNobodyWithoutRawRight()) ::_exit(3);
        auto result = InstallShippedFiles(shipped.path, folder);
        const bool one = result && result.value().warnings ==
            std::vector<std::string>{"cannot write in the application folder " + folder.string() +
                                     ": Permission denied"};
        ::_exit(one ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "needs root to become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(AppFolder, MissingShippedFolderIsAnError) {
    TempFolder app;
    auto result = InstallShippedFiles(app.path / "nowhere", app.path / "Vantorix");
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("nowhere"), std::string::npos);
}

}  // namespace
}  // namespace vtx
