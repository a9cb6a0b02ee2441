// SPDX-License-Identifier: Apache-2.0

// Nothing that zep prints contains a password, no matter where the password was given.

#include "tools/zep/secrets/Secrets.h"

#include "tests/tools/zep/Zep.h"
#include "tools/zep/output/Json.h"
#include "tools/zep/output/Text.h"
#include "tools/zep/secrets/TSecret.h"

#include <gmock/gmock.h>

#include <ctime>
#include <type_traits>
#include <vector>

namespace NQRVZEP20::zep {
namespace {

using testing::HasSubstr;
using testing::Not;

// An algorithm with quadratic run time would take minutes.
TEST(SecretsTest, PasswordsInALongTextAreHiddenQuickly) {
  Hide("0000");
  std::string text, expected;
  for (int i = 0; i < 400000; ++i) {
    text += "0000 ftp://u:topsecret@h/f u:another1@h\n";
    expected += "*** ftp://u:***@h/f u:***@h\n";
  }
  std::clock_t const start = std::clock();
  EXPECT_TRUE(MessageWithoutSecrets(text) == expected);
  EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 30);
}

TEST(SecretsTest, ThePasswordOfAUrlIsHiddenInEveryText) {
  struct TRow {
    char const *fText, *fShown;
  };
  TRow const rows[] = {
      {"ftp://u:topsecret@h/f", "ftp://u:***@h/f"},
      {"see 'http://u:top:sec@ret@h:80/', now", "see 'http://u:***@h:80/', now"},
      {"ftp://u:12/topsecret@h/f", "ftp://u:***@h/f"},
      {"ftp://u@h:21/a@b", "ftp://u@h:21/a@b"},
      {"ftp://u@[::1]:21/a@b", "ftp://u@[::1]:21/a@b"},
      {"ftp://[::1]/a@b", "ftp://[::1]/a@b"},
      {"sftp://u:topsecret@[::1]:22/x, ftp://v:another1@h", "sftp://u:***@[::1]:22/x, ftp://v:***@h"},
      {"u:plain@h and Host:Test_Class.Key=\"a@b\"", "u:plain@h and Host:Test_Class.Key=\"a@b\""},
      {"ftp://u:a://b:c@h", "ftp://u:***@h"},
      {"://", "://"},
      {"", ""},
  };
  for (TRow const& row : rows) EXPECT_EQ(WithoutSecrets(row.fText), row.fShown) << row.fText;
}

TEST(SecretsTest, APasswordInAWordWithoutASchemeIsHiddenInMessages) {
  struct TRow {
    char const *fText, *fShown;
  };
  TRow const rows[] = {
      {"proxy=u:topsecret@h:8080 is wrong", "proxy=u:***@h:8080 is wrong"},
      {"no host \"u:topsecret@h\"", "no host \"u:***@h\""},
      {"u:12/topsecret@h", "u:***@h"},
      {"no object \"Host:Test_Class.Key=\"a@b\"\"", "no object \"Host:Test_Class.Key=\"a@b\"\""},
      {"127.0.0.1: a@b: mailto:me@h", "127.0.0.1: a@b: mailto:me@h"},
      {"u@h:21/a@b", "u@h:21/a@b"},
      {"u:x@", "u:x@"},
  };
  for (TRow const& row : rows) EXPECT_EQ(MessageWithoutSecrets(row.fText), row.fShown) << row.fText;
}

TEST(SecretsTest, AKnownPasswordIsHiddenInEachOfItsForms) {
  TSecret const secret("met/Once\x1b");
  HideLogin("user", "met-too");
  EXPECT_EQ(WithoutSecrets("a met/Once\x1b b met%2FOnce%1B c met/Once\\x1b d dXNlcjptZXQtdG9v e"), "a *** b *** c *** d *** e");
  HideIn("ftp://u:enc%6Fded@h/");
  EXPECT_EQ(WithoutSecrets("encoded, enc%6Fded"), "***, ***");
}

TEST(SecretsTest, AShortPasswordIsHiddenOnlyAsASeparateWord) {
  Hide("q");
  EXPECT_EQ(WithoutSecrets("q, quiet; q"), "***, quiet; ***");
}

TEST(SecretsTest, ADocumentHidesPasswordsOnlyInItsMessages) {
  TSecret const secret("document-key");
  TJson const made = {{"document-key", {"a \"document-key\"", 1, "http://u:topsecret@h"}},
                      {"reason", "document-key of u:hidden@h"},
                      {"sent", {{"url", "ftp://u:topsecret@h/"}}},
                      {"command", {"echo", "document-key"}}};
  nlohmann::json const document = nlohmann::json::parse(AsText(made));
  EXPECT_EQ(document["document-key"], (nlohmann::json{"a \"document-key\"", 1, "http://u:topsecret@h"}));
  EXPECT_EQ(document["reason"], "*** of u:***@h");
  EXPECT_EQ(document["sent"]["url"], "ftp://u:***@h/");
  EXPECT_EQ(document["command"], (nlohmann::json{"echo", "***"}));
  EXPECT_EQ(nlohmann::json::parse(AsVerbatimText(made)), nlohmann::json::parse(made.dump()));
}

TEST(SecretsTest, ATableShowsItsDataUnchanged) {
  TSecret const secret("table-key");
  TTable table({10, 10});
  table.Add({"table-key", "x"});
  EXPECT_EQ(table.GetText(), "table-key   x\n");
}

// Records the contents of each block of memory before it is freed.
struct TLookedAtMemory {
  static void* Take(std::size_t size) { return ::operator new(size); }
  static void GiveBack(void* memory, std::size_t size) {
    gGivenBack.emplace_back(static_cast<char const*>(memory), size);
    ::operator delete(memory);
  }
  static inline std::vector<std::string> gGivenBack;
};

TEST(TSecretTest, ItsMemoryIsOverwrittenBeforeItIsFreed) {
  static_assert(std::is_same_v<TSecretBytes::allocator_type, TWipingAllocator<char>>);
  {
    std::vector<char, TWipingAllocator<char, TLookedAtMemory>> bytes;
    bytes.reserve(8);
    for (char const c : "password-that-grows"s) bytes.push_back(c);  // which reallocates
  }
  ASSERT_GE(TLookedAtMemory::gGivenBack.size(), 2u);
  for (std::string const& memory : TLookedAtMemory::gGivenBack) EXPECT_EQ(memory, std::string(memory.size(), '\0'));
}

TEST(TSecretTest, TheSourceTextIsOverwritten) {
  std::string text = "taken-password";
  EXPECT_EQ(SecretOf(std::move(text)).View(), "taken-password");
  EXPECT_EQ(text, std::string(text.size(), '\0'));
}

// ---- Every command, with a password in every wrong place ----

constexpr char const* kSecret = "S3cretPlace";

class WrongPlaceTest : public testing::Test {
protected:
  std::string File(std::string const& name, std::string const& text) {
    WriteFile(fZep.Path(name), text);
    return fZep.Path(name);
  }

