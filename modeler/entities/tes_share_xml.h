#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QRectF>
#include <QString>

// Reading the graphics information that the entities write. The text comes
// from a model file, so it is outside input: it is parsed by Qt's DOM alone
// (external entities are never fetched), and what cannot be parsed reads as
// an empty document.
class TesShareXml {
 public:
  TesShareXml() = delete;

  // The document of a stored text; an empty document, with a debug line,
  // when the text is not well-formed XML. An empty text gives an empty
  // document quietly (the entity was never drawn).
  static QDomDocument parseGraphicsInfo(const QString& text);
  // The first child element with that tag of the document element; null
  // when there is none.
  static QDomElement getEntityElement(const QDomDocument& doc, const QString& entityTag);

  // The one child element named childTag whose "posIndex" equals posIndex;
  // a null element with a debug line when there is none or more than one.
  static QDomElement getEltChildSdcAtPosIndex(const QDomElement& domElt, const QString& childTag,
                                              const QString& posIndex);
};

namespace tgs {
// The rectangle of a "boundingRect" element; missing attributes read as 0.
// (0, 0, 0, 0) with a debug line for a null element.
QRectF getBoundingRectFromElt(const QDomElement& domEltBoundingRect);
}  // namespace tgs
