// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "collect/redaction/SecretProperties.h"

#include <string>
#include <string_view>
#include <vector>

namespace NQRVZEP20 {

// Texts in which an administrator names servers, accounts and passwords: the source of a mount, its options, the command line of
// the kernel. The syntax decides which part is a secret; addresses and UUIDs, which have a shape of their own, are omitted.

struct TSetting {
  EMeaning fMeaning;
  std::string fValue;
};

// "nas1:/export", "//nas1/share", "https://alice:secret@nas1/files", "alice@nas1:music", "mon1:6789,mon2:6789:/"
std::vector<TSetting> SettingsInSource(std::string_view source);

// "rw,username=alice,domain=CORP"
std::vector<TSetting> SettingsInOptions(std::string_view options);

// "root=/dev/nfs nfsroot=nas1:/export hostname=node7 rd.iscsi.password=secret"
std::vector<TSetting> SettingsInCommandLine(std::string_view line);

// The host in a URL, or in an address with a port, a prefix length or a zone.
std::string HostIn(std::string_view text);

}  // namespace NQRVZEP20
