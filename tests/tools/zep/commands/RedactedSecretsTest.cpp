// SPDX-License-Identifier: Apache-2.0

// The redacted reports of the recorded machines, in which secrets are looked for in two ways: the values of properties that a
// reader would call secrets, in every encoding; and everything that has the shape of an identifier, or that a file of the machine
// has as a serial number.

#include "tests/Machines.h"
#include "tests/tools/zep/Zep.h"
#include "tests/tools/zep/commands/Encodings.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace NQRVZEP20::zep {
namespace {

using testing::HasSubstr;
using testing::Not;
using TTexts = std::set<std::string>;

// The values of the properties that a reader of the report would call secrets, without those that are the same everywhere.
std::set<std::string> SecretsOf(nlohmann::json const& document) {
  std::set<std::string> const names = {
      "SerialNumber",  "UUID",        "ContentUUID",      "TableUUID",        "UserTracking",
      "SystemName",    "CSName",      "PermanentAddress", "NetworkAddresses", "MACAddress",
      "IPv4Address",   "IPv6Address", "Gateway",          "PreferredSource",  "DNSServerAddresses",
      "SearchDomains", "AccessInfo"};
  std::set<std::string> const usual = {"0.0.0.0", "127.0.0.1", "::1", "000000000000", "0000:00:01.0"};
  std::set<std::string> secrets;
  for (auto const& instance : document["instances"])
    for (auto const& [name, property] : instance["properties"].items()) {
      if (names.count(name) == 0) continue;
      nlohmann::json values = property["value"];
      if (!values.is_array()) values = nlohmann::json::array({values});
      for (auto const& value : values)
        if (value.is_string() && value.get<std::string>().size() > 2 && usual.count(value) == 0)
          secrets.insert(value.get<std::string>());
    }
  return secrets;
}

bool IsLetters(std::string const& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char byte) { return std::isalpha(byte) != 0; });
}

bool IsWord(std::string const& text, std::size_t at, std::size_t size) {
  auto const isPart = [&](std::size_t place) {
    return place < text.size() && std::isalnum(static_cast<unsigned char>(text[place])) != 0;
  };
  return !(at > 0 && isPart(at - 1)) && !isPart(at + size);
}

// Whether the text, in lower case, contains the value. A value of letters alone, which may be part of another word, and one of
// digits and marks, which may be part of a number, must be a word.
bool Contains(std::string const& text, std::string const& value) {
  bool const isDistinct = value.size() >= 6 && value.find_first_of("0123456789") != value.npos &&
                          value.find_first_not_of("0123456789.") != value.npos;
  if (::memmem(text.data(), text.size(), value.data(), value.size()) == nullptr) return false;  // is faster than find
  for (std::size_t at = 0; (at = text.find(value, at)) != text.npos; ++at)
    if (isDistinct || IsWord(text, at, value.size())) return true;
  return false;
}

// ---- Shapes ----

// These have the shape of an identifier, but are the same on many machines.
TTexts const kSameEverywhere = {
    "0fc63daf-8483-4772-8e79-3d69d8477de4",  // the type of a partition with a file system of Linux
    "ff:ff:ff:ff:ff:ff",
    "ffffffffffff",
    "00:00:00:00:00:00",  // the broadcast address of a link, and none
    "0.0.0.0",
    "127.0.0.1",
    "::",
    "::1",
    "fe80::",  // the default route, this machine, and the prefix of a link
    "255.0.0.0",
    "255.254.0.0",
    "255.255.0.0",
    "255.255.255.0",
    "255.255.255.128",
    "255.255.255.255"  // netmasks
};

// Every text in the document, without the member that names the map.
void AddTexts(nlohmann::json const& json, TTexts& texts) {
  if (json.is_string()) texts.insert(Lower(json.get<std::string>()));
  if (!json.is_structured()) return;
  for (auto const& [name, value] : json.items())
    if (name != "redaction") AddTexts(value, texts);
}

// The runs of bytes from which addresses and identifiers are made.
TTexts TokensOf(TTexts const& texts) {
  constexpr char const* bytes = "0123456789abcdefghijklmnopqrstuvwxyz:.-";
  TTexts tokens;
  for (std::string const& text : texts)
    for (std::size_t at = 0; (at = text.find_first_of(bytes, at)) != text.npos;) {
      std::size_t const end = std::min(text.find_first_not_of(bytes, at), text.size());
      tokens.insert(text.substr(at, end - at));
      at = end;
    }
  return tokens;
}

