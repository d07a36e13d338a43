#pragma once
// A session bus that takes the connection and then never answers (a stuck
// bus daemon) holds Qt's first call for the bus: libdbus waits 25 s for the
// reply to its Hello, and accessibility, the platform theme and the
// programs' own start-up all make that call on the way to the first
// window. libdbus stays with the first entry of the address whose
// connection is taken, whatever that bus then says, so a working bus
// after a stuck one is never reached. So before Qt reads the bus's address
// the program asks every entry itself, all at once within one bound of a
// few seconds, through the exchange libdbus has with a bus up to the reply
// to Hello, and leaves in the address the first entry that answered.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tes {

// How one entry of a bus address ("unix:path=/run/user/1000/bus") met the
// check.
enum class BusEntryAnswer {
  // The bus used: the first entry of the address that answered so.
  Answered,        // replied to Hello
  AskedForCookie,  // rejected EXTERNAL and went on with the user's cookie, which is libdbus's to read
  // Passed over by libdbus at once: no connection is made.
  NotThere,   // nothing takes the connection, or the entry names nothing libdbus connects to
  NotNeeded,  // after the entry used
  // Taken out: libdbus would wait on it, or stay with a bus that gives no
  // session.
  NoConnection,              // the connection was not taken within the wait
  Silent,                    // took the connection, sent nothing within the wait
  NoWholeLine,               // sent bytes, but no line end within the wait
  NotAReply,                 // sent a line that is no reply of the authentication at its step
  AuthenticationUnfinished,  // answered, but did not end the authentication within the wait
  Refused,                   // rejected every mechanism libdbus offers
  OtherBus,                  // authenticated as another bus than the "guid=" of its entry
  NoHelloReply,              // took the authentication but did not reply to Hello within the wait
  NotAMessage,               // sent bytes after the authentication that are no message
  HelloRefused,              // replied to Hello with an error
  Closed,                    // closed the connection before the reply to Hello
  NotStarted,                // "unixexec:": its program could not be started
  NotLookedUp,               // "tcp:": its host was not looked up within the wait
  NotChecked,                // "autolaunch:", which starts a bus daemon of its own
  NoDescriptor,              // not asked: no file descriptor was free within the process's limits
};

struct BusEntryCheck {
  std::string entry;  // as the address writes it
  BusEntryAnswer answer;
  std::string detail;  // the system's reason, where one is known ("Connection refused")
};

struct SessionBusCheck {
  // Why libdbus reads no entry of the address (it then connects to none);
  // empty where it reads them all.
  std::string problem;
  std::vector<BusEntryCheck> entries;  // in the address's order
};

// Whether the program goes on without the bus of an entry so met.
bool takenOut(BusEntryAnswer answer);

// Host names with their addresses ("127.0.0.1", "::1"), in the order a
// resolver gives them; the names not listed are looked up by the system.
using BusHosts = std::map<std::string, std::vector<std::string>>;

// Asks all entries of `address` at once, as libdbus would connect to each
// ("unix:path=..." or "abstract=...", "tcp:host=...,port=..." at each
// address of the host, "nonce-tcp:" with the nonce of its "noncefile=",
// "unixexec:path=...,argv1=..." by starting the program with those
// arguments), up to the reply to Hello, waiting `wait` at most in all: each
// answer, in the address's order, up to the first entry that answered.
// Sockets are opened within the descriptors the open-file limit leaves,
// earlier entries first. Started programs are ended, with all they
// started, and reaped before it returns.
SessionBusCheck checkSessionBus(const std::string& address, std::chrono::milliseconds wait, const BusHosts& hosts = {});

// Asks the session bus Qt will connect to: DBUS_SESSION_BUS_ADDRESS, or
// where none is set the socket "bus" in XDG_RUNTIME_DIR, as libdbus finds
// it. Where an entry before the one that answered, or where none answered
// any entry, holds or fails after taking the connection, says so on
// standard error in one line naming each entry left out and why ("<program>
// goes on with the session bus at <entry>: the bus at ..." where one
// answered, "<program> goes on without the session bus: ..." otherwise),
// and leaves in DBUS_SESSION_BUS_ADDRESS the entry that answered and those
// after it, or "disabled:", on which libdbus gives up at once. An address
// libdbus reads no entry of is named too, and left as it is. To be called
// before the application is made, while the process has no other thread
// that reads the environment.
void setAsideSilentSessionBus(const std::string& program);

// The address Qt will ask for the session bus, for the messages that name
// it; "none set" where there is none.
std::string sessionBusAddressForMessages();

}  // namespace tes
