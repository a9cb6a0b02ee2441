// SPDX-License-Identifier: Apache-2.0

// zep send, zep get, zep report --send and zep proxy-check with real servers.

#include "tests/os/Programs.h"
#include "tests/system/transfer/Servers.h"
#include "tests/tools/zep/Envelope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

namespace NQRVZEP20 {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

enum {
  kComplete = 0,
  kNothing = 1,
  kPartial = 2,
  kUsage = 64,
  kNoInput = 66,
  kNoConnection = 68,
  kNoLibrary = 69,
  kNotWritten = 73,
  kStalled = 75
};

std::string const kZep = BuildPath("bin/zep") + " ";

std::string Quoted(std::string const& word) { return "'" + word + "'"; }

// Runs zep without a terminal. The output includes standard error.
TProgramRun Zep(std::string const& arguments) {
  return RunProgram("HOME=/nowhere NETRC= TMPDIR=" + fs::temp_directory_path().string() + " " + kZep + arguments +
                    " < /dev/null 2>&1");
}

std::string ChecksumOf(std::string const& file) { return RunProgram("sha256sum < " + Quoted(file)).fOutput.substr(0, 64); }

std::vector<std::string> NamesIn(std::string const& directory) {
  std::vector<std::string> names;
  for (fs::directory_entry const& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(std::string const& file) { return static_cast<unsigned>(fs::status(file).permissions()); }

bool HasContent(std::string const& file) {
  std::error_code absent;
  std::uintmax_t const size = fs::file_size(file, absent);
  return !absent && size > 0;
}

bool HasSize(std::string const& file, std::uintmax_t size) {
  std::error_code absent;
  return fs::file_size(file, absent) == size && !absent;
}

bool HasFileWithContent(std::string const& directory) {
  std::vector<std::string> const names = NamesIn(directory);
  return std::any_of(names.begin(), names.end(), [&](std::string const& name) { return HasContent(directory + "/" + name); });
}

class ZepTransferTest : public testing::Test {
protected:
  void SetUp() override {
    std::string const why = WhyNoServer("ftp.sh");
    NEEDS(why.empty(), why);
    fServer = std::make_unique<TFileServer>("ftp");
  }

  std::string Local(std::string const& name, std::string const& text) const {
    WriteFile(fDir.Path(name), text);
    return fDir.Path(name);
  }
  // A local file that only its owner may read.
  std::string Private(std::string const& name, std::string const& text) const {
    fs::permissions(Local(name, text), fs::perms::owner_read | fs::perms::owner_write);
    return fDir.Path(name);
  }
  std::string Remote(std::string const& name) const { return fServer->Tree().Path(name); }
  std::string Url(std::string const& path) const { return fServer->Url(path); }

  TTempDir fDir;
  std::unique_ptr<TFileServer> fServer;
};

TEST_F(ZepTransferTest, SendsAndFetchesWithAChecksum) {
  std::string const text = "line\n" + std::string(100000, 'x'), file = Local("a b;type=a#1%20.txt", text);
  std::string const shown = "ftp://zep@127.0.0.1:" + fServer->Port() + "/d/a%20b%3Btype=a%231%2520.txt";
  std::string const words = ": 100005 bytes, SHA-256 " + ChecksumOf(file) + "\n";

  TProgramRun const sent = Zep("send " + Quoted(file) + " " + Url("d/"));
  EXPECT_EQ(sent.fExitCode, kComplete);
  EXPECT_EQ(sent.fOutput, shown + ", " + file + words);
  EXPECT_EQ(ReadFile(Remote("d/a b;type=a#1%20.txt")), text);

  TProgramRun const fetched = Zep("get " + Quoted(Url("d/a b;type=a#1%2520.txt")) + " " + fDir.Path("back"));
  EXPECT_EQ(fetched.fExitCode, kComplete);
  EXPECT_EQ(fetched.fOutput, shown + ", " + fDir.Path("back") + words);
  EXPECT_EQ(ReadFile(fDir.Path("back")), text);
  EXPECT_FALSE(fs::exists(fDir.Path("back.part")));

  EXPECT_EQ(Zep("send --quiet --as other/name " + Quoted(file) + " " + fServer->Host()).fOutput, "");
  EXPECT_EQ(ReadFile(Remote("other/name")), text);
}

TEST_F(ZepTransferTest, PrintsADocument) {
  auto const sent = nlohmann::json::parse(Zep("send --json " + Local("f", "text") + " " + Url("f")).fOutput);
  zep::ExpectEnvelope(sent, 0, "zep send");
  EXPECT_EQ(sent["url"], "ftp://zep@127.0.0.1:" + fServer->Port() + "/f");
  EXPECT_EQ(sent["bytes"], 4);
  EXPECT_EQ(sent["sha256"], ChecksumOf(fDir.Path("f")));

  TProgramRun const fetched = Zep("get --json " + Url("f") + " " + fDir.Path("back"));
  EXPECT_EQ(fetched.fExitCode, kComplete);
  zep::ExpectEnvelope(fetched.fOutput, 0, "zep get");

  std::string const failed = RunProgram(kZep + "get --json " + Url("none") + " " + fDir.Path("x") + " 2> /dev/null").fOutput;
  auto const document = nlohmann::json::parse(failed);
  zep::ExpectEnvelope(document, 1, "zep get");
  EXPECT_TRUE(document["sha256"].is_null());
  EXPECT_EQ(document["reason"], "Error performing command: The file does not exist; nothing arrived");
}

TEST_F(ZepTransferTest, ATransferNeedsNoStandardDescriptors) {
  std::string const file = Local("f", "text");
  EXPECT_EQ(RunProgram(kZep + "send --quiet " + file + " " + Url("f") + " <&- >&- 2>&-").fExitCode, kComplete);
  EXPECT_EQ(RunProgram(kZep + "get --quiet " + Url("f") + " " + fDir.Path("back") + " <&- >&- 2>&-").fExitCode, kComplete);
  EXPECT_EQ(ReadFile(fDir.Path("back")), "text");
}

TEST_F(ZepTransferTest, AnEmptyFileArrives) {
  EXPECT_EQ(Zep("send " + Local("empty", "") + " " + Url("")).fExitCode, kComplete);
  EXPECT_EQ(Zep("get " + Url("empty") + " " + fDir.Path("back")).fExitCode, kComplete);
  EXPECT_TRUE(fs::exists(fDir.Path("back")));
  EXPECT_EQ(fs::file_size(fDir.Path("back")), 0u);
}

TEST_F(ZepTransferTest, AnExistingFileIsKeptWithoutATerminal) {
  WriteFile(Remote("f"), "new");
  std::string const file = Local("f", "old");
  TProgramRun run = Zep("get " + Url("f") + " " + file);
  EXPECT_EQ(run.fExitCode, kNotWritten);
  EXPECT_EQ(run.fOutput, "zep: " + file + " exists; --force overwrites it\n");
  run = Zep("get --no-clobber " + Url("f") + " " + file);
  EXPECT_EQ(run.fExitCode, kNotWritten);
  EXPECT_EQ(run.fOutput, "zep: " + file + " exists\n");
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(Zep("get --force --no-clobber " + Url("f") + " " + file).fExitCode, kUsage);
  EXPECT_EQ(Zep("get --force " + Url("f") + " " + file).fExitCode, kComplete);
  EXPECT_EQ(ReadFile(file), "new");
  run = Zep("get --force " + Url("f") + " " + fDir.Path());
  EXPECT_EQ(run.fExitCode, kNotWritten);
  EXPECT_EQ(run.fOutput, "zep: " + fDir.Path() + " is a directory\n");
  EXPECT_EQ(Zep("get " + Url("f") + " " + fDir.Path("no/file")).fExitCode, kNotWritten);
}

TEST_F(ZepTransferTest, OnlyARegularFileIsOverwritten) {
  WriteFile(Remote("f"), "new");
  std::string const fifo = fDir.Path("fifo"), device = fDir.Path("device"), nowhere = fDir.Path("nowhere");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", device);
  fs::create_symlink(fDir.Path("none"), nowhere);
  struct TRow {
    std::string fFile, fNamed;
  };
  for (TRow const& row : {TRow{fifo, fifo}, TRow{device, "/dev/null"}, TRow{"/dev/null", "/dev/null"}, TRow{nowhere, nowhere}}) {
    SCOPED_TRACE(row.fFile);
    TProgramRun const run = Zep("get --force " + Url("f") + " " + row.fFile);
    EXPECT_EQ(run.fExitCode, kNotWritten);
    EXPECT_EQ(run.fOutput, "zep: " + row.fNamed + " is not a regular file\n");
  }
  EXPECT_EQ(NamesIn(fDir.Path()), (std::vector<std::string>{"device", "fifo", "nowhere"}));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(ZepTransferTest, ASymbolicLinkStaysAndItsTargetIsWritten) {
  WriteFile(Remote("f"), "new");
  fs::create_directory(fDir.Path("d"));
  std::string const file = Local("d/f", "old");
  fs::create_symlink("d/f", fDir.Path("link"));
  TProgramRun const refused = Zep("get " + Url("f") + " " + fDir.Path("link"));
  EXPECT_EQ(refused.fExitCode, kNotWritten);
  EXPECT_EQ(refused.fOutput, "zep: " + file + " exists; --force overwrites it\n");
  TProgramRun const fetched = Zep("get --force " + Url("f") + " " + fDir.Path("link"));
  EXPECT_EQ(fetched.fExitCode, kComplete) << fetched.fOutput;
  EXPECT_EQ(fs::read_symlink(fDir.Path("link")), "d/f");
  EXPECT_EQ(ReadFile(file), "new");
  EXPECT_EQ(NamesIn(fDir.Path()), (std::vector<std::string>{"d", "link"}));
}

TEST_F(ZepTransferTest, OnBootableMediaItSaysWhereAHostGetsTheFile) {
  TEnvironmentGuard const bootable("ZEP_ISBOOTABLE", "yes");
  std::string const place = "zep:secret@127.0.0.1:" + fServer->Port();
  TProgramRun const run = Zep("send " + Local("f", "text") + " " + place);
  EXPECT_EQ(run.fExitCode, kComplete);
  EXPECT_THAT(run.fOutput,
              testing::StartsWith("ftp://zep@127.0.0.1:" + fServer->Port() + "/hostline/toqrv/vantor/fdr_upload/f, "));
  EXPECT_EQ(ReadFile(Remote("hostline/toqrv/vantor/fdr_upload/f")), "text");
  EXPECT_THAT(Zep("send " + Local("f", "text") + " " + Url("g")).fOutput, HasSubstr("/g, "))
      << "the path of a URL is used unchanged";
}

TEST_F(ZepTransferTest, ArgumentsInTheWrongOrderAreNotRepeated) {
  std::string const url = "ftp://zep:topsecret@127.0.0.1/x";
  for (std::string const& words : {"send " + url + " f", "get " + Url("x") + " " + url, "send --netrc /nowhere f " + Url("x")}) {
    SCOPED_TRACE(words);
    TProgramRun const run = Zep(words);
    EXPECT_NE(run.fExitCode, kComplete);
    EXPECT_THAT(run.fOutput, Not(HasSubstr("topsecret")));
  }
  EXPECT_EQ(Zep("send --netrc /nowhere " + Local("f", "text") + " ftp://zep@127.0.0.1/x").fOutput,
            "zep: the file of --netrc: No such file or directory\n");
}

TEST_F(ZepTransferTest, AFailedDownloadLeavesAPart) {
  WriteFile(Remote("big"), std::string(3000000, 'x'));
  TServer const relay("relay.py", {"--ftp", "--control", "0", fServer->Port(), "100000"});
  std::string const file = Local("f", "old"), url = fServer->UrlAt(relay.Port(), "big");
  TProgramRun const run = Zep("get --force " + url + " " + file);
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, AllOf(HasSubstr("Error performing command: "), HasSubstr(" that arrived are in " + file + ".part\n")));
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_GT(fs::file_size(file + ".part"), 0u);
  EXPECT_EQ(Zep("get --force " + Url("big") + " " + file).fExitCode, kComplete);
  EXPECT_EQ(fs::file_size(file), 3000000u);
  EXPECT_FALSE(fs::exists(file + ".part"));

  TProgramRun const sent = Zep("send " + file + " " + fServer->UrlAt(relay.Port(), "up"));
  EXPECT_EQ(sent.fExitCode, kNothing);
  EXPECT_FALSE(fs::exists(Remote("up")));
}

// A text in which each position has different contents.
std::string Numbers(int from, int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += std::to_string(from + n) + "\n";
  return text;
}

// The arguments of a relay to the FTP server that breaks only the first data connection, after 100,000 bytes.
std::vector<std::string> BreakingOnce(std::string const& serverPort, std::vector<std::string> options = {}) {
  for (char const* option : {"--ftp", "--control", "--times", "1", "0"}) options.push_back(option);
  options.push_back(serverPort);
  options.push_back("100000");
  return options;
}

TEST_F(ZepTransferTest, TheNextDownloadContinuesThePart) {
  std::string const text = Numbers(1000000, 300000), file = fDir.Path("f");
  WriteFile(Remote("big"), text);
  TServer const relay("relay.py", BreakingOnce(fServer->Port(), {"--refuse", "2", "RETR"}));
  std::string const url = fServer->UrlAt(relay.Port(), "big");
  ASSERT_EQ(Zep("get " + url + " " + file).fExitCode, kNothing);
  auto const arrived = fs::file_size(file + ".part");
  ASSERT_GT(arrived, 0u);
  ASSERT_LT(arrived, text.size());
  EXPECT_EQ(ReadFile(file + ".part.from"), "zep get: the part beside this file is the beginning of\nftp://zep@127.0.0.1:" +
                                               relay.Port() + "/big\n" + std::to_string(text.size()) + " bytes\n");

  // A download that cannot connect, cannot log in, or is refused leaves the part as it is.
  TProgramRun const unreached = Zep("get " + fServer->UrlAt(TClosedPort().Number(), "big") + " " + file);
  EXPECT_EQ(unreached.fExitCode, kNoConnection);
  EXPECT_THAT(unreached.fOutput, HasSubstr(" that arrived are in " + file + ".part\n"));
  EXPECT_EQ(Zep("get ftp://zep:wrong@127.0.0.1:" + fServer->Port() + "/big " + file).fExitCode, kNothing);
  EXPECT_EQ(Zep("get " + url + " " + file).fExitCode, kNothing);
  EXPECT_EQ(fs::file_size(file + ".part"), arrived);

  TProgramRun const run = Zep("get " + url + " " + file);
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_THAT(fServer->Log(), HasSubstr("REST " + std::to_string(arrived)));
  EXPECT_TRUE(ReadFile(file) == text);
  EXPECT_EQ(NamesIn(fDir.Path()), std::vector<std::string>{"f"});
}

void SetTime(std::string const& file, int seconds) { RunProgram("touch -d @" + std::to_string(seconds) + " " + Quoted(file)); }

TEST_F(ZepTransferTest, APartOfAnotherVersionIsReplaced) {
  std::string const file = fDir.Path("f");
  WriteFile(Remote("big"), Numbers(1000000, 300000));
  SetTime(Remote("big"), 1700000000);
  TServer const relay("relay.py", BreakingOnce(fServer->Port()));
  std::string const url = fServer->UrlAt(relay.Port(), "big");
  ASSERT_EQ(Zep("get " + url + " " + file).fExitCode, kNothing);
  std::string const text = Numbers(5000000, 300000);
  WriteFile(Remote("big"), text);
  SetTime(Remote("big"), 1700000001);
  TProgramRun const run = Zep("get " + url + " " + file);
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_TRUE(ReadFile(file) == text);

  // A part of unknown origin is replaced as well, even if it is longer.
  fs::remove(file);
  Local("f.part", std::string(5000000, 'x'));
  SetTime(fDir.Path("f.part"), 1700000001);
  EXPECT_EQ(Zep("get " + Url("big") + " " + file).fExitCode, kComplete);
  EXPECT_TRUE(ReadFile(file) == text);
}

// The second run finds another version and starts again, which the server refuses. The part still belongs to the old version.
TEST_F(ZepTransferTest, APartKeepsTheTimeOfItsOwnVersion) {
  std::string const file = fDir.Path("f"), text(2000000, 'N');
  WriteFile(Remote("big"), std::string(2000000, 'O'));
  SetTime(Remote("big"), 1700000000);
  TServer const relay("relay.py", BreakingOnce(fServer->Port(), {"--refuse", "3", "RETR"}));
  std::string const command = "get " + fServer->UrlAt(relay.Port(), "big") + " " + file;
  ASSERT_EQ(Zep(command).fExitCode, kNothing);
  auto const arrived = fs::file_size(file + ".part");
  WriteFile(Remote("big"), text);
  SetTime(Remote("big"), 1700000001);
  ASSERT_EQ(Zep(command).fExitCode, kNothing);
  ASSERT_THAT(fServer->Log(), HasSubstr("REST " + std::to_string(arrived)));
  ASSERT_TRUE(ReadFile(file + ".part") == std::string(arrived, 'O'));
  TProgramRun const run = Zep(command);
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_TRUE(ReadFile(file) == text);
}

TEST_F(ZepTransferTest, APartOfAnotherFileWithTheSameTimeIsReplaced) {
  std::string const file = fDir.Path("f"), text(2000000, 'B');
  WriteFile(Remote("a"), std::string(2000000, 'A'));
  WriteFile(Remote("b"), text);
  for (char const* name : {"a", "b"}) SetTime(Remote(name), 1700000000);
  TServer const relay("relay.py", BreakingOnce(fServer->Port()));
  ASSERT_EQ(Zep("get " + fServer->UrlAt(relay.Port(), "a") + " " + file).fExitCode, kNothing);
  TProgramRun const run = Zep("get " + fServer->UrlAt(relay.Port(), "b") + " " + file);
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_TRUE(ReadFile(file) == text);
}

TEST_F(ZepTransferTest, APartOfAVersionWithAnotherSizeIsReplaced) {
  std::string const file = fDir.Path("f"), text(2000001, 'N');
  TServer const relay("relay.py", BreakingOnce(fServer->Port()));
  std::string const command = "get " + fServer->UrlAt(relay.Port(), "big") + " " + file;
  WriteFile(Remote("big"), std::string(2000000, 'O'));
  SetTime(Remote("big"), 1700000000);
  ASSERT_EQ(Zep(command).fExitCode, kNothing);
  WriteFile(Remote("big"), text);
  SetTime(Remote("big"), 1700000000);
  TProgramRun const run = Zep(command);
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_TRUE(ReadFile(file) == text);
}

// The part has no note then, and is not resumed.
TEST_F(ZepTransferTest, AForeignFileWithTheNameOfANoteStays) {
  std::string const file = fDir.Path("f"), note = Local("f.part.from", "letters from home\n");
  WriteFile(Remote("big"), std::string(2000000, 'x'));
  TServer const relay("relay.py", BreakingOnce(fServer->Port()));
  std::string const command = "get " + fServer->UrlAt(relay.Port(), "big") + " " + file;
  ASSERT_EQ(Zep(command).fExitCode, kNothing);
  EXPECT_EQ(Zep(command).fExitCode, kComplete);
  EXPECT_EQ(ReadFile(note), "letters from home\n");
  EXPECT_TRUE(ReadFile(file) == std::string(2000000, 'x'));
}

TEST_F(ZepTransferTest, AnUploadHasATemporaryNameUntilItIsComplete) {
  WriteFile(Remote("f"), "old");
  EXPECT_EQ(Zep("send " + Local("f", "new") + " " + Url("f")).fExitCode, kComplete);
  EXPECT_EQ(ReadFile(Remote("f")), "new");
  EXPECT_THAT(fServer->Log(), testing::ContainsRegex("STOR f\\.[0-9a-f]{8}\\.part -> 226\nRNFR f\\.[0-9a-f]{8}\\.part"));
  EXPECT_EQ(NamesIn(fServer->Tree().Path()), std::vector<std::string>{"f"});

  TServer const relay("relay.py", {"--ftp", "0", fServer->Port(), "100000"});
  TProgramRun const broken = Zep("send " + Local("big", std::string(3000000, 'x')) + " " + fServer->UrlAt(relay.Port(), "f"));
  EXPECT_EQ(broken.fExitCode, kNothing);
  EXPECT_EQ(ReadFile(Remote("f")), "new") << "the earlier file";
  EXPECT_EQ(NamesIn(fServer->Tree().Path()), std::vector<std::string>{"f"}) << "the part was removed";
}

TEST(ZepRenameTest, WithoutRenamingTheFileIsSentToItsFinalName) {
  std::string const why = WhyNoServer("ftp.sh");
  NEEDS(why.empty(), why);
  for (char const* limit : {"<Limit RNFR RNTO>\nDenyAll\n</Limit>", "PathDenyFilter \"\\.part$\""}) {
    SCOPED_TRACE(limit);
    TFileServer const server("ftp", {{"EXTRA_CONFIG", limit}});
    TTempDir const dir;
    WriteFile(dir.Path("f"), "text");
    TProgramRun const run = Zep("send " + dir.Path("f") + " " + server.Url("f"));
    EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput << server.Log();
    EXPECT_EQ(ReadFile(server.Tree().Path("f")), "text");
    EXPECT_EQ(NamesIn(server.Tree().Path()), std::vector<std::string>{"f"});
  }
}

TEST_F(ZepTransferTest, ADownloadHasASizeLimit) {
  WriteFile(Remote("big"), std::string(3000000, 'x'));
  std::string const file = fDir.Path("f");
  TProgramRun run = Zep("get --max-size 1M " + Url("big") + " " + file);
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, EndsWith(": the file is larger than 1 MiB; --max-size allows more\n"));
  EXPECT_EQ(NamesIn(fDir.Path()), std::vector<std::string>{}) << "a part that is too large is useless";

  // The part of an earlier download stays, even if it is complete.
  fs::copy_file(Remote("big"), file + ".part");
  for (std::string const& name : {Remote("big"), file + ".part"}) SetTime(name, 1700000000);
  Local("f.part.from", "zep get: the part beside this file is the beginning of\nftp://zep@127.0.0.1:" + fServer->Port() +
                           "/big\n3000000 bytes\n");
  run = Zep("get --max-size 1M " + Url("big") + " " + file);
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, HasSubstr("; --max-size allows more; the "));
  EXPECT_EQ(fs::file_size(file + ".part"), 3000000u);
  EXPECT_EQ(Zep("get --max-size 3000000 " + Url("big") + " " + file).fExitCode, kComplete);
  EXPECT_EQ(fs::file_size(file), 3000000u);
  EXPECT_EQ(Zep("get --force --max-size 0 " + Url("big") + " " + file).fExitCode, kComplete);
  for (char const* wrong : {"x", "-1", "1X", "1MB", "99999999999999T"})
    EXPECT_EQ(Zep("get --max-size=" + std::string(wrong) + " " + Url("big") + " " + file).fOutput,
              "zep: --max-size takes SIZE, such as 500K, 2M or 1G\n");
}

TEST_F(ZepTransferTest, ADownloadOfUnknownSizeEndsAtTheSizeLimit) {
  WriteFile(Remote("big"), std::string(3000000, 'x'));
  TServer const relay("relay.py", {"--ftp", "--hide-size", "0", fServer->Port(), "1000000000"});
  std::string const file = fDir.Path("f"), url = fServer->UrlAt(relay.Port(), "big");
  TProgramRun run = Zep("get --max-size 1M " + url + " " + file);
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, EndsWith(": the file is larger than 1 MiB; --max-size allows more\n"));
  EXPECT_THAT(fServer->Log(), AllOf(HasSubstr("TYPE I"), Not(HasSubstr("SIZE")))) << "no size was reported";
  EXPECT_EQ(NamesIn(fDir.Path()), std::vector<std::string>{});
  run = Zep("get --max-size 3000000 " + url + " " + file);
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_EQ(fs::file_size(file), 3000000u);
}

