// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace NQRVZEP20::zep {

// The door for every message of zep, and for every argument that it repeats: nothing that passes it holds a password. Values that
// providers, files and tables report do not pass it: they are printed as they are, though a password may be the same word.
//
// Hidden, as "***", is each password that zep has met (Hide), as it is, percent-encoded or as base64, and the password of each
// URL, whoever wrote it. A password of less than four characters is hidden only where it stands alone: stars within other words
// would tell it.

// From now on this password is hidden.
void Hide(std::string_view secret);

// Hides also what an HTTP server is told for the two.
void HideLogin(std::string_view user, std::string_view password);

// Hides the passwords of words such as "ftp://user:secret@host" and "user:secret@host".
void HideIn(std::string_view word);

// For a foreign text that may repeat a login, such as the output of a command or the page of a proxy.
std::string WithoutSecrets(std::string text);

// The same for a message, in which each "user:secret@host" is a password too.
std::string MessageWithoutSecrets(std::string text);

// While it lives, what is written to std::cerr comes out a line at a time, or where it is flushed, by way of
// MessageWithoutSecrets.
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
