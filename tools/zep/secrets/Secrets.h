// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace NQRVZEP20::zep {

// Removes passwords from every message of zep and from every argument that it repeats. Values from providers, files and tables
// are printed unchanged, even if a password is the same word.
//
// Each password that zep knows (Hide), verbatim, percent-encoded or as base64, and the password in each URL is replaced by "***".
// A password of less than four characters is replaced only where it is a word of its own: stars within other words would reveal
// it.

// Hides this password from now on.
void Hide(std::string_view secret);

// Hides the password and the form in which HTTP sends user and password.
void HideLogin(std::string_view user, std::string_view password);

// Hides the passwords of words such as "ftp://user:secret@host" and "user:secret@host".
void HideIn(std::string_view word);

// For a text from elsewhere that may repeat a login, such as the output of a command or the page of a proxy.
std::string WithoutSecrets(std::string text);

// The same for a message, in which each "user:secret@host" contains a password, too.
std::string MessageWithoutSecrets(std::string text);

// While one exists, text written to std::cerr passes through MessageWithoutSecrets, a line at a time or when it is flushed.
class TGuardedErrors {
public:
  TGuardedErrors();
  ~TGuardedErrors();
  TGuardedErrors(TGuardedErrors const&) = delete;
  TGuardedErrors& operator=(TGuardedErrors const&) = delete;

private:
  std::streambuf* fBefore;
};

}  // namespace NQRVZEP20::zep
