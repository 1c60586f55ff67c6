// Why a call of the system failed, as the player is told: in the game's own
// Russian words for what its files commonly meet, otherwise in the C
// library's text in the player's language. A page has words of its own for
// what its storage meets (reason-web.cc).
#ifndef POBEG_SESSION_REASON_H_
#define POBEG_SESSION_REASON_H_

#include <string>

// The reason for |error| (an errno value), in UTF-8.
std::string SystemReason(int error);

// A write that took nothing and said nothing: no errno tells why.
extern const char kNothingWritten[];

// The C library's own text for |error|, in UTF-8, in the language the
// player's locale asks for (one file per platform).
std::string LibraryReason(int error);

#endif  // POBEG_SESSION_REASON_H_