// The result of a run of zep to which a signal was sent.
struct TInterrupted {
  std::string fOutput;
  int fSignal;
  int fExitCode;  // -1: ended by a signal
};

// Runs zep and sends the signal when `isReady` is true. With `isReadyAgain`, sends it repeatedly from then on until zep has
// ended. `prefix` begins the command.
TInterrupted InterruptedZep(std::string const& arguments, TTempDir const& dir, std::function<bool()> const& isReady, int signal,
                            std::function<bool()> const& isReadyAgain = {}, std::string const& prefix = "") {
  std::string const printed = dir.Path("printed");
  pid_t const child = ::fork();
  if (child == 0) {
    std::string const command = "exec env HOME=/nowhere NETRC= TMPDIR=" + dir.Path("tmp") + " " + prefix + kZep + arguments +
                                " < /dev/null > " + printed + " 2>&1";
    ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
    ::_exit(127);
  }
  EXPECT_TRUE(IsTrueSoon(isReady));
  ::kill(child, signal);
  EXPECT_TRUE(!isReadyAgain || IsTrueSoon(isReadyAgain));
  int status = 0;
  bool const isEnded = IsTrueSoon([&] {
    if (isReadyAgain) ::kill(child, signal);
    return ::waitpid(child, &status, WNOHANG) == child;
  });
  EXPECT_TRUE(isEnded);
  if (!isEnded) ::kill(child, SIGKILL);
  if (!isEnded) ::waitpid(child, &status, 0);
  return {ReadFile(printed), WIFSIGNALED(status) ? WTERMSIG(status) : 0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(ZepTransferTest, AnInterruptReportsTheFilesThatAreLeft) {
  WriteFile(Remote("big"), std::string(30000000, 'x'));
  TServer const relay("relay.py", {"--ftp", "--how", "stall", "0", fServer->Port(), "100000"});
  TServer const silent("stall.py", {"0"});
  fs::create_directory(fDir.Path("tmp"));
  for (int const signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::string const file = fDir.Path("f");
    TInterrupted const fetched = InterruptedZep(
        "get " + fServer->UrlAt(relay.Port(), "big") + " " + file, fDir, [&] { return HasContent(file + ".part"); }, signal);
    EXPECT_EQ(fetched.fSignal, signal);
    EXPECT_THAT(fetched.fOutput, AllOf(HasSubstr(": interrupted; the "), HasSubstr(" that arrived are in " + file + ".part\n")));
    EXPECT_FALSE(fs::exists(file + ".part.lock"));
    fs::remove(file + ".part");

    auto const hasScratch = [&] { return !fs::is_empty(fDir.Path("tmp")); };
    TInterrupted const checked = InterruptedZep("proxy-check 127.0.0.1:" + silent.Port(), fDir, hasScratch, signal);
    EXPECT_EQ(checked.fSignal, signal);
    EXPECT_THAT(checked.fOutput, HasSubstr(": interrupted\n"));
    EXPECT_FALSE(hasScratch());

    auto const hasReport = [&] {
      for (std::string const& name : NamesIn(fDir.Path("tmp")))
        if (name.rfind("zep-report", 0) == 0) return true;
      return false;
    };
    TInterrupted const sent =
        InterruptedZep("report --sample --send ftp://u:p@127.0.0.1:" + silent.Port() + "/", fDir, hasReport, signal);
    EXPECT_EQ(sent.fSignal, signal);
    std::string const said = "the report is kept in ";
    std::size_t const at = sent.fOutput.find(said);
    ASSERT_NE(at, std::string::npos) << sent.fOutput;
    std::string const kept = sent.fOutput.substr(at + said.size(), sent.fOutput.find('\n', at) - at - said.size());
    EXPECT_TRUE(fs::exists(kept)) << kept;
    fs::remove_all(fs::path(kept).parent_path());
  }
}

std::size_t CountOf(std::string const& word, std::string const& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != text.npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// After the server has logged QUIT, zep computes the checksum. If the interrupt arrives later, zep ends normally.
TEST_F(ZepTransferTest, AnInterruptDuringTheChecksumEndsBothDocumentAndProcess) {
  fs::create_directory(fDir.Path("tmp"));
  constexpr char const* kSent = "the complete file is on the server; zep was interrupted before it could report the checksum";
  std::string const file = Local("f", ""), back = fDir.Path("back");
  fs::resize_file(file, 100000000);
  for (std::string const& command : {"send --json " + file + " " + Url("f"), "get --json " + Url("f") + " " + back}) {
    SCOPED_TRACE(command);
    std::size_t const before = CountOf("QUIT", fServer->Log());
    TInterrupted const run = InterruptedZep(
        command, fDir, [&] { return CountOf("QUIT", fServer->Log()) > before; }, SIGTERM);
    std::size_t const start = run.fOutput.find('{'), end = run.fOutput.rfind('}');
    ASSERT_NE(end, std::string::npos) << run.fOutput;
    auto const document = nlohmann::json::parse(run.fOutput.substr(start, end + 1 - start));
    EXPECT_EQ(document["exitStatus"], run.fSignal == 0 ? run.fExitCode : 128 + run.fSignal) << run.fOutput;
    EXPECT_TRUE(run.fSignal == SIGTERM || run.fExitCode == kComplete) << run.fOutput;
    EXPECT_EQ(document["sha256"].is_null(), run.fSignal == SIGTERM);
    if (run.fSignal == SIGTERM) {
      EXPECT_THAT(document["reason"], testing::StartsWith(command.rfind("send", 0) == 0 ? kSent : "interrupted; the 95.4 MiB "));
    }
  }
  EXPECT_NE(fs::exists(back), fs::exists(back + ".part"));
  EXPECT_EQ(Zep("get --force " + Url("f") + " " + back).fExitCode, kComplete);
}

// The relay withholds QUIT, with which the upload closes its connection.
TEST_F(ZepTransferTest, AnInterruptAfterTheArrivalReportsWhereTheFileIs) {
  fs::create_directory(fDir.Path("tmp"));
  std::string const held = fDir.Path("held");
  std::string const reason = "the complete file is on the server; zep was interrupted before it could report the checksum";
  TServer const relay("relay.py", {"--ftp", "--hold", "0", "QUIT", "--held", held, "0", fServer->Port(), "1000000"});
  std::string const url = fServer->UrlAt(relay.Port(), "");
  for (std::string const& command : {"send --json " + Local("f", "text") + " " + url, "report --sample --json --send " + url}) {
    SCOPED_TRACE(command);
    fs::remove(held);
    TInterrupted const run = InterruptedZep(
        command, fDir, [&] { return fs::exists(held); }, SIGTERM);
    EXPECT_EQ(run.fSignal, SIGTERM);
    EXPECT_THAT(run.fOutput, AllOf(HasSubstr(": " + reason + "\n"), HasSubstr("\"reason\": \"" + reason + "\"")));
    EXPECT_EQ(CountOf("a copy of the report is kept in ", run.fOutput), command.rfind("report", 0) == 0 ? 1u : 0u);
  }
  EXPECT_EQ(ReadFile(Remote("f")), "text");
  EXPECT_EQ(NamesIn(fServer->Tree().Path()).size(), 2u);
}

TEST_F(ZepTransferTest, AnInterruptEndsTheWaitForANetrcThatIsAPipe) {
  fs::create_directory(fDir.Path("tmp"));
  std::string const pipe = fDir.Path("netrc");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  TUniqueFd writer;
  auto const isRead = [&] {
    return static_cast<bool>(writer = TUniqueFd(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)));
  };
  std::string const command = "send --json --netrc " + pipe + " " + Local("f", "text") + " ftp://zep@127.0.0.1/f";
  TInterrupted const run = InterruptedZep(command, fDir, isRead, SIGINT);
  EXPECT_EQ(run.fSignal, SIGINT);
  EXPECT_THAT(run.fOutput, AllOf(HasSubstr("\"exitStatus\": 130"), EndsWith(": interrupted\n")));
}

TEST_F(ZepTransferTest, WithoutAHomeDirectoryNoWarningIsPrinted) {
  TProgramRun const run = RunProgram("env -u NETRC HOME=/dev/null " + kZep + "send --quiet " + Local("f", "text") + " " +
                                     "ftp://readonly@127.0.0.1:" + fServer->Port() + "/f < /dev/null 2>&1");
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, Not(HasSubstr("warning"))) << run.fOutput;
}

TEST_F(ZepTransferTest, APartThatIsNotARegularFileIsRefused) {
  WriteFile(Remote("f"), "text");
  std::string const part = fDir.Path("f.part"), target = Local("target", "precious");
  std::function<void()> const makers[] = {[&] { fs::create_symlink("target", part); },
                                          [&] { EXPECT_EQ(::mkfifo(part.c_str(), 0600), 0); },
                                          [&] { fs::create_directory(part); }};
  for (std::function<void()> const& make : makers) {
    make();
    fs::file_type const type = fs::symlink_status(part).type();
    TProgramRun const run = Zep("get " + Url("f") + " " + fDir.Path("f"));
    EXPECT_EQ(run.fExitCode, kNotWritten);
    EXPECT_THAT(run.fOutput, EndsWith(", " + part + ": " + part + " is not a regular file\n"));
    EXPECT_EQ(fs::symlink_status(part).type(), type);
    fs::remove(part);
  }
  EXPECT_EQ(ReadFile(target), "precious");
  EXPECT_EQ(NamesIn(fDir.Path()), std::vector<std::string>{"target"});
}

// The flags with which any process has opened the file; -1 if none has.
int OpenFlagsOf(std::string const& file) {
  for (fs::directory_entry const& process : fs::directory_iterator("/proc")) {
    std::error_code gone;
    for (fs::directory_iterator opened(process.path() / "fd", gone), end; !gone && opened != end; opened.increment(gone)) {
      std::error_code closed;
      if (fs::read_symlink(opened->path(), closed) != file) continue;
      std::string const info = ReadFile((process.path() / "fdinfo" / opened->path().filename()).string());
      if (!info.empty()) return std::stoi(info.substr(info.find("flags:") + 6), nullptr, 8);
    }
  }
  return -1;
}

// Makes every flock of this process and its children fail.
bool FailLocks(int error) {
  sock_filter const code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)), BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)), BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
  sock_fprog const program = {std::size(code), const_cast<sock_filter*>(code)};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(ZepTransferTest, AFileSystemWithoutLocksIsNamed) {
  WriteFile(Remote("f"), "text");
  for (int const error : {EBADF, ENOLCK, EOPNOTSUPP}) {
    std::string const output = InChild([&]() -> std::string {
      if (!FailLocks(error)) return "no filter";
      TProgramRun const run = Zep("get " + Url("f") + " " + fDir.Path("f"));
      return std::to_string(run.fExitCode) + run.fOutput;
    });
    EXPECT_THAT(output, testing::StartsWith("73zep: "));
    EXPECT_THAT(output,
                EndsWith(": " + fDir.Path("f.part.lock") + " cannot be locked: " + std::generic_category().message(error) +
                         "; its file system does not support locks: use another directory\n"));
  }
}

