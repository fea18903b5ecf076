#ifndef SRC_WORKER_CRASH_SESSIONONLYSECURITY_H_
#define SRC_WORKER_CRASH_SESSIONONLYSECURITY_H_

#include <windows.h>

// The security of the crash server's pipe and of the objects that start it:
// a protected DACL with one entry, full access for this process's logon
// session SID (S-1-5-5-X-Y). Only processes of the same logon session, which
// are the same user's, can open them; every other account, other sessions
// of the same user included, is refused.

namespace KeloClientSubProcess {

class SessionOnlySecurity {
 public:
  SessionOnlySecurity();
  ~SessionOnlySecurity();
  SessionOnlySecurity(const SessionOnlySecurity&) = delete;
  SessionOnlySecurity& operator=(const SessionOnlySecurity&) = delete;

  // Null when the token names no logon session: then nothing may be made
  // with default security in its place.
  SECURITY_ATTRIBUTES* attributes() {
    return attributes_.lpSecurityDescriptor ? &attributes_ : nullptr;
  }

 private:
  SECURITY_ATTRIBUTES attributes_ = {sizeof(SECURITY_ATTRIBUTES), nullptr,
                                     FALSE};
};

}  // namespace KeloClientSubProcess

#endif  // SRC_WORKER_CRASH_SESSIONONLYSECURITY_H_
