#pragma once

#include "modeldb/share/tes_model_xml.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRectF>
#include <QString>

// Reading the graphics information that the entities write. The text comes
// from a model file, so it is outside input: it is read by the model
// library's checked reader (modeldb/share/tes_model_xml.h), and what is
// refused or cannot be parsed reads as an empty document.
class TesShareXml {
 public:
  TesShareXml() = delete;

  // Bounds of a text that the DOM parser may see.
  static constexpr int kMaxGraphicsInfoLength = TesModelXml::kMaxLength;
  static constexpr int kMaxGraphicsInfoDepth = TesModelXml::kMaxDepth;

  // The document of a stored text; an empty document, with a debug line,
  // when the text is refused (findGraphicsInfoProblem) or is not
  // well-formed XML. An empty text gives an empty document quietly (the
  // entity was never drawn).
  static QDomDocument parseGraphicsInfo(const QString& text);
  // The same without the debug line: the reason goes to problem (which
  // stays empty for a text that parses, and for an empty one).
  static QDomDocument parseGraphicsInfo(const QString& text, QString* problem);
  // Why a non-empty text must not reach the DOM parser
  // (TesModelXml::findProblem); empty when the text may be parsed.
  static QString findGraphicsInfoProblem(const QString& text);
  // The attribute read as a finite decimal in the C form; 0 when it is
  // missing. A drawing with a coordinate that is none ("0,5", "inf") is
  // refused whole (coordinateProblem), never read as 0.
  static double readCoordinate(const QDomElement& element, const QString& name);
  // Why a drawing's places cannot be read: a coordinate of a part's
  // bounding rectangle that is no finite number in the C form, named with
  // the part; empty when every one reads.
  static QString coordinateProblem(const QDomDocument& doc);
  // The first child element with that tag of the document element; null
  // when there is none.
  static QDomElement getEntityElement(const QDomDocument& doc, const QString& entityTag);

  // An entity's stored drawing, read for showing the entity.
  struct EntityDrawing {
    QDomDocument doc;
    QDomElement element;  // the entity's element; null when the drawing is unusable
    bool stored = false;  // the model file holds a text for it at all
    QString problem;      // why the drawing cannot be shown; empty when it can
  };
  // Reads the stored text of the entity of that tag: refused and unreadable
  // texts, a text without the entity's element, a coordinate that cannot
  // be read, and a molecule element that names another molecule are unusable, with the reason in words for
  // the user. An empty text is unusable too (the entity was never drawn).
  static EntityDrawing readEntityDrawing(const QString& text, const QString& entityTag, const QString& orvixId);

  // The one child element named childTag whose "posIndex" is posIndex as a
  // number ("4.0" is "4", a missing one "0"); a null element with a debug
  // line when there is none or more than one.
  static QDomElement getEltChildSdcAtPosIndex(const QDomElement& domElt, const QString& childTag,
                                              const QString& posIndex);
  // The one child element named childTag whose "orvixId" is the part's id
  // (a drawing names its parts: two parts may share a position); a null
  // element, silently, when none or several are.
  static QDomElement getEltChildSdcOfId(const QDomElement& domElt, const QString& childTag, const QString& orvixId);
  // The part's element: by its id, else by its position, else (rank given)
  // the element that names no part at that rank among the children in
  // position order: a drawing of an earlier version names no parts, and
  // rows written otherwise may give other positions than the drawing.
  static QDomElement getEltChildSdc(const QDomElement& domElt, const QString& childTag, const QString& orvixId,
                                    const QString& posIndex, int rank = -1);
};

namespace tgs {
// The rectangle of a "boundingRect" element; missing attributes read as 0.
// (0, 0, 0, 0) with a debug line for a null element.
QRectF getBoundingRectFromElt(const QDomElement& domEltBoundingRect);
}  // namespace tgs