constexpr char const* kSlowly = "TransferRate STOR 500\n";  // KiB a second
constexpr char const* kPartUrl = "ftp://zep@127\\.0\\.0\\.1:[0-9]+/f\\.[0-9a-f]{8}\\.part";

TEST_F(ZepTransferTest, ThePartOfAnInterruptedUploadIsRemovedOrNamed) {
  std::string const file = Local("f", std::string(30000000, 'x'));
  for (bool const isRemoved : {true, false})
    for (int const signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::to_string(isRemoved) + " " + std::to_string(signal));
      std::string const limit = isRemoved ? "" : "<Limit DELE>\nDenyAll\n</Limit>";
      TFileServer const server("ftp", {{"EXTRA_CONFIG", kSlowly + limit}});
      std::string const tree = server.Tree().Path();
      auto const isMoving = [&] { return HasFileWithContent(tree); };
      TInterrupted const sent = InterruptedZep("send --clean-up 90 " + file + " " + server.Url("f"), fDir, isMoving, signal);
      EXPECT_EQ(sent.fSignal, signal);
      EXPECT_EQ(NamesIn(tree).size(), isRemoved ? 0u : 1u);
      if (isRemoved)
        EXPECT_THAT(sent.fOutput, EndsWith(": interrupted\n"));
      else
        EXPECT_THAT(
            sent.fOutput,
            AllOf(testing::ContainsRegex(": interrupted; the server may have a part of it: " + std::string(kPartUrl) + "\n"),
                  HasSubstr("/" + NamesIn(tree).front() + "\n")));
    }
}

// The relay withholds the command that removes the part, so the server never answers it.
class ZepCleanUpTest : public ZepTransferTest {
protected:
  std::vector<std::string> RelayArguments(std::string const& how) const {
    return {"--ftp", "--how", how, "--hold", "1", "DELE", "0", fServer->Port(), "100000"};
  }
  std::string fFile = Local("f", std::string(30000000, 'x'));
};

// libcurl alone would wait for two minutes.
TEST_F(ZepCleanUpTest, EndsAfterItsTimeWhenTheServerDoesNotAnswer) {
  TServer const relay("relay.py", RelayArguments("close"));
  auto const start = std::chrono::steady_clock::now();
  TProgramRun const run = Zep("send --clean-up 3 " + fFile + " " + fServer->UrlAt(relay.Port(), "f"));
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, testing::ContainsRegex("; the server may have a part of it: " + std::string(kPartUrl) + "\n"));
  EXPECT_GT(SecondsSince(start), 1) << "it waited";
  EXPECT_LT(SecondsSince(start), 60);
}

TEST_F(ZepCleanUpTest, AfterAnInterruptItEndsAfterItsTimeOrAtASecondInterrupt) {
  for (bool const isInterruptedAgain : {false, true}) {
    SCOPED_TRACE(isInterruptedAgain);
    std::size_t const loginsBefore = CountOf("PASS ", fServer->Log());
    TServer const relay("relay.py", RelayArguments("stall"));
    auto const isMoving = [&] { return HasFileWithContent(fServer->Tree().Path()); };
    auto const isCleaningUp = [&] { return CountOf("PASS ", fServer->Log()) == loginsBefore + 2; };
    std::function<bool()> const isReadyAgain = isInterruptedAgain ? isCleaningUp : std::function<bool()>();
    std::string const command = "send --clean-up " + std::string(isInterruptedAgain ? "3600 " : "3 ") + fFile + " ";
    auto const start = std::chrono::steady_clock::now();
    TInterrupted const sent = InterruptedZep(command + fServer->UrlAt(relay.Port(), "f"), fDir, isMoving, SIGINT, isReadyAgain);
    EXPECT_LT(SecondsSince(start), 110) << "libcurl alone would wait for two minutes";
    EXPECT_EQ(sent.fSignal, SIGINT);
    EXPECT_THAT(sent.fOutput,
                testing::ContainsRegex(": interrupted; the server may have a part of it: " + std::string(kPartUrl)));
    for (std::string const& name : NamesIn(fServer->Tree().Path())) fs::remove(Remote(name));
  }
}

// The server does not rename, so the file is sent directly to the final name, where the earlier file is. The relay breaks that
// connection, which is the second one if the server accepts the temporary name.
TEST_F(ZepTransferTest, TheLossOfTheEarlierFileIsReported) {
  constexpr uid_t kNobody = 65534;
  struct TRow {
    char const* fRefused;
    char const* fBroken;  // the connection
    char const* fReason;
  };
  TRow const rows[] = {{"RNFR", "1", "; the earlier file of that name is lost\n"},
                       {"STOR f.", "0", "; if there was an earlier file of that name, it is lost\n"}};
  std::string const file = Local("f", std::string(3000000, 'x'));
  for (TRow const& row : rows) {
    SCOPED_TRACE(row.fRefused);
    WriteFile(Remote("f"), "old");
    EXPECT_EQ(::chown(Remote("f").c_str(), kNobody, kNobody), 0);  // who may write to it
    TServer const relay("relay.py", {"--ftp", "--control", "--refuse", "0", row.fRefused, "--skip", row.fBroken, "--times", "1",
                                     "0", fServer->Port(), "100000"});
    TProgramRun const run = Zep("send --clean-up 90 " + file + " " + fServer->UrlAt(relay.Port(), "f"));
    EXPECT_EQ(run.fExitCode, kNothing);
    EXPECT_THAT(run.fOutput, EndsWith(row.fReason)) << fServer->Log();
    EXPECT_EQ(NamesIn(fServer->Tree().Path()), std::vector<std::string>());
  }
}

TEST_F(ZepTransferTest, UnderNohupATransferIgnoresAHangUp) {
  TFileServer const server("ftp", {{"EXTRA_CONFIG", "TransferRate RETR 200"}});  // KiB a second
  WriteFile(server.Tree().Path("f"), std::string(500000, 'x'));
  std::string const file = fDir.Path("f");
  TInterrupted const fetched = InterruptedZep(
      "get " + server.Url("f") + " " + file, fDir, [&] { return fs::exists(file + ".part"); }, SIGHUP, {}, "nohup ");
  EXPECT_EQ(fetched.fSignal, 0);
  EXPECT_THAT(fetched.fOutput, HasSubstr(file + ": 500000 bytes, SHA-256 "));
}

