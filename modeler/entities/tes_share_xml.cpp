/*
 * Turns an entity's stored drawing text into a DOM document and finds the elements of the entity
 * and its parts. readEntityDrawing runs the checks in order (text, parsing, entity element,
 * molecule id, coordinates) and hands out the element only when the last has passed. Code that
 * calls readCoordinate relies on that last check, since an unreadable number would come back as 0.
 * Parts are looked up by id, then position, then rank, and an id or position that fits several
 * children counts as no match.
 */
#include "modeler/entities/tes_share_xml.h"

#include "common/c_numbers.h"
#include "common/diagnostics.h"
#include "modeldb/db/stored_position.h"

#include <QDomNodeList>
#include <QList>

#include <algorithm>

QString TesShareXml::findGraphicsInfoProblem(const QString& text) { return TesModelXml::findProblem(text); }

double TesShareXml::readCoordinate(const QDomElement& element, const QString& name) {
  // A drawing that holds another text is refused whole (coordinateProblem);
  // a missing coordinate is 0.
  return tes::finiteCNumber(element.attribute(name)).value_or(0.0);
}

QString TesShareXml::coordinateProblem(const QDomDocument& doc) {
  const QString problem = TesModelXml::coordinateProblem(doc);
  // An empty text means that every coordinate reads, so the prefix may only go before a real
  // problem.
  return problem.isEmpty() ? problem : QStringLiteral("its stored drawing ") + problem;
}

QDomDocument TesShareXml::parseGraphicsInfo(const QString& text) {
  QString problem;
  QDomDocument doc = parseGraphicsInfo(text, &problem);
  if (!problem.isEmpty()) TES_ERROR_AT(QStringLiteral("the graphics information is %1").arg(problem));
  return doc;
}

QDomDocument TesShareXml::parseGraphicsInfo(const QString& text, QString* problem) {
  // Leaves problem untouched, so a caller that tests it afterwards must pass in an empty string.
  if (text.isEmpty()) return QDomDocument();
  return TesModelXml::readWhole(text, problem);
}

TesShareXml::EntityDrawing TesShareXml::readEntityDrawing(const QString& text, const QString& entityTag,
                                                         const QString& orvixId) {
  EntityDrawing drawing;
  drawing.stored = !text.isEmpty();
  if (!drawing.stored) {
    drawing.problem = QStringLiteral("the model file holds no drawing of it");
    return drawing;
  }
  QString parseProblem;
  drawing.doc = parseGraphicsInfo(text, &parseProblem);
  if (!parseProblem.isEmpty()) {
    drawing.problem = QStringLiteral("its stored drawing is ") + parseProblem;
    return drawing;
  }
  const QDomElement element = getEntityElement(drawing.doc, entityTag);
  if (element.isNull()) {
    drawing.problem = QStringLiteral("its stored drawing has no \"%1\" element").arg(entityTag);
    return drawing;
  }
  // A molecule is drawn only from its own element (the loader refuses any other).
  const QString storedId = element.attribute(QStringLiteral("orvixId"));
  // An element without an id reads as an empty one and is refused too, unless the id asked for is
  // empty. For other tags the ids are not compared.
  if (entityTag == QLatin1String("mol") && storedId != orvixId) {
    drawing.problem = QStringLiteral("its stored drawing is that of TessID \"%1\"").arg(storedId);
    return drawing;
  }
  drawing.problem = coordinateProblem(drawing.doc);
  if (!drawing.problem.isEmpty()) return drawing;
  // Set last, so that a null element goes with every problem, even where doc already holds the
  // parsed drawing.
  drawing.element = element;
  return drawing;
}

QDomElement TesShareXml::getEntityElement(const QDomDocument& doc, const QString& entityTag) {
  return doc.documentElement().firstChildElement(entityTag);
}

QDomElement TesShareXml::getEltChildSdcOfId(const QDomElement& domElt, const QString& childTag,
                                            const QString& orvixId) {
  QDomElement found;
  // A child without the attribute reads as an empty id, so an empty search would match unnamed
  // parts.
  if (orvixId.isEmpty()) return found;
  for (QDomElement child = domElt.firstChildElement(childTag); !child.isNull();
       child = child.nextSiblingElement(childTag)) {
    if (child.attribute(QStringLiteral("orvixId")) != orvixId) continue;
    // A second match makes the id useless as a key; getEltChildSdc then goes on to the position.
    if (!found.isNull()) return QDomElement();
    found = child;
  }
  return found;
}

QDomElement TesShareXml::getEltChildSdc(const QDomElement& domElt, const QString& childTag, const QString& orvixId,
                                        const QString& posIndex, int rank) {
  const QDomElement ofId = getEltChildSdcOfId(domElt, childTag, orvixId);
  if (!ofId.isNull()) return ofId;
  const QDomElement atPosition = getEltChildSdcAtPosIndex(domElt, childTag, posIndex);
  // The default rank of -1 ends the search here. With a rank the search goes on after a failed
  // position lookup, although that lookup has already written its debug line.
  if (!atPosition.isNull() || rank < 0) return atPosition;
  // A drawing that names no parts, at positions the rows give otherwise
  // ("1" for a component stored at "4.0"): the part drawn at the same rank.
  QList<QDomElement> children;
  for (QDomElement child = domElt.firstChildElement(childTag); !child.isNull();
       child = child.nextSiblingElement(childTag))
    children << child;
  // The stable sort keeps children at equal positions in document order, so a rank picks the same
  // one each time. For a part stored at "4.0" with rank 0 and children drawn at "2" and "1", the
  // one at "1" is taken.
  std::stable_sort(children.begin(), children.end(), [](const QDomElement& a, const QDomElement& b) {
    return tes::db::positionBefore(a.attribute(QStringLiteral("posIndex")), b.attribute(QStringLiteral("posIndex")));
  });
  const QDomElement atRank = children.value(rank);
  // A child that carries an id here is not the part asked for, or its id is not unique, so it is
  // not taken by rank. A rank past the end gives a null element, which has no id and is returned
  // as it is.
  return atRank.attribute(QStringLiteral("orvixId")).isEmpty() ? atRank : QDomElement();
}

QDomElement TesShareXml::getEltChildSdcAtPosIndex(const QDomElement& domElt, const QString& childTag,
                                                  const QString& posIndex) {
  static const QString signature = QStringLiteral(
      "Error found at QDomElement TesShareXml::getEltChildSdcAtPosIndex(const QDomElement & domElt, const "
      "QString & childTag, const QString & posIndex)");
  QDomElement found;
  for (QDomElement child = domElt.firstChildElement(childTag); !child.isNull();
       child = child.nextSiblingElement(childTag)) {
    if (!tes::db::samePosition(child.attribute(QStringLiteral("posIndex")), posIndex)) continue;
    // Two children at one position cannot be told apart, so neither is returned.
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
  // With x 1, y 2, w 3 and no h, the result is a rectangle at (1, 2) that is 3 wide and 0 high.
  auto number = [&](const char* name) { return TesShareXml::readCoordinate(domEltBoundingRect, QLatin1String(name)); };
  return QRectF(number("x"), number("y"), number("w"), number("h"));
}

}  // namespace tgs
