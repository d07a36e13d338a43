#include "common/widgets/bus_conversation.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>

namespace tes {

namespace {

// libdbus drops a connection whose bus sends a longer line.
constexpr std::size_t kLongestLine = 16 * 1024;

// Far above any reply to Hello; a bus that sends more before it is no bus.
constexpr std::uint32_t kLongestMessagePart = 1024 * 1024;

// Fixed part of a message: byte order, type, flags, version, body length,
// serial, length of the header's fields.
constexpr std::size_t kFixedHeader = 16;

constexpr char kMethodReturn = 2;
constexpr char kError = 3;

std::string hexOf(const std::string& text) {
  std::string hex;
  for (const char letter : text) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(letter));
    hex += pair;
  }
  return hex;
}

bool isHex(const std::string& text) {
  for (const char letter : text)
    if (!((letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'f') || (letter >= 'A' && letter <= 'F')))
      return false;
  return true;
}

// libdbus ignores a line that is not ASCII or holds a NUL, and the bus then
// waits for an answer that does not come.
bool isAsciiLine(const std::string& line) {
  for (const char letter : line)
    if (letter == '\0' || (static_cast<unsigned char>(letter) & 0x80) != 0) return false;
  return true;
}

std::size_t paddedTo8(std::size_t length) { return (length + 7) / 8 * 8; }

std::uint32_t readNumber(const std::string& bytes, std::size_t at, bool littleEndian) {
  std::uint32_t number = 0;
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(littleEndian ? 3 - i : i)]);
    number = number << 8 | byte;
  }
  return number;
}

