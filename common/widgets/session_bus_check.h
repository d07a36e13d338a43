#pragma once
// A session bus that takes the connection and never answers (a stuck bus
// daemon) holds Qt's first call for the bus for ever, and accessibility,
// the platform theme and the programs' own start-up all make that call on
// the way to the first window: no window, no word. libdbus waits without a
// bound, so before Qt reads the bus's address the program asks the bus
// itself, waiting a few seconds for it to answer the authentication.

#include <chrono>
#include <string>

namespace tes {

// How the session bus that DBUS_SESSION_BUS_ADDRESS names met the check.
enum class SessionBusAnswer {
  Answered,    // it answered, or refused the connection: libdbus is quick with it
  Silent,      // it took the connection and said nothing within the wait
  NotChecked,  // no address, or a kind of address libdbus is left to alone
};

// Asks the bus at `address` (a D-Bus server address: "unix:path=...",
// "unix:abstract=..."; several separated by ';', tried in turn as libdbus
// does) for the authentication's first answer, waiting at most `wait`.
SessionBusAnswer askSessionBus(const std::string& address, std::chrono::milliseconds wait);

// Where the session bus of DBUS_SESSION_BUS_ADDRESS is silent, says so on
// standard error ("<program> goes on without the session bus: ...") and
// takes the address out of the environment, so that Qt goes on as where no
// bus is set. To be called before the application is made, while the
// process has no other thread that reads the environment.
void setAsideSilentSessionBus(const std::string& program);

// The address Qt will ask for the session bus, for the messages that name
// it; "none set" where there is none.
std::string sessionBusAddressForMessages();

}  // namespace tes