TEST(ZepRenameTest, AFileThatTheServerDoesNotRemoveIsNamed) {
  TTempDir const dir;
  WriteFile(dir.Path("f"), "text");
  struct {
    char const* fWhat;
    std::string fKind;
    char const* fConfig;
    char const* fBefore;   // the contents of the file of that name before
    char const* fLeft;     // the contents of the file that is left
    char const* fPurpose;  // of the file that is left
  } const rows[] = {
      {"its own temporary file", "ftp", "<Limit RNFR RNTO DELE>\nDenyAll\n</Limit>", "", "text",
       "a temporary file of this upload"},
      {"the file that was there", "sftp", "ForceCommand internal-sftp -P remove", "former", "former",
       "the file that was replaced"},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.fWhat);
    std::string const why = WhyNoServer(row.fKind + ".sh");
    NEEDS(why.empty(), why);
    TFileServer const server(row.fKind, {{"EXTRA_CONFIG", row.fConfig}});
    std::string const tree = server.Tree().Path("d/");
    if (*row.fBefore) fs::create_directory(tree);
    if (*row.fBefore) WriteFile(tree + "f", row.fBefore);
    TProgramRun const run = Zep("send --json " + dir.Path("f") + " " + server.Url("d/f"));
    EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput << server.Log();
    EXPECT_EQ(ReadFile(tree + "f"), "text");
    ASSERT_EQ(NamesIn(tree).size(), 2u) << run.fOutput << server.Log();
    std::string const left = NamesIn(tree).back();
    EXPECT_EQ(ReadFile(tree + left), row.fLeft);
    std::string const url = row.fKind + "://zep@127.0.0.1:" + server.Port() + "/d/" + left;
    EXPECT_THAT(run.fOutput, HasSubstr("zep: warning: the server did not remove " + url + ", " + row.fPurpose + "\n"));
    EXPECT_THAT(run.fOutput, testing::ContainsRegex("\"leftOnServer\": \\[[ \n]*\"" + url + "\""));
  }
}

TEST(ZepRenameTest, ADirectoryIsNotReplacedByAFile) {
  constexpr uid_t kNobody = 65534;
  TTempDir const dir;
  WriteFile(dir.Path("f"), "text");
  for (std::string const protocol : {"ftp", "sftp"}) {
    std::string const why = WhyNoServer(protocol + ".sh");
    NEEDS(why.empty(), why);
    TFileServer const server(protocol);
    TServedTree const& tree = server.Tree();
    fs::create_directories(tree.Path("d/uploads"));
    WriteFile(tree.Path("d/uploads/a"), "precious");
    fs::create_directory_symlink("uploads", tree.Path("d/link"));
    for (std::string const name : {"uploads", "link"}) {
      SCOPED_TRACE(protocol + " " + name);
      EXPECT_EQ(::chown(tree.Path("d").c_str(), name == "link" ? 0 : kNobody, 0), 0);  // who may write there; root by SFTP
      TProgramRun const run = Zep("send " + dir.Path("f") + " " + server.Url("d/" + name));
      EXPECT_EQ(run.fExitCode, kNothing);
      EXPECT_THAT(run.fOutput, EndsWith(": " + name + " is a directory; end the URL with \"/\"\n")) << server.Log();
    }
    EXPECT_EQ(NamesIn(tree.Path("d")), (std::vector<std::string>{"link", "uploads"}));
    EXPECT_EQ(NamesIn(tree.Path("d/uploads")), std::vector<std::string>{"a"});
    EXPECT_EQ(ReadFile(tree.Path("d/uploads/a")), "precious");
    EXPECT_TRUE(fs::is_symlink(tree.Path("d/link")));
  }
}

// The URL names a directory that the user may not enter or list, or whose check gets no answer.
class ZepHiddenDirectoryTest : public testing::Test {
protected:
  void Start(std::string const& protocol) {
    std::string const why = WhyNoServer(protocol + ".sh");
    NEEDS(why.empty(), why);
    fServer = std::make_unique<TFileServer>(protocol);
  }

  // Creates a directory with one file, which that user owns.
  void MakeDirectory(std::string const& name, uid_t owner, unsigned mode) const {
    std::string const path = fServer->Tree().Path(name);
    fs::create_directories(path);
    WriteFile(path + "/a", "precious");
    EXPECT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
    fs::permissions(path, static_cast<fs::perms>(mode));
  }

  TProgramRun Send(std::string const& options, std::string const& url) const {
    WriteFile(fDir.Path("f"), "text");
    return Zep("send " + options + fDir.Path("f") + " " + url);
  }

  void ExpectDirectoryAlone(std::string const& parent, std::string const& name) const {
    EXPECT_EQ(NamesIn(fServer->Tree().Path(parent)), std::vector<std::string>{name});
    EXPECT_EQ(ReadFile(fServer->Tree().Path(parent + "/" + name + "/a")), "precious");
  }

  static constexpr uid_t kFtpUser = 65534, kSftpGuest = 2999;
  TTempDir fDir;
  std::unique_ptr<TFileServer> fServer;
};

TEST_F(ZepHiddenDirectoryTest, OverFtpADirectoryThatCannotBeEnteredIsNotReplaced) {
  ASSERT_NO_FATAL_FAILURE(Start("ftp"));
  if (IsSkipped()) return;
  MakeDirectory("uploads", kFtpUser, 0);
  TProgramRun const run = Send("", fServer->Url("uploads"));
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, EndsWith(": 550; if uploads is a directory, end the URL with \"/\"\n")) << fServer->Log();
  ExpectDirectoryAlone("", "uploads");
}

TEST_F(ZepHiddenDirectoryTest, OverSftpADirectoryThatCannotBeListedIsNotReplaced) {
  ASSERT_NO_FATAL_FAILURE(Start("sftp"));
  if (IsSkipped()) return;
  std::string const url = "sftp://" + fServer->Host("guest") + "/incoming/uploads";
  MakeDirectory("incoming/uploads", kSftpGuest, 0333);
  TProgramRun run = Send("", url);
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, EndsWith(": uploads is a directory; end the URL with \"/\"\n"));
  ExpectDirectoryAlone("incoming", "uploads");

  // Its parent cannot be listed either.
  fs::permissions(fServer->Tree().Path("incoming"), static_cast<fs::perms>(0333));
  run = Send("", url);
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, EndsWith("; if uploads is a directory, end the URL with \"/\"\n"));
  ExpectDirectoryAlone("incoming", "uploads");
}

// The name of another file reads like a line of the listing that shows a regular file.
TEST_F(ZepHiddenDirectoryTest, OverSftpAForgedListingDoesNotReplaceADirectory) {
  ASSERT_NO_FATAL_FAILURE(Start("sftp"));
  if (IsSkipped()) return;
  std::string const d = fServer->Tree().Path("d"), line = "\n-rw-r--r--    1 0        0               4 Jan  1 00:00 uploads";
  fs::create_directory(d);
  for (int n = 0; n < 30; ++n) WriteFile(d + "/" + std::to_string(n) + line, "");  // any of them may be listed first
  MakeDirectory("d/uploads", 0, 0755);
  TProgramRun const run = Send("", fServer->Url("d/uploads"));
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, EndsWith(": uploads is a directory; end the URL with \"/\"\n"));
  EXPECT_EQ(ReadFile(d + "/uploads/a"), "precious");
}

TEST_F(ZepHiddenDirectoryTest, OverSftpAFileInADirectoryThatCannotBeListedIsReplaced) {
  ASSERT_NO_FATAL_FAILURE(Start("sftp"));
  if (IsSkipped()) return;
  std::string const incoming = fServer->Tree().Path("incoming");
  WriteFile(incoming + "/f", "old");
  EXPECT_EQ(::chown((incoming + "/f").c_str(), kSftpGuest, static_cast<gid_t>(-1)), 0);
  fs::permissions(incoming, static_cast<fs::perms>(0333));
  TProgramRun const run = Send("", "sftp://" + fServer->Host("guest") + "/incoming/f");
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_EQ(ReadFile(incoming + "/f"), "text");
  EXPECT_EQ(NamesIn(incoming), std::vector<std::string>{"f"});
}

TEST_F(ZepHiddenDirectoryTest, ACheckWithoutAnAnswerReplacesNothing) {
  ASSERT_NO_FATAL_FAILURE(Start("ftp"));
  if (IsSkipped()) return;
  MakeDirectory("uploads", kFtpUser, 0755);
  struct TRow {
    char const* fRelayOption;
    std::string fOptions;
    int fExitCode;
    std::string fReason;
  };
  TRow const rows[] = {{"--hold", "--stall 2 ", kStalled, ": no progress for 2 s\n"}, {"--cut", "", kNothing, "\n"}};
  for (TRow const& row : rows) {
    SCOPED_TRACE(row.fRelayOption);
    TServer const relay("relay.py", {"--ftp", row.fRelayOption, "1", "CWD uploads", "0", fServer->Port(), "1000000"});
    TProgramRun const run = Send(row.fOptions + "--clean-up 90 ", fServer->UrlAt(relay.Port(), "uploads"));
    EXPECT_EQ(run.fExitCode, row.fExitCode);
    EXPECT_THAT(run.fOutput, EndsWith(row.fReason));
    ExpectDirectoryAlone("", "uploads");
  }
}

// The server does not reveal whether the place has a file or a directory that cannot be entered.
TEST_F(ZepTransferTest, AFileIsNotRenamedWithoutProofThatItIsAFile) {
  TFileServer const server("ftp", {{"EXTRA_CONFIG", "<Directory />\nAllowOverwrite off\n</Directory>"}});
  WriteFile(server.Tree().Path("f"), "old");
  TServer const relay("relay.py", {"--ftp", "--hide-size", "0", server.Port(), "1000000"});
  TProgramRun const run = Zep("send " + Local("f", "new") + " " + server.UrlAt(relay.Port(), "f"));
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, EndsWith("; if f is a directory, end the URL with \"/\"\n")) << server.Log();
  EXPECT_EQ(NamesIn(server.Tree().Path()), std::vector<std::string>{"f"});
  EXPECT_EQ(ReadFile(server.Tree().Path("f")), "old");
}

// After the earlier file was renamed to make way, the relay refuses to rename any file to the final name.
TEST_F(ZepTransferTest, AMissingFileAfterFailedRenamingsIsReported) {
  TFileServer const server("ftp", {{"EXTRA_CONFIG", "<Directory />\nAllowOverwrite off\n</Directory>"}});
  std::string const tree = server.Tree().Path();
  WriteFile(tree + "/f", "old");
  std::vector<std::string> arguments = {"--ftp", "--refuse", "0", "STOR f\r"};
  for (char const* const renaming : {"3", "4", "5"})  // of the new file, of the earlier file, and of that once more
    for (std::string const word : {"--refuse", renaming, "RNFR"}) arguments.push_back(word);
  for (std::string const& word : {std::string("0"), server.Port(), std::string("1000000")}) arguments.push_back(word);
  TServer const relay("relay.py", arguments);
  TProgramRun const run = Zep("send " + Local("f", "new") + " " + server.UrlAt(relay.Port(), "f"));
  EXPECT_EQ(run.fExitCode, kNothing);
  ASSERT_EQ(NamesIn(tree).size(), 1u) << run.fOutput << server.Log();
  std::string const former = NamesIn(tree).front(), url = "ftp://zep@127.0.0.1:" + relay.Port() + "/";
  EXPECT_EQ(ReadFile(tree + "/" + former), "old");
  EXPECT_THAT(run.fOutput, EndsWith("; no file has the name " + url + "f now: the earlier file is " + url + former + "\n"));
}

// The server opens or renames a file, and the relay loses its reply. After that the server is either unreachable or reachable.
class ZepLostReplyTest : public testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    std::string const why = WhyNoServer("sftp.sh");
    NEEDS(why.empty(), why);
    fServer = std::make_unique<TFileServer>("sftp");
    WriteFile(fDir.Path("f"), "new");
    fs::create_directory(Tree());
  }

  std::string Tree() const { return fServer->Tree().Path("d"); }

  // Sends the file through a relay that loses the reply when the files on the server have reached this state.
  TProgramRun Send(std::string const& event, std::string const& files) const {
    std::vector<std::string> arguments = {"--lose", event, Tree() + "/" + files, "0", fServer->Port(), "1000000000"};
    if (IsReachableAgain()) arguments.insert(arguments.begin(), {"--times", "1"});
    TServer const relay("relay.py", arguments);
    return Zep("send --json --clean-up 90 " + fDir.Path("f") + " " + fServer->UrlAt(relay.Port(), "d/f"));
  }

  static bool IsReachableAgain() { return GetParam(); }

  // Expects the server to have files with these contents besides "f", and the message and the document to name them.
  void ExpectLeft(TProgramRun const& run, std::vector<std::string> const& contents) const {
    std::vector<std::string> found;
    for (std::string const& name : NamesIn(Tree()))
      if (name != "f") {
        found.push_back(ReadFile(Tree() + "/" + name));
        EXPECT_EQ(CountOf("/d/" + name, run.fOutput), 3u)
            << "the reason in message and document, and leftOnServer: " << run.fOutput;
      }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, contents) << run.fOutput;
  }

  TTempDir fDir;
  std::unique_ptr<TFileServer> fServer;
};

