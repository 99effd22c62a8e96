// The SNMP version and SNMPv3 settings as they are typed, and the files their secrets come from.
#include "common/snmp_access.h"
#include "profile/snmp_access_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace vtx {
namespace {

TEST(SnmpAccess, NamesAsTyped) {
    EXPECT_EQ(ParseSnmpVersion("2c"), SnmpVersion::V2c);
    EXPECT_EQ(ParseSnmpVersion("v2C"), SnmpVersion::V2c);
    EXPECT_EQ(ParseSnmpVersion("3"), SnmpVersion::V3);
    EXPECT_EQ(ParseSnmpVersion("v1"), SnmpVersion::V1);
    for (const char* wrong : {"", "v", "4", "2d", "11"})
        EXPECT_FALSE(ParseSnmpVersion(wrong)) << wrong;
    EXPECT_EQ(ParseSnmpSecurityLevel("AUTHpriv"), SnmpSecurityLevel::AuthPriv);
    EXPECT_FALSE(ParseSnmpSecurityLevel("priv"));
    EXPECT_EQ(ParseSnmpAuthProtocol("sha"), "SHA-1");
    EXPECT_EQ(ParseSnmpAuthProtocol("sha-256"), "SHA-256");
    EXPECT_EQ(ParseSnmpPrivProtocol("aes"), "AES-128");
    EXPECT_FALSE(ParseSnmpPrivProtocol("3DES"));
}

TEST(SnmpAccess, ProblemsBeforeAnythingIsSent) {
    SnmpAccess v3;
    v3.version = SnmpVersion::V3;
    EXPECT_TRUE(SnmpAccessProblem(v3)) << "no user";
    v3.user = "ops";
    v3.level = SnmpSecurityLevel::NoAuthNoPriv;
    EXPECT_FALSE(SnmpAccessProblem(v3));
    v3.level = SnmpSecurityLevel::AuthPriv;
    v3.authPass = "short";
    v3.privPass = "long enough";
    EXPECT_TRUE(SnmpAccessProblem(v3)) << "a passphrase of fewer than 8 characters";
    v3.authPass = "long enough";
    EXPECT_FALSE(SnmpAccessProblem(v3));
    v3.bulkSize = 0;
    EXPECT_TRUE(SnmpAccessProblem(v3));
}

TEST(SnmpAccess, SecretFilesOnlyTheirOwnerCanRead) {
    const auto folder = std::filesystem::temp_directory_path() / "vtx-secret-test";
    std::filesystem::create_directories(folder);
    const auto path = folder / "pass";
    std::ofstream(path) << "first line secret\r\nsecond line\n";
    ::chmod(path.c_str(), 0600);
    auto read = ReadSecretFile(path.string());
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read.value(), "first line secret");
    ::chmod(path.c_str(), 0640);
    read = ReadSecretFile(path.string());
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().message.find("chmod 600"), std::string::npos);
    EXPECT_EQ(read.error().message.find("first line"), std::string::npos) << "never the secret";
    EXPECT_FALSE(ReadSecretFile(folder.string())) << "a folder";
    EXPECT_FALSE(ReadSecretFile((folder / "missing").string()));
    std::filesystem::remove_all(folder);
}

TEST(SnmpAccessFile, KeptBesideTheProfilePrivateAndReadBack) {
    const auto folder = std::filesystem::temp_directory_path() / "vtx-snmp-access-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto path = SnmpAccessPath(folder / "casa.vtx");
    EXPECT_EQ(path.filename(), "casa.vtx-snmp");

    // Plain SNMPv1 makes no file; a missing file is SNMPv1.
    auto saved = SaveSnmpAccessFile(path, SnmpAccess{});
    ASSERT_TRUE(saved);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadSnmpAccessFile(path).access, SnmpAccess{});

    SnmpAccess v3;
    v3.version = SnmpVersion::V3;
    v3.user = "ops";
    v3.level = SnmpSecurityLevel::AuthNoPriv;
    v3.authProtocol = "SHA-512";
    v3.authPass = "pass = with spaces";
    v3.bulkSize = 40;
    ASSERT_TRUE(SaveSnmpAccessFile(path, v3));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto read = ReadSnmpAccessFile(path);
    EXPECT_TRUE(read.present);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.access, v3);

    // Lines it does not understand are left out and said, never with their values; the file
    // stays as it is. Passphrases of a file others can read are not used.
    std::ofstream(path, std::ios::app) << "bulk-size=0\ncolour=blue\nsecret-alone-on-a-line\n";
    ::chmod(path.c_str(), 0644);
    const auto before = std::filesystem::file_size(path);
    read = ReadSnmpAccessFile(path);
    EXPECT_EQ(read.access.user, "ops");
    EXPECT_EQ(read.access.bulkSize, 40);
    EXPECT_TRUE(read.access.authPass.empty());
    ASSERT_EQ(read.problems.size(), 4u);
    for (const std::string& problem : read.problems)
        EXPECT_EQ(problem.find("secret-alone"), std::string::npos) << problem;
    EXPECT_NE(read.problems.back().find("chmod 600"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(path), before);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vtx
