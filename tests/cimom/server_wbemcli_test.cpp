// qvx-cimom end to end with the Debian WBEM command-line client: the real
// provider over the simulator libraries. The values are the provider's own
// tests' business; here each operation and class must get through, and
// errors must come back as CIM status codes.
#include "server_test_support.hpp"

using namespace qvx_test;

namespace {

const auto npos = std::string::npos;
const std::string kChassis = "QVX_Z64Chassis.Tag=\"Chassis\",CreationClassName=\"QVX_Chassis\"";
const std::string kModule =
    "QVX_MBMLogicalModule.SystemCreationClassName=\"QVX_System\",SystemName=\"QVX\","
    "CreationClassName=\"QVX_MBMLogicalModule\",DeviceID=\"MBMLogicalModule%\"";

// The path with '%' replaced by the instance number.
std::string nth(const std::string& path, const std::string& n) {
    return replaced(path, "%", n);
}

class WbemcliTest : public ServerTest {
protected:
    void SetUp() override {
        ASSERT_NE(runCommand({"wbemcli", "-h"}).exitCode, 127)
            << "wbemcli is not installed (Debian package sblim-wbemcli)";
    }

    // wbemcli OP TLS... https://alice:s3cret@localhost:PORT/root/cimv2[:OBJECT] [ARGS...]
    CommandResult wbemcli(const std::string& op, const std::string& object,
                          const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv = {"wbemcli", op};
        argv.insert(argv.end(), tls.begin(), tls.end());
        argv.push_back("https://alice:s3cret@" + prefix() + (object.empty() ? "" : ":" + object));
        argv.insert(argv.end(), args.begin(), args.end());
        return runCommand(argv);
    }

    // What wbemcli puts before every listed path, but the colon.
    std::string prefix() const { return "localhost:" + std::to_string(tlsPort) + "/root/cimv2"; }

    std::vector<std::string> tls;  // wbemcli's TLS options
};

// Over HTTPS with a user from the password file, as the appliance is run.
TEST_F(WbemcliTest, EveryOperationReachesTheProviderOrIsRefusedWithAStatus) {
    ASSERT_EQ(runCommand({QVX_CIMOM_EXE, "passwd", dir.file("pw"), "alice"}, "s3cret\n").exitCode,
              0);
    const std::vector<std::string> args = {"--passwd", dir.file("pw")};
    start(withTls(args));
    tls = {"-cacert", dir.file("server.pem")};
    const std::string notSupported = "(7) CIM_ERR_NOT_SUPPORTED";
    const struct {
        const char* op;
        std::string object;
        std::vector<std::string> args;
        int exitCode;
        std::string out;  // in the output; '@' stands for prefix() and a colon
    } cases[] = {
        {"ein", "QVX_MBMLogicalModule", {}, 0, "@" + nth(kModule, "0") + "\n@" + nth(kModule, "1")},
        {"ecn", "", {}, 0, "@QVX_Z64Chassis\n@QVX_Z64ExpansionChassis\n@QVX_MBMLogicalModule"},
        {"ei", "QVX_Z64Chassis", {}, 0, "SerialNumber=\"QVX2005113000042\""},
        {"gi", nth(kModule, "1"), {}, 0, "@" + nth(kModule, "1") + " "},
        // Refused by the provider.
        {"ci", kChassis, {"Tag=\"Chassis\",CreationClassName=\"QVX_Chassis\""}, 16, notSupported},
        {"di", nth(kModule, "0"), {}, 16, notSupported},
        {"gi", nth(kModule, "9"), {}, 16, "(6) CIM_ERR_NOT_FOUND"},
        // Refused by the server.
        {"gp", kChassis, {"Colour"}, 16, "(12) CIM_ERR_NO_SUCH_PROPERTY"},
        {"cm", kChassis, {"Frobnicate"}, 16, "(17) CIM_ERR_METHOD_NOT_FOUND"},
        {"ein", "CIM_Chassis", {}, 16, "(5) CIM_ERR_INVALID_CLASS"},
    };
    for (const auto& c : cases) {
        CommandResult r = wbemcli(c.op, c.object, c.args);
        const std::string out = replaced(c.out, "@", prefix() + ":");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.op << " " << c.object << ": " << r.output;
        EXPECT_NE(r.output.find(out), npos)
            << c.op << " " << c.object << ": " << r.output << "\nwanted: " << out;
    }
    // A client that trusts another certificate is refused.
    ASSERT_TRUE(makeCertificate("other"));
    tls = {"-cacert", dir.file("other.pem")};
    CommandResult wrongCa = wbemcli("ein", "QVX_Z64Chassis");
    EXPECT_EQ(wrongCa.exitCode, 16) << wrongCa.output;
    EXPECT_NE(wrongCa.output.find("SSL peer certificate"), npos) << wrongCa.output;
    // The refusals came from the provider: the log shows the operations. A
    // request's line is written after its reply, so read it once stopped.
    EXPECT_EQ(stop(), 0) << errors();
    for (const char* line :
         {"method=CreateInstance class=QVX_Z64Chassis http=200 cim=CIM_ERR_NOT_SUPPORTED(7)",
          "method=Frobnicate class=QVX_Z64Chassis http=200 cim=CIM_ERR_METHOD_NOT_FOUND(17)"}) {
        EXPECT_NE(log().find(line), npos) << line << " in " << log();
    }
    // Writes survive a restart. wbemcli sends values unescaped: '"' and '>'
    // are still well-formed.
    start(withTls(args));
    tls = {"-noverify"};
    EXPECT_EQ(wbemcli("mi", kChassis, {"OwnerName=Grüße \"quoted\" > more"}).exitCode, 0);
    EXPECT_EQ(wbemcli("sp", nth(kModule, "1"), {"UserTracking=mod1"}).exitCode, 0);
    EXPECT_EQ(stop(), 0) << errors();
    start(withTls(args));
    EXPECT_EQ(wbemcli("gp", kChassis, {"OwnerName"}).output, "Grüße \\\"quoted\\\" > more\n");
    EXPECT_EQ(wbemcli("gp", nth(kModule, "1"), {"UserTracking"}).output, "mod1\n");
}

}  // namespace
