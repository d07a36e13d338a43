#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <map>
#include <vector>

// The one reader of the XML texts a model file stores (drawings, alias state
// codes). The file is outside input, and Qt's DOM parser recurses once per
// nesting level and expands internal entities without bound: a text reaches
// it only after a streaming check of its size, depth and document type.
class TesModelXml {
 public:
  TesModelXml() = delete;

  // Bounds of a text that the DOM parser may see. The editor's deepest text,
  // a drawing, nests six levels ("schema", "cpx", "mol", "mcp", "bst",
  // "boundingRect") and has about 150 characters per entity.
  static constexpr int kMaxLength = 4 * 1024 * 1024;
  static constexpr int kMaxDepth = 64;

  // Why a non-empty text must not reach the DOM parser: too long, nested too
  // deep, a document type with an internal subset, entity declarations or an
  // external id (the editor writes a bare "<!DOCTYPE doc>" at most), an
  // entity reference, not well-formed, or content after the root element.
  // Empty when the text may be parsed.
  static QString findProblem(const QString& text);

  // The document of a stored text. A null document when the text is empty,
  // refused by findProblem or not accepted by the DOM parser; `problem` (when
  // given) then says why, and stays empty for an empty text.
  static QDomDocument read(const QString& text, QString* problem = nullptr);

  // The document of a non-empty stored text, or in `problem` why there is
  // none: "refused (<findProblem's reason>)" or "no XML (<the parser's>)".
  static QDomDocument readWhole(const QString& text, QString* problem);

  // Why the stored component-state code of a complex alias cannot be used,
  // worded about the alias ("its stored state code is refused (...)",
  // "... is no XML (...)" or names a "pos" of a molecule or component that is
  // no stored position); empty when the code can be read. Every reader of
  // the codes takes an alias with such a code as unusable: the alias filter
  // keeps it out, the in-memory model leaves it out, the editor tells the
  // user. An empty code is no stored code and reads as all "don't care".
  static QString stateCodeProblem(const QString& code);

  // Why a stored drawing cannot be read whole, worded about the drawing
  // ("the drawing is refused (...)", "... is no XML (...)", "the drawing
  // gives \"0,5\" as the x of ..."); empty when it can, and for an empty
  // text (no drawing).
  static QString drawingProblem(const QString& text);
  // The first coordinate of a drawing's rectangles that is no finite number
  // in the C form, worded after "its stored drawing" or "the drawing"
  // ("gives \"0,5\" as the x of the mol mol-000001, which is ..."); empty when
  // every coordinate reads (a missing one is 0).
  static QString coordinateProblem(const QDomDocument& doc);

  // The molecules of a complex as its molecule rows name them (`rowIds`,
  // stored at `rowPositions`), where a row of an earlier version names none
  // the one its stored drawing places at the row's position (an element
  // whose id no row of the complex names, each taken once), as the complex
  // page pairs them; an empty id where the drawing names none either.
  static QStringList complexMoleculeIds(const QString& drawing, const QStringList& rowIds,
                                        const QStringList& rowPositions);

  // The element children of `parent` with the tag by the value of their
  // "pos" attribute as a stored position (missing: 0; a code with one that
  // cannot be read is refused by stateCodeProblem); a later element with the
  // same value replaces an earlier one. The n-th "mol" element of a state
  // code describes the complex's molecule n, its r-th "mcp" element the
  // molecule's component r.
  static std::map<int, QDomElement> childrenByPosition(const QDomElement& parent, const QString& tag);
  // The state an entry of a component's "states" list names: the entry
  // without its mark, "(0)" for don't care or "(-)" for off ("p(-)" names p).
  static QString stateEntryName(const QString& entry);

  // What an alias says of each state of a component, as every reader takes
  // it (the in-memory alias records hold the same numbers).
  static constexpr int kDontCare = 0;  // the entry ends with "(0)"
  static constexpr int kActive = 1;    // no mark
  static constexpr int kInactive = 2;  // the entry ends with "(-)"
  static int stateEntryValue(const QString& entry);
  // The values of a component's `stateCount` states from its "states" list,
  // one entry per state at the state's place; a state without an entry (the
  // alias page leaves trailing "don't care" entries out) is "don't care".
  static std::vector<int> componentStateValues(const QString& states, int stateCount);
};