// Writes a little-endian message: numbers, strings and the padding before
// each, counted from the message's start.
class MessageWriter {
 public:
  void pad(std::size_t alignment) {
    while (bytes_.size() % alignment != 0) bytes_ += '\0';
  }
  void byte(char value) { bytes_ += value; }
  void number(std::uint32_t value) {
    pad(4);
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xff);
  }
  void setNumber(std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes_[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  }
  // A header field of a string ('s') or an object path ('o').
  void textField(char code, char type, const std::string& text) {
    pad(8);
    byte(code);
    byte(1);
    byte(type);
    byte('\0');
    number(static_cast<std::uint32_t>(text.size()));
    bytes_ += text;
    bytes_ += '\0';
  }
  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace

std::string helloCall() {
  constexpr char kMethodCall = 1;
  constexpr char kPath = 1, kInterface = 2, kMember = 3, kDestination = 6;
  MessageWriter message;
  message.byte('l');
  message.byte(kMethodCall);
  message.byte(0);    // flags
  message.byte(1);    // version
  message.number(0);  // body length
  message.number(1);  // serial
  message.number(0);  // fields' length, set below
  const std::size_t fieldsStart = message.size();
  message.textField(kPath, 'o', "/org/freedesktop/DBus");
  message.textField(kDestination, 's', "org.freedesktop.DBus");
  message.textField(kInterface, 's', "org.freedesktop.DBus");
  message.textField(kMember, 's', "Hello");
  message.setNumber(fieldsStart - 4, static_cast<std::uint32_t>(message.size() - fieldsStart));
  message.pad(8);
  return message.bytes();
}

BusConversation::BusConversation(const Opening& opening)
    : guid_(opening.guid), passesDescriptors_(opening.passesDescriptors) {
  // The credentials byte, then EXTERNAL with the user's number, its decimal
  // digits written in hex.
  outgoing_ = opening.nonce + std::string(1, '\0') + "AUTH EXTERNAL " + hexOf(std::to_string(::geteuid())) + "\r\n";
}

std::string BusConversation::takeOutgoing() {
  std::string taken;
  taken.swap(outgoing_);
  return taken;
}

void BusConversation::heard(std::string_view bytes) {
  if (end_ || bytes.empty()) return;
  heardAny_ = true;
  incoming_.append(bytes);
  if (step_ == Step::Hello)
    readMessages();
  else
    readLines();
}

void BusConversation::closed() {
  if (!end_) end_ = BusEntryAnswer::Closed;
}

BusEntryAnswer BusConversation::cutShort() const {
  if (end_) return *end_;
  if (step_ == Step::Hello) return BusEntryAnswer::NoHelloReply;
  if (!heardAny_) return BusEntryAnswer::Silent;
  if (!incoming_.empty()) return BusEntryAnswer::NoWholeLine;
  return BusEntryAnswer::AuthenticationUnfinished;
}

void BusConversation::readLines() {
  while (!end_ && step_ != Step::Hello) {
    const std::size_t lineEnd = incoming_.find("\r\n");
    if (lineEnd == std::string::npos) {
      if (incoming_.size() > kLongestLine) end_ = BusEntryAnswer::NotAReply;
      return;
    }
    const std::string line = incoming_.substr(0, lineEnd);
    incoming_.erase(0, lineEnd + 2);
    answerLine(line);
  }
  // Bytes after BEGIN's answer are the bus's first messages.
  if (!end_ && step_ == Step::Hello) readMessages();
}

void BusConversation::answerLine(const std::string& line) {
  if (!isAsciiLine(line)) {
    end_ = BusEntryAnswer::NotAReply;
    return;
  }
  const std::size_t blank = line.find_first_of(" \t");
  const std::string command = line.substr(0, blank);
  const std::size_t argumentStart = blank == std::string::npos ? blank : line.find_first_not_of(" \t", blank);
  const std::string argument = argumentStart == std::string::npos ? std::string() : line.substr(argumentStart);
  switch (step_) {
    case Step::Authenticating:
      if (command == "OK") {
        // The bus's GUID; libdbus leaves a bus that gives none, or another
        // than the address names.
        if (argument.empty() || !isHex(argument)) {
          end_ = BusEntryAnswer::NotAReply;
        } else if (guid_ && *guid_ != argument) {
          end_ = BusEntryAnswer::OtherBus;
        } else if (passesDescriptors_) {
          outgoing_ += "NEGOTIATE_UNIX_FD\r\n";
          step_ = Step::Negotiating;
        } else {
          beginHello();
        }
      } else if (command == "REJECTED") {
        tryNextMechanism(argument);
      } else if (command == "DATA") {
        // A challenge EXTERNAL and ANONYMOUS send nothing to: the bus goes on.
      } else if (command == "ERROR") {
        outgoing_ += "CANCEL\r\n";
        step_ = Step::Cancelling;
      } else {
        end_ = BusEntryAnswer::NotAReply;
      }
      return;
    case Step::Cancelling:
      if (command == "REJECTED")
        tryNextMechanism(argument);
      else
        end_ = BusEntryAnswer::NotAReply;
      return;
    case Step::Negotiating:
      // Descriptors or none: libdbus goes on either way.
      if (command == "AGREE_UNIX_FD" || command == "ERROR")
        beginHello();
      else
        end_ = BusEntryAnswer::NotAReply;
      return;
    case Step::Hello:
      return;
  }
}

// After a rejection libdbus tries, in the order the bus first listed them,
// the mechanisms it knows besides EXTERNAL; with none left it gives up.
void BusConversation::tryNextMechanism(const std::string& offered) {
  if (!mechanismsOffered_) {
    mechanismsOffered_ = true;
    std::istringstream names(offered);
    std::string name;
    while (names >> name)
      if (name == "ANONYMOUS" || name == "DBUS_COOKIE_SHA1") mechanismsLeft_.push_back(name);
  }
  if (mechanismsLeft_.empty()) {
    end_ = BusEntryAnswer::Refused;
    return;
  }
  const std::string next = mechanismsLeft_.front();
  mechanismsLeft_.erase(mechanismsLeft_.begin());
  if (next == "DBUS_COOKIE_SHA1") {
    // Its answer needs the user's cookie, which is libdbus's to read: the
    // bus answered as a working one does.
    end_ = BusEntryAnswer::AskedForCookie;
    return;
  }
  outgoing_ += "AUTH ANONYMOUS " + hexOf("tes") + "\r\n";
  step_ = Step::Authenticating;
}

void BusConversation::beginHello() {
  outgoing_ += "BEGIN\r\n" + helloCall();
  step_ = Step::Hello;
}

// The bus's messages up to the reply to Hello, the only call made.
void BusConversation::readMessages() {
  while (!end_ && incoming_.size() >= kFixedHeader) {
    const char order = incoming_[0];
    const char type = incoming_[1];
    if ((order != 'l' && order != 'B') || type < 1 || type > 4 || incoming_[3] != 1) {
      end_ = BusEntryAnswer::NotAMessage;
      return;
    }
    const std::uint32_t body = readNumber(incoming_, 4, order == 'l');
    const std::uint32_t fields = readNumber(incoming_, 12, order == 'l');
    if (body > kLongestMessagePart || fields > kLongestMessagePart) {
      end_ = BusEntryAnswer::NotAMessage;
      return;
    }
    const std::size_t length = paddedTo8(kFixedHeader + fields) + body;
    if (incoming_.size() < length) return;
    if (type == kMethodReturn) {
      end_ = BusEntryAnswer::Answered;
    } else if (type == kError) {
      end_ = BusEntryAnswer::HelloRefused;
    } else {
      incoming_.erase(0, length);
    }
  }
}

}  // namespace tes
