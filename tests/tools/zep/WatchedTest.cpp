#include "tools/zep/Watched.h"

#include "TZEPException.h"
#include "tests/Support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace NQRVZEP20::zep {
namespace {

void Log(char const* message) { TRootObject::GetCoreLogger()->OutputLogEntry(ILogger::kLogError, message); }

std::function<TZEPStatusCode()> Thrown(EZEPStatusCode status, char const* message) {
  return [=]() -> TZEPStatusCode {
    Log(message);
    throw TZEPException(status);
  };
}

TEST(RunWatchedTest, WhatATransferThrowsIsTheOutcome) {
  struct TRow {
    std::function<TZEPStatusCode()> transfer;
    EExitStatus exit;
    char const* reason;
  };
  TRow const rows[] = {
      {[] { return kZEPStatusOK; }, kExitComplete, ""},
      {Thrown(kZEPStatusConnectionFailed, "TOSSpecific|CurlTransferFile: Error connecting to Server"), kExitNoConnection,
       "Error connecting to Server"},
      {Thrown(kZEPStatusLibCurlFailure, "TOSSpecific|CurlTransferFile: Error initalizing curl"), kExitNoLibrary,
       "Error initalizing curl"},
      {Thrown(kZEPStatusLibCurlFailure, "TOSSpecific|CurlTransferFile: Error opening curl library: x"), kExitNoLibrary,
       "Error opening curl library: x; install the package libcurl4"},
      {Thrown(kZEPStatusAccessDenied, "TOSSpecific|CurlTransferFile: Error performing command: a\x1b[1m topsecret b"),
       kExitNothing, "Error performing command: a\\x1b[1m *** b"},
      {Thrown(kZEPStatusFail, "of another kind: x"), kExitNothing, "of another kind: x"},
      {[]() -> TZEPStatusCode { throw std::runtime_error("no luck"); }, kExitNothing, "no luck"},
      {[]() -> TZEPStatusCode { throw TZEPException(kZEPStatusFileSystemError); }, kExitNothing, "kZEPStatusFileSystemError"},
      {[] { return kZEPStatusConnectionFailed; }, kExitNoConnection, "kZEPStatusConnectionFailed"},
      {[]() -> TZEPStatusCode {
         ::raise(SIGKILL);
         return kZEPStatusOK;
       },
       kExitNothing, "the process of the transfer died"},
  };
  Log("an error before the transfer");
  TWatch watch;
  watch.fSecret = "topsecret";
  for (TRow const& row : rows) {
    SCOPED_TRACE(row.reason);
    TOutcome const outcome = RunWatched(row.transfer, watch);
    EXPECT_EQ(outcome.fExit, row.exit);
    EXPECT_EQ(outcome.fReason, row.reason);
  }
}

TEST(RunWatchedTest, AShortSecretIsNotToldByItsStars) {
  TWatch watch;
  watch.fSecret = "e";
  TOutcome const outcome = RunWatched(Thrown(kZEPStatusFail, "of another kind: e, end; ftp://zep:e@host"), watch);
  EXPECT_EQ(outcome.fReason, "of another kind: ***, end; ftp://zep:***@host");
}

TEST(RunWatchedTest, AReasonThatIsEmptyIsSaidToBe) {
  TOutcome const outcome =
      RunWatched(Thrown(kZEPStatusAccessDenied, "TOSSpecific|CurlTransferFile: Error performing command: "), {});
  EXPECT_EQ(outcome.fReason, "Error performing command: libcurl does not tell why");
}

TEST(RunWatchedTest, TheTransferReadsNoInputAndPrintsNothing) {
  testing::internal::CaptureStdout();
  TOutcome const outcome = RunWatched(
      [] {
        char byte;
        std::puts("printed");
        std::fflush(stdout);
        return ::read(STDIN_FILENO, &byte, 1) == 0 ? kZEPStatusOK : kZEPStatusFail;
      },
      TWatch());
  EXPECT_EQ(outcome.fExit, kExitComplete);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The position in a file that is read, and the size of one that is written.
TEST(RunWatchedTest, MovementIsSeenOnTheFile) {
  TTempDir const dir;
  for (bool const isUpload : {true, false}) {
    SCOPED_TRACE(isUpload);
    WriteFile(dir.Path("f"), std::string(1000, 'x'));
    std::uint64_t seen = 0;
    TWatch watch;
    watch.fFile = dir.Path("f");
    watch.fIsUpload = isUpload;
    watch.fStallSeconds = 2;
    watch.fShowProgress = [&seen](std::uint64_t bytes) { seen = bytes; };
    // Six steps of half a second: longer than the standstill that is allowed.
    TOutcome const outcome = RunWatched(
        [&] {
          int const file = ::open(watch.fFile.c_str(), isUpload ? O_RDONLY : O_WRONLY | O_APPEND);
          char bytes[100] = "";
          for (int steps = 0; steps < 6; ++steps, ::usleep(500000))
            if ((isUpload ? ::read(file, bytes, sizeof bytes) : ::write(file, bytes, sizeof bytes)) != sizeof bytes)
              return kZEPStatusFail;
          return kZEPStatusOK;
        },
        watch);
    EXPECT_EQ(outcome.fExit, kExitComplete);
    EXPECT_EQ(seen, isUpload ? 600u : 1600u);
  }
}

// Renamed, or without a name at all: what is read of it is seen all the same.
TEST(RunWatchedTest, AFileThatIsSentMayLoseItsName) {
  TTempDir const dir;
  for (bool const isDeleted : {false, true}) {
    SCOPED_TRACE(isDeleted);
    WriteFile(dir.Path("f"), std::string(1000, 'x'));
    std::uint64_t seen = 0;
    TWatch watch;
    watch.fFile = dir.Path("f");
    watch.fIsUpload = true;
    watch.fStallSeconds = 2;
    int looked[2];
    ASSERT_EQ(::pipe(looked), 0);
    watch.fShowProgress = [&](std::uint64_t bytes) {
      seen = bytes;
      EXPECT_EQ(::write(looked[1], "", 1), 1);
    };
    TOutcome const outcome = RunWatched(
        [&] {
          int const file = ::open(watch.fFile.c_str(), O_RDONLY);
          char byte;
          if (::read(looked[0], &byte, 1) != 1) return kZEPStatusFail;  // zep has looked at it
          if (std::rename(watch.fFile.c_str(), dir.Path("g").c_str()) != 0) return kZEPStatusFail;
          if (isDeleted) ::unlink(dir.Path("g").c_str());
          char bytes[100];
          for (int steps = 0; steps < 6; ++steps, ::usleep(400000))
            if (::read(file, bytes, sizeof bytes) != sizeof bytes) return kZEPStatusFail;
          return kZEPStatusOK;
        },
        watch);
    ::close(looked[0]);
    ::close(looked[1]);
    EXPECT_EQ(outcome.fExit, kExitComplete) << outcome.fReason;
    EXPECT_EQ(seen, 600u);
  }
}

TEST(RunWatchedTest, AStandstillEndsTheTransfer) {
  TTempDir const dir;
  TWatch watch;
  watch.fFile = dir.Path("f");
  watch.fStallSeconds = 1;
  auto const start = std::chrono::steady_clock::now();
  TOutcome const outcome = RunWatched(
      [&] {
        ::sleep(60);
        return kZEPStatusOK;
      },
      watch);
  EXPECT_EQ(outcome.fExit, kExitStalled);
  EXPECT_EQ(outcome.fReason, "nothing moved for 1 s");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "no child is left";
}

}  // namespace
}  // namespace NQRVZEP20::zep