  // Returns what zep printed and logged.
  std::string Everything(std::vector<std::string> const& arguments) {
    TCall call = {arguments};
    call.fHasNoTerminal = true;
    call.fDirectory = fZep.Path("work");
    call.fEnvironment = {{"ZEP_BMC_PASSWORD", "ok-password"}, {"HOME", "/nowhere"}, {"TMPDIR", fZep.Path("tmp")}};
    TRun const run = fZep.Run(call);
    EXPECT_FALSE(run.fOutput.empty() && run.fErrors.empty()) << testing::PrintToString(arguments);
    std::string const log = fZep.Path("log");
    return run.fOutput + run.fErrors + (fs::exists(log) ? ReadFile(log) : "");
  }

  void ExpectHidden(std::vector<std::string> const& arguments) {
    EXPECT_THAT(Everything(arguments), Not(HasSubstr(kSecret))) << testing::PrintToString(arguments);
  }

  void SetUp() override {
    for (char const* directory : {"work", "tmp"}) fs::create_directory(fZep.Path(directory));
  }

  TInstallation fZep;
};

// A valid call, except for the arguments with "@": each of them in turn contains the word with the password, and the others
// contain a harmless word.
struct TPattern {
  std::vector<std::string> fWords;
  std::string fHarmless = "x";
};

TEST_F(WrongPlaceTest, NoArgumentOfAnyCommandIsPrintedWithItsPassword) {
  std::string const log = fZep.Path("log");
  TPattern const patterns[] = {
      {{"report", "--send", "@", "--netrc", "@"}, "h"},
      {{"report", "--to-media", "@"}},
      {{"report", "--stall", "@"}, "1"},
      {{"report", "--clean-up", "@"}, "1"},
      {{"report", "@"}},
      {{"report", "--from", "@", "--html", "@"}},
      {{"report", "--json", "--since", "@"}},
      {{"report", "--format", "@"}},
      {{"record", "@"}},
      {{"record", "--json", "@"}},
      {{"report", "--json", "--replay", "@"}},
      {{"report", "--sample", "--bundle", "@"}},
      {{"report", "--sample", "--bundle", "@", "--sign", "@", "--certificate", "@"}},
      {{"verify", "@", "--ca", "@"}},
      {{"verify", "--json", "@", "--signer", "@"}},
      {{"report", "--sample", "--redact", "@", "--redaction-map", "@"}, "hosts"},
      {{"unredact", "@", "--map", "@"}},
      {{"unredact", "--json", "@", "--map", "@"}},
      {{"diff", "@", "@"}},
      {{"diff", "--json", "@", "@", "--html", "@"}},
      {{"show", "@"}},
      {{"show", "--json", "@"}},
      {{"show", "--mof", "@", "@"}},
      {{"classes", "--mof", "@"}},
      {{"classes", "--json", "--mof", "@"}},
      {{"classes", "@"}},
      {{"mof", "@"}},
      {{"mof", "--json", "@"}},
      {{"media", "mount", "@"}},
      {{"media", "mount", "--json", "@"}},
      {{"media", "umount", "@"}},
      {{"media", "@"}},
      {{"media", "list", "@"}},
      {{"config", "@"}},
      {{"config", "--json", "@"}},
      {{"remote", "@", "--user", "@", "--password-file", "@", "--hosts", "@", "--debug-log", "@"}},
      {{"remote", "@", "--user", "u", "--debug-log", log}},
      {{"remote", "@", "--user", "u", "--json"}},
      {{"remote", "h", "--user", "@", "--debug-log", log}},
      {{"remote", "h", "--user", "u", "--password-file", "@"}},
      {{"remote", "h", "--user", "u", "--debug-log", "@"}},
      {{"remote", "h", "--user", "u", "--timeout", "@"}},
      {{"remote", "h", "--user", "u", "--parallel", "@"}},
      {{"remote", "--hosts", "@", "--user", "u"}},
      {{"run", "@"}},
      {{"run", "--timeout", "@", "true"}, "1"},
      {{"run", "echo", "@"}},
      {{"send", "@", "@"}},
      {{"send", "--json", "/dev/null", "@", "--as", "@"}, "127.0.0.1:1"},
      {{"send", "--netrc", "@", "/bin/true", "127.0.0.1:1"}},
      {{"send", "--stall", "@", "/bin/true", "127.0.0.1:1"}},
      {{"send", "--clean-up", "@", "/bin/true", "127.0.0.1:1"}},
      {{"get", "@", "@"}},
      {{"get", "--json", "ftp://127.0.0.1:1/x", "@"}},
      {{"get", "--netrc", "@", "ftp://127.0.0.1:1/x", "x"}},
      {{"proxy-check", "@"}},
      {{"proxy-check", "--json", "@"}},
      {{"proxy-check", "--netrc", "@", "127.0.0.1:1"}},
      {{"proxy-check", "--max-page", "@", "127.0.0.1:1"}},
      {{"wpad", "@"}},
      {{"@"}},
      {{"--@"}},
  };
  for (std::string const& secret : {"user:"s + kSecret + "@127.0.0.1:1", "ftp://user:"s + kSecret + "@127.0.0.1:1/d/f",
                                    "user:12/"s + kSecret + "@127.0.0.1:1", "user:"s + kSecret + "\x1b@h"})
    for (TPattern const& pattern : patterns)
      for (std::size_t place = 0; place < pattern.fWords.size(); ++place) {
        if (pattern.fWords[place].find('@') == std::string::npos) continue;
        std::vector<std::string> words = pattern.fWords;
        for (std::size_t at = 0; at < words.size(); ++at)
          if (words[at].find('@') != std::string::npos)
            words[at].replace(words[at].find('@'), 1, at == place ? secret : pattern.fHarmless);
        ExpectHidden(words);
      }
}

TEST_F(WrongPlaceTest, NoFileIsPrintedWithItsPassword) {
  std::string const word = "user:"s + kSecret + "@127.0.0.1:1", url = "ftp://" + word + "/x";
  for (std::string const& text : {word, url}) {
    SCOPED_TRACE(text);
    std::string const file = File("file", text + "\n" + text + "\n"), log = fZep.Path("log");
    File("work/zep.cfg", "proxy=" + text + "\n" + text + "\nproxy=" + text + "\n");
    ExpectHidden({"remote", "--hosts", file, "--user", "u", "--debug-log", log});
    ExpectHidden({"remote", "h", "--user", "u", "--password-file", file, "--debug-log", log});
    ExpectHidden({"mof", file});
    ExpectHidden({"report", "--from", file});
    ExpectHidden({"unredact", file, "--map", file});
    ExpectHidden({"diff", "--json", File("quoted", "\"" + text + "\n"), file});
    ExpectHidden({"mof", "--json", file});
    ExpectHidden({"classes", "--mof", file});
    ExpectHidden({"show", "X", "--mof", file});
    ExpectHidden({"show", "X", "--json", "--mof", file});
    ExpectHidden({"send", "--netrc", file, "/bin/true", "ftp://user@127.0.0.1:1/x"});
    ExpectHidden({"get", "--netrc", file, "ftp://user@127.0.0.1:1/x", "x"});
    ExpectHidden({"proxy-check", "--netrc", file, "127.0.0.1:1"});
  }
  ExpectHidden({"run", "cat", File("file", url)});
}

// A bare password in the place of another argument is hidden by a command that knows the password.
TEST_F(WrongPlaceTest, ThePasswordOfTheEnvironmentIsHiddenWhereItIsUsed) {
  for (std::vector<std::string> const& words : {std::vector<std::string>{"remote", kSecret, "--user", "u"},
                                                {"remote", kSecret, "--user", "u", "--json"},
                                                {"remote", "--hosts", kSecret, "--user", "u"},
                                                {"run", kSecret},
                                                {"run", "echo", kSecret},
                                                {"run", "--json", "echo", kSecret},
                                                {"run", "env"}}) {
    TCall call = {words};
    call.fHasNoTerminal = true;
    call.fEnvironment = {{"ZEP_BMC_PASSWORD", kSecret}};
    TRun const run = fZep.Run(call);
    EXPECT_THAT(run.fOutput + run.fErrors, Not(HasSubstr(kSecret))) << testing::PrintToString(words);
  }
}

TEST_F(WrongPlaceTest, APasswordInThePlaceOfItsFileIsNotRepeated) {
  // A bare password in the place of a file name cannot be recognised as a password.
  for (std::vector<std::string> const& words :
       {std::vector<std::string>{"remote", "h", "--user", "u", "--password-file", kSecret},
        {"remote", "h", "--user", "u", "--password-file", "./"s + kSecret},
        {"send", "/bin/true", "ftp://u@127.0.0.1:1/", "--netrc", kSecret}})
    ExpectHidden(words);
}

TEST_F(WrongPlaceTest, AnInvalidHostIsNotRepeated) {
  for (std::string const& host : {"h:"s + kSecret, "h "s + kSecret, "h,admin,"s + kSecret, "h/"s + kSecret, "fe80::1%"s,
                                  kSecret + "\n"s, "::1]"s + kSecret}) {
    SCOPED_TRACE(host);
    TCall call = {{"remote", host, "--user", "u", "--json"}};
    call.fEnvironment = {{"ZEP_BMC_PASSWORD", "ok-password"}};
    TRun const run = fZep.Run(call);
    EXPECT_EQ(run.fStatus, 64);
    EXPECT_THAT(run.fErrors, HasSubstr("zep: the host is not a host name or address; "));
    EXPECT_THAT(run.fOutput + run.fErrors, Not(HasSubstr(kSecret)));
    if (host.find('\n') != std::string::npos) continue;
    std::string const hosts = File("hosts", "# all\nbmc1\n\n" + host + "\n");
    call.fArguments = {"remote", "--hosts", hosts, "--user", "u"};
    TRun const list = fZep.Run(call);
    EXPECT_EQ(list.fStatus, 1);
    EXPECT_THAT(list.fOutput, HasSubstr("\"bmc1\"")) << "the other hosts are queried";
    EXPECT_THAT(list.fOutput, HasSubstr("\"line 4 of " + hosts + "\""));
    EXPECT_THAT(list.fOutput, HasSubstr("not a host name or address; "));
    EXPECT_THAT(list.fOutput + list.fErrors, Not(HasSubstr(kSecret)));
  }
}

// ---- Data is printed unchanged, even if it contains the password ----

using TVerbatimTest = WrongPlaceTest;

TEST_F(TVerbatimTest, AReportKeepsItsValues) {
  TCall call = {{"report", "--sample", "--json"}};
  call.fEnvironment = {{"ZEP_BMC_PASSWORD", "1234"}};
  nlohmann::json const identity = JsonOf(fZep.Run(call))["identity"];
  call.fEnvironment = {};
  EXPECT_EQ(identity, JsonOf(fZep.Run(call))["identity"]);
  EXPECT_THAT(identity["serialNumber"]["value"].get<std::string>(), HasSubstr("1234"));
}

TEST_F(TVerbatimTest, ClassesAndPathsKeepTheirNames) {
  TCall call = {{"classes"}};
  call.fEnvironment = {{"ZEP_BMC_PASSWORD", "root"}};
  EXPECT_THAT(fZep.Run(call).fOutput, HasSubstr("root/zep/host"));
  EXPECT_THAT(fZep.Run(call).fOutput, Not(HasSubstr("***")));
}

TEST_F(TVerbatimTest, AReportToBeSentKeepsItsValues) {
  TCall call = {{"report", "--sample", "--json", "--send", "ftp://u:1234@127.0.0.1:1/"}};
  call.fEnvironment = {{"TMPDIR", fZep.Path("tmp")}};
  TRun const run = fZep.Run(call);
  nlohmann::json const document = JsonOf(run);
  EXPECT_THAT(document["identity"]["serialNumber"]["value"].get<std::string>(), HasSubstr("1234"));
  EXPECT_THAT(document["identity"]["machineType"]["value"].get<std::string>(), HasSubstr("1234"));
  std::string const kept = document["sent"]["keptIn"];
  TCall const unpack = {{"run", "gzip", "-cd", kept}};
  EXPECT_THAT(fZep.Run(unpack).fOutput, HasSubstr(document["identity"]["serialNumber"]["value"].get<std::string>()));
  EXPECT_THAT(fZep.Run(unpack).fOutput, Not(HasSubstr("***")));
}

TEST_F(TVerbatimTest, SettingsKeepTheirValues) {
  File("work/zep.cfg", "proxy=u:topsecret@h\n");
  TCall call = {{"config"}};
  call.fDirectory = fZep.Path("work");
  EXPECT_THAT(fZep.Run(call).fOutput, HasSubstr("u:topsecret@h"));
}

}  // namespace
}  // namespace NQRVZEP20::zep
