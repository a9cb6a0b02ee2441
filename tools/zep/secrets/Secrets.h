// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace NQRVZEP20::zep {

// Removes passwords from every message of zep and from every argument that it repeats. Values from providers, files and tables
// are printed unchanged, even if a password is the same word.
//
// Each password that zep knows (Hide), verbatim, percent-encoded or in base64, and the password in each URL is replaced by
// "***". A password of fewer than four characters is replaced only where it is a separate word: asterisks within other words
// would reveal it.

// Hides this password from now on.
void Hide(std::string_view secret);

// Hides the password, and user and password in the form in which HTTP sends them.
void HideLogin(std::string_view user, std::string_view password);

// Hides the passwords of words such as "ftp://user:secret@host" and "user:secret@host".
void HideIn(std::string_view word);

// For text from external sources that may repeat a login, such as the output of a command or a page from a proxy.
std::string WithoutSecrets(std::string text);

// The same for a message, in which each "user:secret@host" contains a password, too.
std::string MessageWithoutSecrets(std::string text);

// While an object exists, text written to std::cerr passes through MessageWithoutSecrets, line by line or when it is flushed.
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
