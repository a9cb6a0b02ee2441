// SPDX-License-Identifier: Apache-2.0
#include "collect/redaction/SettingTexts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace NQRVZEP20 {
namespace {

// The settings as "host nas1".
std::vector<std::string> InWords(std::vector<TSetting> const& settings) {
  std::map<EMeaning, std::string> const words = {{EMeaning::kSerial, "serial"}, {EMeaning::kHost, "host"},
                                                 {EMeaning::kDomain, "domain"}, {EMeaning::kAddress, "address"},
                                                 {EMeaning::kUser, "user"},     {EMeaning::kPassword, "password"}};
  std::vector<std::string> texts;
  for (TSetting const& setting : settings) texts.push_back(words.at(setting.fMeaning) + " " + setting.fValue);
  return texts;
}

struct TRow {
  char const* fText;
  std::vector<std::string> fSettings;
};

TEST(SettingTextsTest, TheSourceOfAMountNamesServersAndAccounts) {
  TRow const rows[] = {
      {"nas1:/export/home", {"host nas1"}},
      {"nas1.example.net:/", {"host nas1.example.net"}},
      {"192.0.2.7:/export", {"host 192.0.2.7"}},
      {"[2001:db8::7]:/export", {"host 2001:db8::7"}},
      {"2001:db8::7:/export", {"host 2001:db8::7"}},
      {"//nas1/share", {"host nas1"}},
      {R"(\\nas1\share)", {"host nas1"}},
      {"//alice:secret@nas1/share", {"user alice", "password secret", "host nas1"}},
      {"alice@nas1:", {"user alice", "host nas1"}},
      {"alice@nas1:music", {"user alice", "host nas1"}},
      {"nas1:volume", {"host nas1"}},
      {"mon1:6789,mon2:6789:/", {"host mon1", "host mon2"}},
      {"alice@b3acfc0d-575f-41d3-9c91-0e7ed3dbb3fa.files=/", {"user alice"}},
      {"https://alice:secret@nas1:8443/dav", {"user alice", "password secret", "host nas1"}},
      {"curlftpfs#ftp://nas1/", {"host nas1"}},
      {"/dev/disk/by-path/pci-0000:00:1f.2-ata-1", {}},
      {"/dev/mapper/a@b", {}},
      {"rpool/ROOT@monday", {}},
      {"tmpfs", {}},
      {"", {}},
      {"://", {}},
      {"//", {}},
      {":/", {}},
      {"@:", {}},
      {"[:/", {}},
  };
  for (TRow const& row : rows) EXPECT_EQ(InWords(SettingsInSource(row.fText)), row.fSettings) << row.fText;
}

TEST(SettingTextsTest, TheOptionsOfAMountNameAccountsAndDomains) {
  TRow const rows[] = {
      {"rw,relatime,username=alice,domain=CORP,password=secret", {"user alice", "domain CORP", "password secret"}},
      {"rw,user=alice,pass=secret", {"user alice", "password secret"}},
      {R"(rw,unc=\\nas1\share)", {"host nas1"}},
      {"rw,relatime,name=cephuser,secret=Q0VQSA==,acl", {"user cephuser", "password Q0VQSA=="}},
      {"rw,xattr,name=systemd", {}},
      {"rw,trans=virtio,uname=quentin,aname=/srv", {"user quentin"}},
      {"rw,size=472168k,nr_inodes=118042,mode=755,user_id=0,group_id=0,noexec", {}},
      {"lowerdir=/a:/b,upperdir=/c", {}},
      {"username=,=alice,=", {}},
      {"", {}},
  };
  for (TRow const& row : rows) EXPECT_EQ(InWords(SettingsInOptions(row.fText)), row.fSettings) << row.fText;
}

TEST(SettingTextsTest, TheCommandLineOfTheKernelNamesServersAccountsAndIdentifiers) {
  TRow const rows[] = {
      {"quiet root=/dev/nfs nfsroot=nas1:/export,nfsvers=4", {"host nas1"}},
      {"root=nfs:nas1:/export netroot=nfs4:nas2:/x", {"host nas1", "host nas2"}},
      {"ip=192.0.2.9:192.0.2.1:192.0.2.254:255.255.255.0:node7:eth0:off", {"host node7"}},
      {"ip=dhcp ip=eth0:dhcp", {}},
      {"hostname=node7 systemd.hostname=node7.example.net", {"host node7", "host node7.example.net"}},
      {"rd.iscsi.initiator=iqn.2026-01.net.example:node7", {"serial iqn.2026-01.net.example:node7"}},
      {"rd.iscsi.username=alice rd.iscsi.password=\"se cret\" quiet", {"user alice", "password se cret"}},
      {"\"iscsi_in_password=se cret\" iscsi_username=alice", {"password se cret", "user alice"}},
      {"netroot=iscsi:alice:secret@san1::3260:1:iqn.2026-01.example:disk", {"user alice", "password secret", "host san1"}},
      {"netroot=iscsi:[2001:db8::1]::::iqn.2026-01.example:disk", {"host 2001:db8::1"}},
      {"root=UUID=0A1B-2C3D resume=PARTUUID=6f7d0a1b-02 root=LABEL=root", {"serial 0A1B-2C3D", "serial 6f7d0a1b-02"}},
      {"rd.luks.uuid=luks-0a1b2c3d-1111-2222-3333-444455556666", {"serial 0a1b2c3d-1111-2222-3333-444455556666"}},
      {"BOOTIF=01-52-54-00-11-22-01", {"address 52-54-00-11-22-01"}},
      {"systemd.machine_id=0123456789abcdef0123456789abcdef", {"serial 0123456789abcdef0123456789abcdef"}},
      {"systemd.set_credential=login:secret", {"password secret"}},
      {"inst.vncpassword=vnc77 rootpassword=root77 adminpass=adm77 userpw=use77 inst.sshpw=ssh77",
       {"password vnc77", "password root77", "password adm77", "password use77", "password ssh77"}},
      {"apikey=api77 api_key=api78 wifi.psk=psk77", {"password api77", "password api78", "password psk77"}},
      {"credentials=alice:secret credentials=cre77", {"user alice", "password secret", "password cre77"}},
      {"androidboot.serialno=SN77 asset_tag=AT77 system.serial=SY77", {"serial SN77", "serial AT77", "serial SY77"}},
      {"rd.nvmf.hostnqn=nqn.2014-08.org.example:q77", {"serial nqn.2014-08.org.example:q77"}},
      {"nfs.nfs4_unique_id=UID77", {"serial UID77"}},
      {"earlyprintk=serial,ttyS0 spec_store_bypass_disable=auto rd.luks.key=/key:UUID", {}},
      {"ds=nocloud;s=http://seed1/x/;h=node7", {"host seed1", "host node7"}},
      {"cifsroot=//nas1/share,username=alice,password=secret", {"host nas1", "user alice", "password secret"}},
      {"inst.ks=https://alice:secret@boot1.example.net/ks.cfg", {"user alice", "password secret", "host boot1.example.net"}},
      {"console=ttyS0,115200n8 panic=-1 usb-storage.quirks=152d:0578:u memmap=64M@0x10000 iommu=pt nouser", {}},
      {"root=/dev/mapper/vg0-root init=/sbin/init BOOT_IMAGE=(hd0,gpt2)/vmlinuz dyndbg=\"file drivers/usb/* +p\"", {}},
      {"", {}},
  };
  for (TRow const& row : rows) EXPECT_EQ(InWords(SettingsInCommandLine(row.fText)), row.fSettings) << row.fText;
}

TEST(SettingTextsTest, AHostHasNoPortAndNoZone) {
  EXPECT_EQ(HostIn("https://bmc7.example:8443/redfish"), "bmc7.example");
  EXPECT_EQ(HostIn("fe80::1%eth0"), "fe80::1");
  EXPECT_EQ(HostIn("192.0.2.1/24"), "192.0.2.1");
  EXPECT_EQ(HostIn("["), "");
}

}  // namespace
}  // namespace NQRVZEP20