bool IsAddress(std::string const& text) {
  in6_addr bytes;
  return ::inet_pton(AF_INET, text.c_str(), &bytes) == 1 || ::inet_pton(AF_INET6, text.c_str(), &bytes) == 1;
}

// The identifiers in the texts, by kind: "UUID 12345678-...".
TTexts IdentifiersIn(TTexts const& texts) {
  struct TShape {
    char const* fKind;
    std::regex fShape;
  };
  static TShape const shapes[] = {
      {"UUID", std::regex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")},
      {"UUID", std::regex("[0-9a-f]{8}(:[0-9a-f]{8}){3}")},
      {"UUID", std::regex("(^|[^0-9a-z])[0-9a-f]{32}($|[^0-9a-z])")},
      {"LVM", std::regex("[0-9a-z]{6}(-[0-9a-z]{4}){5}-[0-9a-z]{6}")},
      {"LVM", std::regex("(^|[^0-9a-z])([0-9a-z]{32}){1,2}($|[^0-9a-z])")},
      {"MAC", std::regex("[0-9a-f]{2}([:-])([0-9a-f]{2}\\1){4}[0-9a-f]{2}")},
      {"MAC", std::regex("(^|[^0-9a-z])(?=[0-9]*[a-f])[0-9a-f]{12}($|[^0-9a-z])")},
      {"WWN", std::regex("(naa|eui|t10|wwn)[.-](0x)?[0-9a-f]{8,}")},
      {"WWN", std::regex("(^|[^0-9a-z])(0x)?[25][0-9a-f]{15}($|[^0-9a-z])")},
  };
  TTexts found;
  for (std::string const& token : TokensOf(texts)) {
    std::smatch match;
    bool const isIdentifier = token.size() >= 12 && token.find_first_of("0123456789") != token.npos;
    if (kSameEverywhere.count(token) != 0) continue;
    if (IsAddress(token)) found.insert("IP " + token);
    for (TShape const& shape : shapes)
      if (isIdentifier && std::regex_search(token, match, shape.fShape)) found.insert(shape.fKind + (" " + match.str()));
  }
  for (std::string const& text : texts)
    if (std::size_t const at = text.find("/home/"); at != text.npos) found.insert("home " + text.substr(at));
  return found;
}

// ---- Serial numbers in the files of a machine ----

std::string Trimmed(std::string const& text) {
  std::size_t const begin = text.find_first_not_of(" \n"), end = text.find_last_not_of(" \n");
  return begin == text.npos ? "" : text.substr(begin, end - begin + 1);
}

// The values of udev that identify a device: "E:ID_SERIAL_SHORT=X".
void AddOfUdev(std::string const& record, TTexts& serials) {
  static std::regex const line(
      "E:(ID_SERIAL|ID_SERIAL_SHORT|ID_WWN|ID_FS_UUID|ID_PART_ENTRY_UUID|ID_PART_TABLE_UUID|DM_UUID|MD_UUID)=(.*)");
  std::smatch match;
  for (std::string const& each : LinesOf(record))
    if (std::regex_match(each, match, line)) serials.insert(match[2]);
}

// The texts that the SMBIOS tables call serial numbers and asset tags.
void AddOfFirmware(std::string const& table, TTexts& serials) {
  static std::map<int, std::vector<std::size_t>> const fields = {{1, {7}},          {2, {7, 8}},        {3, {7, 8}},
                                                                 {4, {0x20, 0x21}}, {17, {0x18, 0x19}}, {39, {8, 9}}};
  for (std::size_t at = 0; at + 4 < table.size();) {
    auto const byte = [&](std::size_t offset) { return static_cast<unsigned char>(table[at + offset]); };
    std::vector<std::string> strings;
    std::size_t text = at + byte(1);
    for (std::size_t end = 0; text < table.size() && table[text] != '\0'; text = end + 1) {
      end = table.find('\0', text);
      strings.push_back(table.substr(text, end - text));
    }
    if (auto const found = fields.find(byte(0)); found != fields.end())
      for (std::size_t const field : found->second)
        if (field < byte(1) && byte(field) > 0 && byte(field) <= strings.size()) serials.insert(strings[byte(field) - 1]);
    at = text + (strings.empty() ? 2 : 1);
  }
}

// The serial numbers in the files of the machine, in lower case. Those of five characters and less ("cd", also after the name of
// the model), and those that are a PCI address or a usual text, do not identify a device.
TTexts SerialsIn(std::string const& root) {
  static TTexts const names = {"serial",
                               "wwid",
                               "uuid",
                               "nguid",
                               "eui",
                               "product_serial",
                               "product_uuid",
                               "board_serial",
                               "unique_id",
                               "machine-id",
                               "sas_address",
                               "chassis_serial",
                               "board_asset_tag",
                               "chassis_asset_tag"};
  static std::regex const usual("not specified|none|0000:[0-9a-f:.]*|0+|0qemu_qemu_cd-rom_cd|.{0,5}");
  TTexts serials, lower;
  for (fs::directory_entry const& file : fs::recursive_directory_iterator(root)) {
    if (file.is_symlink() || !file.is_regular_file()) continue;
    std::string const name = file.path().filename();
    if (names.count(name) != 0) serials.insert(Trimmed(ReadFile(file.path())));
    if (file.path().parent_path().filename() == "data") AddOfUdev(ReadFile(file.path()), serials);
    if (name == "DMI") AddOfFirmware(ReadFile(file.path()), serials);
  }
  for (std::string const& serial : serials)
    if (std::string const text = Lower(serial); !std::regex_match(text, usual)) lower.insert(text);
  return lower;
}

// Names of servers and accounts, and addresses, that the files of AddServers name.
TTexts const kServerSecrets = {"nas7.lab.example.net",
                               "nas7",
                               "lab.example.net",
                               "cifs8",
                               "carol",
                               "QCORP",
                               "dav9",
                               "trudy",
                               "hunter2",
                               "vault6",
                               "node5",
                               "mallory",
                               "s3same",
                               "2001:db8:7::7",
                               "192.0.2.177",
                               "192.0.2.178",
                               "iqn.2026-01.net.example:store4"};

// Mounts the machine file systems of servers, and starts it from one.
void AddServers(std::string const& root) {
  std::string const mounts = ReadFile(root + "/proc/self/mountinfo");
  WriteFile(root + "/proc/self/mountinfo",
            mounts +
                "90 1 0:90 / /mnt/nas rw - nfs4 nas7.lab.example.net:/export rw,clientaddr=192.0.2.177,addr=192.0.2.178\n"
                "91 1 0:91 / /mnt/nas6 rw - nfs [2001:db8:7::7]:/export rw,addr=2001:db8:7::7\n"
                "92 1 0:92 / /mnt/smb rw - cifs //cifs8/projects rw,username=carol,domain=QCORP\n"
                "93 1 0:93 / /mnt/dav rw - fuse https://trudy:hunter2@dav9/files rw,user_id=0\n");
  WriteFile(root + "/proc/cmdline",
            "quiet nfsroot=vault6:/root ip=::::node5:eth0:dhcp rd.iscsi.username=mallory rd.iscsi.password=s3same "
            "rd.iscsi.target.name=iqn.2026-01.net.example:store4\n");
}

// A full report on a recorded machine, with every provider, and the same redacted.
class TRedactedMachine {
public:
  explicit TRedactedMachine(std::string const& name) : fMachine(name) {
    for (char const* plugIn : {"Storage", "Network", "Devices", "Sensors"})
      fZep.Add("lib" + std::string(plugIn) + ".nsp.so", TEST_LIB_DIR "/lib" + std::string(plugIn) + ".nsp.so");
    AddServers(Root());
    fOriginal = OutputOf("original.json", {"report", "--json", "--plugin-timeout", "60"});
    fRedacted = OutputOf("redacted.json",
                         {"report", "--from", "original.json", "--redact", "--redaction-map", "map", "--json", "--html", "page"});
  }

  // The output of a call, which is long, verbatim. It stays in the file.
  std::string OutputOf(std::string const& file, std::vector<std::string> const& arguments) {
    TCall call = {arguments};
    call.fDirectory = fZep.Path("");
    call.fEnvironment = {{"ZEP_ROOT", fMachine.Root()}};
    call.fOutputFile = fZep.Path(file);
    EXPECT_LT(fZep.Run(call).fStatus, 3);
    return ReadFile(fZep.Path(file));
  }

  void Write(std::string const& file, std::string const& text) { WriteFile(fZep.Path(file), text); }

  std::string Root() const { return fMachine.Root(); }
  std::string Page() const { return ReadFile(fZep.Path("page")); }
  std::string const& Original() const { return fOriginal; }
  std::string const& Redacted() const { return fRedacted; }

private:
  TInstallation fZep;
  TRecordedMachine fMachine;
  std::string fOriginal, fRedacted;
};

// The texts of the report's head after the redaction of a report whose head has these texts.
std::vector<std::string> HeadRedacted(TRedactedMachine& machine, std::vector<std::string> const& head) {
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(machine.Original());
  document["head"] = head;
  machine.Write("planted.json", document.dump());
  std::string const redacted = machine.OutputOf(
      "planted-redacted.json", {"report", "--from", "planted.json", "--redact", "--redaction-map", "map", "--json"});
  return nlohmann::json::parse(redacted)["head"];
}

// A report has few secrets in an encoding, so each is planted in each encoding.
void ExpectEachEncodingReplaced(TRedactedMachine& machine, TTexts const& secrets) {
  std::vector<std::string> planted, head;
  for (std::string const& secret : secrets)
    for (std::string const& encoding : EncodingsOf(secret)) {
      bool const isWords = encoding.find(' ') != encoding.npos && secret.find_first_of("0123456789") == secret.npos;
      if (isWords && WithMark(secret, ' ') == encoding) continue;  // "lab example net" are words of a language
      planted.push_back(encoding);
      head.push_back("from (" + encoding + "), which");
    }
  std::vector<std::string> const redacted = HeadRedacted(machine, head);
  ASSERT_EQ(redacted.size(), planted.size());
  for (std::size_t at = 0; at < planted.size(); ++at)
    EXPECT_FALSE(Contains(Lower(redacted[at]), Lower(planted[at]))) << head[at] << " became " << redacted[at];
}

TEST(RedactedSecretsTest, NoSecretRemainsInAnyEncoding) {
  TRedactedMachine machine("server");
  auto secrets = SecretsOf(nlohmann::json::parse(machine.Original()));
  ASSERT_GT(secrets.size(), 40u);
  for (std::string const& secret : kServerSecrets) {
    EXPECT_THAT(machine.Original(), HasSubstr(secret));
    secrets.insert(secret);
  }
  std::string const text = Lower(machine.Redacted()), page = Lower(machine.Page());
  for (std::string const& secret : secrets) {
    EXPECT_TRUE(IsLetters(secret) || !Contains(page, Lower(secret))) << secret << " in the page";
    for (std::string const& encoding : EncodingsOf(secret)) {
      if (encoding == secret && IsLetters(secret)) continue;  // "server" is also a word, as in "Server Q100"
      EXPECT_FALSE(Contains(text, Lower(encoding))) << secret << " as " << encoding;
    }
  }
  EXPECT_THAT(machine.Redacted(), Not(HasSubstr("\"server\""))) << "the host, also in the keys of paths";
  ExpectEachEncodingReplaced(machine, secrets);
  EXPECT_EQ(machine.OutputOf("back.json", {"unredact", "redacted.json", "--map", "map"}), machine.Original());
}

void ExpectNoIdentifier(TRedactedMachine const& machine) {
  TTexts original, redacted;
  AddTexts(nlohmann::json::parse(machine.Original()), original);
  AddTexts(nlohmann::json::parse(machine.Redacted()), redacted);
  std::map<std::string, int> counts;
  for (std::string const& found : IdentifiersIn(original)) ++counts[found.substr(0, found.find(' '))];
  EXPECT_GE(counts["IP"], 10);
  EXPECT_GE(counts["MAC"], 5);
  EXPECT_GE(counts["UUID"], 1);
  EXPECT_THAT(IdentifiersIn(redacted), testing::IsEmpty());
}

void ExpectNoSerial(TRedactedMachine const& machine) {
  TTexts const serials = SerialsIn(machine.Root());
  std::string const original = Lower(machine.Original()), redacted = Lower(machine.Redacted());
  EXPECT_GE(std::count_if(serials.begin(), serials.end(), [&](auto const& serial) { return Contains(original, serial); }), 10);
  for (std::string const& serial : serials) EXPECT_FALSE(Contains(redacted, serial)) << serial;
}

class RedactedMachinesTest : public testing::TestWithParam<char const*> {};

TEST_P(RedactedMachinesTest, NoIdentifierRemainsByItsShapeAndNoSerialNumberOfTheFiles) {
  TRedactedMachine const machine(GetParam());
  ExpectNoIdentifier(machine);
  ExpectNoSerial(machine);
}

INSTANTIATE_TEST_SUITE_P(All, RedactedMachinesTest, testing::Values("server", "degraded", "network"),
                         [](auto const& tested) { return std::string(tested.param); });

}  // namespace
}  // namespace NQRVZEP20::zep