TEST_P(ZepLostReplyTest, TheEarlierFileThatMadeWayIsRestoredOrNamed) {
  WriteFile(Tree() + "/f", "old");
  TProgramRun const run = Send("missing", "f");
  EXPECT_EQ(run.fExitCode, kNothing) << run.fOutput;
  EXPECT_EQ(ReadFile(Tree() + "/f"), IsReachableAgain() ? "old" : "");
  ExpectLeft(run, IsReachableAgain() ? std::vector<std::string>{} : std::vector<std::string>{"new", "old"});
}

TEST_P(ZepLostReplyTest, TheTemporaryFileIsRemovedOrNamed) {
  TProgramRun const run = Send("made", "f.*.part");
  EXPECT_EQ(run.fExitCode, kNothing) << run.fOutput;
  EXPECT_FALSE(fs::exists(Tree() + "/f"));
  ExpectLeft(run, IsReachableAgain() ? std::vector<std::string>{} : std::vector<std::string>{""});
}

TEST_P(ZepLostReplyTest, TheNameOfACompleteFileIsReported) {
  TProgramRun const run = Send("made", "f");
  EXPECT_EQ(run.fExitCode, kNothing) << run.fOutput;
  EXPECT_EQ(ReadFile(Tree() + "/f"), "new");
  EXPECT_THAT(run.fOutput,
              testing::ContainsRegex(": the connection was lost before the server answered; the server may have a part "
                                     "of it: sftp://[^ ]*/d/f\\.[0-9a-f]{8}\\.part, or the complete file: "
                                     "sftp://[^ ]*/d/f\n"));
}

INSTANTIATE_TEST_SUITE_P(With, ZepLostReplyTest, testing::Bool(),
                         [](auto const& isReachable) { return isReachable.param ? "AServerThatIsBack" : "NoServerAfterwards"; });

TEST(ZepRenameTest, OverSftpTheModeOfAReplacedFileStays) {
  std::string const why = WhyNoServer("sftp.sh");
  NEEDS(why.empty(), why);
  TFileServer const server("sftp");
  TTempDir const dir;
  WriteFile(dir.Path("f"), "new");
  std::string const d = server.Tree().Path("d");
  fs::create_directory(d);
  WriteFile(d + "/a secret", "old");
  WriteFile(d + "/secret", "old");
  WriteFile(d + "/v1", "version 1");
  fs::create_symlink("v1", d + "/latest");
  fs::permissions(d + "/a secret", static_cast<fs::perms>(0644));
  for (unsigned const mode : {0600u, 0750u}) {
    fs::permissions(d + "/secret", static_cast<fs::perms>(mode));
    TProgramRun const run = Zep("send " + dir.Path("f") + " " + server.Url("d/secret"));
    EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
    EXPECT_EQ(ModeOf(d + "/secret"), mode);
    EXPECT_EQ(ReadFile(d + "/secret"), "new");
  }
  // The link itself is replaced.
  EXPECT_EQ(Zep("send " + dir.Path("f") + " " + server.Url("d/latest")).fExitCode, kComplete);
  EXPECT_FALSE(fs::is_symlink(d + "/latest"));
  EXPECT_EQ(ModeOf(d + "/latest"), 0644u);
  EXPECT_EQ(ReadFile(d + "/latest"), "new");
  EXPECT_EQ(ReadFile(d + "/v1"), "version 1");
  EXPECT_EQ(NamesIn(d), (std::vector<std::string>{"a secret", "latest", "secret", "v1"}));
}

// The server does not rename onto a file. The relay withholds the last renaming, which gives the new file its name.
TEST_F(ZepTransferTest, AnInterruptBetweenTheRenamingsRestoresTheEarlierFile) {
  TFileServer const server("ftp", {{"EXTRA_CONFIG", "<Directory />\nAllowOverwrite off\n</Directory>"}});
  WriteFile(server.Tree().Path("f"), "old");
  std::string const file = Local("f", "new"), held = fDir.Path("held"), tree = server.Tree().Path();
  TServer const relay("relay.py", {"--ftp", "--hold", "2", "RNTO f\r", "--held", held, "0", server.Port(), "100000"});
  TInterrupted const sent = InterruptedZep(
      "send --clean-up 90 " + file + " " + server.UrlAt(relay.Port(), "f"), fDir, [&] { return fs::exists(held); }, SIGINT);
  EXPECT_EQ(sent.fSignal, SIGINT);
  EXPECT_THAT(sent.fOutput, EndsWith(": interrupted\n")) << server.Log();
  EXPECT_EQ(NamesIn(tree), std::vector<std::string>{"f"});
  EXPECT_EQ(ReadFile(tree + "/f"), "old");
}

// Runs `transfer` with a stall limit in seconds that is shorter than the transfer. Under load a transfer may stall for that long
// even before the login; then the limit and the length of the transfer are tripled.
TProgramRun RunLongerThanTheLimit(std::function<TProgramRun(int stallSeconds)> const& transfer) {
  TProgramRun run{"", kStalled};
  for (int stallSeconds = 2; run.fExitCode == kStalled && stallSeconds < 60; stallSeconds *= 3) run = transfer(stallSeconds);
  return run;
}

TEST_F(ZepCleanUpTest, MayTakeLongerThanTheStallLimit) {
  TServer const relay("relay.py", RelayArguments("close"));
  TProgramRun const run = RunLongerThanTheLimit([&](int stallSeconds) {
    return Zep("send --stall " + std::to_string(stallSeconds) + " --clean-up " + std::to_string(4 * stallSeconds) + " " + fFile +
               " " + fServer->UrlAt(relay.Port(), "f"));
  });
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, AllOf(HasSubstr("Error performing command: "), HasSubstr("; the server may have a part of it: ")));
}

// The waiting process does not run as root, and cannot inspect the process of the upload, which has the password.
TEST_F(ZepTransferTest, AnUnprivilegedUserSeesTheProgressOfAnUpload) {
  TFileServer const server("ftp", {{"EXTRA_CONFIG", "TransferRate STOR 5000"}});  // KiB a second
  fs::permissions(fDir.Path(), static_cast<fs::perms>(0755));
  TProgramRun const run = RunLongerThanTheLimit([&](int stallSeconds) {
    std::string const file = Local("f", std::string(static_cast<std::size_t>(stallSeconds) * 10000000, 'x'));
    return RunProgram("HOME=/nowhere NETRC= setpriv --reuid=65534 --regid=65534 --clear-groups " + kZep + "send --stall " +
                      std::to_string(stallSeconds) + " " + file + " " + server.Url("g") + " < /dev/null 2>&1");
  });
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_EQ(fs::file_size(server.Tree().Path("g")), fs::file_size(fDir.Path("f")));
}

TEST_F(ZepTransferTest, ANetrcThatEveryUserMayReadIsWarnedOf) {
  std::string const file = Local("f", "text"), netrc = Local("netrc", "machine 127.0.0.1 login zep password secret\n");
  std::string const command = "send --quiet --netrc " + netrc + " " + file + " ftp://127.0.0.1:" + fServer->Port() + "/f";
  fs::permissions(netrc, static_cast<fs::perms>(0644));
  EXPECT_EQ(Zep(command).fOutput,
            "zep: warning: every user may read the passwords in " + netrc + " (mode 0644); chmod 600 makes it private\n");
  fs::permissions(netrc, static_cast<fs::perms>(0600));
  EXPECT_EQ(Zep(command).fOutput, "");
}

// Root can read every file, so the test uses a directory as a file that cannot be read.
TEST_F(ZepTransferTest, AnUnreadableNetrcIsReported) {
  std::string const file = Local("f", "text"), url = " ftp://zep@127.0.0.1:" + fServer->Port() + "/f";
  std::string const line = "machine 127.0.0.1 login zep password secret\n";
  std::string const tooLong = Private("long", line + std::string(1 << 20, '#')), directory = fDir.Path("directory");
  std::string const longest = Private("longest", line + std::string((1 << 20) - line.size(), '#'));
  fs::create_directory(directory);
  EXPECT_EQ(Zep("send --quiet --netrc " + longest + " " + file + url).fOutput, "");
  struct TRow {
    std::string fNetrc, fReason;
  };
  for (TRow const& row : {TRow{tooLong, "it is longer than 1 MiB"}, TRow{directory, "Is a directory"}}) {
    SCOPED_TRACE(row.fReason);
    TProgramRun const refused = Zep("send --netrc " + row.fNetrc + " " + file + url);
    EXPECT_EQ(refused.fExitCode, kUsage);
    EXPECT_EQ(refused.fOutput, "zep: " + row.fNetrc + ": " + row.fReason + "\n");
    TProgramRun const warned = RunProgram("NETRC=" + row.fNetrc + " " + kZep + "send " + file + url + " < /dev/null 2>&1");
    EXPECT_EQ(warned.fExitCode, kNothing);
    EXPECT_THAT(warned.fOutput,
                testing::StartsWith("zep: warning: " + row.fNetrc + " cannot be read and is ignored: " + row.fReason + "\n"));
  }
}

// Under load the download may stall before the relay has passed 100,000 bytes; then a longer limit is tried.
TEST_F(ZepTransferTest, ADownloadThatStallsIsEnded) {
  WriteFile(Remote("big"), std::string(30000000, 'x'));
  TServer const relay("relay.py", {"--ftp", "--how", "stall", "0", fServer->Port(), "100000"});
  std::string const part = fDir.Path("f.part");
  std::string stall;
  TProgramRun run{"", -1};
  for (char const* const seconds : {"1", "5", "30"}) {
    fs::remove(part);
    stall = seconds;
    run = Zep("get --stall " + stall + " " + fServer->UrlAt(relay.Port(), "big") + " " + fDir.Path("f"));
    EXPECT_EQ(run.fExitCode, kStalled);
    if (fs::exists(part) && fs::file_size(part) == 100000) break;
  }
  EXPECT_THAT(run.fOutput, EndsWith(": no progress for " + stall + " s; the 97.7 KiB that arrived are in " + part + "\n"));
  EXPECT_FALSE(fs::exists(fDir.Path("f")));
}

TEST_F(ZepTransferTest, AnUploadThatStallsIsEndedAndItsPartRemoved) {
  std::string const file = Local("f", std::string(30000000, 'x'));
  TServer const relay("relay.py", {"--ftp", "--how", "stall", "0", fServer->Port(), "100000"});
  TProgramRun const run = Zep("send --stall 2 --clean-up 90 " + file + " " + fServer->UrlAt(relay.Port(), "up"));
  EXPECT_EQ(run.fExitCode, kStalled);
  EXPECT_THAT(run.fOutput, EndsWith(": no progress for 2 s\n"));
  EXPECT_EQ(NamesIn(fServer->Tree().Path()), std::vector<std::string>());
}

TEST(ZepSlowTransferTest, ASlowDownloadIsNotStalled) {
  std::string const why = WhyNoServer("ftp.sh");
  NEEDS(why.empty(), why);
  TFileServer const server("ftp", {{"EXTRA_CONFIG", "TransferRate RETR 200"}});  // KiB a second
  TTempDir const dir;
  TProgramRun const run = RunLongerThanTheLimit([&](int stallSeconds) {
    WriteFile(server.Tree().Path("f"), std::string(static_cast<std::size_t>(stallSeconds) * 300000, 'x'));
    return Zep("get --stall " + std::to_string(stallSeconds) + " " + server.Url("f") + " " + dir.Path("f"));
  });
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_EQ(fs::file_size(dir.Path("f")), fs::file_size(server.Tree().Path("f")));
}

// A second download into the same file does not change the part of the first one.
TEST_F(ZepTransferTest, OnlyOneDownloadAtATimeWritesAFile) {
  WriteFile(Remote("f"), std::string(3000000, 'x'));
  TServer relay("relay.py", {"--ftp", "--how", "stall", "0", fServer->Port(), "100000"});
  std::string const file = fDir.Path("f"), part = file + ".part";
  TProgramRun first{"", -1};
  std::thread running([&] { first = Zep("get " + fServer->UrlAt(relay.Port(), "f") + " " + file); });
  EXPECT_TRUE(IsTrueSoon([&] { return HasSize(part, 100000); }));
  TProgramRun const second = Zep("get " + Url("f") + " " + file);
  EXPECT_EQ(second.fExitCode, kNotWritten);
  EXPECT_THAT(second.fOutput, EndsWith("/f, " + part + ": another zep is using the file; try again when it has ended\n"));
  EXPECT_EQ(OpenFlagsOf(part + ".lock") & O_ACCMODE, O_RDWR) << "NFS locks only files that are open for writing";
  relay.Stop();
  running.join();
  EXPECT_EQ(first.fExitCode, kNothing) << first.fOutput;
  EXPECT_TRUE(ReadFile(part) == std::string(100000, 'x'));
  EXPECT_EQ(NamesIn(fDir.Path()), (std::vector<std::string>{"f.part", "f.part.from"}));
}

TEST_F(ZepTransferTest, TheFilesOfAKilledDownloadAreReused) {
  WriteFile(Remote("f"), "text");
  Local("f.part", "old");
  Local("f.part.lock", "");
  EXPECT_EQ(Zep("get " + Url("f") + " " + fDir.Path("f")).fExitCode, kComplete);
  EXPECT_EQ(ReadFile(fDir.Path("f")), "text");
  EXPECT_EQ(NamesIn(fDir.Path()), std::vector<std::string>{"f"});
}

TEST_F(ZepTransferTest, AForeignFileWithTheNameOfALockStays) {
  WriteFile(Remote("f"), "text");
  std::string const lock = Local("f.part.lock", "letters from home\n");
  EXPECT_EQ(Zep("get " + Url("f") + " " + fDir.Path("f")).fExitCode, kComplete);
  EXPECT_EQ(ReadFile(fDir.Path("f")), "text");
  EXPECT_TRUE(fs::exists(lock));
  fs::remove(lock);
  ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
  TProgramRun const run = Zep("get --force " + Url("f") + " " + fDir.Path("f"));
  EXPECT_EQ(run.fExitCode, kNotWritten);
  EXPECT_THAT(run.fOutput, EndsWith(": " + lock + " is not a regular file\n"));
  EXPECT_TRUE(fs::is_fifo(lock));
}

