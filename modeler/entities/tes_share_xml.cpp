#include "modeler/entities/tes_share_xml.h"

#include "common/diagnostics.h"

#include <cmath>

QString TesShareXml::findGraphicsInfoProblem(const QString& text) { return TesModelXml::findProblem(text); }

double TesShareXml::readCoordinate(const QDomElement& element, const QString& name) {
  const double value = element.attribute(name).toDouble();
  return std::isfinite(value) ? value : 0.0;
}

QDomDocument TesShareXml::parseGraphicsInfo(const QString& text) {
  QString problem;
  const QDomDocument doc = TesModelXml::read(text, &problem);
  if (!problem.isEmpty()) TES_ERROR_AT(QStringLiteral("the graphics information is refused (%1)").arg(problem));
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
