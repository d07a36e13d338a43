#pragma once
// The client's side of a session bus's first exchange, as libdbus speaks
// it when Qt connects: the authentication ("AUTH EXTERNAL <uid>", and
// ANONYMOUS where the bus rejects that and offers it), the request to pass
// file descriptors on a Unix socket, then BEGIN and the bus's Hello call,
// up to Hello's reply. Only bytes in and out, no connection of its own, so
// that one loop can hold many conversations at once.

#include "common/widgets/session_bus_check.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tes {

class BusConversation {
 public:
  struct Opening {
    std::string nonce;                // sent first: a "nonce-tcp:" bus's
    bool passesDescriptors = false;   // a Unix socket, on which libdbus asks to pass file descriptors
    std::optional<std::string> guid;  // the bus the address names (its "guid=")
  };

  explicit BusConversation(const Opening& opening);

  // The bytes to send now, taken out.
  std::string takeOutgoing();
  bool hasOutgoing() const { return !outgoing_.empty(); }

  void heard(std::string_view bytes);
  // The bus closed the connection.
  void closed();

  // How the exchange ended; none while it goes on.
  std::optional<BusEntryAnswer> end() const { return end_; }
  // How it stands where the wait ends before its end.
  BusEntryAnswer cutShort() const;

 private:
  enum class Step { Authenticating, Cancelling, Negotiating, Hello };

  void readLines();
  void answerLine(const std::string& line);
  void tryNextMechanism(const std::string& offered);
  void beginHello();
  void readMessages();

  Step step_ = Step::Authenticating;
  std::optional<std::string> guid_;
  bool passesDescriptors_;
  std::string outgoing_;
  std::string incoming_;
  bool heardAny_ = false;
  bool mechanismsOffered_ = false;
  std::vector<std::string> mechanismsLeft_;  // offered by the bus, not yet tried
  std::optional<BusEntryAnswer> end_;
};

// The Hello call as libdbus sends it first on every connection to a bus:
// serial 1, no arguments.
std::string helloCall();

}  // namespace tes