TEST_F(ZepTransferTest, ADownloadKeepsTheModeOfTheFileThatItReplaces) {
  WriteFile(Remote("f"), "new");
  std::string const file = Local("f", "old"), command = "get --force " + Url("f") + " " + file;
  for (unsigned const mode : {0600u, 0640u, 0664u}) {
    fs::permissions(file, static_cast<fs::perms>(mode));
    ASSERT_EQ(Zep(command).fExitCode, kComplete);
    EXPECT_EQ(ModeOf(file), mode);
  }
  fs::remove(file);
  ASSERT_EQ(RunProgram("umask 027; NETRC= HOME=/nowhere " + kZep + "get --quiet " + Url("f") + " " + file).fExitCode, kComplete);
  EXPECT_EQ(ModeOf(file), 0640u) << "a new file has the mode that the umask allows";
}

TEST_F(ZepTransferTest, OnlyTheOwnerMayReadAPart) {
  WriteFile(Remote("big"), std::string(3000000, 'x'));
  TServer const relay("relay.py", {"--ftp", "--control", "0", fServer->Port(), "100000"});
  std::string const file = Private("f", "old"), part = Local("f.part", "of old");
  fs::permissions(part, static_cast<fs::perms>(0644));
  ASSERT_EQ(Zep("get --force " + fServer->UrlAt(relay.Port(), "big") + " " + file).fExitCode, kNothing);
  EXPECT_GT(fs::file_size(part), 6u);
  EXPECT_EQ(ModeOf(part), 0600u);
}

// The relay delays the end of the connection until the part has been changed.
TEST_F(ZepTransferTest, APartThatIsNoLongerTheDownloadDoesNotReplaceTheFile) {
  WriteFile(Remote("f"), "text");
  std::string const file = Local("f", "old"), part = file + ".part", other = Local("other", "text");
  std::string const held = fDir.Path("held"), release = fDir.Path("release");
  struct TRow {
    char const* fWhat;
    std::function<void()> fChange;
  };
  TRow const rows[] = {{"removed", [&] { fs::remove(part); }},
                       {"grown", [&] { std::ofstream(part, std::ios::app) << "more"; }},
                       {"replaced by another file", [&] { fs::rename(other, part); }},
                       {"replaced by a link", [&] {
                          fs::remove(part);
                          fs::create_symlink("other", part);
                        }}};
  for (TRow const& row : rows) {
    SCOPED_TRACE(row.fWhat);
    Local("other", "text");
    for (std::string const& path : {held, release, part}) fs::remove(path);
    TServer const relay("relay.py",
                        {"--ftp", "--hold", "1", "QUIT", "--held", held, "--release", release, "0", fServer->Port(), "1000000"});
    TProgramRun run{"", -1};
    std::thread running([&] { run = Zep("get --force " + fServer->UrlAt(relay.Port(), "f") + " " + file); });
    EXPECT_TRUE(IsTrueSoon([&] { return fs::exists(held); }));
    row.fChange();
    WriteFile(release, "");
    running.join();
    EXPECT_EQ(run.fExitCode, kNotWritten);
    EXPECT_THAT(run.fOutput, EndsWith(", " + part + ": another program changed or removed this file during the download\n"));
    EXPECT_EQ(ReadFile(file), "old");
  }
}

// Creates an empty file as soon as a file of that name in the directory is deleted. Waits for at most two minutes.
void MakeWhenDeleted(int watch, std::string const& directory, std::string const& name) {
  pollfd deleted{watch, POLLIN, 0};
  if (::poll(&deleted, 1, 120000) <= 0) return;
  alignas(inotify_event) char events[4096];
  ssize_t const got = ::read(watch, events, sizeof events);
  for (ssize_t at = 0; at < got;) {
    auto const* const event = reinterpret_cast<inotify_event const*>(events + at);
    if (event->name == name) ::close(::open((directory + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    at += static_cast<ssize_t>(sizeof *event + event->len);
  }
}

// Another program creates a file with the name of the part after zep has checked it.
TEST_F(ZepTransferTest, AnotherProgramsFileIsNotOverwrittenByADownload) {
  WriteFile(Remote("f"), "text");
  std::string const file = fDir.Path("f");
  std::string reason;
  for (int tries = 0; tries < 20 && reason.empty(); ++tries) {  // most of them hit the right moment
    fs::remove(file);
    fs::remove(file + ".part");
    int const watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, fDir.Path().c_str(), IN_DELETE), 0);
    std::thread other([&] { MakeWhenDeleted(watch, fDir.Path(), "f.part"); });
    TProgramRun const run = Zep("get " + Url("f") + " " + file);
    other.join();
    ::close(watch);
    if (run.fExitCode == kComplete) {
      EXPECT_EQ(ReadFile(file), "text");
      continue;
    }
    EXPECT_EQ(run.fExitCode, kNotWritten);
    EXPECT_FALSE(fs::exists(file));
    reason = run.fOutput;
  }
  EXPECT_THAT(reason, EndsWith("/f, " + file + ".part: another program has created this file in the meantime\n"));
}

TEST_F(ZepTransferTest, AFullDiskIsNamed) {
  NEEDS(MayMount(), "the right to mount");
  WriteFile(Remote("big"), std::string(3000000, 'x'));
  fs::create_directory(fDir.Path("small"));
  std::string const outcome = InChild([&]() -> std::string {
    if (!MountTmpfs(fDir.Path("small"), "size=64k")) return "no mount";
    TProgramRun const run = Zep("get " + Url("big") + " " + fDir.Path("small/f"));
    return std::to_string(run.fExitCode) + run.fOutput + (fs::exists(fDir.Path("small/f")) ? "looks complete" : "");
  });
  EXPECT_THAT(outcome, testing::StartsWith("73zep: ftp://zep@"));
  EXPECT_THAT(outcome, HasSubstr("No space left on device; the 60 KiB that arrived are in " + fDir.Path("small/f.part") + "\n"));
  EXPECT_THAT(outcome, Not(HasSubstr("looks complete")));
}

TEST_F(ZepTransferTest, AFullDiskIsNotBlamedForTheRefusalOfTheServer) {
  NEEDS(MayMount(), "the right to mount");
  fs::create_directory(fDir.Path("small"));
  std::string const outcome = InChild([&]() -> std::string {
    if (!MountTmpfs(fDir.Path("small"), "size=64k")) return "no mount";
    WriteFile(fDir.Path("small/f.part"), std::string(65536, 'x'));
    TProgramRun const run = Zep("get " + Url("missing") + " " + fDir.Path("small/f"));
    return std::to_string(run.fExitCode) + run.fOutput;
  });
  EXPECT_THAT(outcome, testing::StartsWith("1zep: ftp://zep@"));
  EXPECT_THAT(outcome, HasSubstr(": The file does not exist; the 64 KiB that arrived are in "));
}

#ifdef FAILING_READ
TEST_F(ZepTransferTest, APartThatCannotBeFlushedDoesNotReplaceTheFile) {
  WriteFile(Remote("f"), "text");
  std::string const file = Local("f", "old");
  TProgramRun const run = RunProgram("HOME=/nowhere NETRC= LD_PRELOAD=" FAILING_READ " ZEP_TEST_FAILING_SYNC=" + file + ".part " +
                                     kZep + "get --force " + Url("f") + " " + file + " < /dev/null 2>&1");
  EXPECT_EQ(run.fExitCode, kNotWritten) << run.fOutput;
  EXPECT_THAT(run.fOutput, EndsWith(": Input/output error; the 4 B that arrived are in " + file + ".part\n"));
  EXPECT_EQ(ReadFile(file), "old");
}
#endif

TEST_F(ZepTransferTest, EachKindOfFailureHasItsStatus) {
  NEEDS(MayMount(), "the right to mount");
  TClosedPort const closed;
  std::string const file = Local("f", "text"), port = fServer->Port(), nobody = closed.Number();
  struct TRow {
    std::string fArguments;
    int fExitCode;
    std::string fReason;
  };
  TRow const rows[] = {
      {"send " + file + " ftp://zep:topsecret@127.0.0.1:" + port + "/f", kNothing,
       "Error performing command: Access denied: 530"},
      {"get ftp://zep:topsecret@127.0.0.1:" + port + "/f " + fDir.Path("x"), kNothing, "Access denied: 530; nothing arrived"},
      {"send " + file + " ftp://zep:topsecret@127.0.0.1:" + nobody + "/f", kNoConnection,
       ": Error connecting to Server: 127.0.0.1 refuses connections to port " + nobody + ";"},
      {"send " + file + " zep:topsecret@127.0.0.1:" + nobody, kNoConnection,
       ": Error connecting to Server: 127.0.0.1 refuses connections to port " + nobody + ";"},
      {"send " + file + " ftp://zep:topsecret@no-such-host.invalid/f", kNoConnection,
       ": Error connecting to Server: the host name no-such-host.invalid "},
      {"send " + file + " --as x ftp://zep:topsecret@127.0.0.1/f", kUsage, "the URL already contains the file name"},
      {"get ftp://zep:topsecret@127.0.0.1:" + nobody + "/f " + fDir.Path("x"), kNoConnection, "Error connecting to Server"},
      {"send " + fDir.Path("none") + " ftp://zep:topsecret@127.0.0.1/f", kNoInput, "No such file or directory"},
      {"send " + fDir.Path() + " ftp://zep:topsecret@127.0.0.1/f", kNoInput, "it is not a regular file"},
      {"send " + file + " http://zep:topsecret@127.0.0.1/f", kUsage, "only ftp:// and sftp:// are supported"},
      {"send " + file + " ftp://zep:topsecret@127.0.0.1:0/f", kUsage, "a port is a number from 1 to 65535"},
      {"send " + file + " ftp://zep:topsecret@/f", kUsage, "the host is missing"},
      {"send " + file + " 'ftp://zep:topsecret@a b/f'", kUsage,
       "the host contains a character that is not allowed in a host name"},
      {"send " + file + " zep:topsecret@127.0.0.1/f", kUsage,
       "a host alone has no path; write a URL that begins with ftp:// or sftp://"},
      {"get zep:topsecret@127.0.0.1 " + fDir.Path("x"), kUsage, "a URL is needed, ftp:// or sftp://"},
      {"get ftp://zep:topsecret@127.0.0.1 " + fDir.Path("x"), kUsage, "the URL names a directory; add the name of a file"},
      {"get ftp://zep:topsecret@127.0.0.1/d/ " + fDir.Path("x"), kUsage, "the URL names a directory; add the name of a file"},
      {"send " + file + " ftp://h/f ftp://zep:topsecret@127.0.0.1/f", kUsage, "one unexpected argument"},
      {"send " + file + " ftp://h/f -- ftp://zep:topsecret@127.0.0.1/f", kUsage, "one unexpected argument"},
      {"send " + file + " ftp://h/f --password=topsecret", kUsage, "unknown option --password\n"},
      {"send --stall=-1 " + file + " ftp://zep:topsecret@127.0.0.1/f", kUsage, "--stall"},
      {"report --send ftp://zep:topsecret@127.0.0.1:bad/", kUsage, "a port is a number from 1 to 65535"},
      {"report --send h --password=topsecret", kUsage, "unknown option --password\n"},
      {"send " + file + " ftp://zep:12/topsecret@127.0.0.1/f", kUsage, "the first \"/\" comes before an \"@\""},
      {"send " + file + " zep:12/topsecret@127.0.0.1", kUsage, "the first \"/\" comes before an \"@\""},
      {"get ftp://zep:12/topsecret@127.0.0.1/f " + fDir.Path("x"), kUsage, "the first \"/\" comes before an \"@\""},
      {"report --send ftp://zep:12/topsecret@127.0.0.1/", kUsage, "the first \"/\" comes before an \"@\""},
  };
  for (TRow const& row : rows) {
    SCOPED_TRACE(row.fArguments);
    TProgramRun const run = Zep(row.fArguments);
    EXPECT_EQ(run.fExitCode, row.fExitCode);
    EXPECT_THAT(run.fOutput, AllOf(HasSubstr(row.fReason), Not(HasSubstr("topsecret"))));
  }

  EXPECT_EQ(InChild([&]() -> std::string {
              if (!HideLibcurl()) return "libcurl could not be hidden";
              TProgramRun const run = Zep("send " + file + " " + Url("f"));
              return std::to_string(run.fExitCode) + " " + run.fOutput.substr(run.fOutput.find("Error"));
            }),
            "69 Error opening curl library: libcurl.so.2: cannot open shared object file: No such file or directory; install the "
            "package libcurl4\n");
}

// The server answers, but a firewall rejects the connections to the ports that it names for the data.
TEST_F(ZepTransferTest, ARefusedDataConnectionIsNamed) {
  WriteFile(Remote("f"), "text");
  TServer const relay("relay.py", {"--ftp", "--no-data", "0", fServer->Port(), "0"});
  std::string const url = fServer->UrlAt(relay.Port(), "f"), file = Local("f", "text");
  for (std::string const& command : {"send " + file + " " + url, "get --force " + url + " " + file}) {
    SCOPED_TRACE(command);
    TProgramRun const run = Zep(command);
    EXPECT_EQ(run.fExitCode, kNoConnection);
    EXPECT_THAT(
        run.fOutput,
        testing::ContainsRegex(": Error connecting to Server: the server answers, but its data port cannot be reached; does a "
                               "firewall let its passive ports through\\? \\(Failed to connect to 127.0.0.1 port [0-9]+ .*\\)"));
    EXPECT_THAT(run.fOutput, Not(HasSubstr("the server may have a part")));
  }
}

TEST(ZepSilentHostTest, AHostThatDoesNotAnswerIsNoConnection) {
  TTempDir const dir;
  WriteFile(dir.Path("f"), "text");
  TSilentPort const port;
  std::string const place = "127.0.0.1:" + port.Number();
  std::vector<std::string> const commands = {"send --stall 1 " + dir.Path("f") + " ftp://" + place + "/f",
                                             "get --stall 1 sftp://" + place + "/f " + dir.Path("x"),
                                             "proxy-check --stall 1 " + place};
  std::vector<TProgramRun> runs(commands.size());
  std::vector<std::thread> running;  // in parallel, because each takes seconds
  for (std::size_t n = 0; n < commands.size(); ++n) running.emplace_back([&, n] { runs[n] = Zep(commands[n]); });
  for (std::thread& one : running) one.join();
  for (std::size_t n = 0; n < commands.size(); ++n) {
    EXPECT_EQ(runs[n].fExitCode, kNoConnection) << commands[n];
    EXPECT_THAT(runs[n].fOutput, HasSubstr(": 127.0.0.1 does not answer at port " + port.Number() + "; is it on, "));
  }
}

// Both are created while the relay delays the end of the connection.
TEST_F(ZepTransferTest, AnotherProgramsFileAndLockStayAndThePartStaysPrivate) {
  WriteFile(Remote("f"), "text");
  std::string const file = fDir.Path("f"), lock = file + ".part.lock";
  std::string const held = fDir.Path("held"), release = fDir.Path("release");
  TServer const relay("relay.py",
                      {"--ftp", "--hold", "1", "QUIT", "--held", held, "--release", release, "0", fServer->Port(), "1000000"});
  TProgramRun run{"", -1};
  std::thread running([&] { run = Zep("get " + fServer->UrlAt(relay.Port(), "f") + " " + file); });
  EXPECT_TRUE(IsTrueSoon([&] { return fs::exists(held); }));
  WriteFile(file, "of another program");
  fs::remove(lock);
  WriteFile(lock, "");
  WriteFile(release, "");
  running.join();
  EXPECT_EQ(run.fExitCode, kNotWritten);
  EXPECT_THAT(run.fOutput, EndsWith(": it arrived, but is still " + file + ".part: File exists\n"));
  EXPECT_EQ(ReadFile(file), "of another program");
  EXPECT_EQ(ModeOf(file + ".part"), 0600u);
  EXPECT_TRUE(fs::exists(lock));
}

TEST_F(ZepTransferTest, AnUnreadableFileIsNotSent) {
  struct TRow {
    std::string fFile, fReason;
  };
  for (TRow const& row : {TRow{fDir.Path(), "it is not a regular file"}, TRow{"/proc/self/mem", "Input/output error"}}) {
    TProgramRun const run = Zep("send --as name " + row.fFile + " " + Url(""));
    EXPECT_EQ(run.fExitCode, kNoInput);
    EXPECT_THAT(run.fOutput, EndsWith("/name, " + row.fFile + ": " + row.fReason + "\n"));
  }
  EXPECT_EQ(NamesIn(fServer->Tree().Path()), std::vector<std::string>());
}

#ifdef FAILING_READ
TEST_F(ZepTransferTest, AFileWithAReadErrorLeavesNothingOnTheServer) {
  std::string const file = Local("f", std::string(300000, 'x'));
  TProgramRun const run =
      RunProgram("HOME=/nowhere NETRC= LD_PRELOAD=" FAILING_READ " ZEP_TEST_FAILING_BYTE=150000" +
                 (" ZEP_TEST_FAILING_FILE=" + file + " " + kZep + "send " + file + " " + Url("f")) + " < /dev/null 2>&1");
  EXPECT_EQ(run.fExitCode, kNoInput) << run.fOutput;
  EXPECT_THAT(run.fOutput, HasSubstr("Input/output error")) << run.fOutput;
  EXPECT_EQ(NamesIn(fServer->Tree().Path()), std::vector<std::string>());
}
#endif

TEST_F(ZepTransferTest, AnAtSignInAPathIsNotAPassword) {
  std::string const file = Local("f", "text");
  EXPECT_EQ(Zep("send " + file + " " + Url("a@b")).fExitCode, kComplete) << "after a user";
  EXPECT_EQ(ReadFile(Remote("a@b")), "text");
  TClosedPort const closed;
  EXPECT_EQ(Zep("send " + file + " ftp://127.0.0.1:" + closed.Number() + "/a%40b").fExitCode, kNoConnection) << "percent-encoded";
  EXPECT_NE(Zep("send " + file + " ftp://[::1]/a@b").fExitCode, kUsage) << "colons within an address";
}

// The file changes after its last byte was sent, while the relay delays the renaming.
TEST_F(ZepTransferTest, AFileThatChangesDuringTheUploadIsReported) {
  std::string const file = fDir.Path("f"), held = fDir.Path("held"), release = fDir.Path("release");
  struct TRow {
    char const* fName;
    std::function<void()> fChange;
  };
  TRow const rows[] = {{"grown", [&] { std::ofstream(file, std::ios::app) << "more"; }},
                       {"gone", [&] { fs::remove(file); }},
                       {"another", [&] {
                          WriteFile(file + ".new", "text");
                          fs::rename(file + ".new", file);
                        }}};
  for (TRow const& row : rows) {
    SCOPED_TRACE(row.fName);
    WriteFile(file, "text");
    for (std::string const& mark : {held, release}) fs::remove(mark);
    std::vector<std::string> const holding = {"--ftp", "--hold", "1", "RNTO", "--held", held, "--release", release};
    std::vector<std::string> arguments = holding;
    for (std::string const& argument : {std::string("0"), fServer->Port(), std::string("1000000")}) arguments.push_back(argument);
    TServer const relay("relay.py", arguments);
    TProgramRun run{"", -1};
    std::thread running([&] { run = Zep("send " + file + " " + fServer->UrlAt(relay.Port(), row.fName)); });
    EXPECT_TRUE(IsTrueSoon([&] { return fs::exists(held); }));
    row.fChange();
    WriteFile(release, "");
    running.join();
    EXPECT_EQ(run.fExitCode, kPartial);
    EXPECT_THAT(run.fOutput, EndsWith(": the file changed while it was sent\n"));
  }
}

TEST(ZepSftpTest, SendsAndFetchesByUrl) {
  std::string const why = WhyNoServer("sftp.sh");
  NEEDS(why.empty(), why);
  TFileServer const server("sftp");
  TTempDir const dir;
  WriteFile(dir.Path("f"), "text");
  TProgramRun run = Zep("send " + dir.Path("f") + " " + server.Url("d/"));
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_EQ(ReadFile(server.Tree().Path("d/f")), "text");
  WriteFile(dir.Path("it's \"f\""), "text 2");
  run = Zep("send --as f " + dir.Path("'it'\\''s \"f\"'") + " " + server.Url("d/"));
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_EQ(ReadFile(server.Tree().Path("d/f")), "text 2") << "it replaced the other file";
  run = Zep("send " + dir.Path("'it'\\''s \"f\"'") + " " + server.Url("d/"));
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_EQ(NamesIn(server.Tree().Path("d")), (std::vector<std::string>{"f", "it's \"f\""}));
  WriteFile(server.Tree().Path("d/f"), "text");
  run = Zep("get " + server.Url("d/f") + " " + dir.Path("back"));
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_THAT(run.fOutput, testing::StartsWith("sftp://zep@127.0.0.1:" + server.Port() + "/d/f, "));
  EXPECT_EQ(ReadFile(dir.Path("back")), "text");
}

// The part is changed between the runs, which shows that it was resumed and not fetched again.
TEST(ZepSftpTest, TheNextDownloadContinuesThePart) {
  std::string const why = WhyNoServer("sftp.sh");
  NEEDS(why.empty(), why);
  TFileServer const server("sftp");
  TTempDir const dir;
  WriteFile(server.Tree().Path("big"), std::string(3000000, 'x'));
  TServer const relay("relay.py", {"--times", "1", "0", server.Port(), "1000000"});
  std::string const file = dir.Path("f"), command = "get " + server.UrlAt(relay.Port(), "big") + " " + file;
  ASSERT_EQ(Zep(command).fExitCode, kNothing);
  auto const arrived = fs::file_size(file + ".part");
  ASSERT_GT(arrived, 0u);
  auto const time = fs::last_write_time(file + ".part");
  WriteFile(file + ".part", std::string(arrived, 'y'));
  fs::last_write_time(file + ".part", time);
  TProgramRun const run = Zep(command);
  EXPECT_EQ(run.fExitCode, kComplete) << run.fOutput;
  EXPECT_TRUE(ReadFile(file) == std::string(arrived, 'y') + std::string(3000000 - arrived, 'x'));
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"f"});
}

