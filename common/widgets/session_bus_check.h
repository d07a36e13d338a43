#pragma once
// A session bus that takes the connection and never answers (a stuck bus
// daemon) holds Qt's first call for the bus for ever, and accessibility,
// the platform theme and the programs' own start-up all make that call on
// the way to the first window: no window, no word. libdbus waits without a
// bound, and it stays with the first entry of the address whose connection
// is taken, whatever that bus then says. So before Qt reads the bus's
// address the program asks each entry itself, waiting a few seconds for
// the authentication's first answer, and keeps only the buses that give it.

#include <chrono>
#include <string>
#include <vector>

namespace tes {

// How one entry of a bus address ("unix:path=/run/user/1000/bus") met the
// check.
enum class BusEntryAnswer {
  // Kept: libdbus goes on with the bus, or passes over the entry at once.
  Answered,    // a whole reply line of the authentication ("OK <guid>", "REJECTED ...", "DATA", "ERROR")
  NotThere,    // no connection at once (nothing there, refused, an entry libdbus cannot connect to)
  NotChecked,  // a kind the check cannot ask without doing libdbus's work itself (unixexec:, autolaunch:)
  NotAsked,    // after an entry that answered: libdbus never reaches it
  // Taken out: libdbus would wait on it for good, or stay with a bus that
  // gives no session.
  NoConnection,  // the connection was not taken within the wait
  Silent,        // took the connection, sent nothing within the wait
  NoWholeLine,   // sent bytes, but no line end within the wait
  NotAReply,     // sent a line that is no reply of the authentication
  Closed,        // closed the connection before a whole line
};

struct BusEntryCheck {
  std::string entry;  // as the address writes it
  BusEntryAnswer answer;
};

// Whether the program goes on without the bus of an entry so met.
bool takenOut(BusEntryAnswer answer);

// Asks the entries of `address` (a D-Bus address: entries separated by ';',
// "unix:path=...", "unix:abstract=...", "tcp:host=...,port=...",
// "nonce-tcp:...,noncefile=...") in turn, as libdbus tries them, waiting at
// most `wait` for each, until one answers; every entry is listed, in order.
std::vector<BusEntryCheck> checkSessionBus(const std::string& address, std::chrono::milliseconds wait);

// Where entries of DBUS_SESSION_BUS_ADDRESS do not answer, says so on
// standard error in one line naming each ("<program> goes on without the
// session bus: ..." where none is left, "<program> goes on with the session
// bus at <the rest>: ..." otherwise) and takes them out of the
// environment, so that Qt asks only the rest, or goes on as where no bus
// is set. To be called before the application is made, while the process
// has no other thread that reads the environment.
void setAsideSilentSessionBus(const std::string& program);

// The address Qt will ask for the session bus, for the messages that name
// it; "none set" where there is none.
std::string sessionBusAddressForMessages();

}  // namespace tes
