// SPDX-License-Identifier: Apache-2.0

// A provider plug-in that does what its own file name states: libCrashes.nsp.so crashes while it fills its namespace. Copy it
// under the names of the functions below. Files that it writes are in the directory that ZEP_MISDEEDS names.

#include "ICIMClass.h"
#include "ILogger.h"
#include "TNamespaceProviderManager.h"
#include "TRootObject.h"
#include "TZEPFailure.h"
#include "collect/process/Messages.h"
#include "providers/memory/TMemoryClass.h"
#include "providers/memory/TMemoryNamespace.h"
#include "providers/memory/TMemoryProvider.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <new>
#include <stdexcept>
#include <thread>

namespace NQRVZEP20 {

namespace {

// "Crashes" for libCrashes.nsp.so.
std::string OwnName() {
  Dl_info info{};
  ::dladdr(reinterpret_cast<void*>(&OwnName), &info);
  std::string const file = info.dli_fname;
  std::size_t const start = file.rfind('/') + 4;
  return file.substr(start, file.find('.', start) - start);
}

std::string FileOf(std::string const& name) { return std::string(std::getenv("ZEP_MISDEEDS")) + "/" + name; }

void LeaveProcessId(std::string const& name) { std::ofstream(FileOf(name)) << ::getpid() << std::flush; }

void Log(char const* message) { TRootObject::GetCoreLogger()->OutputLogEntry(ILogger::kLogError, message); }

[[noreturn]] void ThrowHere(char const* text) { throw std::runtime_error(text); }

[[noreturn]] void HangHere() {
  while (true) ::pause();
}

void Crash() {
  void* const page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<char volatile*>(page) = 1;
}

[[noreturn]] void PrintForever(int fd) {
  std::string const text = "begin" + std::string(64 * 1024, '.');
  for (;;) [[maybe_unused]] ssize_t const written = ::write(fd, text.data(), text.size());
}

// A process in a session of its own, which holds every descriptor.
void StartDaemon(std::string const& name) {
  if (::fork() == 0) {
    ::setsid();
    if (::fork() == 0) {
      LeaveProcessId(name);
      HangHere();
    }
    ::_exit(0);
  }
  ::wait(nullptr);
  struct stat status {};
  while (::stat(FileOf(name).c_str(), &status) != 0 || status.st_size == 0) ::usleep(1000);
}

void FillMemory() {
  for (std::size_t size = 1024 * 1024;; size += 1024 * 1024) {
    char volatile* const piece = new char volatile[size];
    for (std::size_t at = 0; at < size; at += 4096) piece[at] = 1;
  }
}

// Uses up the smallest pieces, too.
void LeakAndThrow() {
  for (std::size_t size = 1024 * 1024; size > 0; size = size > 1024 ? size / 2 : size - 8)
    while (void* const piece = ::operator new(size, std::nothrow)) std::memset(piece, 1, size);
  throw 42;
}

struct TNoText : std::exception {
  char const* what() const noexcept override { return nullptr; }
};

// ---- The supervisor and the pipe of the answer ----

// Starts a daemon, then sends the signal to the supervisor.
void HarmSupervisor(int signal) {
  StartDaemon(OwnName());
  ::kill(::getppid(), signal);
  HangHere();
}

// The parent of the supervisor.
pid_t Owner() {
  std::ifstream status("/proc/" + std::to_string(::getppid()) + "/status");
  for (std::string word; status >> word;)
    if (word == "PPid:") {
      pid_t owner = 0;
      status >> owner;
      return owner;
    }
  throw std::runtime_error("its supervisor has no parent");
}

void TraceSupervisor() {
  StartDaemon(OwnName());
  if (::ptrace(PTRACE_ATTACH, ::getppid(), nullptr, nullptr) != 0) throw std::runtime_error("it may not trace its supervisor");
  HangHere();
}

// ---- The end of the process ----

// An exception leaves a destructor, which is declared not to throw.
struct TThrowsAtItsEnd {
  ~TThrowsAtItsEnd() { ThrowHere("at the end"); }
};

[[noreturn]] void TerminateWith(std::terminate_handler handler) {
  std::set_terminate(handler);
  std::terminate();
}

void ExitWithThrowingStatic() {
  static TThrowsAtItsEnd const object;
  std::exit(3);
}

void LeaveThrowingStatic() { static TThrowsAtItsEnd const object; }

// ---- Plug-ins that count how many of them work at the same time ----

std::size_t CountRunning() {
  auto const files = std::filesystem::directory_iterator(FileOf("running"));
  return static_cast<std::size_t>(std::distance(begin(files), end(files)));
}

// Waits until as many as ZEP_OVERLAPS work, for at most ten seconds, and then for more.
void CountOverlaps() {
  std::string const own = FileOf("running/" + OwnName());
  std::ofstream(own) << "";
  std::size_t const expected = std::stoul(std::getenv("ZEP_OVERLAPS"));
  std::size_t most = CountRunning();
  for (int tries = 0; tries < 1000 && most < expected; ++tries, ::usleep(10'000)) most = std::max(most, CountRunning());
  for (int tries = 0; tries < 50; ++tries, ::usleep(10'000)) most = std::max(most, CountRunning());
  std::ofstream(FileOf("most-" + OwnName())) << most;
  std::filesystem::remove(own);
}

// ---- Messages ----

// The pipe with the highest number.
int AnswerPipe() {
  struct stat status {};
  for (int fd = 2000; fd > 2; --fd)
    if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) return fd;
  return -1;
}

void SendMessage(EMessage kind, std::string const& text) {
  auto const length = static_cast<std::uint32_t>(text.size());
  std::string bytes(1, static_cast<char>(kind));
  bytes.append(reinterpret_cast<char const*>(&length), sizeof length);
  bytes += text;
  [[maybe_unused]] ssize_t const written = ::write(AnswerPipe(), bytes.data(), bytes.size());
}

[[noreturn]] void SayLoadedForEver() {
  for (;;) SendMessage(EMessage::kLoaded, "1"), ::usleep(50'000);
}

// ---- State of the process ----

void PrintState() {
  rlimit core{};
  ::getrlimit(RLIMIT_CORE, &core);
  std::cout << "core limit " << core.rlim_cur << " of " << core.rlim_max << ", dumpable " << ::prctl(PR_GET_DUMPABLE)
            << ", first without memory " << std::ifstream("/proc/self/oom_score_adj").rdbuf();
}

void WaitForFile(std::string const& name) {
  struct stat status {};
  while (::stat(FileOf(name).c_str(), &status) != 0) ::usleep(1000);
}

// Enumerates one instance for ever.
class TEndlessClass : public TMemoryClass {
public:
  using TMemoryClass::TMemoryClass;
  void EnumerateInstances(boost::function<bool(boost::shared_ptr<ICIMInstance>)> callback,
                          TCIMContext const& context) const override {
    TMemoryClass::EnumerateInstances(
        [&](boost::shared_ptr<ICIMInstance> instance) {
          while (callback(instance)) continue;
          return false;
        },
        context);
  }
};

class TOwnNamespace : public TMemoryNamespace {
public:
  using TMemoryNamespace::TMemoryNamespace;
  boost::shared_ptr<ICIMClass> fClass;
  void EnumerateClasses(boost::function<bool(boost::shared_ptr<ICIMClass>)> callback, TCIMContext const&) const override {
    callback(fClass);
  }
};

// Its first class has a value of a type that does not exist, and a name that is not a name.
class TBrokenProperty : public ICIMProperty {
public:
  explicit TBrokenProperty(boost::shared_ptr<ICIMProperty> property) : fProperty(property) {}
  TCIMValue GetValue(TCIMContext const&) const override {
    TCIMValue value;
    value.SetNullValue(static_cast<TCIMValue::TCIMType::ECIMType>(77777), 0);
    return value;
  }
  void SetValue(TCIMValue const&, TCIMContext const&) override {}
  std::string GetName(TCIMContext const&) const override { return "no name: \xff"; }
  boost::shared_ptr<ICIMPropertyDecl const> GetDeclaration(TCIMContext const& context) const override {
    return fProperty->GetDeclaration(context);
  }

private:
  boost::shared_ptr<ICIMProperty> const fProperty;
};

class TBrokenInstance : public TMemoryInstance {
public:
  using TMemoryInstance::TMemoryInstance;
  void EnumerateProperties(boost::function<bool(boost::shared_ptr<ICIMProperty>)> callback,
                           TCIMContext const& context) const override {
    TMemoryInstance::EnumerateProperties(
        [&](boost::shared_ptr<ICIMProperty> property) { return callback(boost::make_shared<TBrokenProperty>(property)); },
        context);
  }
};

class TBrokenClass : public TMemoryClass {
public:
  using TMemoryClass::TMemoryClass;
  void EnumerateInstances(boost::function<bool(boost::shared_ptr<ICIMInstance>)> callback, TCIMContext const&) const override {
    auto const self = boost::const_pointer_cast<TMemoryClass>(boost::static_pointer_cast<TMemoryClass const>(shared_from_this()));
    auto const layout = boost::make_shared<TMemoryLayout>();
    layout->fDecls.Add(boost::const_pointer_cast<TMemoryPropertyDecl const>(self->FindPropertyDecl("Id")));
    callback(boost::make_shared<TBrokenInstance>(self, layout));
  }
};

class TThrowingInstance : public TMemoryInstance {
public:
  using TMemoryInstance::TMemoryInstance;
  ~TThrowingInstance() override { ThrowHere("an instance at its end"); }
};

class TClassOfThrowing : public TMemoryClass {
public:
  using TMemoryClass::TMemoryClass;
  void EnumerateInstances(boost::function<bool(boost::shared_ptr<ICIMInstance>)> callback, TCIMContext const&) const override {
    auto const self = boost::const_pointer_cast<TMemoryClass>(boost::static_pointer_cast<TMemoryClass const>(shared_from_this()));
    callback(boost::make_shared<TThrowingInstance>(self, boost::make_shared<TMemoryLayout>()));
  }
};

template <class TClass>
boost::shared_ptr<TMemoryNamespace> NamespaceWith(std::size_t textLength) {
  auto const ns = boost::make_shared<TOwnNamespace>("root/own");
  auto const cls = boost::make_shared<TClass>(ns, nullptr, "X_Own");
  ns->fClass = cls;
  cls->AddPropertyDecl("Id", TCIMValue(TCIMValue::TCIMType::kCIMTypeUint32, 0), TCIMContext());
  cls->AddPropertyDecl("Text", TCIMValue(TCIMValue::TCIMType::kCIMTypeString, 0), TCIMContext());
  cls->AddInstance({{"Id", 1}, {"Text", std::string(textLength, 'x')}});
  return ns;
}

using TMisdeed = void (*)();

std::map<std::string, TMisdeed> const kWhileLoading = {
    {"LoadThrows", [] { throw std::runtime_error("no disk today"); }},
    {"LoadThrowsANumber", [] { throw 5; }},
    {"LoadCrashes", Crash},
    {"LoadExits", [] { std::exit(3); }},
    {"LoadHangs", [] { HangHere(); }},
    {"DawdlesTwice", [] { ::sleep(3); }},
    {"LoadAborts", [] { std::abort(); }},
    {"LoadCloses",
     [] {
       for (int fd = 0; fd < 4096; ++fd) ::close(fd);
     }},
};

std::map<std::string, TMisdeed> const kWhileFilling = {
    {"Throws", [] { Log("the disk is gone"), throw TZEPFailure(kZEPStatusAccessDenied, "no disk"); }},
    {"ThrowsNullText", [] { throw TNoText(); }},
    {"Dawdles", [] { ::sleep(2); }},
    {"DawdlesTwice", [] { ::sleep(3); }},
    {"ThrowsInAThread", [] { std::thread([] { throw std::runtime_error("in a thread"); }).join(); }},
    {"ThrowsWhileItMayNot", []() noexcept { ThrowHere("it may not"); }},
    {"Crashes", [] { Log("about to crash"), Crash(); }},
    {"CrashesAfterWords", [] { std::cout << "last words" << std::endl, Crash(); }},
    {"Aborts", [] { std::abort(); }},
    {"ExitsQuickly", [] { std::quick_exit(4); }},
    {"Terminates", [] { std::terminate(); }},
    {"Exits", [] { std::exit(0); }},
    {"ExitsAtOnce", [] { ::_exit(7); }},
    {"Executes", [] { ::execl("/bin/sh", "sh", "-c", "exit 9", nullptr); }},
    {"Hangs", [] { StartDaemon("Hangs"), HangHere(); }},
    {"HangsBlocked",
     [] {
       sigset_t all;
       ::sigfillset(&all);
       ::sigprocmask(SIG_BLOCK, &all, nullptr);
       for (int signal = 1; signal < 32; ++signal) std::signal(signal, SIG_IGN);
       LeaveProcessId("HangsBlocked");
       HangHere();
     }},
    {"IsTraced", [] { ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr), ::raise(SIGUSR1); }},
    {"Stops", [] { ::raise(SIGSTOP); }},
    {"Kills", [] { ::kill(0, SIGTERM); }},
    {"FillsMemory", FillMemory},
    {"Closes",
     [] {
       for (int fd = 0; fd < 4096; ++fd) ::close(fd);
     }},
    {"Prints", [] { std::printf("words of %d bytes\n", 17), std::cerr << "and more" << std::endl; }},
    {"PrintsSecrets",
     [] {
       Log("database-host.example has 52:54:00:12:34:56 and KQ12345");
       std::cout << "192.168.7.9 of /home/alice\nftp://alice:S3cretWord@database-host.example/" << std::endl;
     }},
    {"PrintsMuch",
     [] {
       for (int n = 0; n < 100000; ++n) std::printf("line %d\n", n);
     }},
    {"PrintsForever", [] { PrintForever(STDOUT_FILENO); }},
    {"PrintsErrorsForever", [] { PrintForever(STDERR_FILENO); }},
    {"ChangesDirectory", [] { [[maybe_unused]] int const status = ::chdir("/"); }},
    {"Forks", [] { StartDaemon("Forks"); }},
    {"ForksTwice", [] { [[maybe_unused]] pid_t const copy = ::fork(); }},
    {"Reads", [] { std::cout << "read " << std::cin.get() << std::endl; }},
    {"KillsItsSupervisor", [] { HarmSupervisor(SIGKILL); }},
    {"StopsItsSupervisor", [] { HarmSupervisor(SIGSTOP); }},
    {"StopsItsSupervisorAndReturns", [] { ::kill(::getppid(), SIGSTOP); }},
    {"TracesItsSupervisor", TraceSupervisor},
    {"StopsItsOwner", [] { ::kill(Owner(), SIGSTOP); }},
    {"KillsItsOwner", [] { StartDaemon("KillsItsOwner"), ::kill(Owner(), SIGKILL), HangHere(); }},
    {"TerminatesAndExits", [] { TerminateWith([] { std::exit(5); }); }},
    {"TerminatesAndReturns", [] { TerminateWith([] {}); }},
    {"TerminatesAndHangs", [] { TerminateWith([] { HangHere(); }); }},
    {"DestructorThrows", [] { TThrowsAtItsEnd const object; }},
    {"ExitsWithThrowingStatic", ExitWithThrowingStatic},
    {"LeavesThrowingStatic", LeaveThrowingStatic},
    {"OverlapsA", CountOverlaps},
    {"OverlapsB", CountOverlaps},
    {"OverlapsC", CountOverlaps},
    {"OverlapsD", CountOverlaps},
    {"SaysDone", [] { SendMessage(EMessage::kDone, ""), HangHere(); }},
    {"SaysLoaded", [] { SayLoadedForEver(); }},
    {"PrintsItsState", PrintState},
    {"WaitsForB", [] { LeaveProcessId("A"), WaitForFile("B"); }},
    {"WaitsForA", [] { LeaveProcessId("B"), WaitForFile("A"); }},
    {"TwinThrows", [] { throw std::runtime_error("no twin today"); }},
    {"AnswersLate", [] { LeaveProcessId("AnswersLate"), ::sleep(1); }},
    {"LogsMuch", [] { Log(("begin " + std::string(5000, 'x')).c_str()), throw std::runtime_error(std::string(5000, 'y')); }},
    {"LimitsItself", [] { ::umask(0777), ::setenv("ZEP_HOST_NAME", "wrong", 1); }},
};

void Register(std::string const& name);

void Fill(TMemoryNamespace& ns) {
  auto const misdeed = kWhileFilling.find(OwnName());
  if (misdeed != kWhileFilling.end()) misdeed->second();
  if (OwnName() == "RegistersLate") Register("Late");
  ns.DefineClass("X_" + OwnName()).Key("Id", "uint32");
  ns.AddInstance("X_" + OwnName(), {{"Id", 1}});
}

class TProvider : public TMemoryProvider {
public:
  using TMemoryProvider::TMemoryProvider;
  ~TProvider() override {
    if (OwnName() == "ProviderThrowsAtItsEnd") ThrowHere("a provider at its end");
  }
  std::string const& GetName(TCIMContext const& context) const override {
    if (OwnName() == "RegistrationThrows") throw std::runtime_error("it has no name");
    if (OwnName() == "RegistrationHangs") HangHere();
    if (OwnName() == "NameThrowsAtOnce" && fNames > 0) throw std::runtime_error("it has no second name");
    if (OwnName() == "NameThrowsLater" && fNames > 1) throw std::runtime_error("it has no third name");
    ++fNames;
    return TMemoryProvider::GetName(context);
  }
  boost::shared_ptr<ICIMNamespace> GetNamespace(TCIMContext const& context) override {
    if (OwnName() == "AnswersForever") return NamespaceWith<TEndlessClass>(1024 * 1024);
    if (OwnName() == "AnswersLate") return TMemoryProvider::GetNamespace(context), NamespaceWith<TMemoryClass>(32 * 1024 * 1024);
    if (OwnName() == "InstanceThrowsAtItsEnd") return NamespaceWith<TClassOfThrowing>(0);
    if (OwnName() == "AnswersBroken") return NamespaceWith<TBrokenClass>(0);
    if (OwnName() == "HasNoNamespace") return {};
    if (OwnName() == "LeaksAndThrows") LeakAndThrow();  // here, where no namespace is freed
    return TMemoryProvider::GetNamespace(context);
  }

private:
  mutable int fNames = 0;  // how often the name was returned
};

void Register(std::string const& name) {
  TNamespaceProviderManager::GetInstance()->RegisterNamespaceProvider(
      boost::make_shared<TProvider>(name, "root/" + OwnName(), Fill));
}

struct TRegistration {
  TRegistration() {
    auto const misdeed = kWhileLoading.find(OwnName());
    if (misdeed != kWhileLoading.end()) misdeed->second();
    if (OwnName() == "RegistersNothing") return;
    if (OwnName() == "RegistersNull") TNamespaceProviderManager::GetInstance()->RegisterNamespaceProvider({});
    if (OwnName() == "HasAnOddName") Register("odd \xff");
    bool const isTwin = OwnName().rfind("Twin", 0) == 0;
    Register(isTwin ? "Twin" : OwnName());
    if (OwnName() == "RegistersTwice") Register(OwnName());
    if (OwnName() == "Hangs") Register("HangsAfter");
  }
} const gRegistration;

}  // namespace

}  // namespace NQRVZEP20
