// SPDX-License-Identifier: Apache-2.0

// The transfer operations of the library with real servers: ProFTPD, sshd, and a proxy in front of a small web server.

#include "tests/system/transfer/Servers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace NQRVZEP20 {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using TLines = std::vector<std::string>;

std::string const kPerforming = "[Error] TOSSpecific|CurlTransferFile: Error performing command: ";
std::string const kConnecting = "[Error] TOSSpecific|CurlTransferFile: Error connecting to Server";

std::string RandomBytes(std::size_t size) {
  std::mt19937_64 engine(size);
  std::string bytes(size + 8, '\0');
  for (std::size_t i = 0; i < size; i += 8) {
    std::uint64_t const number = engine();
    bytes.replace(i, 8, reinterpret_cast<char const*>(&number), 8);
  }
  bytes.resize(size);
  return bytes;
}

// Expects an operation to throw this status and to log these lines.
void ExpectFailure(std::function<void()> const& operation, EZEPStatusCode status, TLines const& log) {
  EXPECT_EQ(LogOf([&] { EXPECT_STATUS(operation(), status); }), log);
}

// Each test runs with an FTP and with an SFTP server.
class FileServerTest : public testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    std::string const why = WhyNoServer(GetParam() + ".sh");
    NEEDS(why.empty(), why);
    fServer = std::make_unique<TFileServer>(GetParam());
  }

  bool IsFtp() const { return GetParam() == "ftp"; }
  void Put(std::string const& url, std::string const& file) { TOSSpecific::CurlTransferFile(url, file, false); }
  void Get(std::string const& url, std::string const& file) { TOSSpecific::CurlTransferFile(url, file, true); }
  std::string Url(std::string const& path) const { return fServer->Url(path); }
  std::string UrlAt(std::string const& port, std::string const& path) const { return fServer->UrlAt(port, path); }
  std::string LocalFile(std::string const& text) {
    WriteFile(fDir.Path("local"), text);
    return fDir.Path("local");
  }
  std::string RemoteFile(std::string const& name) const { return fServer->Tree().Path(name); }

  TTempDir fDir;
  std::unique_ptr<TFileServer> fServer;
};

