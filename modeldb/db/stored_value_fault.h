#pragma once
// A stored value its column cannot hold, named as the user finds it in the
// file: the refusal the reading of a model file (model_reading.h) gives in
// place of a row's declared value.

#include <QString>

namespace tes::db {

// What of a value is refused: the text itself, the row it names, the part
// it places, or how it fits the rows it relates (a rule's complexes, an
// alias's complex, a map's placement). A page that shows some of these in
// its own words is not given them again.
enum class Facet {
  value,      // the text is no value of its column's kind (or repeats another row's id or name)
  reference,  // it names no row of the table it refers to
  place,      // a position that names no part, a site not on the molecule, a site bound twice
  relation,   // it does not fit the rows it relates (a rule's complexes, a map's placement, a state code)
};

struct StoredValueFault {
  QString table;
  QString row;  // "row mcp-000003", "the row of complex cps-000003 for molecule mol-000002"
  QString column;
  QString problem;  // the text and why it is refused
  Facet facet = Facet::value;
  bool isRate = false;  // a rate or coefficient, which a page may let the user type anew
  bool isName = false;  // a name another row has too, which the page lets the user type anew
  // A name that cannot be read as the text it is (bytes that are no UTF-8,
  // a control character: stored_name.h), which the page shows as it can,
  // writes back as stored and lets the user type anew.
  bool isNameText = false;
  // A row it names is not there (a reference, or a position naming no part):
  // no page writes over it, also one that writes back what it does not show.
  bool namesNoRow = false;
  bool isColour = false;  // a colour, which a page keeps as stored until the user picks one

  // "table mcp, row mcp-000003, column posIndex: \"0x1\" is no whole number from 0 to 2147483647"
  QString reason() const;
};

}  // namespace tes::db
