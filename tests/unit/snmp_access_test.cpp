// The SNMP version and SNMPv3 settings as they are typed, and the files their secrets come from.
#include "common/snmp_access.h"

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

}  // namespace
}  // namespace vtx