TEST_P(FileServerTest, FilesAreUploadedAndDownloaded) {
  int const descriptors = OpenDescriptors();
  for (std::size_t const size : {0, 1, 16384, 16385, 100000000}) {
    SCOPED_TRACE(size);
    std::string const bytes = RandomBytes(size);
    std::string const up = LocalFile(bytes), down = fDir.Path("down");
    Put(Url("file"), up);
    EXPECT_TRUE(ReadFile(RemoteFile("file")) == bytes);
    Get(Url("file"), down);
    EXPECT_TRUE(ReadFile(down) == bytes);
    EXPECT_EQ(fs::exists(down), size > 0) << "an empty download leaves no file";
    fs::remove(down);
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// Both can be opened, but reading their first byte fails.
TEST_P(FileServerTest, AnUploadOfAnUnreadableFileIsAccessDenied) {
  for (std::string const& file : {fDir.Path(), std::string("/proc/self/mem")}) {
    SCOPED_TRACE(file);
    ExpectFailure([&] { Put(Url("file"), file); }, kZEPStatusAccessDenied,
                  {kPerforming + "the local file cannot be read to its end"});
    EXPECT_EQ(fs::file_size(RemoteFile("file")), 0u) << "no byte was read";
  }
}

TEST_P(FileServerTest, NamesAreDecodedFromTheUrl) {
  std::string const file = LocalFile("text");
  Put(Url("a%20b%2Bc%25%23"), file);
  EXPECT_EQ(ReadFile(RemoteFile("a b+c%#")), "text");
  // A space that is not encoded, and line ends that would begin another command.
  for (char const* name : {"a b", "a\r\nDELE%20x", "a\nb"})
    ExpectFailure([&] { Put(Url(name), file); }, kZEPStatusAccessDenied, {kPerforming});
  if (IsFtp())
    ExpectFailure([&] { Put(Url("a%0d%0aDELE%20x"), file); }, kZEPStatusAccessDenied,
                  {kPerforming + "path contains control characters"});
}

TEST_P(FileServerTest, MissingRemoteDirectoriesAreCreated) {
  Put(Url("a/b/c/file"), LocalFile("text"));
  EXPECT_EQ(ReadFile(RemoteFile("a/b/c/file")), "text");
}

TEST_P(FileServerTest, OperationsReachTheServer) {
  std::string const file = LocalFile("text"), host = fServer->Host();
  {
    TEnvironmentGuard const guard("ZEP_ISBOOTABLE", "yes");
    IsFtp() ? TOSSpecific::FTPFile(host, file, "boot") : TOSSpecific::sFTPFile(host, file, "boot");
  }
  EXPECT_EQ(ReadFile(RemoteFile("hostline/toqrv/vantor/fdr_upload/boot")), "text");
  IsFtp() ? TOSSpecific::FTPFile(host, file, "plain") : TOSSpecific::sFTPFile(host, file, "plain");
  EXPECT_EQ(ReadFile(RemoteFile("plain")), "text");
  IsFtp() ? TOSSpecific::FTPFileFromQRV(host, fDir.Path("back"), "plain")
          : TOSSpecific::sFTPFileFromQRV(host, fDir.Path("back"), "plain");
  EXPECT_EQ(ReadFile(fDir.Path("back")), "text");
  if (IsFtp()) {
    TOSSpecific::UserFTPFile(host, file, "user");
    EXPECT_EQ(ReadFile(RemoteFile("user.xml.gz")), "text");
    EXPECT_THAT(fServer->Log(), HasSubstr("PASV"));
    EXPECT_THAT(fServer->Log(), Not(HasSubstr("EPSV")));
  }
}

TEST_P(FileServerTest, ARefusalIsAccessDenied) {
  std::string const file = LocalFile("text"), refused = IsFtp() ? "readonly" : "guest";
  fs::create_directory(RemoteFile("directory"));
  auto const UrlOf = [&](std::string const& user, std::string const& password, std::string const& path) {
    return GetParam() + "://" + fServer->Host(user, password) + "/" + path;
  };
  ExpectFailure([&] { Put(UrlOf("zep", "wrong", "f"), file); }, kZEPStatusAccessDenied,
                {kPerforming + (IsFtp() ? "Access denied: 530" : "Authentication failure")});
  ExpectFailure([&] { Get(UrlOf("nobody-knows", "secret", "f"), fDir.Path("down")); }, kZEPStatusAccessDenied,
                {kPerforming + (IsFtp() ? "Access denied: 530" : "Authentication failure")});
  ExpectFailure([&] { Get(Url("missing"), fDir.Path("down")); }, kZEPStatusAccessDenied,
                {kPerforming +
                 (IsFtp() ? "The file does not exist" : "Could not open remote file for reading: No such file or directory")});
  ExpectFailure([&] { Put(UrlOf(refused, "secret", "f"), file); }, kZEPStatusAccessDenied,
                {kPerforming + (IsFtp() ? "Failed FTP upload: 550" : "Upload failed: Permission denied (3/-31)")});
  ExpectFailure([&] { Put(UrlOf(refused, "secret", "d/f"), file); }, kZEPStatusAccessDenied,
                {kPerforming + (IsFtp() ? "Failed to MKD dir: 550" : "Creating the dir/file failed: No such file or directory")});
  ExpectFailure([&] { Put(Url("directory"), file); }, kZEPStatusAccessDenied,
                {kPerforming + (IsFtp() ? "Failed FTP upload: 550" : "Creating the dir/file failed: Operation failed")});
  EXPECT_FALSE(fs::exists(fDir.Path("down")));
}

TEST_P(FileServerTest, ADownloadMakesMissingDirectoriesOnAnFtpServerToo) {
  EXPECT_STATUS(Get(Url("new/directory/file"), fDir.Path("down")), kZEPStatusAccessDenied);
  EXPECT_EQ(fs::is_directory(RemoteFile("new/directory")), IsFtp());
}

TEST_P(FileServerTest, AnUnreachableServerIsAFailedConnection) {
  TClosedPort const port;
  std::string const file = LocalFile("text"), unanswered = GetParam() + "://zep:secret@127.0.0.1:" + port.Number() + "/f";
  ExpectFailure([&] { Put(unanswered, file); }, kZEPStatusConnectionFailed, {kConnecting});
  ExpectFailure([&] { Get(unanswered, fDir.Path("down")); }, kZEPStatusConnectionFailed, {kConnecting});

  // Without a network: an unknown host name, and an address without a route.
  for (char const* host : {"host.invalid", "192.0.2.1"}) {
    std::string const thrown = InChild([&]() -> std::string {
      if (::unshare(CLONE_NEWNET) != 0) return "no namespace";
      Put(GetParam() + "://" + host + "/f", file);
      return "sent";
    });
    EXPECT_EQ(thrown, "threw kZEPStatusConnectionFailed") << host;
  }
}

TEST_P(FileServerTest, ABrokenConnectionIsAccessDeniedAndThePartStays) {
  std::string const bytes = RandomBytes(3000000), file = LocalFile(bytes);
  Put(Url("big"), file);
  int const descriptors = OpenDescriptors();
  for (std::string const how : {"close", "reset"}) {
    SCOPED_TRACE(how);
    std::vector<std::string> arguments = {"--how", how, "0", fServer->Port(), "100000"};
    if (IsFtp()) arguments.insert(arguments.begin(), {"--ftp", "--control"});
    TServer const relay("relay.py", arguments);
    std::string const down = fDir.Path(how);
    EXPECT_STATUS(Get(UrlAt(relay.Port(), "big"), down), kZEPStatusAccessDenied);
    EXPECT_LE(ReadFile(down).size(), 100000u);
    EXPECT_EQ(ReadFile(down), bytes.substr(0, ReadFile(down).size()));
    EXPECT_STATUS(Put(UrlAt(relay.Port(), "up-" + how), file), kZEPStatusAccessDenied);
    EXPECT_LT(ReadFile(RemoteFile("up-" + how)).size(), bytes.size());
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST_P(FileServerTest, AFullLocalDiskIsAccessDenied) {
  NEEDS(MayMount(), "the right to mount");
  // Of 65,636 bytes all but the last 100 fit; these are still in a buffer after the last chunk was written.
  Put(Url("big"), LocalFile(RandomBytes(3000000)));
  Put(Url("tail"), LocalFile(RandomBytes(65636)));
  fs::create_directory(fDir.Path("small"));
  for (char const* name : {"big", "tail"}) {
    SCOPED_TRACE(name);
    std::string const outcome = InChild([&]() -> std::string {
      if (!MountTmpfs(fDir.Path("small"), "size=64k")) return "no mount";
      TLines log;
      std::string const file = fDir.Path("small/file");
      log = LogOf([&] { EXPECT_STATUS(Get(Url(name), file), kZEPStatusAccessDenied); });
      return log.at(0) + ", " + std::to_string(fs::file_size(file)) + (testing::Test::HasFailure() ? ", wrong status" : "");
    });
    EXPECT_THAT(outcome, testing::StartsWith(kPerforming + "Failure writing output to destination, "));
    EXPECT_THAT(outcome, Not(HasSubstr("wrong")));
  }
}

INSTANTIATE_TEST_SUITE_P(Of, FileServerTest, testing::Values("ftp", "sftp"), [](auto const& name) { return name.param; });

TEST(NoServerTest, AMissingLibcurlIsReportedByEachCall) {
  NEEDS(MayMount(), "the right to mount");
  std::string const outcome = InChild([]() -> std::string {
    if (!HideLibcurl()) return "libcurl could not be hidden";
    std::string all;
    for (int calls = 0; calls < 2; ++calls)
      for (std::string const& line :
           LogOf([] { EXPECT_STATUS(TOSSpecific::CurlTransferFile("ftp://127.0.0.1/f", "f", true), kZEPStatusLibCurlFailure); }))
        all += line + "\n";
    return all + (testing::Test::HasFailure() ? "wrong status" : "");
  });
  std::string const line =
      "[Error] TOSSpecific|CurlTransferFile: Error opening curl library: libcurl.so.2: cannot open shared object file: "
      "No such file or directory\n";
  EXPECT_EQ(outcome, line + line);
}

TEST(NoServerTest, AServerOfAnotherProtocolIsAccessDenied) {
  std::string const why = WhyNoServer("ftp.sh");
  NEEDS(why.empty(), why);
  TFileServer const server("ftp");
  ExpectFailure([&] { TOSSpecific::CurlTransferFile("sftp://" + server.Host() + "/f", "no-such-directory/f", true); },
                kZEPStatusAccessDenied, {kPerforming + "Failure establishing ssh session: -13, Failed getting banner"});
  ExpectFailure([&] { TOSSpecific::CurlTransferFile("gopherish://" + server.Host() + "/f", "no-such-directory/f", true); },
                kZEPStatusAccessDenied, {kPerforming + "Protocol \"gopherish\" not supported or disabled in libcurl"});
}

// There is no time-out: a server that stops answering blocks the caller for ever.
TEST(NoServerTest, ASilentServerIsWaitedFor) {
  std::string const why = WhyNoServer("stall.py");
  NEEDS(why.empty(), why);
  TServer const server("stall.py", {"0"});
  pid_t const child = ::fork();
  if (child == 0) {
    TOSSpecific::CurlTransferFile("ftp://zep:secret@127.0.0.1:" + server.Port() + "/f", "no-such-directory/f", true);
    ::_exit(0);
  }
  ::usleep(1000 * 1000);
  EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// ---- The proxy ----

class ProxyServerTest : public testing::Test {
protected:
  void SetUp() override {
    std::string const why = WhyNoServer("proxy.sh");
    NEEDS(why.empty(), why);
    WriteFile(fDir.Path("page"), "<html>the page</html>");
    fProxy = std::make_unique<TServer>(
        "proxy.sh", std::vector<std::string>{"0", "0"},
        std::map<std::string, std::string>{{"WEB_PAGE", fDir.Path("page")}, {"WEB_LOG", fDir.Path("web.log")}});
  }

  // Returns the status of a check in its own directory, and the page that was returned.
  std::pair<std::string, std::string> Check(std::string const& host, std::string const& port,
                                            std::string const& userAndPassword) {
    TTempDir const dir;
    TWorkingDirectory const work(dir.Path());
    TZEPStatusCode const status = TOSSpecific::CheckProxySetting(host, port, userAndPassword, 0);
    return {status.TranslateStatusCode(), ReadFile("content.html")};
  }

  TTempDir fDir;
  std::unique_ptr<TServer> fProxy;
};

// The host of the page: for "http://www.example.com/", "www.example.com".
std::string PageHost() {
  std::string const page = ZEP_PROXY_CHECK_PAGE;
  std::size_t const host = page.find("://") + 3;
  return page.substr(host, page.find('/', host) - host);
}

TEST_F(ProxyServerTest, ThePageIsFetchedThroughTheProxy) {
  using testing::Pair;
  EXPECT_THAT(Check("127.0.0.1", fProxy->Port(), "zep:secret"), Pair("kZEPStatusOK", "<html>the page</html>"));
  EXPECT_THAT(ReadFile(fDir.Path("web.log")), testing::AllOf(HasSubstr("Host: " + PageHost()), HasSubstr("zep-test")));
}

TEST_F(ProxyServerTest, ARefusalIsSeenInTheContentOnly) {
  for (char const* userAndPassword : {"zep:wrong", "", "zep"}) {
    auto const [status, content] = Check("127.0.0.1", fProxy->Port(), userAndPassword);
    EXPECT_EQ(status, "kZEPStatusOK");
    EXPECT_THAT(content, testing::AnyOf(HasSubstr("407"), HasSubstr("401"))) << userAndPassword;
  }
}

TEST_F(ProxyServerTest, AnUnreachableProxyIsAFailedConnection) {
  using testing::Pair;
  TClosedPort const closed;
  std::string const& port = closed.Number();
  EXPECT_THAT(LogOf([&] { EXPECT_THAT(Check("127.0.0.1", port, "zep:secret"), Pair("kZEPStatusConnectionFailed", "")); }),
              ElementsAre(testing::StartsWith("[Error] TOSSpecific|CheckProxySetting: curl_easy_perform FAILed;Failed to connect "
                                              "to 127.0.0.1 port " +
                                              port)));
  std::string const outcome = InChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNET) != 0) return "no namespace";
    return Check("proxy.invalid", port, "zep:secret").first;
  });
  EXPECT_EQ(outcome, "kZEPStatusConnectionFailed");
}

}  // namespace
}  // namespace NQRVZEP20
