#pragma once

#include <string>

#include "sandbox/sandbox_server.h"

namespace mervane::sandbox {

// The sandbox's own control server, for a user or a script driving the program from outside:
// queue replies and reports, set accounts and faults, read the journal. Texts on this
// interface are UTF-8; form fields as in application/x-www-form-urlencoded.
//   POST /reply    provider, account (optional), sender, dest, text, time (14 digits; now)
//   POST /report   provider, account (optional), sequence, mobile, state (DELIVRD),
//                  submit, done (yyMMddHHmm; now)
//   POST /account  provider, name, password, serviceid (optional), balance
//   POST /fault    provider, status, delay (ms), malformed (1), truncated (1), refusal,
//                  drop (1: serve, then close the connection with the answer cut off),
//                  after (N: the fault acts once N more submissions have been accepted),
//                  rate (R: beyond R requests a second are answered 503, not served);
//                  no fault field clears the provider's fault
//   GET  /journal  one tab-separated line per accepted submission
//   GET  /balance  provider, name
inline const std::string kControlProvider = "Sandbox";
inline const std::string kControlServer = "Control";

void AddControlRoutes(SandboxServer& sandbox);

}  // namespace mervane::sandbox
