#pragma once
// A value read from a model file, and the form a page put it in place as: a
// default for an empty colour, a drawing laid out anew, an empty text for a
// missing one. A save hands in the page's value and writes the value as read
// while the page still holds that form, so that what the user did not change
// is stored as it was, to the character; a changed value is stored as it is.

#include <QString>

namespace tes {

class KeptValue {
 public:
  KeptValue() = default;
  KeptValue(QString read, QString inPlace);

  // The value to write for the page's `current` one.
  QString toStore(const QString& current) const;
  bool isKnown() const { return known_; }
  // Whether the page still holds the value in the form it put it in place as.
  bool isHeldAsPut(const QString& current) const { return known_ && current == inPlace_; }

 private:
  bool known_ = false;
  QString read_;
  QString inPlace_;
};

// The same for a stored drawing (graphics-information XML): the page's
// drawing is compared element by element, each element's attributes in any
// order, since the order the writer gives them varies between processes.
class KeptDrawing {
 public:
  KeptDrawing() = default;
  KeptDrawing(QString read, const QString& inPlace);

  QString toStore(const QString& current) const;
  // Whether the page's drawing is still the one it laid out at load.
  bool isHeldAsPut(const QString& current) const;

 private:
  bool known_ = false;
  QString read_;
  QString inPlace_;  // in comparable form
};

// A drawing's elements, one a line, each with its attributes in name order;
// a text that is no drawing is answered as it is.
QString comparableDrawing(const QString& drawing);

}  // namespace tes
