#include "modeler/entities/tes_share_xml.h"

#include "common/diagnostics.h"

QDomDocument TesShareXml::parseGraphicsInfo(const QString& text) {
  QDomDocument doc;
  if (text.isEmpty()) return doc;
  QString message;
  int line = 0;
  int column = 0;
  if (!doc.setContent(text, false, &message, &line, &column)) {
    TES_ERROR_AT(QStringLiteral("the graphics information is no XML (%1 at line %2, column %3)")
                     .arg(message)
                     .arg(line)
                     .arg(column));
    return QDomDocument();
  }
  return doc;
}

QDomElement TesShareXml::getEntityElement(const QDomDocument& doc, const QString& entityTag) {
  return doc.documentElement().firstChildElement(entityTag);
}

QDomElement TesShareXml::getEltChildSdcAtPosIndex(const QDomElement& domElt, const QString& childTag,
                                                  const QString& posIndex) {
  static const QString signature = QStringLiteral(
      "Error found at QDomElement TesShareXml::getEltChildSdcAtPosIndex(const QDomElement & domElt, const "
      "QString & childTag, const QString & posIndex)");
  QDomElement found;
  for (QDomElement child = domElt.firstChildElement(childTag); !child.isNull();
       child = child.nextSiblingElement(childTag)) {
    if (child.attribute(QStringLiteral("posIndex")) != posIndex) continue;
    if (!found.isNull()) {
      tes::diag::line(signature + QStringLiteral(" multiple records with same posIndex"));
      return QDomElement();
    }
    found = child;
  }
  if (found.isNull()) tes::diag::line(signature + QStringLiteral(": not found"));
  return found;
}

namespace tgs {

QRectF getBoundingRectFromElt(const QDomElement& domEltBoundingRect) {
  if (domEltBoundingRect.isNull()) {
    tes::diag::line(QStringLiteral(
        "Error found at QRectF tgs::getBoundingRectFromElt(const QDomElement & domEltBoundingRect)"));
    return QRectF(0, 0, 0, 0);
  }
  auto number = [&](const char* name) { return domEltBoundingRect.attribute(QLatin1String(name)).toDouble(); };
  return QRectF(number("x"), number("y"), number("w"), number("h"));
}

}  // namespace tgs