TEST_F(ZepTransferTest, ANameCannotAddACommand) {
  WriteFile(Remote("victim"), "text");
  TProgramRun const run = Zep("send " + Quoted(Local("f\r\nDELE victim", "text")) + " " + Url(""));
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, HasSubstr("path contains control characters"));
  EXPECT_TRUE(fs::exists(Remote("victim")));
  EXPECT_THAT(fServer->Log(), Not(HasSubstr("DELE")));
}

TEST_F(ZepTransferTest, PasswordsComeFromNetrc) {
  std::string const file = Local("f", "text"), place = "127.0.0.1:" + fServer->Port() + "/f";
  std::string const netrc = Private("netrc",
                                    "machine other login zep password wrong\nmacdef m\nmachine 127.0.0.1 password wrong\n\n"
                                    "machine 127.0.0.1\n\tlogin readonly account a password secret\n"
                                    "machine 127.0.0.1 login zep password secret\ndefault login zep password wrong\n");
  EXPECT_EQ(Zep("send --netrc " + netrc + " " + file + " ftp://zep@" + place).fExitCode, kComplete);
  TProgramRun const first = Zep("send --netrc " + netrc + " " + file + " ftp://" + place);
  EXPECT_EQ(first.fExitCode, kNothing);
  EXPECT_THAT(first.fOutput, HasSubstr("ftp://readonly@")) << "the first entry of the host";
  EXPECT_EQ(RunProgram("NETRC=" + netrc + " " + kZep + "send --quiet " + file + " ftp://zep@" + place).fExitCode, kComplete);
  fs::rename(netrc, fDir.Path(".netrc"));
  EXPECT_EQ(RunProgram("HOME=" + fDir.Path() + " " + kZep + "send --quiet " + file + " ftp://zep@" + place).fExitCode, kComplete);
  EXPECT_EQ(Zep("send --netrc /dev/null " + file + " ftp://zep@" + place).fExitCode, kNothing);
}

// ---- On a terminal ----

struct TTerminalRun {
  std::string fShown;
  int fExitCode;
  int fSignal = 0;       // the signal that ended it
  bool fEchoes = false;  // whether the terminal echoes at the end
};

// Runs zep on a terminal, and types each answer after its question has appeared.
TTerminalRun ZepOnTerminal(std::vector<std::string> arguments, std::vector<std::pair<std::string, std::string>> const& answers) {
  int terminal = -1;
  pid_t const child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    ::setenv("HOME", "/nowhere", 1);
    arguments.insert(arguments.begin(), "zep");
    std::vector<char*> texts;
    for (std::string& argument : arguments) texts.push_back(argument.data());
    texts.push_back(nullptr);
    ::execv(BuildPath("bin/zep").c_str(), texts.data());
    ::_exit(127);
  }
  TTerminalRun run{"", -1, 0, false};
  std::size_t answered = 0;
  char chunk[1000];
  for (ssize_t got; (got = ::read(terminal, chunk, sizeof chunk)) > 0;) {
    run.fShown.append(chunk, static_cast<std::size_t>(got));
    if (answered == answers.size() || run.fShown.find(answers[answered].first) == std::string::npos) continue;
    std::string const& answer = answers[answered++].second;
    if (::write(terminal, answer.data(), answer.size()) < 0) break;
  }
  termios settings{};
  run.fEchoes = ::tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
  ::close(terminal);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.fExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.fSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

TEST_F(ZepTransferTest, OnATerminalItAsksBeforeItOverwrites) {
  WriteFile(Remote("f"), "new");
  std::string const file = Local("f", "old"), question = file + " exists; overwrite it? (y/n): ";
  TTerminalRun run = ZepOnTerminal({"get", Url("f"), file}, {{question, "n\n"}});
  EXPECT_EQ(run.fExitCode, kNotWritten);
  EXPECT_THAT(run.fShown, HasSubstr(file + " was not overwritten"));
  EXPECT_EQ(ReadFile(file), "old");
  run = ZepOnTerminal({"get", "--no-clobber", Url("f"), file}, {});
  EXPECT_EQ(run.fExitCode, kNotWritten);
  EXPECT_THAT(run.fShown, Not(HasSubstr("(y/n)")));
  run = ZepOnTerminal({"get", Url("f"), file}, {{question, "y\n"}});
  EXPECT_EQ(run.fExitCode, kComplete) << run.fShown;
  EXPECT_EQ(ReadFile(file), "new");
}

TEST_F(ZepTransferTest, OnATerminalItPromptsForThePasswordWithoutEcho) {
  std::string const url = "ftp://zep@127.0.0.1:" + fServer->Port() + "/f", file = Local("f", "text");
  TTerminalRun const run =
      ZepOnTerminal({"send", "--netrc", "/dev/null", file, url}, {{"Password of zep at 127.0.0.1: ", "secret\n"}});
  EXPECT_EQ(run.fExitCode, kComplete) << run.fShown;
  EXPECT_THAT(run.fShown, Not(HasSubstr("secret")));
  EXPECT_EQ(ReadFile(Remote("f")), "text");
}

