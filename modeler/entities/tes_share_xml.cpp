#include "modeler/entities/tes_share_xml.h"

#include "common/diagnostics.h"

#include <QXmlStreamReader>

#include <cmath>

QString TesShareXml::findGraphicsInfoProblem(const QString& text) {
  if (text.size() > kMaxGraphicsInfoLength) {
    return QStringLiteral("the text has %1 characters, more than the %2 a drawing may have")
        .arg(text.size())
        .arg(kMaxGraphicsInfoLength);
  }
  // The stream reader keeps its open elements in a list, not on the stack,
  // and stops at the document type before any entity is used.
  QXmlStreamReader xml(text);
  int depth = 0;
  while (!xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::DTD:
        if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty() ||
            !xml.dtdPublicId().isEmpty() || !xml.dtdSystemId().isEmpty() || xml.text().contains(QLatin1Char('[')))
          return QStringLiteral("the document type has declarations or an external id");
        break;
      case QXmlStreamReader::StartElement:
        if (++depth > kMaxGraphicsInfoDepth)
          return QStringLiteral("the elements nest deeper than %1 levels").arg(kMaxGraphicsInfoDepth);
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      case QXmlStreamReader::EntityReference:
        return QStringLiteral("the text refers to an entity");
      default:
        break;
    }
  }
  if (xml.hasError()) {
    return QStringLiteral("%1 at line %2, column %3")
        .arg(xml.errorString())
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
  }
  return QString();
}

double TesShareXml::readCoordinate(const QDomElement& element, const QString& name) {
  const double value = element.attribute(name).toDouble();
  return std::isfinite(value) ? value : 0.0;
}

QDomDocument TesShareXml::parseGraphicsInfo(const QString& text) {
  QDomDocument doc;
  if (text.isEmpty()) return doc;
  const QString problem = findGraphicsInfoProblem(text);
  if (!problem.isEmpty()) {
    TES_ERROR_AT(QStringLiteral("the graphics information is refused (%1)").arg(problem));
    return QDomDocument();
  }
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
  auto number = [&](const char* name) { return TesShareXml::readCoordinate(domEltBoundingRect, QLatin1String(name)); };
  return QRectF(number("x"), number("y"), number("w"), number("h"));
}

}  // namespace tgs
