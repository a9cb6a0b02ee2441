// SPDX-License-Identifier: Apache-2.0

// zep report --bundle and zep verify. tests/tools/zep/bundle has every kind of tampering.

#include "tests/collect/stored/StoredDocument.h"
#include "tests/tools/zep/TFileLimit.h"
#include "tests/tools/zep/Zep.h"
#include "tests/tools/zep/bundle/Certificates.h"

#include <gmock/gmock.h>

namespace NQRVZEP20::zep {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::Not;
using testing::StartsWith;
using TWords = std::vector<std::string>;

class BundlingTest : public testing::Test {
protected:
  TRun Run(TWords const& arguments, std::map<std::string, std::string> environment = {}) {
    environment.emplace("TMPDIR", fTemporary.Path());
    TCall call = {arguments, environment};
    call.fDirectory = fZep.Path("work");
    return fZep.Run(call);
  }

  void SetUp() override { fs::create_directory(fZep.Path("work")); }

  std::string Work(std::string const& name) const { return fZep.Path("work/" + name); }

  // Runs a command of the shell in the directory of the bundles; returns what it printed.
  std::string Shell(std::string const& command) {
    EXPECT_EQ(std::system(("cd '" + Work("") + "' && (" + command + ") > '" + fZep.Path("shell") + "' 2>&1").c_str()), 0)
        << command;
    return ReadFile(fZep.Path("shell"));
  }