TEST_F(ZepTransferTest, AnInterruptAtThePromptRestoresTheTerminal) {
  TTerminalRun const run = ZepOnTerminal({"send", "--netrc", "/dev/null", Local("f", "text"), "ftp://zep@127.0.0.1/f"},
                                         {{"Password of zep at 127.0.0.1: ", "sec\x03"}});
  EXPECT_EQ(run.fSignal, SIGINT);
  EXPECT_TRUE(run.fEchoes);
  EXPECT_THAT(run.fShown, Not(HasSubstr("sec")));
}

// After Ctrl-S the terminal accepts no output.
TEST_F(ZepTransferTest, AnInterruptEndsADownloadWhoseTerminalIsStopped) {
  WriteFile(Remote("big"), std::string(3000000, 'x'));
  TServer const relay("relay.py", {"--ftp", "--how", "stall", "0", fServer->Port(), "100000"});
  std::string const file = fDir.Path("f"), url = fServer->UrlAt(relay.Port(), "big"), program = BuildPath("bin/zep");
  int terminal = -1;
  pid_t const child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    ::execl(program.c_str(), "zep", "get", url.c_str(), file.c_str(), nullptr);
    ::_exit(127);
  }
  std::string shown;
  auto const read = [&] {
    char chunk[1000];
    ssize_t const got = ::read(terminal, chunk, sizeof chunk);
    if (got > 0) shown.append(chunk, static_cast<std::size_t>(got));
    return got > 0;
  };
  while (shown.find("97.7 KiB, ") == std::string::npos && read()) continue;
  ASSERT_EQ(::write(terminal, "\x13", 1), 1);
  pollfd output{terminal, POLLIN, 0};
  while (::poll(&output, 1, 500) > 0 && read()) continue;  // zep tries to write progress every 100 ms
  ::kill(child, SIGTERM);
  EXPECT_TRUE(IsTrueSoon([&] { return !fs::exists(file + ".part.lock"); })) << "the download has ended";
  ASSERT_EQ(::write(terminal, "\x11", 1), 1);
  while (read()) continue;
  ::close(terminal);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_THAT(shown, HasSubstr(": interrupted; the 97.7 KiB that arrived are in " + file + ".part"));
}

TEST(ZepSlowTransferTest, OnATerminalItShowsProgress) {
  std::string const why = WhyNoServer("ftp.sh");
  NEEDS(why.empty(), why);
  TFileServer const server("ftp", {{"EXTRA_CONFIG", "TransferRate RETR 500\nTransferRate STOR 500"}});
  WriteFile(server.Tree().Path("f"), std::string(400000, 'x'));
  TTempDir const dir;
  TTerminalRun run = ZepOnTerminal({"get", server.Url("f"), dir.Path("f")}, {});
  EXPECT_EQ(run.fExitCode, kComplete);
  EXPECT_THAT(run.fShown, HasSubstr(" KiB/s"));
  run = ZepOnTerminal({"send", dir.Path("f"), server.Url("up")}, {});
  EXPECT_EQ(run.fExitCode, kComplete);
  EXPECT_THAT(run.fShown, AllOf(HasSubstr("["), HasSubstr(" % of 390.6 KiB")));
  run = ZepOnTerminal({"send", "--quiet", dir.Path("f"), server.Url("up")}, {});
  EXPECT_EQ(run.fExitCode, kComplete);
  EXPECT_EQ(run.fShown, "");
}

// ---- The report ----

TEST(ZepReportTest, IsSentCompressed) {
  std::string const why = WhyNoServer("sftp.sh");
  NEEDS(why.empty(), why);
  TFileServer const server("sftp");
  TTempDir const dir;
  std::string const host = server.Host(), command = "TMPDIR=" + dir.Path() + " " + kZep + "report --sample --sftp --send " + host;
  TProgramRun const run = RunProgram(command + " < /dev/null 2>&1 > " + dir.Path("printed"));
  EXPECT_EQ(run.fExitCode, RunProgram(kZep + "report --sample > /dev/null").fExitCode) << run.fOutput;
  EXPECT_THAT(run.fOutput, testing::MatchesRegex(
                               "zep: the report contains [0-9]+ serials, 1 host, 0 addresses and 0 users, not redacted\n"
                               "zep: sent to sftp://zep@127.0.0.1:[0-9]+/zep-report-sample-server-[0-9]{8}T[0-9]{6}Z.json.gz: "
                               "[0-9]+ bytes, SHA-256 [0-9a-f]{64}\n"));
  EXPECT_THAT(ReadFile(dir.Path("printed")), HasSubstr("SAMPLE Identity"));
  std::string const unpacked = RunProgram("gunzip -c " + server.Tree().Path("zep-report-*.json.gz")).fOutput;
  EXPECT_EQ(nlohmann::json::parse(unpacked)["document"], "zep report");
  fs::remove(dir.Path("printed"));
  EXPECT_TRUE(fs::is_empty(dir.Path())) << "nothing is left";
}

TEST(ZepReportTest, ItsDocumentNamesTheFilesLeftOnTheServer) {
  std::string const why = WhyNoServer("ftp.sh");
  NEEDS(why.empty(), why);
  TFileServer const server("ftp", {{"EXTRA_CONFIG", "<Limit RNFR RNTO DELE>\nDenyAll\n</Limit>"}});
  auto const document = nlohmann::json::parse(
      RunProgram(kZep + "report --sample --json --send " + server.Url("") + " < /dev/null 2> /dev/null").fOutput);
  ASSERT_EQ(document["sent"]["leftOnServer"].size(), 1u) << document["sent"];
  std::string const left = document["sent"]["leftOnServer"][0];
  EXPECT_TRUE(fs::exists(server.Tree().Path(left.substr(left.rfind('/') + 1)))) << left;
}

TEST(ZepReportTest, IsKeptWhenItCannotBeSent) {
  TTempDir const dir;
  TClosedPort const closed;
  std::string const command =
      "TMPDIR=" + dir.Path() + " " + kZep + "report --sample --send ftp://zep:topsecret@127.0.0.1:" + closed.Number() + "/d/";
  TProgramRun const run = RunProgram(command + " < /dev/null 2>&1 > /dev/null");
  EXPECT_EQ(run.fExitCode, kNoConnection);
  std::string const said = "zep: the report is kept in ";
  std::size_t const at = run.fOutput.find(said);
  ASSERT_NE(at, std::string::npos) << run.fOutput;
  std::string const file = run.fOutput.substr(at + said.size(), run.fOutput.size() - at - said.size() - 1);
  EXPECT_EQ(nlohmann::json::parse(RunProgram("gunzip -c " + file).fOutput)["document"], "zep report");
  EXPECT_THAT(run.fOutput, Not(HasSubstr("topsecret")));
}

// ---- The proxy ----

TEST(ZepProxyCheckTest, PassesOnlyWhenThePageIsReturned) {
  std::string const why = WhyNoServer("proxy.sh");
  NEEDS(why.empty(), why);
  TTempDir const dir;
  WriteFile(dir.Path("page"), "<html><title>" ZEP_PROXY_CHECK_TEXT "</title></html>");
  WriteFile(dir.Path("other"), "<html>\x1b[1mhotel login</html>");
  auto proxy = std::make_unique<TServer>("proxy.sh", std::vector<std::string>{"0", "0"},
                                         std::map<std::string, std::string>{{"WEB_PAGE", dir.Path("page")}});
  std::string const port = proxy->Port(), shown = "127.0.0.1:" + port;
  TProgramRun run = Zep("proxy-check zep:secret@" + shown);
  EXPECT_EQ(run.fExitCode, kComplete);
  EXPECT_EQ(run.fOutput, "The proxy " + shown + " lets requests through.\n");
  auto const document = nlohmann::json::parse(Zep("proxy-check --json zep:secret@" + shown).fOutput);
  zep::ExpectEnvelope(document, kComplete, "zep proxy-check");
  EXPECT_EQ(document["works"], true);

  run = Zep("proxy-check zep:topsecret@" + shown);
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, AllOf(HasSubstr("the expected page was not returned; the title of the returned page is: 40"),
                                 Not(HasSubstr("topsecret"))));
  TClosedPort const closed;
  run = Zep("proxy-check zep:secret@127.0.0.1:" + closed.Number());
  EXPECT_EQ(run.fExitCode, kNoConnection);
  EXPECT_EQ(run.fOutput, "zep: proxy 127.0.0.1:" + closed.Number() + ": 127.0.0.1 refuses connections to port " +
                             closed.Number() + "; is the server running, and the port right?\n");

  proxy = std::make_unique<TServer>("proxy.sh", std::vector<std::string>{"0", "0"},
                                    std::map<std::string, std::string>{{"WEB_PAGE", dir.Path("other")}, {"PROXY_AUTH", "none"}});
  run = Zep("proxy-check 127.0.0.1:" + proxy->Port());
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, HasSubstr("begins with: <html>\\x1b[1mhotel login</html>\n"));

  WriteFile(dir.Path("other"), "<html>" + std::string(3000000, 'x'));
  run = Zep("proxy-check 127.0.0.1:" + proxy->Port());
  EXPECT_EQ(run.fExitCode, kNothing);
  EXPECT_THAT(run.fOutput, EndsWith("xxx, and is larger than 1 MiB (--max-page)\n"));
  EXPECT_THAT(Zep("proxy-check --max-page 4M 127.0.0.1:" + proxy->Port()).fOutput, EndsWith("xxx\n"));
  WriteFile(dir.Path("other"), "<html>" + std::string(65536 - 6 - 3, 'x') + ZEP_PROXY_CHECK_TEXT + std::string(3000000, 'x'));
  EXPECT_EQ(Zep("proxy-check 127.0.0.1:" + proxy->Port()).fExitCode, kComplete) << "the page was returned";

  // A page that repeats the login.
  WriteFile(dir.Path("other"), "<title>no topsecret, dXNlcjp0b3BzZWNyZXQ= or http://user:topsecret@h</title>");
  run = Zep("proxy-check user:topsecret@127.0.0.1:" + proxy->Port());
  EXPECT_THAT(run.fOutput, EndsWith("the title of the returned page is: no ***, *** or http://user:***@h\n"));

  for (char const* wrong : {"127.0.0.1", "ftp://127.0.0.1:1", "127.0.0.1:1/path", "127.0.0.1:http"})
    EXPECT_EQ(Zep(std::string("proxy-check ") + wrong).fExitCode, kUsage) << wrong;
}

// libcurl honours these variables even if a proxy is set. The test has its own network, in which a request without the proxy
// fails.
TEST(ZepProxyCheckTest, TheNoProxyVariablesAreIgnored) {
  std::string const why = WhyNoServer("proxy.sh");
  NEEDS(why.empty(), why);
  TTempDir const dir;
  WriteFile(dir.Path("page"), ZEP_PROXY_CHECK_TEXT);
  for (std::string const variable : {"no_proxy", "NO_PROXY"}) {
    std::string const outcome = InChild([&]() -> std::string {
      if (::unshare(CLONE_NEWNET) != 0 || std::system("ip link set lo up") != 0) return "no namespace";
      TServer const proxy("proxy.sh", {"0", "0"}, {{"WEB_PAGE", dir.Path("page")}, {"PROXY_AUTH", "none"}});
      return RunProgram(variable + "='*' " + kZep + "proxy-check --netrc /dev/null 127.0.0.1:" + proxy.Port() + " 2>&1").fOutput;
    });
    EXPECT_THAT(outcome, EndsWith(" lets requests through.\n")) << variable;
  }
}

// The signal arrives while zep searches the page, which consists of the first letter of the text to make the search slow.
TEST(ZepProxyCheckTest, AnInterruptDuringTheSearchEndsBothDocumentAndProcess) {
  std::string const why = WhyNoServer("proxy.sh");
  NEEDS(why.empty(), why);
  TTempDir const dir;
  constexpr std::size_t kSize = 30000000;
  WriteFile(dir.Path("page"), std::string(kSize, std::string(ZEP_PROXY_CHECK_TEXT)[0]));
  fs::create_directory(dir.Path("tmp"));
  TServer const proxy("proxy.sh", {"0", "0"}, {{"WEB_PAGE", dir.Path("page")}, {"PROXY_AUTH", "none"}});
  auto const isSearched = [&] {
    if (HasContent(dir.Path("printed"))) return true;  // zep was too quick
    for (std::string const& name : NamesIn(dir.Path("tmp"))) {
      std::string const file = dir.Path("tmp/" + name + "/content.html");
      if (HasSize(file, kSize) && OpenFlagsOf(file) != -1 && (OpenFlagsOf(file) & O_ACCMODE) == O_RDONLY) return true;
    }
    return false;
  };
  TInterrupted const run = InterruptedZep("proxy-check --json --max-page 0 127.0.0.1:" + proxy.Port(), dir, isSearched, SIGTERM);
  std::size_t const start = run.fOutput.find('{'), end = run.fOutput.rfind('}');
  ASSERT_NE(end, std::string::npos) << run.fOutput;
  auto const document = nlohmann::json::parse(run.fOutput.substr(start, end + 1 - start));
  EXPECT_EQ(document["exitStatus"], run.fSignal == 0 ? run.fExitCode : 128 + run.fSignal) << run.fOutput;
  EXPECT_TRUE(run.fSignal == SIGTERM || run.fExitCode == kNothing) << run.fOutput;
}

}  // namespace
}  // namespace NQRVZEP20