  nlohmann::json Verified(TWords const& more = {}, int status = 0) {
    TWords arguments = {"verify", "--json", "b.tar.zst"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    TRun const run = Run(arguments);
    EXPECT_EQ(run.fStatus, status) << run.fOutput << run.fErrors;
    return JsonOf(run);
  }

  static TWords Names(nlohmann::json const& rows, char const* member) {
    TWords names;
    for (auto const& row : rows) names.push_back(row[member].get<std::string>());
    return names;
  }

  TInstallation fZep;
  TTempDir fTemporary;
};

TEST_F(BundlingTest, ABundleHasDocumentPageRecordingAndLogForItsOwner) {
  TRun const run = Run({"report", "--bundle", "b.tar.zst"});
  EXPECT_EQ(run.fErrors, "");
  EXPECT_EQ(run.fOutput, "The bundle b.tar.zst has 4 pieces, and is not signed.\n");
  EXPECT_EQ(fs::status(Work("b.tar.zst")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Shell("tar --zstd -tf b.tar.zst"), "manifest.json\nreport.json\nreport.html\nrecording.tar.zst\nlog/zep.log\n");
  auto const document = Verified();
  EXPECT_EQ(document["signer"], nullptr);
  EXPECT_THAT(document["missing"], IsEmpty());
  EXPECT_THAT(document["pieces"][0]["obtained"].get<std::string>(), HasSubstr("from the answers of the plug-ins libHost.nsp.so"));
  EXPECT_TRUE(fs::is_empty(fTemporary.Path()));
}

// The identity, because the machine goes on while it is recorded: its counters differ.
TEST_F(BundlingTest, ReportAndRecordingAreOfOneReading) {
  EXPECT_EQ(Run({"report", "--bundle", "b.tar.zst"}).fErrors, "");
  Shell("tar --zstd -xf b.tar.zst");
  auto const reported = nlohmann::json::parse(ReadFile(Work("report.json")));
  auto const replayed = JsonOf(Run({"report", "--json", "--replay", "recording.tar.zst"}));
  for (char const* member : {"head", "identity", "details", "findings"}) EXPECT_EQ(reported[member], replayed[member]) << member;
  EXPECT_EQ(Run({"report", "--from", "report.json", "--html", "again.html"}).fErrors, "");
  EXPECT_EQ(ReadFile(Work("again.html")), ReadFile(Work("report.html")));
}

TEST_F(BundlingTest, TheRecordingHasTheThresholdsOfTheReport) {
  WriteFile(Work("zep.cfg"), "finding-file-system-free-percent=42\n");
  EXPECT_EQ(Run({"report", "--bundle", "b.tar.zst"}).fErrors, "");
  fs::remove(Work("zep.cfg"));
  Shell("tar --zstd -xf b.tar.zst");
  auto const replayed = JsonOf(Run({"report", "--json", "--replay", "recording.tar.zst"}));
  EXPECT_EQ(replayed["findings"]["thresholds"]["finding-file-system-free-percent"], 42);
}

// The plug-ins read what was recorded, so the report would be wrong.
TEST_F(BundlingTest, AFullTemporaryDirectoryLeavesNoBundle) {
  TFileLimit const limit(700);
  TRun const run = Run({"report", "--bundle", "b.tar.zst"});
  EXPECT_EQ(run.fStatus, 73);
  EXPECT_EQ(run.fErrors,
            "zep: the report would not be complete: libHost.nsp.so: what it reads could not be written to the temporary "
            "directory; free space in it, or name another directory in TMPDIR\n");
  EXPECT_FALSE(fs::exists(Work("b.tar.zst")));
  EXPECT_TRUE(fs::is_empty(fTemporary.Path()));
}

TEST_F(BundlingTest, ABundleIsVerifiedWithTheOrdinaryTools) {
  TTempDir const keys;
  TIdentity const authority(keys, "ca", 100, nullptr, true), alice(keys, "alice", 100, &authority), other(keys, "other");
  TRun const run =
      Run({"report", "--sample", "--bundle", "b.tar.zst", "--sign", alice.fKeyFile, "--certificate", alice.fCertificateFile});
  EXPECT_EQ(run.fErrors, "");
  EXPECT_THAT(run.fOutput, StartsWith("The bundle b.tar.zst has 3 pieces, and is signed.\nMissing: recording.tar.zst: "));
  Shell("tar --zstd -xf b.tar.zst");
  EXPECT_THAT(Shell("openssl cms -verify -binary -inform DER -in manifest.p7s -content manifest.json -out /dev/null -CAfile '" +
                    authority.fCertificateFile + "'"),
              HasSubstr("Verification successful"));
  auto const verified = Verified();
  for (auto const& piece : verified["pieces"]) {
    std::string const name = piece["name"];
    EXPECT_EQ(Shell("sha256sum < " + name).substr(0, 64), piece["sha256"]);
    EXPECT_EQ(fs::file_size(Work(name)), piece["bytes"]);
  }

  for (TWords const& trust : {TWords{"--signer", alice.fCertificateFile}, TWords{"--ca", authority.fCertificateFile}}) {
    auto const document = Verified(trust);
    EXPECT_EQ(document["signer"], "CN=alice");
    EXPECT_EQ(document["isTrusted"], true);
  }
  EXPECT_EQ(Verified()["isTrusted"], false);
  EXPECT_THAT(Run({"verify", "b.tar.zst"}).fOutput,
              HasSubstr("Signed with the certificate of CN=alice, which was not checked: anyone can make such a certificate."));
  for (char const* option : {"--signer", "--ca"})
    EXPECT_THAT(Names(Verified({option, other.fCertificateFile}, 1)["differences"], "member"), ElementsAre("manifest.p7s"));
}

TEST_F(BundlingTest, AStoredReportWithAnotherRedactionIsRefused) {
  for (char const* redaction : {R"({"kinds":[5],"map":"a"})", R"({"kinds":["foo"],"map":"a"})", R"({"map":"a"})", "[1]", "5"}) {
    auto document = nlohmann::ordered_json::parse(StoredDocument());
    document["redaction"] = nlohmann::ordered_json::parse(redaction);
    WriteFile(Work("a.json"), document.dump());
    TRun const run = Run({"report", "--from", "a.json", "--bundle", "b.tar.zst"});
    EXPECT_EQ(run.fStatus, 66) << redaction;
    EXPECT_THAT(run.fErrors, StartsWith("zep: a.json: /redaction")) << redaction;
  }
}

TEST_F(BundlingTest, ABundleThatWasRepackedIsNotRight) {
  Run({"report", "--sample", "--bundle", "b.tar.zst"});
  Shell(
      "tar --zstd -xf b.tar.zst && echo x >> report.html && touch extra && "
      "tar --zstd -cf b.tar.zst manifest.json report.json report.html extra");
  TRun const run = Run({"verify", "b.tar.zst"});
  EXPECT_EQ(run.fStatus, 1);
  EXPECT_THAT(run.fOutput, HasSubstr("\nWrong: report.html: it has "));
  EXPECT_THAT(run.fOutput, HasSubstr("\nWrong: extra: the manifest does not name it\n"
                                     "Wrong: log/zep.log: it is missing\nThe bundle is not right.\n"));
  EXPECT_THAT(Verified({}, 1)["reason"].get<std::string>(), StartsWith("3 differences, of which the first is report.html: "));
}

TEST_F(BundlingTest, AnotherFileIsRefused) {
  WriteFile(Work("b.tar.zst"), "hello");
  TRun const run = Run({"verify", "b.tar.zst"});
  EXPECT_EQ(run.fStatus, 66);
  EXPECT_THAT(run.fErrors, StartsWith("zep: b.tar.zst is refused: it is cut, damaged or not a zstd-compressed tar archive"));
  EXPECT_EQ(Run({"verify", "."}).fErrors, "zep: . cannot be read: it is not a file\n");
  Run({"record", "b.tar.zst"});
  EXPECT_EQ(Run({"verify", "b.tar.zst"}).fErrors,
            "zep: b.tar.zst is refused: it is not a bundle: its first member is not manifest.json\n");
}

TEST_F(BundlingTest, TheLogHasWhatPlugInsLoggedAndPrintedWithoutPasswords) {
  fZep.Add("libPrintsSecrets.nsp.so", MISBEHAVES);
  Run({"report", "--bundle", "b.tar.zst"});
  EXPECT_THAT(
      Shell("tar --zstd -xOf b.tar.zst log/zep.log"),
      MatchesRegex("20[0-9]{12}[.][0-9]{6}[-+][0-9]{3} [[]Error] database-host.example has 52:54:00:12:34:56 and KQ12345\n"
                   "plug-in PrintsSecrets printed: 192.168.7.9 of /home/alice\n"
                   "plug-in PrintsSecrets printed: ftp://alice:[*]{3}@database-host.example/\n"));
}

TEST_F(BundlingTest, ARedactedBundleHasNoSecretInAnyPiece) {
  fZep.Add("libPrintsSecrets.nsp.so", MISBEHAVES);
  TRun const run = Run({"report", "--redact", "--redaction-map", "map", "--bundle", "b.tar.zst"},
                       {{"ZEP_HOST_NAME", "database-host.example"}, {"ZEP_SMBIOS_TABLE", SamplePath()}});
  EXPECT_THAT(run.fOutput,
              HasSubstr("Missing: recording.tar.zst: it has the secrets that the other pieces have pseudonyms for\n"));
  EXPECT_THAT(Verified()["redacted"], ElementsAre("serials", "hosts", "addresses", "users"));
  Shell("tar --zstd -xf b.tar.zst");
  EXPECT_EQ(std::regex_replace(ReadFile(Work("log/zep.log")), std::regex("20[0-9.]+[-+][0-9]{3} |(-)[0-9]+[a-z]*"), "$1"),
            "[Error] host- has address- and serial-\n"
            "plug-in PrintsSecrets printed: address- of /home/user-\n"
            "plug-in PrintsSecrets printed: ftp://user-:***@host-/\n");
  auto const secrets = nlohmann::json::parse(ReadFile(Work("map")))["values"];
  ASSERT_GT(secrets.size(), 5u);
  for (char const* piece : {"manifest.json", "report.json", "report.html", "log/zep.log"})
    for (auto const& secret : secrets)
      EXPECT_THAT(ReadFile(Work(piece)), Not(HasSubstr(secret["value"].get<std::string>()))) << piece;
}

TEST_F(BundlingTest, AReplayedRecordingIsInTheBundleAndAStoredReportHasNone) {
  EXPECT_EQ(Run({"record", "a.rec"}).fStatus, 0);
  EXPECT_EQ(Run({"report", "--replay", "a.rec", "--bundle", "b.tar.zst"}).fErrors, "");
  Shell("tar --zstd -xf b.tar.zst");
  EXPECT_EQ(ReadFile(Work("recording.tar.zst")), ReadFile(Work("a.rec")));
  WriteFile(Work("a.json"), HealthyDocument());
  EXPECT_EQ(Run({"report", "--from", "a.json", "--bundle", "b.tar.zst"}).fErrors, "");
  EXPECT_THAT(Names(Verified()["pieces"], "name"), ElementsAre("report.json", "report.html"));
  EXPECT_THAT(Names(Verified()["missing"], "piece"), ElementsAre("recording.tar.zst", "log/zep.log"));
}

TEST_F(BundlingTest, ARecordingThatCannotBeMadeIsMissingAndTheStatusIsPartial) {
  TRun const run =
      Run({"report", "--json", "--bundle", "b.tar.zst"}, {{"TMPDIR", "/nowhere"}, {"ZEP_SMBIOS_TABLE", SamplePath()}});
  EXPECT_EQ(run.fStatus, 2) << run.fErrors;
  EXPECT_THAT(JsonOf(run)["reason"].get<std::string>(), StartsWith("the bundle has no recording: "));
  EXPECT_THAT(Names(Verified()["missing"], "piece"), ElementsAre("recording.tar.zst"));
}

TEST_F(BundlingTest, ThePartOfARecordingThatIsMissingIsNamed) {
  fZep.Add("libClock.nsp.so", CLOCK_PLUGIN);
  Run({"report", "--bundle", "b.tar.zst"});
  EXPECT_THAT(Names(Verified()["missing"], "piece"), ElementsAre("recording.tar.zst of libClock.nsp.so"));
}

TEST_F(BundlingTest, NothingIsReadOrWrittenWithoutAGoodKeyOrPlace) {
  EXPECT_EQ(Run({"report", "--bundle", "b.tar.zst", "--sign", "none"}).fErrors,
            "zep: the file of --sign cannot be read: No such file or directory\n");
  EXPECT_FALSE(fs::exists(Work("b.tar.zst")));
  EXPECT_EQ(Run({"report", "--sample", "--bundle", "/nowhere/b"}).fStatus, 73);
  EXPECT_EQ(Run({"report", "--sign", "none"}).fStatus, 64);
  EXPECT_EQ(Run({"verify", "b.tar.zst", "--signer", "a", "--ca", "b"}).fStatus, 64);
}

}  // namespace
}  // namespace NQRVZEP20::zep
